/*
 * Burns every item of the list as a track of an audio CD. The window either uses the CdBurner it
 * is given or owns one, and drives it through an AudioCdBurner run that it creates and owns. The
 * run reports back through signals: drive lists, state, log lines, item progress and captions. The
 * window turns those into widget updates and into the progress column of the items grid. load()
 * fills the controls from the options and the path history and hands the run the current items.
 * Start hands them over again with the end-of-run choices, and closing is refused while Exit is
 * disabled or the run says it cannot close.
 */
#include "gui/tools/AudioCdBurnerWindow.h"

#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/common/PathHistory.h"
#include "core/common/PathText.h"
#include "core/common/ShellOpen.h"
#include "core/common/TimeText.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/settings/AppOptions.h"
#include "core/tools/CdBurnerWithImage.h"
#include "gui/app/MainWindow.h"
#include "gui/common/WindowHelpers.h"
#include "gui/conversion/RunProgressPanel.h"
#include "platform/LibburnCdBurner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// The state colours: green (32768) when the disc can be burnt, red otherwise.
const QString kStateOkStyle = QStringLiteral("color: #008000; font-weight: normal;");
const QString kStateBadStyle = QStringLiteral("color: #ff0000; font-weight: bold;");

// Plain-text format keeps drive and disc texts from ever being read as rich text.
QLabel *makeValue(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// m_burner never owns a passed-in burner; when none is passed, m_ownBurner holds a
// CdBurnerWithImage around a LibburnCdBurner, and m_burner points at it. The signals are connected
// before load() so that anything the run emits during its own load() already reaches the slots.
AudioCdBurnerWindow::AudioCdBurnerWindow(ItemsModel *items, CdBurner *burner, QWidget *parent)
    : QDialog(parent), m_items(items), m_burner(burner)
{
    setObjectName(QStringLiteral("g_frmVideoCDBurner"));
    if (!m_burner) {
        m_ownBurner = std::make_unique<CdBurnerWithImage>(std::make_unique<LibburnCdBurner>());
        m_burner = m_ownBurner.get();
    }
    m_run = std::make_unique<AudioCdBurner>(m_burner);
    build();
    AudioCdBurner *run = m_run.get();
    connect(run, &AudioCdBurner::stateChanged, this, &AudioCdBurnerWindow::refresh);
    connect(run, &AudioCdBurner::drivesChanged, this, &AudioCdBurnerWindow::showDrives);
    connect(run, &AudioCdBurner::logAppended, this, &AudioCdBurnerWindow::appendLog);
    connect(run, &AudioCdBurner::runningChanged, this, &AudioCdBurnerWindow::followRunning);
    connect(run, &AudioCdBurner::burningChanged, this, &AudioCdBurnerWindow::followBurning);
    connect(run, &AudioCdBurner::itemProgress, this, &AudioCdBurnerWindow::showItemProgress);
    // The caption goes both to this window's title and, through captionChanged, to whoever
    // listens, such as the main window.
    connect(run, &AudioCdBurner::captionChanged, this, [this](const QString &caption) {
        setWindowTitle(caption);
        emit captionChanged(caption);
    });
    // Exit may be disabled by followRunning; an abort request enables it again so the window can
    // be closed.
    connect(run, &AudioCdBurner::abortRequested, this, [this] { m_exit->setEnabled(true); });
    connect(run, &AudioCdBurner::restoreRequested, this, [this] {
        if (isMinimized())
            showNormal();
    });
    load();
}

// The run is destroyed before the burner it points to, whatever the member declaration order is.
AudioCdBurnerWindow::~AudioCdBurnerWindow()
{
    m_run.reset();
    m_ownBurner.reset();
}

// Falls back to the main window's list when no model was given; the result can be null, so every
// caller checks it.
ItemsModel *AudioCdBurnerWindow::items() const
{
    if (m_items)
        return m_items;
    ItemsList *list = mainItemsList();
    return list ? list->model() : nullptr;
}

void AudioCdBurnerWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTitleBand(
        QStringLiteral("Video To Audio CD Burner"),
        QStringLiteral("Turn every item of the list into a track of an audio CD"), this));

    m_panel = new RunProgressPanel(this);
    m_tabs = m_panel->tabs();
    QWidget *props = m_panel->propertiesPage();
    auto *propsLayout = new QVBoxLayout(props);

    auto *driveBox = new QGridLayout;
    driveBox->addWidget(new QLabel(QStringLiteral("CDs:"), props), 0, 0);
    m_drives = new QComboBox(props);
    m_drives->setObjectName(QStringLiteral("cboDrv"));
    driveBox->addWidget(m_drives, 0, 1);
    driveBox->addWidget(new QLabel(QStringLiteral("Speeds:"), props), 1, 0);
    m_speeds = new QComboBox(props);
    m_speeds->setObjectName(QStringLiteral("cboSpeed"));
    driveBox->addWidget(m_speeds, 1, 1);
    auto *trayRow = new QHBoxLayout;
    m_openCd = new QPushButton(QStringLiteral("Open CD"), props);
    m_openCd->setObjectName(QStringLiteral("cmdOpenCD"));
    m_openCd->setAutoDefault(false);
    m_closeCd = new QPushButton(QStringLiteral("Close CD"), props);
    m_closeCd->setObjectName(QStringLiteral("cmdClose"));
    m_closeCd->setAutoDefault(false);
    m_browse = makeRunWindowLink(QStringLiteral("lblOpenDestinationDestinationFolder"),
                                 QStringLiteral("Browse with explorer"), props);
    trayRow->addWidget(m_openCd);
    trayRow->addWidget(m_closeCd);
    trayRow->addWidget(m_browse);
    trayRow->addStretch(1);
    driveBox->addLayout(trayRow, 2, 1);
    driveBox->addWidget(new QLabel(QStringLiteral("Disk Size"), props), 3, 0);
    m_diskSize = makeValue(QStringLiteral("lblDiskSize"), props);
    driveBox->addWidget(m_diskSize, 3, 1);
    driveBox->addWidget(new QLabel(QStringLiteral("Disk Capacity"), props), 4, 0);
    m_diskCapacity = makeValue(QStringLiteral("lblDiskCapacity"), props);
    driveBox->addWidget(m_diskCapacity, 4, 1);
    driveBox->addWidget(new QLabel(QStringLiteral("Disk State"), props), 5, 0);
    m_state = makeValue(QStringLiteral("lblState"), props);
    driveBox->addWidget(m_state, 5, 1);
    driveBox->setColumnStretch(1, 1);
    propsLayout->addLayout(driveBox);

    m_dataSize = makeValue(QStringLiteral("lblDataSize"), props);
    propsLayout->addWidget(m_dataSize);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("0 MIN"), props));
    m_sizeBar = new QProgressBar(props);
    m_sizeBar->setObjectName(QStringLiteral("prgSize"));
    // The bar runs from 0 to kBarMaximum, with the "0 MIN" and "80 MIN" labels at its two ends;
    // showDataSize sets its value.
    m_sizeBar->setRange(0, CdDataSize::kBarMaximum);
    m_sizeBar->setTextVisible(false);
    sizeRow->addWidget(m_sizeBar, 1);
    sizeRow->addWidget(new QLabel(QStringLiteral("80 MIN"), props));
    propsLayout->addLayout(sizeRow);

    // Hidden, yet it is the only holder of the base folder text: load, Start and close all read
    // it.
    m_toPath = new QComboBox(props);
    m_toPath->setObjectName(QStringLiteral("txtToPath"));
    m_toPath->setEditable(true);
    m_toPath->hide();
    propsLayout->addWidget(m_toPath);

    auto *events = new QGroupBox(QStringLiteral("Events when done:"), props);
    auto *eventsLayout = new QHBoxLayout(events);
    m_playSound = new QCheckBox(QStringLiteral("Play sound"), events);
    m_playSound->setObjectName(QStringLiteral("chkPlaySound"));
    // Hidden, but its checked state is still loaded from openDestFolderAtEnd and passed on as
    // openDestination at Start.
    m_openDoor = new QCheckBox(QStringLiteral("Open the CD door"), events);
    m_openDoor->setObjectName(QStringLiteral("chkOpenDestinationFolder"));
    m_openDoor->hide();
    m_turnOff = new QCheckBox(QStringLiteral("Turn off computer"), events);
    m_turnOff->setObjectName(QStringLiteral("chkTurnOffComputer"));
    for (QCheckBox *box : {m_playSound, m_openDoor, m_turnOff})
        eventsLayout->addWidget(box);
    propsLayout->addWidget(events);
    propsLayout->addStretch(1);
    layout->addWidget(m_panel, 1);

    auto *buttons = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("Start"), this);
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
    // Both sides are 8400 twips, converted to pixels.
    resize(twipsToPixels(8400), twipsToPixels(8400));

    connect(m_start, &QPushButton::clicked, this, &AudioCdBurnerWindow::startClicked);
    connect(m_abort, &QPushButton::clicked, this, &AudioCdBurnerWindow::abortClicked);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    // activated fires only on a user's choice, so refilling the drive list in showDrives does not
    // select a drive again.
    connect(m_drives, &QComboBox::activated, this,
            [this](int index) { m_run->selectDrive(index); });
    // currentIndexChanged also fires while showDrives clears and refills the speeds; m_filling
    // keeps those changes from reaching selectSpeed.
    connect(m_speeds, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_run->selectSpeed(index);
    });
    connect(m_openCd, &QPushButton::clicked, this, [this] { m_run->openTray(); });
    connect(m_closeCd, &QPushButton::clicked, this, [this] { m_run->closeTray(); });
    // A writer has no folder of its own here: the link opens the folder the run works in.
    connect(m_browse, &QLabel::linkActivated, this, [this] { openWithShell(m_run->baseFolder()); });
}

