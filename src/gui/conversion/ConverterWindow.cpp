/*
 * The batch video converter dialog. It builds a title, tabs for the destination and Scenario
 * choices and the log, a progress panel, end-of-run check boxes and Start, Abort and Exit buttons.
 * At Start it hands the items, destination, Scenario and options to its BatchConverter. The
 * converter drives the window back through signals: state and log updates repaint the panel,
 * running changes switch the buttons, and caption changes retitle it. The shown Scenario is
 * compared with m_defaultScenario to enable the Set as default link. Whether Exit is enabled
 * decides whether the dialog may close or be cancelled.
 */
#include "gui/conversion/ConverterWindow.h"

#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/common/PathHistory.h"
#include "core/common/Prompt.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/WindowHelpers.h"
#include "gui/conversion/RunProgressPanel.h"
#include "gui/scenarios/DestinationScenarioGroup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

ConverterWindow::ConverterWindow(ItemsModel *items, QWidget *parent)
    : QDialog(parent), m_items(items)
{
    setObjectName(QStringLiteral("g_frmVideoConverter"));
    setWindowTitle(QStringLiteral("Convert many types of Video Files"));
    // Comes first because the handlers connected below use the widgets it creates.
    build();

    connect(&m_converter, &BatchConverter::stateChanged, this, &ConverterWindow::refresh);
    connect(&m_converter, &BatchConverter::logAppended, this, &ConverterWindow::appendLog);
    connect(&m_converter, &BatchConverter::runningChanged, this, &ConverterWindow::followRunning);
    connect(&m_converter, &BatchConverter::captionChanged, this, &ConverterWindow::followCaption);
    // Exit comes back on as soon as an abort is asked for, before running turns false.
    connect(&m_converter, &BatchConverter::abortRequested, this,
            [this] { m_exitButton->setEnabled(true); });
    // Start makes the Scenario of the run the default, whatever the combo shows by then.
    connect(&m_converter, &BatchConverter::scenarioMadeDefault, this,
            [this] { makeDefault(m_converter.scenarioName()); });
    // Only a minimized window is restored; a normal or maximized one stays as it is.
    connect(&m_converter, &BatchConverter::restoreRequested, this, [this] {
        if (isMinimized())
            showNormal();
    });

    // Runs after the connections, so anything the converter emits while loading already reaches
    // the window.
    load();
}

ConverterWindow::~ConverterWindow() = default;

QComboBox *ConverterWindow::scenarioCombo() const { return m_choices->scenarioCombo(); }

QComboBox *ConverterWindow::destinationCombo() const { return m_choices->destinationCombo(); }

ItemsModel *ConverterWindow::items() const
{
    // An explicit model wins; otherwise the main Items List's model is used, or null when there is
    // no main list.
    if (m_items)
        return m_items;
    ItemsList *list = mainItemsList();
    return list ? list->model() : nullptr;
}

void ConverterWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    auto *title =
        makeTitleLabel(QStringLiteral("Video Converter"), QStringLiteral("lblTitle"), 1.4, this);
    title->setContentsMargins(8, 4, 8, 4);
    // The label serves as its own band, so both its background and its text take the colour
    // options.
    colorTitleBandFromOptions(title, title);
    layout->addWidget(title);

    // Tabs: the destination and Scenario, and the log; below them the progress.
    m_panel = new RunProgressPanel(this);
    m_panel->layout()->setSpacing(8);
    m_tabs = m_panel->tabs();
    QWidget *props = m_panel->propertiesPage();
    auto *propsLayout = new QVBoxLayout(props);
    m_choices = new DestinationScenarioGroup(props);
    m_setAsDefaultLabel = makeRunWindowLink(QStringLiteral("lblSetAsDefaultFormat"),
                                            QStringLiteral("Set as default"), props);
    m_choices->addScenarioLink(m_setAsDefaultLabel);
    propsLayout->addWidget(m_choices);
    propsLayout->addStretch(1);
    m_panel->logView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_panel->logView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_panel, 1);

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
    m_exitButton = new QPushButton(QStringLiteral("Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("cmdExit"));
    m_exitButton->setAutoDefault(false);
    m_abortButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_abortButton);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);
    // 9000 by 7800 twips, that is 600 by 520 pixels.
    resize(twipsToPixels(9000), twipsToPixels(7800));

    connect(m_startButton, &QPushButton::clicked, this, &ConverterWindow::startClicked);
    connect(m_abortButton, &QPushButton::clicked, this, &ConverterWindow::abortClicked);
    // Exit goes through close(), so closeEvent's guard applies to it too.
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_choices, &DestinationScenarioGroup::editRequested, this,
            &ConverterWindow::editScenario);
    connect(m_setAsDefaultLabel, &QLabel::linkActivated, this, &ConverterWindow::setAsDefault);
    connect(m_choices, &DestinationScenarioGroup::scenarioNameChanged, this,
            &ConverterWindow::refreshSetAsDefault);
    // Every toggle passes all three choices to the converter at once, also during a run.
    for (QCheckBox *box : {m_playSoundBox, m_openDestinationBox, m_turnOffBox})
        connect(box, &QCheckBox::toggled, this, &ConverterWindow::updateEndChoices);
}

