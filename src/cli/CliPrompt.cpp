#include "CliPrompt.h"

#include "InterruptWatcher.h"

#include <cstdio>

namespace qm::cli {

CliPrompt::CliPrompt(OverwritePolicy policy, bool stdinIsTerminal)
    : m_policy(policy), m_stdinIsTerminal(stdinIsTerminal)
{}

QString CliPrompt::plainText(const QString &text)
{
    QString out = text;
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

PromptAnswer CliPrompt::ask(const QString &text, PromptButtons buttons)
{
    if (beforeOutput)
        beforeOutput();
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
    const QString question = plainText(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool ask = m_stdinIsTerminal &&
                     (m_policy == OverwritePolicy::Ask || m_policy == OverwritePolicy::Default);
    if (m_policy == OverwritePolicy::Yes) {
        std::fprintf(stderr, "%s yes (--overwrite=yes)\n", qPrintable(question));
        return PromptAnswer::Yes;
    }
    if (!ask) {
        std::fprintf(stderr, "%s no, the file is kept\n", qPrintable(question));
        return PromptAnswer::No;
    }
    for (;;) {
        std::fprintf(stderr, "%s [y]es, [n]o, [c]ancel: ", qPrintable(question));
        std::fflush(stderr);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin) || InterruptWatcher::wasInterrupted()) {
            std::fputc('\n', stderr);
            return InterruptWatcher::wasInterrupted() ? PromptAnswer::Cancel : PromptAnswer::No;
        }
        switch (line[0]) {
        case 'y':
        case 'Y':
            return PromptAnswer::Yes;
        case 'n':
        case 'N':
            return PromptAnswer::No;
        case 'c':
        case 'C':
            return PromptAnswer::Cancel;
        default:
            break;
        }
    }
}

} // namespace qm::cli
