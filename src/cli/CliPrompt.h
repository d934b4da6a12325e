#pragma once

#include "CliArguments.h"

#include "core/common/Prompt.h"

#include <functional>
#include <utility>

namespace qm::cli {

// The program's messages on a terminal or in a pipe: every text goes to stderr. The question
// about an existing output file follows the overwrite policy (asked on the terminal only when
// the policy says so and stdin is a terminal); a file already among the items is not added
// again; every other question gets its first answer (Yes or OK), so nothing waits for a user
// who is not there. The engine's error box is not printed: the command line prints the
// engine's own detail instead (ConvertCommand).
class CliPrompt final : public Prompt {
public:
    CliPrompt(OverwritePolicy policy, bool stdinIsTerminal);
    PromptAnswer ask(const QString &text, PromptButtons buttons) override;

    // Called before anything is printed (the progress line clears itself).
    std::function<void()> beforeOutput;

    // A message text as one prints it: CR LF and lone CR become line ends, the blanks that
    // widen a message box are dropped.
    static QString plainText(const QString &text);

    // How the last existing output file was kept, taken (and reset) by the caller.
    enum class KeptFile { None, ByChoice, Unasked };
    KeptFile takeKeptFile();
    bool hasKeptFile() const { return m_kept != KeptFile::None; }
    // How many files were not added again because they were among the items already, taken
    // (and reset) by the caller.
    int takeDuplicates() { return std::exchange(m_duplicates, 0); }

private:
    PromptAnswer askOverwrite(const QString &text);

    OverwritePolicy m_policy;
    bool m_stdinIsTerminal;
    KeptFile m_kept = KeptFile::None;
    int m_duplicates = 0;
};

} // namespace qm::cli