void AudioCdBurnerWindow::load()
{
    setFormIcon32(this, QStringLiteral("replace2"));
    setWindowTitle(QStringLiteral("(0 %) ") + appTitle());
    const AppOptions &o = appOptions();
    m_openDoor->setChecked(o.openDestFolderAtEnd);
    m_turnOff->setChecked(o.turnOffComputer);
    m_playSound->setChecked(o.playSound);
    m_tabs->setCurrentIndex(0);

    const QStringList history = loadPathHistory();
    m_toPath->addItems(history);
    // value(0) gives an empty string when there is no history, and in that case the base folder
    // becomes appDir().
    QString base = history.value(0);
    if (base.isEmpty())
        base = appDir();
    m_toPath->setEditText(withTrailingSlash(base));
    // Takes the edit text after the trailing slash is added, so the run gets the same string the
    // user sees.
    m_run->setBaseFolder(m_toPath->currentText());

    // Every grid row becomes an Item with its id; with no grid the run gets an empty list.
    QList<Item> list;
    if (ItemsModel *grid = items()) {
        for (int row = 0; row < grid->rowCount(); ++row)
            list << itemFromRow(grid->row(row), grid->itemId(row));
    }
    m_run->setItems(list);
    m_run->load();
    showDataSize();
    refresh();
}

