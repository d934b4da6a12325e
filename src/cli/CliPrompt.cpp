/*
 * Answers the engine's questions on stderr instead of in dialogs. ask sorts each question by its
 * buttons and text: an error box answered silently, a source named twice, an existing output file,
 * or anything else, which gets its first answer. Only the existing-file question may read stdin,
 * and only under Ask or Default with a terminal on stdin. What happened to that file and how many
 * duplicates were refused stay in members until the caller takes them. beforeOutput runs before
 * each print so a progress line can clear itself first.
 */
#include "CliPrompt.h"

#include "InterruptWatcher.h"

#include <cstdio>
#include <utility>

namespace qm::cli {

CliPrompt::CliPrompt(OverwritePolicy policy, bool stdinIsTerminal)
    : m_policy(policy), m_stdinIsTerminal(stdinIsTerminal)
{}

QString CliPrompt::plainText(const QString &text)
{
    QString out = text;
    // CR LF must go before lone CR, else each CR LF would become two line ends with an empty line
    // between. Example: "a  \r\nb \r\n" gives lines "a", "b" and "", the empty last line is
    // dropped, and the result is "a\nb".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

CliPrompt::KeptFile CliPrompt::takeKeptFile() { return std::exchange(m_kept, KeptFile::None); }

PromptAnswer CliPrompt::ask(const QString &text, PromptButtons buttons)
{
    // Answered at once with Ok, before beforeOutput, so nothing is printed and the progress line
    // stays.
    if (text.startsWith(QLatin1String("Erorr:")))
        return PromptAnswer::Ok;
    if (beforeOutput)
        beforeOutput();
    if (buttons == PromptButtons::YesNoCancel && text.startsWith(QLatin1String("The file: '")) &&
        text.endsWith(QLatin1String("Add it anyway?"))) {
        // A source named twice (on the command line or in a list) is converted once.
        const QString path = text.section(QLatin1Char('\''), 1, -2);
        std::fprintf(stderr, "%s: named twice, added once\n", qPrintable(path));
        std::fflush(stderr);
        // No keeps the source out; the count lets the caller tell these from files that were
        // refused.
        ++m_duplicates;
        return PromptAnswer::No;
    }
    // Must come after the duplicate test, whose text starts with the same words.
    if (buttons == PromptButtons::YesNoCancel && text.startsWith(QLatin1String("The file: ")))
        return askOverwrite(text);
    const bool ok = buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel;
    // A question nobody is there to answer gets its first answer, shown after it.
    std::fprintf(stderr, "%s%s\n", qPrintable(plainText(text)), ok ? "" : " yes");
    std::fflush(stderr);
    return ok ? PromptAnswer::Ok : PromptAnswer::Yes;
}

PromptAnswer CliPrompt::askOverwrite(const QString &text)
{
    // Line ends become blanks so the question and its answer share one line.
    const QString question = plainText(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool ask = m_stdinIsTerminal &&
                     (m_policy == OverwritePolicy::Ask || m_policy == OverwritePolicy::Default);
    if (m_policy == OverwritePolicy::Yes) {
        std::fprintf(stderr, "%s yes (--overwrite=yes)\n", qPrintable(question));
        return PromptAnswer::Yes;
    }
    if (!ask) {
        std::fprintf(stderr, "%s no, the file is kept\n", qPrintable(question));
        // Unasked is told apart because the caller counts it as a failure and ByChoice as a plain
        // keep.
        m_kept = m_policy == OverwritePolicy::No ? KeptFile::ByChoice : KeptFile::Unasked;
        return PromptAnswer::No;
    }
    for (;;) {
        std::fprintf(stderr, "%s [y]es, [n]o, [c]ancel: ", qPrintable(question));
        std::fflush(stderr);
        char line[64];
        // End of input or a signal stops the asking; a signal wins and cancels the run.
        if (!std::fgets(line, sizeof line, stdin) || InterruptWatcher::wasInterrupted()) {
            std::fputc('\n', stderr);
            if (InterruptWatcher::wasInterrupted())
                return PromptAnswer::Cancel;
            m_kept = KeptFile::Unasked; // the terminal closed before an answer
            return PromptAnswer::No;
        }
        switch (line[0]) {
        case 'y':
        case 'Y':
            return PromptAnswer::Yes;
        case 'n':
        case 'N':
            m_kept = KeptFile::ByChoice;
            return PromptAnswer::No;
        case 'c':
        case 'C':
            return PromptAnswer::Cancel;
        // Any other first character, an empty reply included, asks again.
        default:
            break;
        }
    }
}

} // namespace qm::cli
