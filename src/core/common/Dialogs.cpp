/*
 * Holds the installed Dialogs implementation and one shared FileDialogSettings record; dialogs()
 * falls back to a built-in object when none is installed.
 */
#include "core/common/Dialogs.h"

namespace qm {

namespace {
// Answers every dialog as cancelled: default results with count 0 and cancelled set, an empty
// folder, and colour -1.
class CancellingDialogs final : public Dialogs {
public:
    FileDialogResult showOpenFileDialog(DialogCentre) override { return {}; }
    FileDialogResult showSaveFileDialog(const QString &, DialogCentre) override { return {}; }
    QString showBrowseFolderDialog(const QString &, const QString &) override { return {}; }
    long showColorDialog(DialogCentre) override { return -1; }
};

CancellingDialogs g_cancelling;
Dialogs *g_installed = nullptr;
FileDialogSettings g_settings;
} // namespace

FileDialogSettings &fileDialogSettings() { return g_settings; }

Dialogs &dialogs() { return g_installed ? *g_installed : g_cancelling; }

void installDialogs(Dialogs *d) { g_installed = d; }

} // namespace qm
