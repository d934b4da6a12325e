#pragma once

#include "core/common/Dialogs.h"

namespace qm {

// The desktop's file, folder and colour dialogs behind the Dialogs service. main() installs one.
// The open dialog starts in the per-user "last_path" folder and stores the folder of the
// chosen files there; the colour dialog keeps its 16 custom colours while the program runs.
class QtDialogs final : public Dialogs {
public:
    FileDialogResult showOpenFileDialog(DialogCentre centre) override;
    FileDialogResult showSaveFileDialog(const QString &initialName, DialogCentre centre) override;
    QString showBrowseFolderDialog(const QString &title, const QString &initialFolder) override;
    long showColorDialog(DialogCentre centre) override;
};

// The Qt name-filter text of the shared filter list: "AviSynth File (*.avs);;All (*.*)".
// Patterns separated by ';' become blank-separated; brackets at the end of a description are
// replaced by the real patterns.
QString qtNameFilter(const FileDialogSettings &settings);

// Splits the paths an open dialog returned into their folder (with a trailing '/') and names.
FileDialogResult openResultFromPaths(const QStringList &paths);

} // namespace qm
