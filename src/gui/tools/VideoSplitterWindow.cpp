/*
 * Cuts one grid item into parts, either a number of parts or a length in seconds, by filling a
 * VideoSplitter and mirroring its run onto the widgets. The constructor gives the item to the
 * splitter, builds the widgets, connects the splitter's state, log, running and caption signals
 * and fills the options. showVideoSplitterWindow() then replaces the destination and scenario with
 * the main window's choices through setChoices(). startClicked() copies the settings into the
 * splitter on each start. m_defaultScenario is what the "Set as default" link compares against and
 * is changed by makeDefault() and setChoices(). A process-wide ModalRunner can take the place of
 * exec().
 */
#include "gui/tools/VideoSplitterWindow.h"

#include "core/common/EditionProfile.h"
#include "core/common/PathHistory.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainWindow.h"
#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/WindowHelpers.h"
#include "gui/conversion/RunProgressPanel.h"
#include "gui/scenarios/DestinationScenarioGroup.h"
#include "gui/scenarios/ScenarioCombo.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Key presses are filtered by a NumbersOnlyKeyFilter parented to the box, so it is deleted with
// the box; the text still goes to the splitter as a string.
QLineEdit *makeNumberBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setMaximumWidth(60);
    box->installEventFilter(new NumbersOnlyKeyFilter(box));
    return box;
}

// A function-local static: one runner for the whole process, created on first use and empty until
// set, in which case exec() is used.
VideoSplitterWindow::ModalRunner &modalRunner()
{
    static VideoSplitterWindow::ModalRunner runner;
    return runner;
}

} // namespace

// Passing an empty function makes showVideoSplitterWindow() fall back to exec() again.
void VideoSplitterWindow::setModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }

VideoSplitterWindow::VideoSplitterWindow(const Item &item, int row, int itemCount, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("g_frmVideoSplitter"));
    setWindowTitle(QStringLiteral("(0 %) ") + appTitle());
    setModal(true);
    // The item is handed over before build(); showVideoSplitterWindow() passes a 1-based row (grid
    // row 0 arrives as 1).
    m_splitter.setItem(item, row);
    build();

    connect(&m_splitter, &VideoSplitter::stateChanged, this, &VideoSplitterWindow::refresh);
    connect(&m_splitter, &VideoSplitter::logAppended, this, &VideoSplitterWindow::appendLog);
    connect(&m_splitter, &VideoSplitter::runningChanged, this, &VideoSplitterWindow::followRunning);
    connect(&m_splitter, &VideoSplitter::captionChanged, this, [this](const QString &caption) {
        // A caption equal to the plain application title leaves the dialog's title as it was, but
        // it is still forwarded so the main window's title follows.
        if (caption != appTitle())
            setWindowTitle(caption);
        emit captionChanged(caption);
    });
    connect(&m_splitter, &VideoSplitter::abortRequested, this,
            [this] { m_exitButton->setEnabled(true); });
    // Here the splitter's own scenario name is saved, not the name shown in the group.
    connect(&m_splitter, &VideoSplitter::scenarioMadeDefault, this,
            [this] { makeDefault(m_splitter.scenarioName()); });

    setFormIcon32(this, QStringLiteral("replace2"));
    const AppOptions &o = appOptions();
    m_choices->setLinkColor(optionColor(o.appColor));
    m_openDestinationBox->setChecked(o.openDestFolderAtEnd);
    m_turnOffBox->setChecked(o.turnOffComputer);
    m_playSoundBox->setChecked(o.playSound);
    m_splitter.log(QStringLiteral("Loading properties..."));
    m_choices->loadDestinations();
    m_defaultScenario = loadMainScen();
    const QStringList names = listScenarioNames();
    // A stored default that no longer exists falls back to the first scenario, or to an empty name
    // when there are none.
    m_choices->setScenarioName(names.contains(m_defaultScenario) ? m_defaultScenario
                                                                 : names.value(0));
    m_choices->reloadScenarios();
    // The total starts at 0/0 whatever itemCount is; itemCount only feeds the log line below.
    m_panel->totalLabel()->setText(QStringLiteral("Total (0/0)"));
    m_splitter.log(QStringLiteral("Ready."));
    m_splitter.log(QString::number(itemCount) + QStringLiteral(" items to convert."));
    refreshSetAsDefault();
}

VideoSplitterWindow::~VideoSplitterWindow() = default;

void VideoSplitterWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleBand(QStringLiteral("Video Splitter"),
                                    QStringLiteral("Cut one video into parts of equal length"),
                                    this));

    m_panel = new RunProgressPanel(this);
    m_tabs = m_panel->tabs();
    QWidget *props = m_panel->propertiesPage();
    auto *propsLayout = new QVBoxLayout(props);

    auto *split = new QGridLayout;
    m_byParts = new QRadioButton(QStringLiteral("Split to"), props);
    m_byParts->setObjectName(QStringLiteral("ptnSplitByParts"));
    // Both radio buttons share the properties page as parent, so they are exclusive; splitting by
    // parts is preselected.
    m_byParts->setChecked(true);
    m_parts = makeNumberBox(QStringLiteral("txtSplitParts"), QStringLiteral("6"), props);
    m_bySeconds = new QRadioButton(QStringLiteral("Split each"), props);
    m_bySeconds->setObjectName(QStringLiteral("ptnSplitBySecs"));
    m_seconds = makeNumberBox(QStringLiteral("txtSplitSecs"), QStringLiteral("60"), props);
    split->addWidget(m_byParts, 0, 0);
    split->addWidget(m_parts, 0, 1);
    split->addWidget(new QLabel(QStringLiteral("parts"), props), 0, 2);
    split->addWidget(m_bySeconds, 1, 0);
    split->addWidget(m_seconds, 1, 1);
    split->addWidget(new QLabel(QStringLiteral("seconds"), props), 1, 2);
    split->setColumnStretch(3, 1);
    propsLayout->addLayout(split);

    m_choices = new DestinationScenarioGroup(props);
    m_choices->setCaptions(QStringLiteral("Destination Path:"),
                           QStringLiteral("Destination Format:"));
    m_setAsDefaultLabel = makeRunWindowLink(QStringLiteral("lblSetAsDefaultFormat"),
                                            QStringLiteral("Set as default"), props);
    m_choices->addScenarioLink(m_setAsDefaultLabel);
    propsLayout->addWidget(m_choices);
    propsLayout->addStretch(1);
    layout->addWidget(m_panel, 1);

    // The events group is parented to the dialog, outside the tabs, so it stays visible on both
    // pages.
    auto *events = new QGroupBox(QStringLiteral("Events when done:"), this);
    events->setObjectName(QStringLiteral("fraEvents"));
    auto *eventsLayout = new QHBoxLayout(events);
    m_playSoundBox = new QCheckBox(QStringLiteral("Play sound"), events);
    m_playSoundBox->setObjectName(QStringLiteral("chkPlaySound"));
    m_openDestinationBox = new QCheckBox(QStringLiteral("Open destination folder"), events);
    m_openDestinationBox->setObjectName(QStringLiteral("chkOpenDestinationFolder"));
    m_turnOffBox = new QCheckBox(QStringLiteral("Turn off computer"), events);
    m_turnOffBox->setObjectName(QStringLiteral("chkTurnOffComputer"));
    eventsLayout->addWidget(m_playSoundBox);
    eventsLayout->addWidget(m_openDestinationBox);
    eventsLayout->addWidget(m_turnOffBox);
    eventsLayout->addStretch(1);
    layout->addWidget(events);

    auto *buttons = new QHBoxLayout;
    m_startButton = new QPushButton(QStringLiteral("Start"), this);
    m_startButton->setObjectName(QStringLiteral("cmdStart"));
    m_startButton->setDefault(true);
    m_abortButton = new QPushButton(QStringLiteral("Abort"), this);
    m_abortButton->setObjectName(QStringLiteral("cmdAbort"));
    m_abortButton->setEnabled(false);
    m_abortButton->setAutoDefault(false);
    m_exitButton = new QPushButton(QStringLiteral("Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("cmdExit"));
    m_exitButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_abortButton);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);
    resize(twipsToPixels(9000), twipsToPixels(8400));

    connect(m_startButton, &QPushButton::clicked, this, &VideoSplitterWindow::startClicked);
    connect(m_abortButton, &QPushButton::clicked, this, &VideoSplitterWindow::abortClicked);
    // Exit goes through close() so closeEvent() applies the same refusal as the window's close
    // button.
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_choices, &DestinationScenarioGroup::editRequested, this,
            [this] { emit editScenarioRequested(m_choices->scenarioName()); });
    connect(m_setAsDefaultLabel, &QLabel::linkActivated, this, &VideoSplitterWindow::setAsDefault);
    connect(m_choices, &DestinationScenarioGroup::scenarioNameChanged, this,
            &VideoSplitterWindow::refreshSetAsDefault);
}

void VideoSplitterWindow::startClicked()
{
    // A second click during a run is ignored.
    if (m_splitter.isRunning())
        return;
    m_splitter.setDestination(m_choices->destination());
    m_splitter.setScenarioName(m_choices->scenarioName());
    // Only the checked mode's box is read; for example with "Split each" checked and "60" typed,
    // setSplit(BySeconds, "60") is called and txtSplitParts is ignored.
    if (m_byParts->isChecked())
        m_splitter.setSplit(SplitMode::ByParts, m_parts->text());
    else
        m_splitter.setSplit(SplitMode::BySeconds, m_seconds->text());
    EndOfRunChoices choices;
    choices.playSound = m_playSoundBox->isChecked();
    choices.openDestination = m_openDestinationBox->isChecked();
    choices.turnOffComputer = m_turnOffBox->isChecked();
    m_splitter.setEndOfRunChoices(choices);
    // The history is updated only when the split started and the folder is not already first; the
    // combo shows the splitter's destination in either case.
    const bool started = m_splitter.start();
    const QString folder = m_splitter.destination();
    if (started && loadPathHistory().value(0) != folder) {
        savePathHistory(folder);
        loadPathHistory(m_choices->destinationCombo());
    }
    m_choices->destinationCombo()->setEditText(folder);
    // The panel is refreshed directly so it shows the splitter's state even when start() emits no
    // stateChanged.
    refresh();
}

