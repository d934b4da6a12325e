#include "gui/conversion/ConverterWindow.h"

#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/common/PathHistory.h"
#include "core/common/Prompt.h"
#include "core/common/ShellOpen.h"
#include "core/conversion/ConversionLog.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/WindowHelpers.h"
#include "gui/scenarios/DestinationScenarioGroup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

QLabel *makeLink(const QString &name, const QString &text, QWidget *parent)
{
    auto *link =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    link->setObjectName(name);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

QProgressBar *makeBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFormat(QStringLiteral("0 %"));
    return bar;
}

} // namespace

ConverterWindow::ConverterWindow(ItemsModel *items, QWidget *parent)
    : QDialog(parent), m_items(items)
{
    setObjectName(QStringLiteral("g_frmVideoConverter"));
    setWindowTitle(QStringLiteral("Convert many types of Video Files"));
    build();

    connect(&m_converter, &BatchConverter::stateChanged, this, &ConverterWindow::refresh);
    connect(&m_converter, &BatchConverter::logAppended, this, &ConverterWindow::appendLog);
    connect(&m_converter, &BatchConverter::runningChanged, this, &ConverterWindow::followRunning);
    connect(&m_converter, &BatchConverter::captionChanged, this, &ConverterWindow::followCaption);
    connect(&m_converter, &BatchConverter::abortRequested, this,
            [this] { m_cmdExit->setEnabled(true); });
    // Start makes the Scenario of the run the default, whatever the combo shows by then.
    connect(&m_converter, &BatchConverter::scenarioMadeDefault, this,
            [this] { makeDefault(m_converter.scenarioName()); });
    connect(&m_converter, &BatchConverter::restoreRequested, this, [this] {
        if (isMinimized())
            showNormal();
    });

    load();
}

ConverterWindow::~ConverterWindow() = default;

QComboBox *ConverterWindow::scenarioCombo() const { return m_choices->scenarioCombo(); }

QComboBox *ConverterWindow::destinationCombo() const { return m_choices->destinationCombo(); }

