#pragma once

#include <QStringList>

namespace qm::cli {

// "probe": the source properties of each file, as the items grid shows them. 0 when every
// file could be opened, else 1.
int probeFiles(const QStringList &files);

// "scenarios": the Scenario names, one a line, in the program's order. 0, or 1 when there are
// none.
int listScenarios();

} // namespace qm::cli
