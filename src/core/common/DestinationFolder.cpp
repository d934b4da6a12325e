/*
 * Implements the two destination-combo commands: a folder browse that records its choice in the
 * path history, and an open command that checks the typed folder, offers to create it through
 * prompt(), and hands it to the shell.
 */
#include "core/common/DestinationFolder.h"

#include "core/common/Dialogs.h"
#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/ShellOpen.h"

namespace qm {

QString chooseDestinationFolder(const QString &current)
{
    const QString chosen =
        dialogs().showBrowseFolderDialog(QStringLiteral("Select a new directory"), current);
    if (chosen.isEmpty())
        return {};
    const QString folder = withTrailingSlash(chosen);
    savePathHistory(folder);
    return folder;
}

QString openDestinationFolder(const QString &text, RecordInHistory record)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString path = withTrailingSlash(text);
    // Only a missing folder goes through the create question; an existing one goes straight to
    // opening and is not recorded here.
    if (!isFolder(path)) {
        const QString question =
            QStringLiteral("The folder ") + path + QStringLiteral(" does not exist.") +
            QString(44, QLatin1Char(' ')) + QStringLiteral("\r\n\r\nWould you like to create it?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return path;
        // A nonzero result is the errno from createFolderPath; the path is then returned without
        // being opened.
        if (createFolderPath(path) != 0) {
            prompt().tell(QStringLiteral("The path: ") + path +
                          QStringLiteral(" cannot be created."));
            return path;
        }
        if (record == RecordInHistory::Yes)
            savePathHistory(path);
    }
    openWithShell(path);
    return path;
}

} // namespace qm
