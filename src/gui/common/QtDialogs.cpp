/*
 * Implements the Dialogs service with Qt's own non-native file, folder and colour dialogs. Each
 * dialog is parented to whichever window is active when it opens and is centred before it runs.
 * The open and save dialogs take their title, filter and default extension from the shared
 * file-dialog settings, and the path helpers split the chosen paths into a folder and names. A
 * dialog that is not accepted yields a default result, or -1 for the colour dialog.
 */
#include "gui/common/QtDialogs.h"

#include "core/common/PathText.h"
#include "core/settings/UserSettings.h"
#include "gui/common/OleColor.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>

namespace qm {

namespace {

// May be null when no window of the program is active; the dialog then has no parent, and centre
// falls back to the screen.
QWidget *owner() { return QApplication::activeWindow(); }

// Centres the dialog on its owner or on the screen before it first shows.
void centre(QWidget *dialog, DialogCentre where)
{
    // Runs first, so the width and height used below are the ones the dialog will show at.
    // Example: a 400x300 dialog on a screen area from 0,0 to 1919,1079 (centre 959,539) moves to
    // 759,389.
    dialog->adjustSize();
    QRect area;
    if (where == DialogCentre::Owner && dialog->parentWidget())
        area = dialog->parentWidget()->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

void initCustomColors()
{
    // The custom colours are set only for the first colour dialog of the run, so colours the user
    // picks later are not overwritten.
    static bool done = false;
    if (done)
        return;
    done = true;
    static const int rgb[8][3] = {{139, 155, 184}, {188, 213, 254}, {115, 172, 183},
                                  {200, 249, 198}, {189, 194, 253}, {200, 249, 255},
                                  {108, 213, 210}, {236, 164, 236}};
    for (int i = 0; i < 16; ++i) {
        // Slots 0 to 7 take the listed colours, and slots 8 to 15 take a mid grey.
        const QColor c = i < 8 ? QColor(rgb[i][0], rgb[i][1], rgb[i][2]) : QColor(160, 160, 160);
        QColorDialog::setCustomColor(i, c);
    }
}

} // namespace

QString qtNameFilter(const FileDialogSettings &settings)
{
    QStringList filters;
    for (const auto &pair : settings.filter) {
        // Example: ("AviSynth File (*.avs)", "*.avs;*.avsi") becomes "AviSynth File (*.avs
        // *.avsi)".
        const QString patterns =
            pair.second.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Qt reads the patterns from the last brackets, so a description's own bracketed
        // pattern list is replaced by the real one.
        static const QRegularExpression trailingBrackets(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        QString description = pair.first;
        description.remove(trailingBrackets);
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

FileDialogResult openResultFromPaths(const QStringList &paths)
{
    FileDialogResult result;
    if (paths.isEmpty())
        return result;
    // The folder comes from the first path only, so all the selected files are taken to share it;
    // fileNames holds bare names.
    result.folder = getFolderFromPath(paths.first());
    for (const QString &p : paths)
        result.fileNames << getFileNameFromPath(p);
    result.count = int(result.fileNames.size());
    result.cancelled = false;
    return result;
}

FileDialogResult QtDialogs::showOpenFileDialog(DialogCentre where)
{
    const FileDialogSettings &s = fileDialogSettings();
    QFileDialog dialog(owner(), s.title, loadLastPath(), qtNameFilter(s));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    centre(&dialog, where);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    FileDialogResult result = openResultFromPaths(dialog.selectedFiles());
    // Nothing is stored when the dialog returned no files.
    if (!result.cancelled)
        saveLastPath(result.folder);
    return result;
}

FileDialogResult QtDialogs::showSaveFileDialog(const QString &initialName, DialogCentre where)
{
    const FileDialogSettings &s = fileDialogSettings();
    QFileDialog dialog(owner(), s.title, initialName, qtNameFilter(s));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(s.defaultExtension);
    centre(&dialog, where);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().first();
    FileDialogResult result;
    result.folder = getFolderFromPath(path);
    // Unlike the open result, the single name here is the full path, folder included. The dialog
    // adds the default extension when the typed name has none.
    result.fileNames << result.folder + getFileNameFromPath(path);
    result.count = 1;
    result.cancelled = false;
    return result;
}

QString QtDialogs::showBrowseFolderDialog(const QString &title, const QString &initialFolder)
{
    return QFileDialog::getExistingDirectory(owner(), title, initialFolder,
                                             QFileDialog::ShowDirsOnly |
                                                 QFileDialog::DontUseNativeDialog);
}

long QtDialogs::showColorDialog(DialogCentre where)
{
    initCustomColors();
    QColorDialog dialog(Qt::white, owner());
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    centre(&dialog, where);
    // -1 tells a cancel apart from every real colour, which lies between 0 and 0xFFFFFF; white,
    // the starting colour, comes back as 16777215.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return qColorToOleColor(dialog.selectedColor());
}

} // namespace qm