// Adds up the time column of every row and lets cdDataSize turn the total into a bar value, a text
// and a too-big flag. For example, rows of 180 and 270 seconds give cdDataSize(450, 2). With no
// grid, count is 0 and the total is 0 seconds. A too-big result paints the bar chunk red and bolds
// the text.
void AudioCdBurnerWindow::showDataSize()
{
    qint64 seconds = 0;
    const ItemsModel *grid = items();
    const int count = grid ? grid->rowCount() : 0;
    for (int row = 0; row < count; ++row)
        seconds += timeTextToSeconds(grid->text(row, ColTime));
    const CdDataSize size = cdDataSize(seconds, count);
    m_sizeBar->setValue(size.barValue);
    m_sizeBar->setStyleSheet(
        size.tooBig ? QStringLiteral("QProgressBar::chunk { background: red; }") : QString());
    m_dataSize->setText(size.text);
    QFont font = m_dataSize->font();
    font.setBold(size.tooBig);
    m_dataSize->setFont(font);
}

void AudioCdBurnerWindow::showDrives()
{
    // Set for the whole refill, so that clear() and addItem() on the speeds do not call
    // selectSpeed.
    m_filling = true;
    // The drive list is rebuilt only when the count differs or a name differs at the same
    // position. Because the count is compared first, at(i) stays in range.
    if (m_drives->count() != m_run->driveNames().size() || [&] {
            for (int i = 0; i < m_drives->count(); ++i)
                if (m_drives->itemText(i) != m_run->driveNames().at(i))
                    return true;
            return false;
        }()) {
        m_drives->clear();
        m_drives->addItems(m_run->driveNames());
    }
    m_drives->setCurrentIndex(m_run->selectedDrive());
    // Unlike the drives, the speeds are always rebuilt, each with its speed kept as item data.
    m_speeds->clear();
    for (const auto &[text, speed] : m_run->speeds())
        m_speeds->addItem(text, speed);
    m_speeds->setCurrentIndex(m_run->selectedSpeed());
    m_filling = false;
    m_diskSize->setText(m_run->diskSizeText());
    m_diskCapacity->setText(m_run->diskCapacityText());
    m_state->setText(m_run->diskStateText());
    m_state->setStyleSheet(m_run->diskStateOk() ? kStateOkStyle : kStateBadStyle);
}

