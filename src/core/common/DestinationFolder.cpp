#include "core/common/DestinationFolder.h"

#include "core/common/Dialogs.h"
#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/ShellOpen.h"

namespace qm {

QString ChooseDestinationFolder(const QString &current)
{
    const QString chosen =
        dialogs().ShowBrowseFolderDialog(QStringLiteral("Select a new directory"), current);
    if (chosen.isEmpty())
        return {};
    const QString folder = WithTrailingSlash(chosen);
    SavePathHistory(folder);
    return folder;
}

QString OpenDestinationFolder(const QString &text, bool recordInHistory)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString path = WithTrailingSlash(text);
    if (!IsFolder(path)) {
        const QString question =
            QStringLiteral("The folder ") + path + QStringLiteral(" does not exist.") +
            QString(44, QLatin1Char(' ')) + QStringLiteral("\r\n\r\nWould you like to create it?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return path;
        if (CreateFolderPath(path) != 0) {
            prompt().tell(QStringLiteral("The path: ") + path +
                          QStringLiteral(" cannot be created."));
            return path;
        }
        if (recordInHistory)
            SavePathHistory(path);
    }
    OpenWithShell(path);
    return path;
}

} // namespace qm
