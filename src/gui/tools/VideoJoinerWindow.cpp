/*
 * Collects the settings for joining every row of an items grid into one file, passes them to a
 * VideoJoiner and mirrors the joiner's run back onto the widgets. build() creates the controls and
 * wires the buttons. load() fills them from the app options, the registry and the scenario store.
 * The constructor connects the joiner's state, log, phase and caption signals to the progress
 * panel, the phase labels and the window title. startClicked() copies every field into the joiner
 * just before join(), so edits made between runs apply at the next Join. Exit, Escape and the
 * window's close button all end in closeEvent(), which refuses while Exit is disabled or the
 * joiner says it cannot close.
 */
#include "gui/tools/VideoJoinerWindow.h"

#include "core/common/EditionProfile.h"
#include "core/common/PathHistory.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "core/tools/VideoJoinerNames.h"
#include "gui/app/MainWindow.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// Registry value name under the "General" subkey that keeps the "Join without converting" box
// across sessions, stored as the text "1" or "0".
const QString kJoinCopyKey = QStringLiteral("VideoJoinerJoinCopy");

// A missing value reads as the default "0", so only a stored "1" gives true.
bool storedJoinCopy()
{
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("General");
    return reg.getRegistryValue(kJoinCopyKey, QStringLiteral("0")).toString() == "1";
}

