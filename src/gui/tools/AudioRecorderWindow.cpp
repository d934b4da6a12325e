/*
 * Builds the Audio Recorder window as plain widgets wired to an AudioRecorder that holds all
 * state. Text edits, list choices and button clicks go straight to the logic's slots. The logic's
 * signals drive the level meter, the position slider and labels, the destination field and the
 * results log. Add hands an accepted recording to the main Items List and closes the window, and
 * closing tells the logic to close exactly once. showAudioRecorderWindow keeps at most one window
 * alive and gives it a QtWaveRecorder that the window then owns.
 */
#include "gui/tools/AudioRecorderWindow.h"

#include "core/app/HelpTopics.h"
#include "core/items/ItemsList.h"
#include "gui/common/WindowHelpers.h"
#include "gui/items/AddVideoFilesToList.h"
#include "platform/QtWaveRecorder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

namespace qm {

namespace {

// Tracks the single open window. QPointer turns null once the window is deleted on close, so the
// next show builds a fresh one.
QPointer<AudioRecorderWindow> g_window;

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Selects `current` by text after filling. If `current` is not among `items`, QComboBox keeps the
// first item selected.
QComboBox *list(const char *name, const QStringList &items, const QString &current, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentText(current);
    return box;
}

} // namespace

AudioRecorderWindow::AudioRecorderWindow(WaveRecorder *recorder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_logic(new AudioRecorder(recorder, this))
{
    setObjectName(QStringLiteral("g_frmMicRecorder"));
    setWindowTitle(QStringLiteral("Audio Recorder"));
    // The window is deleted when closed, which also deletes the logic and the recorder parented to
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFormIcon32(this, QStringLiteral("AAA"));

    QWidget *band = makeTitleBand(
        QStringLiteral("AudioRecorder"),
        QStringLiteral("Record audio from any audio device to a standard PCM wav files."), this);

    auto *devices = new QComboBox(this);
    devices->setObjectName(QStringLiteral("cboDevices"));
    auto *file = new QLineEdit(this);
    file->setObjectName(QStringLiteral("txtAudioFile"));
    auto *path = button(QStringLiteral("..."), "cmdPath", this);

    // Each format list starts at the logic's current value, so the window opens showing the
    // logic's settings.
    auto *bits = list("cboBitPerSample", AudioRecorder::bitsItems(), m_logic->bits(), this);
    auto *rate = list("cboSamplesPerSec", AudioRecorder::rateItems(), m_logic->rate(), this);
    auto *channels = list("cboChannels", AudioRecorder::channelItems(), m_logic->channels(), this);
    auto *record = button(QStringLiteral("Record"), "cmdRecord", this);
    auto *stopRec = button(QStringLiteral("Stop"), "cmdStopRec", this);
    auto *pauseIn = button(QStringLiteral("Pause Record"), "cmdPauseIn", this);
    auto *unpauseIn = button(QStringLiteral("Unpause Record"), "cmdUnPauseIn", this);
    auto *meter = new QProgressBar(this);
    meter->setObjectName(QStringLiteral("prgMeter"));
    meter->setRange(0, 120);
    meter->setValue(0);
    meter->setTextVisible(false);

    auto *play = button(QStringLiteral("Play"), "cmdPlay", this);
    auto *stop = button(QStringLiteral("Stop"), "cmdStop", this);
    auto *pauseOut = button(QStringLiteral("Pause Play"), "cmdPauseOut", this);
    auto *unpauseOut = button(QStringLiteral("Unpause Play"), "cmdUnPauseOut", this);
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("cSlider1"));
    slider->setRange(0, 100);
    // The slider only shows the playback position that the logic sends through sliderChanged; the
    // user cannot drag it.
    slider->setEnabled(false); // display only
    auto *current = new QLabel(m_logic->currentPositionText(), this);
    current->setObjectName(QStringLiteral("lblCurrentPositionSec"));
    auto *total = new QLabel(m_logic->totalLengthText(), this);
    total->setObjectName(QStringLiteral("lbTotalLengthSec"));

    auto *results = new QPlainTextEdit(this);
    results->setObjectName(QStringLiteral("txtResults"));
    results->setReadOnly(true);
    results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *add = button(QStringLiteral("Add"), "cmdAdd", this);
    auto *exit = button(QStringLiteral("Exit"), "cmdExit", this);
    auto *help = button(QStringLiteral("Help"), "cmdHelp", this);

    // Layout.
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Devices:"), this), 0, 0);
    top->addWidget(devices, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Destination Wave File:"), this), 1, 0);
    top->addWidget(file, 1, 1);
    top->addWidget(path, 1, 2);

    auto *recorderBox = new QGroupBox(QStringLiteral("Recorder:"), this);
    auto *recGrid = new QGridLayout(recorderBox);
    recGrid->addWidget(new QLabel(QStringLiteral("Bits per sample:"), this), 0, 0);
    recGrid->addWidget(bits, 0, 1);
    recGrid->addWidget(new QLabel(QStringLiteral("Samples per second:"), this), 1, 0);
    recGrid->addWidget(rate, 1, 1);
    recGrid->addWidget(new QLabel(QStringLiteral("Channels:"), this), 2, 0);
    recGrid->addWidget(channels, 2, 1);
    auto *recButtons = new QHBoxLayout;
    for (QPushButton *b : {record, stopRec, pauseIn, unpauseIn})
        recButtons->addWidget(b);
    recGrid->addLayout(recButtons, 3, 0, 1, 2);
    recGrid->addWidget(meter, 4, 0, 1, 2);

    auto *playerBox = new QGroupBox(QStringLiteral("Player:"), this);
    auto *playGrid = new QGridLayout(playerBox);
    auto *playButtons = new QHBoxLayout;
    for (QPushButton *b : {play, stop, pauseOut, unpauseOut})
        playButtons->addWidget(b);
    playGrid->addLayout(playButtons, 0, 0, 1, 3);
    playGrid->addWidget(current, 1, 0);
    playGrid->addWidget(slider, 1, 1);
    playGrid->addWidget(total, 1, 2);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(add);
    bottom->addWidget(exit);
    bottom->addWidget(help);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 6);
    body->addLayout(top);
    body->addWidget(recorderBox);
    body->addWidget(playerBox);
    body->addWidget(results, 1);
    body->addLayout(bottom);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(band);
    outer->addLayout(body, 1);
    resize(520, 640);

    // Bindings.
    file->setText(m_logic->audioFile());
    connect(file, &QLineEdit::textChanged, m_logic, &AudioRecorder::setAudioFile);
    // Compares before writing because setText would emit textChanged and call setAudioFile again.
    // Skipping equal text stops that round trip and keeps the cursor where the user is typing.
    connect(m_logic, &AudioRecorder::audioFileChanged, file, [file](const QString &p) {
        if (file->text() != p)
            file->setText(p);
    });
    // The logic receives the list index, not the entry text, so its device order must match
    // deviceEntries().
    connect(devices, &QComboBox::currentIndexChanged, m_logic, &AudioRecorder::setDevice);
    connect(bits, &QComboBox::currentTextChanged, m_logic, &AudioRecorder::setBits);
    connect(rate, &QComboBox::currentTextChanged, m_logic, &AudioRecorder::setRate);
    connect(channels, &QComboBox::currentTextChanged, m_logic, &AudioRecorder::setChannels);
    connect(m_logic, &AudioRecorder::meterChanged, meter, &QProgressBar::setValue);
    connect(m_logic, &AudioRecorder::sliderChanged, slider, &QSlider::setValue);
    connect(m_logic, &AudioRecorder::positionTextChanged, this,
            [current, total](const QString &c, const QString &t) {
                current->setText(c);
                total->setText(t);
            });
    // The logic sends the whole log each time. The box is refilled and scrolled to the bottom so
    // the newest line stays in view.
    connect(m_logic, &AudioRecorder::logChanged, results, [results](const QString &log) {
        results->setPlainText(log);
        results->moveCursor(QTextCursor::End);
        results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
    });
    connect(record, &QPushButton::clicked, m_logic, &AudioRecorder::record);
    connect(stopRec, &QPushButton::clicked, m_logic, &AudioRecorder::stopRecord);
    connect(pauseIn, &QPushButton::clicked, m_logic, &AudioRecorder::pauseRecord);
    connect(unpauseIn, &QPushButton::clicked, m_logic, &AudioRecorder::unpauseRecord);
    connect(play, &QPushButton::clicked, m_logic, &AudioRecorder::play);
    connect(stop, &QPushButton::clicked, m_logic, &AudioRecorder::stopPlay);
    connect(pauseOut, &QPushButton::clicked, m_logic, &AudioRecorder::pausePlay);
    connect(unpauseOut, &QPushButton::clicked, m_logic, &AudioRecorder::unpausePlay);
    connect(path, &QPushButton::clicked, m_logic, &AudioRecorder::choosePath);
    // Add runs through the window rather than straight to the logic, because only the window can
    // reach the main list and close itself.
    connect(add, &QPushButton::clicked, this, &AudioRecorderWindow::addToItemsList);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this,
            [] { openHelpTopic(QStringLiteral("Audio Recorder")); });

