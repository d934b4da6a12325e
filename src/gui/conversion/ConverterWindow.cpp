#include "gui/conversion/ConverterWindow.h"

#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/common/DestinationFolder.h"
#include "core/common/PathHistory.h"
#include "core/common/Prompt.h"
#include "core/common/ShellOpen.h"
#include "core/conversion/ConversionLog.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainWindow.h"
#include "gui/common/PathHistoryCombo.h"
#include "gui/common/WindowHelpers.h"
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

// The busy pointer for the length of a scope.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ConverterWindow::ConverterWindow(ItemsModel *items, MainWindow *main, QWidget *parent)
    : QDialog(parent ? parent : static_cast<QWidget *>(main)), m_items(items), m_main(main)
{
    setObjectName(QStringLiteral("g_frmVideoConverter"));
    setWindowTitle(QStringLiteral("Convert many types of Video Files"));
    build();

    connect(&m_converter, &BatchConverter::stateChanged, this, &ConverterWindow::refresh);
    connect(&m_converter, &BatchConverter::logAppended, this, &ConverterWindow::appendLog);
    connect(&m_converter, &BatchConverter::runningChanged, this, &ConverterWindow::runningChanged);
    connect(&m_converter, &BatchConverter::captionChanged, this, &ConverterWindow::captionChanged);
    connect(&m_converter, &BatchConverter::abortRequested, this,
            [this] { m_cmdExit->setEnabled(true); });
    connect(&m_converter, &BatchConverter::scenarioMadeDefault, this,
            &ConverterWindow::setAsDefault);
    connect(&m_converter, &BatchConverter::restoreRequested, this, [this] {
        if (isMinimized())
            showNormal();
    });

    load();
}

ConverterWindow::~ConverterWindow() = default;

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
        MakeTitleLabel(QStringLiteral("Video Converter"), QStringLiteral("lblTitle"), 1.4, this);
    layout->addWidget(title);

    // Tabs: the destination and Scenario, and the log.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cTabControl1"));
    auto *props = new QWidget(m_tabs);
    props->setObjectName(QStringLiteral("TabProperties"));
    auto *grid = new QGridLayout(props);
    grid->addWidget(new QLabel(QStringLiteral("Destination:"), props), 0, 0);
    m_txtToPath = new QComboBox(props);
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    m_txtToPath->setInsertPolicy(QComboBox::NoInsert);
    m_txtToPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(m_txtToPath, 0, 1);
    auto *cmdSelectPath = new QPushButton(QStringLiteral("..."), props);
    cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    grid->addWidget(cmdSelectPath, 0, 2);
    auto *lblOpenDest = makeLink(QStringLiteral("lblOpenDestinationDestinationFolder"),
                                 QStringLiteral("Open destination folder"), props);
    grid->addWidget(lblOpenDest, 1, 1, Qt::AlignRight);

    grid->addWidget(new QLabel(QStringLiteral("Converting Scenario:"), props), 2, 0);
    m_cboScens = new QComboBox(props);
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    m_cboScens->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(m_cboScens, 2, 1);
    auto *cmdEditScen = new QPushButton(QStringLiteral("Edit"), props);
    cmdEditScen->setObjectName(QStringLiteral("cmdEditScen"));
    grid->addWidget(cmdEditScen, 2, 2);
    auto *links = new QHBoxLayout;
    m_lblSetAsDefault =
        makeLink(QStringLiteral("lblSetAsDefaultFormat"), QStringLiteral("Set as default"), props);
    auto *lblScenInfo =
        makeLink(QStringLiteral("lblScenInfo"), QStringLiteral("Scenario Properties"), props);
    links->addStretch(1);
    links->addWidget(m_lblSetAsDefault);
    links->addSpacing(12);
    links->addWidget(lblScenInfo);
    grid->addLayout(links, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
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
    resize(TwipsToPixels(9000), TwipsToPixels(7800));

    connect(m_cmdStart, &QPushButton::clicked, this, &ConverterWindow::startClicked);
    connect(m_cmdAbort, &QPushButton::clicked, this, &ConverterWindow::abortClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdEditScen, &QPushButton::clicked, this, &ConverterWindow::editScenario);
    connect(lblScenInfo, &QLabel::linkActivated, this, &ConverterWindow::editScenario);
    connect(m_lblSetAsDefault, &QLabel::linkActivated, this, &ConverterWindow::setAsDefault);
    connect(m_cboScens, &QComboBox::currentIndexChanged, this,
            &ConverterWindow::refreshSetAsDefault);
    connect(cmdSelectPath, &QPushButton::clicked, this, &ConverterWindow::selectPath);
    connect(lblOpenDest, &QLabel::linkActivated, this, &ConverterWindow::openDestinationFolder);
    connect(m_lblError, &QLabel::linkActivated, this, [] { OpenWithShell(LastErrorPath()); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_txtLog->verticalScrollBar()->setValue(m_txtLog->verticalScrollBar()->maximum());
    });
    for (QCheckBox *box : {m_chkPlaySound, m_chkOpenDest, m_chkTurnOff})
        connect(box, &QCheckBox::toggled, this, &ConverterWindow::updateEndChoices);
}