// Called on every toggle of the box, including the toggle load() causes when it checks the box
// from the stored value; that call writes back the value just read.
void storeJoinCopy(bool on)
{
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("General");
    reg.setRegistryValue(kJoinCopyKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

// m_items may be nullptr; items() then looks up the main window's list each time it is called, so
// load() and startClicked() each use whatever grid the main window has at that moment.
VideoJoinerWindow::VideoJoinerWindow(ItemsModel *items, QWidget *parent)
    : QDialog(parent), m_items(items)
{
    setObjectName(QStringLiteral("g_frmVideoJoiner"));
    // build() must run before the connects and load(), because the lambdas and load() dereference
    // the widgets it creates.
    build();
    connect(&m_joiner, &VideoJoiner::stateChanged, this, &VideoJoinerWindow::refresh);
    connect(&m_joiner, &VideoJoiner::logAppended, this, &VideoJoinerWindow::appendLog);
    connect(&m_joiner, &VideoJoiner::runningChanged, this, &VideoJoinerWindow::followRunning);
    connect(&m_joiner, &VideoJoiner::phaseChanged, this, &VideoJoinerWindow::showPhase);
    connect(&m_joiner, &VideoJoiner::captionChanged, this, [this](const QString &caption) {
        setWindowTitle(caption);
        emit captionChanged(caption);
    });
    // After an abort request Exit is usable again, so closing then depends only on the joiner's
    // canClose().
    connect(&m_joiner, &VideoJoiner::abortRequested, this, [this] { m_exit->setEnabled(true); });
    connect(&m_joiner, &VideoJoiner::scenarioMadeDefault, this, &VideoJoinerWindow::setAsDefault);
    connect(&m_joiner, &VideoJoiner::restoreRequested, this, [this] {
        if (isMinimized())
            showNormal();
    });
    // load() runs last, once every widget exists and the joiner's signals are connected.
    load();
}

VideoJoinerWindow::~VideoJoinerWindow() = default;

ItemsModel *VideoJoinerWindow::items() const
{
    // An explicit grid wins; otherwise the main list's model, or nullptr when there is no main
    // list, which callers treat as zero items.
    if (m_items)
        return m_items;
    ItemsList *list = mainItemsList();
    return list ? list->model() : nullptr;
}

void VideoJoinerWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleBand(QStringLiteral("Video Joiner"),
                                    QStringLiteral("Join every item of the list into one file"),
                                    this));

    auto *phases = new QHBoxLayout;
    // Index i of m_phaseLabels is bolded by showPhase() when the phase's integer value is i + 1,
    // so Bridging pairs with 1, Joining with 2 and Converting with 3.
    const QStringList names = {"lblBridge", "lblJoining", "lblConverting"};
    const QStringList texts = {"Bridging", "Joining", "Converting"};
    for (int i = 0; i < 3; ++i) {
        m_phaseLabels[i] = new QLabel(texts[i], this);
        m_phaseLabels[i]->setObjectName(names[i]);
        phases->addWidget(m_phaseLabels[i]);
    }
    phases->addStretch(1);
    layout->addLayout(phases);

    // The panel supplies the tab widget and an empty properties page; all settings widgets are
    // parented to that page.
    m_panel = new RunProgressPanel(this);
    m_tabs = m_panel->tabs();
    QWidget *props = m_panel->propertiesPage();
    auto *propsLayout = new QVBoxLayout(props);
    m_choices = new DestinationScenarioGroup(props);
    m_choices->setCaptions(QStringLiteral("Destination:"), QStringLiteral("Destination Format:"));
    m_setAsDefault = makeRunWindowLink(QStringLiteral("lblSetAsDefaultFormat"),
                                       QStringLiteral("Set as default"), props);
    m_choices->addScenarioLink(m_setAsDefault);
    propsLayout->addWidget(m_choices);

    auto *bridgeRow = new QHBoxLayout;
    bridgeRow->addWidget(
        new QLabel(QStringLiteral("Bridging Scenario - This should be an MPEG format:"), props));
    m_bridges = new QComboBox(props);
    m_bridges->setObjectName(QStringLiteral("cboBridges"));
    // The bridge list is shown but cannot be changed by the user; load() and scenariosEdited()
    // choose its entry in code.
    m_bridges->setEnabled(false);
    m_bridges->setMaxVisibleItems(50);
    bridgeRow->addWidget(m_bridges, 1);
    m_editBridge = new QPushButton(QStringLiteral("Edit"), props);
    m_editBridge->setObjectName(QStringLiteral("cmdEditBridge"));
    bridgeRow->addWidget(m_editBridge);
    propsLayout->addLayout(bridgeRow);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("File Name Format:"), props));
    // Starts from kJoinedFileNameTemplate; whatever text the box holds is passed unchanged to the
    // joiner at each start.
    m_nameTemplate = new QLineEdit(kJoinedFileNameTemplate, props);
    m_nameTemplate->setObjectName(QStringLiteral("txtJoinedFileName"));
    nameRow->addWidget(m_nameTemplate, 1);
    propsLayout->addLayout(nameRow);

    m_joinCopy = new QCheckBox(QStringLiteral("Join without converting when possible"), props);
    m_joinCopy->setObjectName(QStringLiteral("chkJoinCopy"));
    propsLayout->addWidget(m_joinCopy);

    auto *events = new QGroupBox(QStringLiteral("Events when done:"), props);
    auto *eventsLayout = new QHBoxLayout(events);
    m_playSound = new QCheckBox(QStringLiteral("Play sound"), events);
    m_playSound->setObjectName(QStringLiteral("chkPlaySound"));
    m_openDestination = new QCheckBox(QStringLiteral("Open destination folder"), events);
    m_openDestination->setObjectName(QStringLiteral("chkOpenDestinationFolder"));
    m_turnOff = new QCheckBox(QStringLiteral("Turn off computer"), events);
    m_turnOff->setObjectName(QStringLiteral("chkTurnOffComputer"));
    for (QCheckBox *box : {m_playSound, m_openDestination, m_turnOff})
        eventsLayout->addWidget(box);
    propsLayout->addWidget(events);
    propsLayout->addStretch(1);
    layout->addWidget(m_panel, 1);

    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("Join"), this);
    m_start->setObjectName(QStringLiteral("cmdStart"));
    m_start->setDefault(true);
    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    m_abort->setObjectName(QStringLiteral("cmdAbort"));
    m_abort->setEnabled(false);
    m_abort->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    m_exit->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_abort);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);
    // The size is given in twips (9000 by 8400) and converted to pixels.
    resize(twipsToPixels(9000), twipsToPixels(8400));

    connect(m_start, &QPushButton::clicked, this, &VideoJoinerWindow::startClicked);
    connect(m_abort, &QPushButton::clicked, this, &VideoJoinerWindow::abortClicked);
    // Exit goes through close() so that closeEvent() applies the same refusal and temp-folder
    // cleanup as the window's close button.
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_setAsDefault, &QLabel::linkActivated, this, &VideoJoinerWindow::setAsDefault);
    // The link is enabled only while the chosen scenario differs from the stored default.
    connect(m_choices, &DestinationScenarioGroup::scenarioNameChanged, this,
            [this](const QString &name) { m_setAsDefault->setEnabled(name != m_defaultScenario); });
    connect(m_choices, &DestinationScenarioGroup::editRequested, this,
            [this] { emit editScenarioRequested(m_choices->scenarioName()); });
    // Editing the bridge reuses editScenarioRequested, carrying the bridge's name instead of the
    // destination scenario's.
    connect(m_editBridge, &QPushButton::clicked, this,
            [this] { emit editScenarioRequested(m_bridges->currentText()); });
    connect(m_joinCopy, &QCheckBox::toggled, this, [](bool on) { storeJoinCopy(on); });
}