    // Loads the logic's settings before the device list is filled.
    m_logic->load();
    // Blocks signals while filling, so adding the entries and picking the first one do not reach
    // setDevice. Index 0 is chosen when there are entries, otherwise -1 for an empty list.
    const QSignalBlocker blocker(devices);
    devices->addItems(m_logic->deviceEntries());
    devices->setCurrentIndex(devices->count() > 0 ? 0 : -1);
}

void AudioRecorderWindow::addToItemsList()
{
    // Anything other than Added, such as no file or a refused add, leaves the window open and the
    // list untouched.
    if (m_logic->add() != AudioRecorder::AddResult::Added)
        return;
    const QString path = m_logic->audioFile();
    emit fileForItemsList(path);
    // The file goes to the main list only when one exists; `fileForItemsList` is emitted either
    // way, before the window closes.
    if (ItemsList *main = mainItemsList())
        addVideoFilesToList({path}, main->model(), parentWidget());
    close();
}

void AudioRecorderWindow::closeEvent(QCloseEvent *event)
{
    // The flag keeps the logic's close from running twice if the window gets more than one close
    // event. The event is accepted every time, so closing is never refused here.
    if (!m_closed) {
        m_closed = true;
        m_logic->close();
    }
    event->accept();
}

AudioRecorderWindow *showAudioRecorderWindow(QWidget *mainWindow)
{
    if (!g_window) {
        // Shows a wait cursor while the recorder and window are built; it is restored before the
        // window is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto *recorder = new QtWaveRecorder;
        g_window = new AudioRecorderWindow(recorder, mainWindow);
        // Parents the recorder to the window after construction, so both are deleted together on
        // close.
        recorder->setParent(g_window);
        QApplication::restoreOverrideCursor();
    }
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

} // namespace qm
