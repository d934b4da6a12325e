#pragma once

#include "CliArguments.h"

#include "core/common/Prompt.h"

#include <functional>

namespace qm::cli {

// The program's messages on a terminal or in a pipe: every text goes to stderr. The question
// about an existing output file follows the overwrite policy (asked on the terminal only when
// the policy says so and stdin is a terminal); every other question gets its first answer (Yes
// or OK), so nothing waits for a user who is not there.
class CliPrompt final : public Prompt {
public:
    CliPrompt(OverwritePolicy policy, bool stdinIsTerminal);
    PromptAnswer ask(const QString &text, PromptButtons buttons) override;

    // Called before anything is printed (the progress line clears itself).
    std::function<void()> beforeOutput;

    // A message text as one prints it: CR LF and lone CR become line ends, the blanks that
    // widen a message box are dropped.
    static QString plainText(const QString &text);

private:
    PromptAnswer askOverwrite(const QString &text);

    OverwritePolicy m_policy;
    bool m_stdinIsTerminal;
};

} // namespace qm::cli