void VideoJoinerWindow::load()
{
    setFormIcon32(this, QStringLiteral("replace2"));
    setWindowTitle(QStringLiteral("(0 %) ") + appTitle());
    const AppOptions &o = appOptions();
    m_choices->setLinkColor(optionColor(o.appColor));
    m_openDestination->setChecked(o.openDestFolderAtEnd);
    m_turnOff->setChecked(o.turnOffComputer);
    m_playSound->setChecked(o.playSound);
    m_joinCopy->setChecked(storedJoinCopy());
    m_tabs->setCurrentIndex(0);
    m_joiner.log(QStringLiteral("Loading properties..."));
    m_choices->loadDestinations();
    const QStringList names = listScenarioNames();
    m_defaultScenario = loadMainScen();
    // A stored default that no longer exists falls back to the first scenario; with no scenarios
    // value(0) gives an empty name.
    m_choices->setScenarioName(names.contains(m_defaultScenario) ? m_defaultScenario
                                                                 : names.value(0));
    m_choices->reloadScenarios();
    m_bridges->addItems(names);
    // The bridge starts at the entry that selectEntryHolding() picks for kJoiningBridgeText.
    m_bridges->setCurrentIndex(selectEntryHolding(names, kJoiningBridgeText));
    const ItemsModel *grid = items();
    // The count is only shown and logged here; startClicked() reads the grid again when a run
    // starts.
    const int count = grid ? grid->rowCount() : 0;
    m_panel->totalLabel()->setText(QStringLiteral("Total (0/%1)").arg(count));
    m_joiner.log(QStringLiteral("Ready."));
    m_joiner.log(QString::number(count) + QStringLiteral(" items to convert."));
    m_setAsDefault->setEnabled(m_choices->scenarioName() != m_defaultScenario);
    showPhase(VideoJoiner::Phase::None);
}

// The bridge is kept by name: if "X" was shown and still exists, "X" is selected at its new index;
// otherwise the kJoiningBridgeText pick is made again.
void VideoJoinerWindow::scenariosEdited()
{
    const QStringList names = listScenarioNames();
    // Read before clear(), which empties the combo and its current text.
    const QString bridge = m_bridges->currentText();
    m_bridges->clear();
    m_bridges->addItems(names);
    m_bridges->setCurrentIndex(names.contains(bridge)
                                   ? names.indexOf(bridge)
                                   : selectEntryHolding(names, kJoiningBridgeText));
    m_choices->reloadScenarios();
    m_setAsDefault->setEnabled(m_choices->scenarioName() != m_defaultScenario);
}

void VideoJoinerWindow::startClicked()
{
    // A second click during a run is ignored.
    if (m_joiner.isRunning())
        return;
    // Every row of the grid is copied at click time; with no grid an empty list is passed on.
    QList<Item> list;
    if (ItemsModel *grid = items()) {
        for (int row = 0; row < grid->rowCount(); ++row)
            list << itemFromRow(grid->row(row), grid->itemId(row));
    }
    ItemsList *mainList = mainItemsList();
    m_joiner.setItems(list);
    m_joiner.setListName(mainList ? mainList->listName() : QString());
    m_joiner.setDestination(m_choices->destination());
    m_joiner.setBridgeScenarioName(m_bridges->currentText());
    m_joiner.setScenarioName(m_choices->scenarioName());
    m_joiner.setNameTemplate(m_nameTemplate->text());
    m_joiner.setJoinWithoutConverting(m_joinCopy->isChecked());
    EndOfRunChoices choices;
    choices.playSound = m_playSound->isChecked();
    choices.openDestination = m_openDestination->isChecked();
    choices.turnOffComputer = m_turnOff->isChecked();
    m_joiner.setEndOfRunChoices(choices);
    // When join() returns false, the path history and the destination combo are left as they were.
    if (m_joiner.join()) {
        const QString folder = m_joiner.destination();
        // The folder is saved only when it is not already first in the history, so repeated runs
        // to one folder add no duplicates; the combo is then refilled from the history.
        if (loadPathHistory().value(0) != folder) {
            savePathHistory(folder);
            loadPathHistory(m_choices->destinationCombo());
        }
        m_choices->destinationCombo()->setEditText(folder);
    }
}

