/*
 * Turns an engine error's code and message into the texts a run shows, logs and tells, and writes
 * the whole message to the last-error file.
 */
#include "core/conversion/EngineErrorReport.h"

#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/conversion/ConversionLog.h"
#include "engine/EngineCodes.h"

namespace qm {

EngineErrorReport::EngineErrorReport(int code, const QString &message, FirstLine cut)
    : m_message(message),
      m_codeText(QStringLiteral(" (") + QString::number(code) + QLatin1Char(')'))
{
    const qsizetype crlf = message.indexOf(QLatin1String("\r\n"));
    // With WithCr the cut keeps the CR: "Bad data\r\nmore" gives "Bad data\r". A one-line message
    // gives an empty line, so the log gets only the code.
    if (cut == FirstLine::WithCr)
        m_firstLine = crlf < 0 ? QString() : message.left(crlf + 1);
    else
        m_firstLine = crlf < 0 ? message : message.left(crlf);
    // Every "Error" goes, matching case only: "Error in stream" becomes " in stream".
    m_firstLine.remove(QStringLiteral("Error"), Qt::CaseSensitive);
}

bool EngineErrorReport::ignored(int code, const QString &message)
{
    return code == engine::CodeWarning || message.contains(QLatin1String("Audio encoding failed"));
}

QString EngineErrorReport::boxText() const
{
    return QStringLiteral("Erorr:") + m_firstLine + m_codeText +
           QStringLiteral("\r\n\r\nFormat is not supported!\r\n\r\nTry to set a "
                          "different Codec, FPS, Rate or the format himself.") +
           QString(17, QLatin1Char(' '));
}

bool EngineErrorReport::writeLastError() const { return writeTextFile(m_message, lastErrorPath()); }

void EngineErrorReport::tellOnce(bool &shown) const
{
    if (shown)
        return;
    shown = true;
    prompt().tell(boxText());
}

} // namespace qm