void ConverterWindow::load()
{
    setFormIcon32(this, QStringLiteral("replace2"));
    const AppOptions &o = appOptions();
    m_choices->setLinkColor(optionColor(o.appColor));
    m_openDestinationBox->setChecked(o.openDestFolderAtEnd);
    m_turnOffBox->setChecked(o.turnOffComputer);
    m_playSoundBox->setChecked(o.playSound);
    // setChecked emits toggled only on a change, so the choices are handed over explicitly here.
    updateEndChoices();
    m_tabs->setCurrentIndex(0);

    m_converter.log(QStringLiteral("Loading properties..."));
    m_choices->loadDestinations();

    // Until an opener hands its choice over, the stored default is the choice (the first
    // Scenario of the list when the default is gone).
    m_defaultScenario = loadMainScen();
    const QStringList names = listScenarioNames();
    // With no Scenarios at all, names.value(0) gives an empty name.
    m_choices->setScenarioName(names.contains(m_defaultScenario) ? m_defaultScenario
                                                                 : names.value(0));
    m_choices->reloadScenarios();

    const ItemsModel *grid = items();
    // A missing model counts as zero items.
    const int count = grid ? grid->rowCount() : 0;
    m_panel->totalLabel()->setText(BatchConverter::totalText(0, count));
    m_converter.log(QStringLiteral("Ready."));
    m_converter.log(QString::number(count) + QStringLiteral(" items to convert."));
    refreshSetAsDefault();
}

void ConverterWindow::updateEndChoices()
{
    EndOfRunChoices choices;
    choices.playSound = m_playSoundBox->isChecked();
    choices.openDestination = m_openDestinationBox->isChecked();
    choices.turnOffComputer = m_turnOffBox->isChecked();
    m_converter.setEndOfRunChoices(choices);
}

void ConverterWindow::startClicked()
{
    // A second Start during a run does nothing.
    if (m_converter.isRunning())
        return;
    // The run loads the Scenario chosen here at Start, and refuses one whose file has gone or
    // cannot be read rather than taking another one.
    const QString scenario = m_choices->scenarioName();
    m_converter.setItems(items());
    m_converter.setDestination(m_choices->destination());
    m_converter.setScenarioName(scenario);
    m_converter.setSimultaneousConversions(
        simultaneousConversionSlots(appOptions().simultaneousConversions));
    updateEndChoices();
    const bool started = m_converter.start();
    // The destination is read back from the converter after start, and the combo shows it whether
    // or not the run started.
    const QString folder = m_converter.destination();
    // Every destination a run used goes to the top of the history, so the next start offers it.
    if (started && loadPathHistory().value(0) != folder) {
        savePathHistory(folder);
        loadPathHistory(destinationCombo());
    }
    // Set after the reload, which clears the combo and selects its first line. Comparing with the
    // history's top keeps a repeat run from rewriting the stored order.
    destinationCombo()->setEditText(folder);
}

void ConverterWindow::abortClicked() { m_converter.abort(); }

void ConverterWindow::followRunning(bool running)
{
    m_startButton->setEnabled(!running);
    // While Exit is disabled during a run, neither the window's close button nor Escape can close
    // the dialog (see closeEvent and reject).
    m_exitButton->setEnabled(!running);
    m_abortButton->setEnabled(running);
    refresh();
    emit runningChanged(running);
}

void ConverterWindow::followCaption(const QString &caption)
{
    // The run's total shows in this caption and the opener's; at the end only the opener's
    // goes back to the application title.
    if (caption != appTitle())
        setWindowTitle(caption);
    emit captionChanged(caption);
}

void ConverterWindow::refresh() { m_panel->showRun(m_converter.shown()); }

void ConverterWindow::appendLog(const QString &line) { m_panel->appendLog(line); }

void ConverterWindow::refreshSetAsDefault()
{
    // The link is enabled only while the shown Scenario differs from the default.
    m_setAsDefaultLabel->setEnabled(m_choices->scenarioName() != m_defaultScenario);
}

void ConverterWindow::setAsDefault() { makeDefault(m_choices->scenarioName()); }

void ConverterWindow::makeDefault(const QString &name)
{
    // Stores the name first, then updates the link and tells the opener through
    // defaultScenarioChanged.
    saveMainScen(name);
    m_defaultScenario = name;
    refreshSetAsDefault();
    emit defaultScenarioChanged(name);
}

void ConverterWindow::setChoices(const QString &destinationFolder, const QString &scenarioName)
{
    // An empty folder keeps the destination the combo already shows.
    if (!destinationFolder.isEmpty())
        m_choices->setDestination(destinationFolder);
    // The handed-over Scenario becomes the one the link compares against, but it is not stored as
    // the default.
    m_defaultScenario = scenarioName;
    m_choices->setScenarioName(scenarioName);
    m_choices->reloadScenarios();
    refreshSetAsDefault();
}

void ConverterWindow::editScenario() { emit editScenarioRequested(m_choices->scenarioName()); }

void ConverterWindow::scenarioEdited(const QString &acceptedName)
{
    // An empty accepted name falls back to the default Scenario; whichever name is chosen is then
    // stored as the default.
    m_choices->setScenarioName(acceptedName.isEmpty() ? m_defaultScenario : acceptedName);
    m_choices->reloadScenarios();
    setAsDefault();
}

void ConverterWindow::showEvent(QShowEvent *event)
{
    // Scenarios made or erased and folders used since the last showing are offered now.
    m_choices->reloadScenarios();
    m_choices->reloadDestinations();
    QDialog::showEvent(event);
}

void ConverterWindow::closeEvent(QCloseEvent *event)
{
    // While Exit is disabled the close is refused, so a run cannot be left by closing the window.
    if (!m_exitButton->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ConverterWindow::reject()
{
    // Escape and other rejects are dropped while Exit is disabled.
    if (m_exitButton->isEnabled())
        QDialog::reject();
}

} // namespace qm
