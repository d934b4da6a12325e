#pragma once

#include <QStringList>

namespace qm::cli {

// "probe": the source properties of each file, as the items grid shows them. 0 when every
// file could be opened, else 1.
int probeFiles(const QStringList &files);

// "scenarios": the Scenario names, one a line, in the program's order. With longList each line
// also holds the Scenario's destination format (its short name), video codec and audio codec,
// separated by tabs; a file that cannot be read gets a note in their place and the list goes
// on. 0, or 1 when there are none or (longList) one could not be read.
int listScenarios(bool longList = false);

// One line of "scenarios --long" for a Scenario of the store; readable (when given) tells
// whether its file could be read.
QString scenarioSummaryLine(const QString &name, bool *readable = nullptr);

} // namespace qm::cli