void VideoSplitterWindow::abortClicked() { m_splitter.abort(); }

// A disabled Exit is what makes closeEvent() and reject() refuse while a split runs.
void VideoSplitterWindow::followRunning(bool running)
{
    m_startButton->setEnabled(!running);
    m_exitButton->setEnabled(!running);
    m_abortButton->setEnabled(running);
    refresh();
    emit runningChanged(running);
}

void VideoSplitterWindow::refresh() { m_panel->showRun(m_splitter.shown()); }

void VideoSplitterWindow::appendLog(const QString &line) { m_panel->appendLog(line); }

void VideoSplitterWindow::refreshSetAsDefault()
{
    m_setAsDefaultLabel->setEnabled(m_choices->scenarioName() != m_defaultScenario);
}

void VideoSplitterWindow::setAsDefault() { makeDefault(m_choices->scenarioName()); }

// Shared by the link and the splitter's signal: the name is saved and becomes the reference, which
// disables the link, and the main window is told.
void VideoSplitterWindow::makeDefault(const QString &name)
{
    saveMainScen(name);
    m_defaultScenario = name;
    refreshSetAsDefault();
    emit defaultScenarioChanged(name);
}

// An empty destination keeps the one loadDestinations() chose. The scenario becomes both the
// selection and the reference, so the link starts disabled even when it differs from the saved
// main scenario.
void VideoSplitterWindow::setChoices(const QString &destinationFolder, const QString &scenarioName)
{
    if (!destinationFolder.isEmpty())
        m_choices->setDestination(destinationFolder);
    m_defaultScenario = scenarioName;
    m_choices->setScenarioName(scenarioName);
    m_choices->reloadScenarios();
    refreshSetAsDefault();
}

// An empty accepted name returns to m_defaultScenario; setAsDefault() then saves whichever
// scenario ends up selected and tells the main window.
void VideoSplitterWindow::scenarioEdited(const QString &acceptedName)
{
    m_choices->setScenarioName(acceptedName.isEmpty() ? m_defaultScenario : acceptedName);
    m_choices->reloadScenarios();
    setAsDefault();
}

void VideoSplitterWindow::closeEvent(QCloseEvent *event)
{
    // Only Exit's enabled state decides; the splitter is not asked whether it can close.
    if (!m_exitButton->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void VideoSplitterWindow::reject()
{
    // Escape does nothing while Exit is disabled; otherwise QDialog::reject() closes the dialog.
    if (m_exitButton->isEnabled())
        QDialog::reject();
}

void showVideoSplitterWindow(MainWindow *main)
{
    ItemsList *list = mainItemsList();
    // With no main window, no list or an empty list nothing is shown.
    if (!main || !list || list->rowCount() == 0)
        return;
    const int selected = list->selectedRow();
    // A selection out of range, such as -1 when none is selected, falls back to row 0.
    const int row = selected >= 0 && selected < list->rowCount() ? selected : 0;
    const ItemsModel *model = list->model();
    const Item item = itemFromRow(model->row(row), model->itemId(row));
    // The dialog lives on the stack and is destroyed when this function returns.
    VideoSplitterWindow window(item, row + 1, list->rowCount(), main);
    window.setChoices(main->destinationCombo()->currentText(),
                      main->scenarioCombo()->currentText());
    QObject::connect(&window, &VideoSplitterWindow::captionChanged, main, &QWidget::setWindowTitle);
    QObject::connect(&window, &VideoSplitterWindow::runningChanged, main, [main](bool running) {
        if (!running)
            main->setWindowTitle(appTitle());
    });
    QObject::connect(&window, &VideoSplitterWindow::defaultScenarioChanged, main,
                     [main](const QString &name) {
                         QComboBox *scens = main->scenarioCombo();
                         if (!selectScenario(scens, name)) {
                             listScenarios(scens, 0);
                             selectScenario(scens, name);
                         }
                     });
    // Each request adds a single-shot connection, so scenarioEdited() runs once with the name
    // accepted in that edit.
    QObject::connect(&window, &VideoSplitterWindow::editScenarioRequested, &window,
                     [main, &window](const QString &name) {
                         ScenarioEditorWindow *editor = scenarioEditorWindow();
                         if (!editor)
                             editor = new ScenarioEditorWindow(main);
                         QObject::connect(editor, &ScenarioEditorWindow::editingFinished, &window,
                                          &VideoSplitterWindow::scenarioEdited,
                                          Qt::SingleShotConnection);
                         editor->editScenarioModal(name);
                     });
    // A set runner replaces exec(); it receives the dialog, which still lives only until this
    // function returns.
    if (modalRunner())
        modalRunner()(&window);
    else
        window.exec();
}

} // namespace qm
