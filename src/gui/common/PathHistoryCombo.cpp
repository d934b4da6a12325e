/*
 * Links destination combos to the stored path history. Loading replaces the combo's items and
 * selects the first; saving stores the combo's current text. A null combo is ignored by both.
 */
#include "gui/common/PathHistoryCombo.h"

#include "core/common/PathHistory.h"

#include <QComboBox>

namespace qm {

void loadPathHistory(QComboBox *combo)
{
    if (!combo)
        return;
    const QStringList lines = offeredPathHistory();
    combo->clear();
    combo->addItems(lines);
    if (!lines.isEmpty())
        combo->setCurrentIndex(0);
}

void savePathHistory(QComboBox *combo)
{
    if (combo)
        savePathHistory(combo->currentText());
}

} // namespace qm
