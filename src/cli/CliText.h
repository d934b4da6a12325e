#pragma once

#include <QString>

namespace qm::cli {

// A log entry as one line: the CR LF that ends it and any CR or LF inside it (an engine error
// entry carries one) become blanks between its parts.
QString oneLine(const QString &entry);

// An engine error the run lets pass as a warning: the command line does not print it.
bool isPassedWarning(int code, const QString &message);

// Prints an engine error of the item converting `source` on stderr: its summary, its detail and
// where the whole message is kept (`kept`: the error file holds it; else that it could not be).
void printEngineError(int code, const QString &message, const QString &source, bool kept);

// The columns of the terminal on stdout (80 when it cannot be told).
int terminalWidth();

} // namespace qm::cli
