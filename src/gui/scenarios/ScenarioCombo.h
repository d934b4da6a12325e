#pragma once

#include <QString>

class QComboBox;

namespace qm {

// Fills a Scenario combo box of any window with the Scenario names (the one order of the
// program) and selects the entry at position when it is above 0 and in range, else the first.
void listScenarios(QComboBox *combo, int position = 0);

// Selects the entry with exactly this name; false (selection unchanged) when there is none.
bool selectScenario(QComboBox *combo, const QString &name);

} // namespace qm