ItemsModel *ConverterWindow::items() const
{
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
    layout->addWidget(title);

    // Tabs: the destination and Scenario, and the log.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cTabControl1"));
    auto *props = new QWidget(m_tabs);
    props->setObjectName(QStringLiteral("TabProperties"));
    auto *propsLayout = new QVBoxLayout(props);
    m_choices = new DestinationScenarioGroup(props);
    m_lblSetAsDefault =
        makeLink(QStringLiteral("lblSetAsDefaultFormat"), QStringLiteral("Set as default"), props);
    m_choices->addScenarioLink(m_lblSetAsDefault);
    propsLayout->addWidget(m_choices);
    propsLayout->addStretch(1);
    m_tabs->addTab(props, QStringLiteral("Properties"));

    auto *logPage = new QWidget(m_tabs);
    logPage->setObjectName(QStringLiteral("TabLog"));
    auto *logLayout = new QVBoxLayout(logPage);
    m_txtLog = new QPlainTextEdit(logPage);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    m_txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logLayout->addWidget(m_txtLog);
    m_tabs->addTab(logPage, QStringLiteral("Log"));
    layout->addWidget(m_tabs, 1);

    // Progress of the current item and of the run.
    auto *progress = new QGridLayout;
    m_lblProgressCurrent = new QLabel(QStringLiteral("Ready"), this);
    m_lblProgressCurrent->setObjectName(QStringLiteral("lblProgressCurrent"));
    m_lblProgressCurrent->setTextFormat(Qt::PlainText);
    m_barCurrent = makeBar(QStringLiteral("XP_ProgressBarCurrent"), this);
    m_lblProgressTotal = new QLabel(this);
    m_lblProgressTotal->setObjectName(QStringLiteral("lblProgressTotal"));
    m_barTotal = makeBar(QStringLiteral("XP_ProgressBar1"), this);
    m_lblFPS = new QLabel(QStringLiteral("FPS:0"), this);
    m_lblFPS->setObjectName(QStringLiteral("lblFPS"));
    m_lblTimeLeft = new QLabel(QStringLiteral("Time Left: 00:00:00"), this);
    m_lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    m_lblError = makeLink(QStringLiteral("lblError"),
                          QStringLiteral("An error appears, click here for more details."), this);
    m_lblError->hide();
    progress->addWidget(m_lblProgressCurrent, 0, 0, 1, 2);
    progress->addWidget(m_barCurrent, 1, 0, 1, 2);
    progress->addWidget(m_lblProgressTotal, 2, 0, 1, 2);
    progress->addWidget(m_barTotal, 3, 0, 1, 2);
    progress->addWidget(m_lblFPS, 4, 0);
    progress->addWidget(m_lblTimeLeft, 4, 1, Qt::AlignRight);
    progress->addWidget(m_lblError, 5, 0, 1, 2);
    layout->addLayout(progress);

    auto *events = new QGroupBox(QStringLiteral("Events when done:"), this);
    events->setObjectName(QStringLiteral("fraEvents"));
    auto *eventsLayout = new QHBoxLayout(events);
    m_chkPlaySound = new QCheckBox(QStringLiteral("Play sound"), events);
    m_chkPlaySound->setObjectName(QStringLiteral("chkPlaySound"));
    m_chkOpenDest = new QCheckBox(QStringLiteral("Open destination folder"), events);
    m_chkOpenDest->setObjectName(QStringLiteral("chkOpenDestinationFolder"));
    m_chkTurnOff = new QCheckBox(QStringLiteral("Turn off computer"), events);
    m_chkTurnOff->setObjectName(QStringLiteral("chkTurnOffComputer"));
    eventsLayout->addWidget(m_chkPlaySound);
    eventsLayout->addWidget(m_chkOpenDest);
    eventsLayout->addWidget(m_chkTurnOff);
    eventsLayout->addStretch(1);
    layout->addWidget(events);

    auto *buttons = new QHBoxLayout;
    m_cmdStart = new QPushButton(QStringLiteral("Start"), this);
    m_cmdStart->setObjectName(QStringLiteral("cmdStart"));
    m_cmdStart->setDefault(true);
    m_cmdAbort = new QPushButton(QStringLiteral("Abort"), this);
    m_cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    m_cmdAbort->setEnabled(false);
    m_cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setAutoDefault(false);
    m_cmdAbort->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdStart);
    buttons->addWidget(m_cmdAbort);
    buttons->addWidget(m_cmdExit);
    layout->addLayout(buttons);
    resize(twipsToPixels(9000), twipsToPixels(7800));

    connect(m_cmdStart, &QPushButton::clicked, this, &ConverterWindow::startClicked);
    connect(m_cmdAbort, &QPushButton::clicked, this, &ConverterWindow::abortClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_choices, &DestinationScenarioGroup::editRequested, this,
            &ConverterWindow::editScenario);
    connect(m_lblSetAsDefault, &QLabel::linkActivated, this, &ConverterWindow::setAsDefault);
    connect(m_choices, &DestinationScenarioGroup::scenarioNameChanged, this,
            &ConverterWindow::refreshSetAsDefault);
    connect(m_lblError, &QLabel::linkActivated, this, [] { openWithShell(lastErrorPath()); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_txtLog->verticalScrollBar()->setValue(m_txtLog->verticalScrollBar()->maximum());
    });
    for (QCheckBox *box : {m_chkPlaySound, m_chkOpenDest, m_chkTurnOff})
        connect(box, &QCheckBox::toggled, this, &ConverterWindow::updateEndChoices);
}

void ConverterWindow::load()
{
    setFormIcon32(this, QStringLiteral("replace2"));
    const AppOptions &o = appOptions();
    m_chkOpenDest->setChecked(o.openDestFolderAtEnd);
    m_chkTurnOff->setChecked(o.turnOffComputer);
    m_chkPlaySound->setChecked(o.playSound);
    updateEndChoices();
    m_tabs->setCurrentIndex(0);

    m_converter.log(QStringLiteral("Loading properties..."));
    m_choices->loadDestinations();

    // Until an opener hands its choice over, the stored default is the choice (the first
    // Scenario of the list when the default is gone).
    m_defaultScenario = loadMainScen();
    const QStringList names = listScenarioNames();
    m_choices->setScenarioName(names.contains(m_defaultScenario) ? m_defaultScenario
                                                                 : names.value(0));
    m_choices->reloadScenarios();

    const ItemsModel *grid = items();
    const int count = grid ? grid->rowCount() : 0;
    m_lblProgressTotal->setText(BatchConverter::totalText(0, count));
    m_converter.log(QStringLiteral("Ready."));
    m_converter.log(QString::number(count) + QStringLiteral(" items to convert."));
    refreshSetAsDefault();
}

