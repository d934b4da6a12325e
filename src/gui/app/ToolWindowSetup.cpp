/*
 * Fills the tool-window registry and then installs the preview panel on the main window. It calls
 * registerItemPropertiesWindow and registerListAndNotesWindows first, then registers six openers.
 * Each opener is a lambda that passes the request's main window to its show function; only the
 * Video Effects opener also passes the request's file. A later registration for the same window
 * replaces an earlier one, so the order of these calls decides which opener stays.
 */
#include "gui/app/ToolWindowSetup.h"

#include "gui/app/ItemPropertiesWindow.h"
#include "gui/app/ListAndNotesWindows.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ToolWindows.h"
#include "gui/effects/VideoEffectsWindow.h"
#include "gui/items/PreviewPanel.h"
#include "gui/tools/AudioCdBurnerWindow.h"
#include "gui/tools/AudioRecorderWindow.h"
#include "gui/tools/CameraCaptureWindow.h"
#include "gui/tools/VideoJoinerWindow.h"
#include "gui/tools/VideoSplitterWindow.h"

namespace qm {

void installToolWindows(MainWindow *main)
{
    registerItemPropertiesWindow();
    registerListAndNotesWindows();
    registerToolWindow(ToolWindow::VideoEffects,
                       [](const ToolWindowRequest &r) { showVideoEffectsWindow(r.main, r.file); });
    registerToolWindow(ToolWindow::CameraCapture,
                       [](const ToolWindowRequest &r) { showCameraCaptureWindow(r.main); });
    registerToolWindow(ToolWindow::AudioRecorder,
                       [](const ToolWindowRequest &r) { showAudioRecorderWindow(r.main); });
    registerToolWindow(ToolWindow::Joiner,
                       [](const ToolWindowRequest &r) { showVideoJoinerWindow(r.main); });
    registerToolWindow(ToolWindow::Splitter,
                       [](const ToolWindowRequest &r) { showVideoSplitterWindow(r.main); });
    registerToolWindow(ToolWindow::CdBurner,
                       [](const ToolWindowRequest &r) { showAudioCdBurnerWindow(r.main); });
    installPreviewPanel(main);
}

} // namespace qm