void VideoJoinerWindow::abortClicked() { m_joiner.abort(); }

// Reached from the link and from the joiner's scenarioMadeDefault; in both cases it saves the
// scenario currently chosen in the group.
void VideoJoinerWindow::setAsDefault()
{
    const QString name = m_choices->scenarioName();
    saveMainScen(name);
    m_defaultScenario = name;
    m_setAsDefault->setEnabled(false);
    emit defaultScenarioChanged(name);
}

void VideoJoinerWindow::showPhase(VideoJoiner::Phase phase)
{
    // For example a phase value of 2 bolds only lblJoining; a value outside 1 to 3 leaves all
    // three labels plain.
    for (int i = 0; i < 3; ++i) {
        QFont font = m_phaseLabels[i]->font();
        font.setBold(int(phase) == i + 1);
        m_phaseLabels[i]->setFont(font);
    }
}

void VideoJoinerWindow::refresh() { m_panel->showRun(m_joiner.shown()); }

void VideoJoinerWindow::appendLog(const QString &line) { m_panel->appendLog(line); }

// A disabled Exit is what makes closeEvent() and reject() refuse while the joiner runs.
void VideoJoinerWindow::followRunning(bool running)
{
    m_start->setEnabled(!running);
    m_exit->setEnabled(!running);
    m_abort->setEnabled(running);
    refresh();
    emit runningChanged(running);
}

void VideoJoinerWindow::closeEvent(QCloseEvent *event)
{
    if (!m_exit->isEnabled() || !m_joiner.canClose()) {
        event->ignore();
        return;
    }
    // The destination shown is pushed to the joiner first, so clearTempFolder() works on that
    // folder even when no run was started.
    m_joiner.setDestination(m_choices->destination());
    m_joiner.clearTempFolder();
    // Not QDialog's: it would call reject(), which closes again from inside this close.
    QWidget::closeEvent(event);
}

// Escape is routed through close() so closeEvent() does the cleanup; while closing is refused
// nothing happens.
void VideoJoinerWindow::reject()
{
    if (m_exit->isEnabled() && m_joiner.canClose())
        close();
}

void showVideoJoinerWindow(MainWindow *main)
{
    // The wait cursor covers construction, during which load() reads the options, the registry and
    // the scenario list.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *window = new VideoJoinerWindow(nullptr, main);
    // The dialog deletes itself once closed, so nothing here keeps or frees the pointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::restoreOverrideCursor();
    if (main) {
        QObject::connect(window, &VideoJoinerWindow::captionChanged, main,
                         &QWidget::setWindowTitle);
        // When a run ends the main window's title goes back to the plain application title.
        QObject::connect(window, &VideoJoinerWindow::runningChanged, main, [main](bool running) {
            if (!running)
                main->setWindowTitle(appTitle());
        });
        QObject::connect(window, &VideoJoinerWindow::defaultScenarioChanged, main,
                         [main](const QString &name) {
                             // When the name is not in the main window's combo, the combo is
                             // refilled and the selection tried again.
                             if (!selectScenario(main->scenarioCombo(), name)) {
                                 listScenarios(main->scenarioCombo(), 0);
                                 selectScenario(main->scenarioCombo(), name);
                             }
                         });
        QObject::connect(window, &VideoJoinerWindow::editScenarioRequested, window,
                         [main](const QString &name) {
                             // An existing scenario editor is reused; otherwise one is created
                             // with the main window as parent.
                             ScenarioEditorWindow *editor = scenarioEditorWindow();
                             if (!editor)
                                 editor = new ScenarioEditorWindow(main);
                             editor->editScenarioModal(name);
                         });
        // Connected after the editor: it runs once the modal editor has closed.
        QObject::connect(window, &VideoJoinerWindow::editScenarioRequested, window,
                         &VideoJoinerWindow::scenariosEdited);
    }
    // exec() blocks until the dialog is closed.
    window->exec();
}

} // namespace qm
