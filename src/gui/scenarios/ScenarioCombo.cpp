/*
 * Helpers shared by windows with a Scenario combo; both treat a null combo as nothing to do, and
 * selectScenario returns false for it.
 */
#include "gui/scenarios/ScenarioCombo.h"

#include "core/scenarios/ScenarioStore.h"

#include <QComboBox>

namespace qm {

void listScenarios(QComboBox *combo, int position)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(listScenarioNames());
    if (combo->count() > 0)
        combo->setCurrentIndex(position > 0 && position < combo->count() ? position : 0);
}

bool selectScenario(QComboBox *combo, const QString &name)
{
    const int index = combo ? combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

} // namespace qm
