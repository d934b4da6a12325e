/*
 * Text helpers for the command line. oneLine flattens a log or error entry into one line, and
 * printEngineError uses it for an engine error's summary and detail. isPassedWarning picks the
 * errors left unprinted, and terminalWidth gives the columns that progress lines are fitted to.
 */
#include "CliText.h"

#include "core/conversion/ConversionLog.h"
#include "engine/EngineCodes.h"

#include <QRegularExpression>
#include <QStringList>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace qm::cli {

QString oneLine(const QString &entry)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // Example: "Error\r\n  detail  \r\n" splits into "Error" and "  detail  ", which become "Error
    // detail". Only the first part keeps its leading blanks.
    QStringList parts = entry.split(lineBreaks, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        parts[i] = i == 0 ? parts[i] : parts[i].trimmed();
        while (parts[i].endsWith(QLatin1Char(' ')))
            parts[i].chop(1);
    }
    // Parts that trim to nothing are dropped, so no double blanks are joined in.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

bool isPassedWarning(int code, const QString &message)
{
    // The same warnings the run itself lets pass.
    return code == engine::CodeWarning || message.contains(QLatin1String("Audio encoding failed"));
}

void printEngineError(int code, const QString &message, const QString &source, bool kept)
{
    // The text before the first CR LF is the summary and the rest is the detail.
    const qsizetype crlf = message.indexOf(QLatin1String("\r\n"));
    const QString summary = oneLine(crlf < 0 ? message : message.left(crlf));
    const QString detail = crlf < 0 ? QString() : oneLine(message.mid(crlf + 2));
    std::fprintf(stderr, "Conversion error (%d) in %s: %s\n", code, qPrintable(source),
                 qPrintable(summary));
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", qPrintable(detail));
    if (kept)
        std::fprintf(stderr, "  The whole message is kept in %s\n", qPrintable(lastErrorPath()));
    else
        std::fprintf(stderr, "  The whole message could not be written to %s\n",
                     qPrintable(lastErrorPath()));
    std::fflush(stderr);
}

int terminalWidth()
{
    struct winsize size {};
    // A failed ioctl, such as when stdout is a pipe, or a width of 20 or less gives 80.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

} // namespace qm::cli