// Start does nothing while a run is going. Otherwise it hands over the grid items again, since the
// grid may have changed after load(), along with the folder from the edit text and the three
// end-of-run checkboxes.
void AudioCdBurnerWindow::startClicked()
{
    if (m_run->isRunning())
        return;
    QList<Item> list;
    if (ItemsModel *grid = items()) {
        for (int row = 0; row < grid->rowCount(); ++row)
            list << itemFromRow(grid->row(row), grid->itemId(row));
    }
    m_run->setItems(list);
    m_run->setBaseFolder(m_toPath->currentText());
    EndOfRunChoices choices;
    choices.playSound = m_playSound->isChecked();
    choices.openDestination = m_openDoor->isChecked();
    choices.turnOffComputer = m_turnOff->isChecked();
    m_run->setEndOfRunChoices(choices);
    m_run->start();
}

void AudioCdBurnerWindow::abortClicked() { m_run->abort(); }

void AudioCdBurnerWindow::refresh() { m_panel->showRun(m_run->shown()); }

void AudioCdBurnerWindow::appendLog(const QString &line) { m_panel->appendLog(line); }

// Disabling Exit while running also makes closeEvent and reject refuse to close.
void AudioCdBurnerWindow::followRunning(bool running)
{
    m_start->setEnabled(!running);
    m_exit->setEnabled(!running);
    m_abort->setEnabled(running);
    refresh();
    emit runningChanged(running);
}

void AudioCdBurnerWindow::followBurning(bool burning)
{
    // Nothing else may start while the disc is written; Abort stays to stop the writer.
    for (QWidget *w : {static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_exit),
                       static_cast<QWidget *>(m_drives), static_cast<QWidget *>(m_speeds),
                       static_cast<QWidget *>(m_openCd), static_cast<QWidget *>(m_closeCd),
                       static_cast<QWidget *>(m_browse)})
        w->setEnabled(!burning);
    m_abort->setEnabled(burning);
    if (!burning)
        m_run->selectDrive(m_drives->currentIndex()); // the disc in the drive has changed
}

// A non-zero id is looked up by item; otherwise item is a 1-based position, so id 0 with item 3
// draws on row 2. Rows outside the grid are ignored.
void AudioCdBurnerWindow::showItemProgress(quint64 id, int item, const QString &text, bool percent)
{
    ItemsModel *grid = items();
    if (!grid)
        return;
    const int row = id ? grid->rowOfItem(id) : item - 1;
    if (row >= 0 && row < grid->rowCount())
        grid->drawProgress(row, text, percent ? ProgressText::Percent : ProgressText::Plain);
}

// Refused while Exit is disabled or the run cannot close. Otherwise the burner is released first,
// and then the temporary folder is cleared under the folder the edit shows at that moment.
void AudioCdBurnerWindow::closeEvent(QCloseEvent *event)
{
    if (!m_exit->isEnabled() || !m_run->canClose()) {
        event->ignore();
        return;
    }
    m_burner->release();
    m_run->setBaseFolder(m_toPath->currentText());
    m_run->clearTempFolder();
    QWidget::closeEvent(event);
}

// QDialog would hide on Escape; this routes it through close() instead, so the checks and cleanup
// in closeEvent run, and when closing is not allowed it does nothing.
void AudioCdBurnerWindow::reject()
{
    if (m_exit->isEnabled() && m_run->canClose())
        close();
}

// The wait cursor covers construction, which already loads drives and items. The window deletes
// itself when closed and is shown without blocking. While it runs, the main window shows its
// caption, and when the run stops the main title goes back to appTitle().
void showAudioCdBurnerWindow(MainWindow *main)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *window = new AudioCdBurnerWindow(nullptr, nullptr, main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::restoreOverrideCursor();
    if (main) {
        QObject::connect(window, &AudioCdBurnerWindow::captionChanged, main,
                         &QWidget::setWindowTitle);
        QObject::connect(window, &AudioCdBurnerWindow::runningChanged, main, [main](bool running) {
            if (!running)
                main->setWindowTitle(appTitle());
        });
    }
    window->show();
}

} // namespace qm
