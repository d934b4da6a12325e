#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qm {

// One record shared by all file dialogs, set by the caller before it opens a dialog and kept
// between calls. The filter is a list of (description, patterns) pairs; patterns are separated
// by ';' as in "*.avi;*.mpg".
struct FileDialogSettings {
    QList<QPair<QString, QString>> filter;
    QString title;
    QString defaultExtension; // bare, without the dot: "avs"
};

struct FileDialogResult {
    int count = 0;         // number of chosen files; 0 when cancelled
    QStringList fileNames; // open: names without folder; save: [0] is the full path
    QString folder;        // folder of the chosen files; save: with a trailing '/'
    bool cancelled = true;
};

enum class DialogCentre { Owner, Screen };

// Open, save, folder and colour dialogs: real Qt dialogs in the GUI, scripted in tests.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual FileDialogResult showOpenFileDialog(DialogCentre centre) = 0;
    virtual FileDialogResult showSaveFileDialog(const QString &initialName,
                                                DialogCentre centre) = 0;
    // The chosen folder, or "" when cancelled.
    virtual QString showBrowseFolderDialog(const QString &title, const QString &initialFolder) = 0;
    // 0x00BBGGRR, or -1 when cancelled.
    virtual long showColorDialog(DialogCentre centre) = 0;
};

FileDialogSettings &fileDialogSettings();

// The installed dialogs. Without an installed one every dialog reports "cancelled".
Dialogs &dialogs();
void installDialogs(Dialogs *d);

} // namespace qm
