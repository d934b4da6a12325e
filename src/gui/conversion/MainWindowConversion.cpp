#include "gui/conversion/MainWindowConversion.h"

#include "core/common/EditionProfile.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/items/ItemsList.h"
#include "gui/app/MainWindow.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/conversion/ConverterWindow.h"
#include "gui/scenarios/ScenarioCombo.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace qm {

namespace {

int gridRows()
{
    ItemsList *list = mainItemsList();
    return list ? list->rowCount() : 0;
}

} // namespace

bool ensureItems(MainWindow *main)
{
    if (gridRows() > 0)
        return true;
    prompt().tell(QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' ')));
    if (auto *add = main->findChild<QAction *>(QStringLiteral("AddFile")))
        add->trigger();
    return gridRows() > 0;
}

namespace {

// The main window's destination, with its '/', first in the history and in its combo.
QString recordDestination(MainWindow *main)
{
    QComboBox *combo = main->destinationCombo();
    const QString folder = withTrailingSlash(combo->currentText());
    combo->setEditText(folder);
    savePathHistory(combo);
    loadPathHistory(combo);
    combo->setEditText(folder);
    return folder;
}

// The converter takes the main window's destination and Scenario as values.
void handOverChoices(MainWindow *main, ConverterWindow *window, const QString &folder)
{
    window->setChoices(folder, main->scenarioCombo()->currentText());
}

// The Scenario made the default in the converter becomes the main window's choice; a Scenario
// the main window's list does not hold yet is listed first.
void followDefaultScenario(MainWindow *main, const QString &name)
{
    QComboBox *scens = main->scenarioCombo();
    if (selectScenario(scens, name))
        return;
    listScenarios(scens, 0);
    selectScenario(scens, name);
}

// Edit in the converter: the program's editor comes up modal over the converter, also when the
// main window had it open already; the converter hears when it has gone.
void editScenarioOver(MainWindow *main, ConverterWindow *window, const QString &name)
{
    ScenarioEditorWindow *editor = scenarioEditorWindow();
    if (!editor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        editor = new ScenarioEditorWindow(main);
        QApplication::restoreOverrideCursor();
    }
    editor->editScenarioModal(name);
    QObject::connect(editor, &ScenarioEditorWindow::editingFinished, window,
                     &ConverterWindow::scenarioEdited, Qt::SingleShotConnection);
}

// The main window follows the converter: Convert is off while a run goes, the run's caption
// shows in the main window's title bar, and the default Scenario becomes its choice.
void connectConverter(MainWindow *main, ConverterWindow *window)
{
    QObject::connect(window, &ConverterWindow::runningChanged, main, [main](bool running) {
        main->convertButton()->setEnabled(!running);
        if (!running)
            main->setWindowTitle(appTitle());
    });
    QObject::connect(window, &ConverterWindow::captionChanged, main, &QWidget::setWindowTitle);
    QObject::connect(window, &ConverterWindow::defaultScenarioChanged, main,
                     [main](const QString &name) { followDefaultScenario(main, name); });
    QObject::connect(window, &ConverterWindow::editScenarioRequested, main,
                     [main, window](const QString &name) { editScenarioOver(main, window, name); });
}

} // namespace

ConverterWindow *converterWindow(MainWindow *main)
{
    if (!main)
        return nullptr;
    if (auto *existing = main->findChild<ConverterWindow *>(QStringLiteral("g_frmVideoConverter")))
        return existing;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *window = new ConverterWindow(nullptr, main);
    connectConverter(main, window);
    QApplication::restoreOverrideCursor();
    return window;
}

void convertList(MainWindow *main)
{
    if (!ensureItems(main))
        return;
    // The run goes to the folder the main window shows, not to an older one of the converter.
    const QString folder = main->destinationCombo()->currentText().trimmed().isEmpty()
                               ? QString()
                               : recordDestination(main);
    ConverterWindow *window = converterWindow(main);
    handOverChoices(main, window, folder);
    window->startClicked();
}

void abortRun(MainWindow *main)
{
    if (main->convertButton()->isEnabled())
        return;
    if (ConverterWindow *window = converterWindow(main))
        window->abortClicked();
}

bool prepareToolWithMainList(MainWindow *main)
{
    recordDestination(main);
    return ensureItems(main);
}

void showConverterTool(MainWindow *main)
{
    if (!prepareToolWithMainList(main))
        return;
    const QString folder = main->destinationCombo()->currentText();
    ConverterWindow *window = converterWindow(main);
    handOverChoices(main, window, folder);
    // A window already on the screen is brought to the front, never run a second time.
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
        return;
    }
    window->exec();
}

void installConverterCommands(MainWindow *main)
{
    QObject::connect(main->convertButton(), &QPushButton::clicked, main,
                     [main] { convertList(main); });
    QObject::connect(main->abortButton(), &QPushButton::clicked, main, [main] { abortRun(main); });
    if (auto *wizard = main->findChild<QPushButton *>(QStringLiteral("cmdWizard")))
        QObject::connect(wizard, &QPushButton::clicked, main, [main] { showConverterTool(main); });
}

} // namespace qm
