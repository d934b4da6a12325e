/*
 * Wires the Scenario editor window to the main window. The editor opens on the Scenario combo's
 * current text when the group asks for editing. After the editor accepts a Scenario, the combo is
 * refilled and moved to that name.
 */
#include "gui/scenarios/ScenarioEditorHookup.h"

#include "gui/app/MainWindow.h"
#include "gui/scenarios/DestinationScenarioGroup.h"
#include "gui/scenarios/ScenarioCombo.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QComboBox>

namespace qm {

void fillMainScenarioCombo(MainWindow *main) { listScenarios(main->scenarioCombo(), 0); }

ScenarioEditorWindow *loadScenarioEditor(MainWindow *main)
{
    auto *editor = new ScenarioEditorWindow(main);
    QComboBox *scens = main->scenarioCombo();
    QObject::connect(main->choicesGroup(), &DestinationScenarioGroup::editRequested, editor,
                     [editor, scens] { editor->editScenario(scens->currentText()); });
    QObject::connect(editor, &ScenarioEditorWindow::scenarioAccepted, scens,
                     [scens](const QString &name) {
                         // The combo is refilled first because the accepted name may be new; if
                         // selectScenario finds nothing, the first entry chosen by listScenarios
                         // stays selected.
                         listScenarios(scens, 0);
                         selectScenario(scens, name);
                     });
    QObject::connect(main, &MainWindow::exitConfirmed, editor, [editor] {
        // On a confirmed exit the editor is closed, then deleted later, once the signal's delivery
        // is over.
        editor->close();
        editor->deleteLater();
    });
    return editor;
}

} // namespace qm