void ConverterWindow::updateEndChoices()
{
    EndOfRunChoices choices;
    choices.playSound = m_chkPlaySound->isChecked();
    choices.openDestination = m_chkOpenDest->isChecked();
    choices.turnOffComputer = m_chkTurnOff->isChecked();
    m_converter.setEndOfRunChoices(choices);
}

void ConverterWindow::startClicked()
{
    if (m_converter.isRunning())
        return;
    // The run loads the Scenario chosen here at Start, and refuses one whose file has gone or
    // cannot be read rather than taking another one.
    const QString scenario = m_choices->scenarioName();
    m_converter.setItems(items());
    m_converter.setDestination(m_choices->destination());
    m_converter.setScenarioName(scenario);
    updateEndChoices();
    const bool started = m_converter.start();
    const QString folder = m_converter.destination();
    // Every destination a run used goes to the top of the history, so the next start offers it.
    if (started && loadPathHistory().value(0) != folder) {
        savePathHistory(folder);
        loadPathHistory(destinationCombo());
    }
    destinationCombo()->setEditText(folder);
}

void ConverterWindow::abortClicked() { m_converter.abort(); }

void ConverterWindow::followRunning(bool running)
{
    m_cmdStart->setEnabled(!running);
    m_cmdExit->setEnabled(!running);
    m_cmdAbort->setEnabled(running);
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

void ConverterWindow::refresh()
{
    const BatchConverter &c = m_converter;
    m_lblProgressCurrent->setText(c.progressCurrentText());
    m_barCurrent->setValue(std::clamp(c.itemBarValue(), 0, 100));
    m_barCurrent->setFormat(c.itemBarText());
    if (!c.progressTotalText().isEmpty())
        m_lblProgressTotal->setText(c.progressTotalText());
    m_barTotal->setMaximum(std::max(1, c.runBarMaximum()));
    m_barTotal->setValue(std::clamp(c.runBarValue(), 0, m_barTotal->maximum()));
    m_barTotal->setFormat(c.runBarText());
    m_lblFPS->setText(c.fpsText());
    m_lblTimeLeft->setText(c.timeLeftText());
    m_lblError->setVisible(c.errorLinkShown());
}

void ConverterWindow::appendLog(const QString &line)
{
    // A lone CR (left in a log entry from an engine message) is not shown as a line end.
    QString shown = line;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.remove(QLatin1Char('\r'));
    QTextCursor cursor = m_txtLog->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    m_txtLog->setTextCursor(cursor);
}

void ConverterWindow::refreshSetAsDefault()
{
    m_lblSetAsDefault->setEnabled(m_choices->scenarioName() != m_defaultScenario);
}

void ConverterWindow::setAsDefault() { makeDefault(m_choices->scenarioName()); }

void ConverterWindow::makeDefault(const QString &name)
{
    saveMainScen(name);
    m_defaultScenario = name;
    refreshSetAsDefault();
    emit defaultScenarioChanged(name);
}

void ConverterWindow::setChoices(const QString &destinationFolder, const QString &scenarioName)
{
    if (!destinationFolder.isEmpty())
        m_choices->setDestination(destinationFolder);
    m_defaultScenario = scenarioName;
    m_choices->setScenarioName(scenarioName);
    m_choices->reloadScenarios();
    refreshSetAsDefault();
}

void ConverterWindow::editScenario() { emit editScenarioRequested(m_choices->scenarioName()); }

void ConverterWindow::scenarioEdited(const QString &acceptedName)
{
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
    if (!m_cmdExit->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ConverterWindow::reject()
{
    if (m_cmdExit->isEnabled())
        QDialog::reject();
}

} // namespace qm
