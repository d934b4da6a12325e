#pragma once

class QComboBox;

namespace qm {

// The destination combos and the path history (core/common/PathHistory.h).

// Empties the combo, adds every history line in the order offeredPathHistory() gives (existing
// folders first, newest first) and selects the first, so the combo shows the most recent folder
// that still exists.
void loadPathHistory(QComboBox *combo);

// Puts the combo's current text at the top of the history.
void savePathHistory(QComboBox *combo);

} // namespace qm
