#include "gui/scenarios/ScenarioEditorHookup.h"

#include "gui/app/MainWindow.h"
#include "gui/scenarios/ScenarioCombo.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace qm {

void FillMainScenarioCombo(MainWindow *main) { ListScenarios(main->cboScens(), 0); }

ScenarioEditorWindow *LoadScenarioEditor(MainWindow *main)
{
    auto *editor = new ScenarioEditorWindow(main);
    QComboBox *scens = main->cboScens();
    auto edit = [editor, scens] { editor->editScenario(scens->currentText()); };
    if (auto *button = main->findChild<QPushButton *>(QStringLiteral("cmdEditScen")))
        QObject::connect(button, &QPushButton::clicked, editor, edit);
    if (auto *link = main->findChild<QLabel *>(QStringLiteral("lblScenInfo")))
        QObject::connect(link, &QLabel::linkActivated, editor, edit);
    QObject::connect(editor, &ScenarioEditorWindow::scenarioAccepted, scens,
                     [scens](const QString &name) {
                         ListScenarios(scens, 0);
                         SelectScenario(scens, name);
                     });
    QObject::connect(main, &MainWindow::exitConfirmed, editor, [editor] {
        editor->close();
        editor->deleteLater();
    });
    return editor;
}

} // namespace qm
