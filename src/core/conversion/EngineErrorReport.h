#pragma once

#include <QString>

namespace qm {

// What a run does with an engine error (ConversionEngine::error): the texts it shows, logs and
// tells, and the error file. Each run controller keeps its own flow around it.
class EngineErrorReport {
public:
    // How the logged first line is cut from the message. The batch converter keeps the line
    // with its CR and logs nothing but the code for a one-line message; the tools log the
    // first line without its CR LF (the whole message when it has one line).
    enum class FirstLine { WithCr, WithoutCrLf };

    EngineErrorReport(int code, const QString &message, FirstLine cut = FirstLine::WithoutCrLf);

    // Warnings (code 6) and "Audio encoding failed" do not end the item.
    static bool ignored(int code, const QString &message);

    QString codeText() const { return m_codeText; } // " (5)"
    // lblProgressCurrent: the whole message and the code.
    QString currentText() const { return m_message + m_codeText; }
    // The log entry: the first line with "Error" removed, and the code.
    QString logText() const { return m_firstLine + m_codeText; }
    // The box told once a run.
    QString boxText() const;
    // Writes the whole message to last_error.txt.
    // False when the file could not be written (a full disk).
    bool writeLastError() const;
    // Tells the box through prompt() unless `shown` says it was told this run; sets `shown`
    // first, as the box waits for the user while later events may arrive.
    void tellOnce(bool &shown) const;

private:
    QString m_message;
    QString m_codeText;
    QString m_firstLine;
};

} // namespace qm
