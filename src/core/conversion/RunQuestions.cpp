/*
 * Builds the two run questions as text and asks them through prompt(). The abort answer becomes a
 * bool; the overwrite answer is passed on with all three choices.
 */
#include "core/conversion/RunQuestions.h"

namespace qm {

bool confirmAbortOperation()
{
    // The 33 trailing spaces belong to the question's exact text.
    const QString question = QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '));
    return prompt().ask(question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

PromptAnswer askOverwriteOutput(const QString &path)
{
    return prompt().ask(QStringLiteral("The file: \r\n") + path +
                            QStringLiteral("\r\nis already exists, overwrite it?"),
                        PromptButtons::YesNoCancel);
}

} // namespace qm
