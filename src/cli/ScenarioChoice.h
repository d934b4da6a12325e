#pragma once

#include <QString>

namespace qm {
class BatchConverter;
class VideoSplitter;
} // namespace qm

namespace qm::cli {

// Gives the converter the Scenario of --scenario: a name from the Scenarios folder, a Scenario
// file, or the program's default Scenario when `wanted` is empty. It is read once here, so that
// one that is unknown or cannot be read stops the command (with a message on stderr) before
// anything runs. Returns 0, or 2 for such a Scenario; `shown` gets the name to print.
int chooseScenario(const QString &wanted, BatchConverter &converter, QString *shown);
// The same for the splitter.
int chooseScenario(const QString &wanted, VideoSplitter &splitter, QString *shown);

} // namespace qm::cli
