#include "gui/common/PathHistoryCombo.h"

#include "core/common/PathHistory.h"

#include <QComboBox>

namespace qm {

void LoadPathHistory(QComboBox *combo)
{
    if (!combo)
        return;
    const QStringList lines = LoadPathHistory();
    combo->clear();
    combo->addItems(lines);
    if (!lines.isEmpty())
        combo->setCurrentIndex(0);
}

void SavePathHistory(QComboBox *combo)
{
    if (combo)
        SavePathHistory(combo->currentText());
}

} // namespace qm