void ConverterWindow::load()
{
    SetFormIcon32(this, QStringLiteral("replace2"));
    const AppOptions &o = appOptions();
    m_chkOpenDest->setChecked(o.OpenDestFolderAtEnd);
    m_chkTurnOff->setChecked(o.TurnOffComputer);
    m_chkPlaySound->setChecked(o.PlaySound);
    updateEndChoices();
    m_tabs->setCurrentIndex(0);

    m_converter.Log(QStringLiteral("Loading properties..."));
    LoadPathHistory(m_txtToPath);
    // No history: the user's Videos folder rather than the hidden program folder.
    if (m_txtToPath->currentText().isEmpty())
        m_txtToPath->setEditText(FirstDestinationFolder());
    if (m_txtToPath->currentText().isEmpty())
        m_txtToPath->setEditText(AppDir() + QLatin1Char('/'));

    ListScenarios(m_cboScens, 0);
    SelectScenario(m_cboScens, LoadMainScen());

    // The Scenario editor holds the settings of every run; the main window loads it hidden.
    if (!scenarioEditorWindow())
        new ScenarioEditorWindow(m_main ? static_cast<QWidget *>(m_main) : this);
    SetComboHeight(m_cboScens, 50);

    const ItemsModel *grid = items();
    const int count = grid ? grid->rowCount() : 0;
    m_lblProgressTotal->setText(BatchConverter::totalText(0, count));
    m_converter.Log(QStringLiteral("Ready."));
    m_converter.Log(QString::number(count) + QStringLiteral(" items to convert."));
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
    // A Scenario that cannot be read would leave the settings of an earlier one in force.
    const QString unreadable = UnreadableScenarioMessage(m_cboScens->currentText());
    if (!unreadable.isEmpty()) {
        prompt().tell(unreadable);
        return;
    }
    m_converter.setItems(items());
    m_converter.setDestination(m_txtToPath->currentText());
    m_converter.setScenarioName(m_cboScens->currentText());
    updateEndChoices();
    const bool started = m_converter.Start();
    const QString folder = m_converter.destination();
    // Every destination a run used goes to the top of the history, so the next start offers it.
    if (started && LoadPathHistory().value(0) != folder) {
        SavePathHistory(folder);
        LoadPathHistory(m_txtToPath);
    }
    m_txtToPath->setEditText(folder);
}

void ConverterWindow::abortClicked() { m_converter.Abort(); }

void ConverterWindow::runningChanged(bool running)
{
    if (m_main)
        m_main->cmdConvert()->setEnabled(!running);
    m_cmdStart->setEnabled(!running);
    m_cmdExit->setEnabled(!running);
    m_cmdAbort->setEnabled(running);
    if (!running && m_main)
        m_main->setWindowTitle(AppTitle());
    refresh();
}

void ConverterWindow::captionChanged(const QString &caption)
{
    // The run's total shows in both captions; at the end only the main window's goes back.
    if (m_main)
        m_main->setWindowTitle(caption);
    if (caption != AppTitle())
        setWindowTitle(caption);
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
    const QString mainText = m_main ? m_main->cboScens()->currentText() : LoadMainScen();
    m_lblSetAsDefault->setEnabled(m_cboScens->currentText() != mainText);
}

void ConverterWindow::setAsDefault()
{
    const QString name = m_cboScens->currentText();
    SaveMainScen(name);
    if (m_main)
        SelectScenario(m_main->cboScens(), name);
    refreshSetAsDefault();
}

void ConverterWindow::editScenario()
{
    ScenarioEditorWindow *editor = scenarioEditorWindow();
    if (!editor) {
        BusyPointer busy;
        editor = new ScenarioEditorWindow(m_main ? static_cast<QWidget *>(m_main) : this);
    }
    editor->editScenarioModal(m_cboScens->currentText());
    ListScenarios(m_cboScens, 0);
    if (m_main)
        m_cboScens->setCurrentIndex(m_main->cboScens()->currentIndex());
    setAsDefault();
}

void ConverterWindow::selectPath()
{
    const QString folder = ChooseDestinationFolder(m_txtToPath->currentText());
    if (folder.isEmpty())
        return;
    LoadPathHistory(m_txtToPath);
    m_txtToPath->setEditText(folder);
}

void ConverterWindow::openDestinationFolder()
{
    const QString folder = OpenDestinationFolder(m_txtToPath->currentText(), true);
    if (folder.isEmpty())
        return;
    LoadPathHistory(m_txtToPath);
    m_txtToPath->setEditText(folder);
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
