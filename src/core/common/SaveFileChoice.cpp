/*
 * Asks for a save path through the shared file dialog, then asks through the shared prompt before
 * an existing file may be overwritten; an empty string means no file was chosen.
 */
#include "core/common/SaveFileChoice.h"

#include "core/common/Dialogs.h"
#include "core/common/Prompt.h"

#include <QFileInfo>

namespace qm {

QString chooseSaveFile()
{
    const FileDialogResult r = dialogs().showSaveFileDialog(QString(), DialogCentre::Owner);
    // A cancelled dialog, an empty list or an empty first name all give the empty path.
    if (r.cancelled || r.fileNames.isEmpty() || r.fileNames.first().isEmpty())
        return {};
    const QString path = r.fileNames.first();
    if (QFileInfo::exists(path) &&
        prompt().ask(QStringLiteral("The file ") + path +
                         QStringLiteral(" is already exists, overwrite it?"),
                     PromptButtons::YesNo) != PromptAnswer::Yes)
        return {};
    return path;
}

} // namespace qm
