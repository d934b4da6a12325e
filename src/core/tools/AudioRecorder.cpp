/*
 * Drives a WaveRecorder for the Audio Recorder window and keeps a time-stamped log of every step.
 * The constructor wires the recorder's meter, done and failure events into that log and the meter
 * value, and a 100 ms timer refreshes the playback slider and position texts while a file plays.
 * Recording and playback both go to m_audioFile, using the device picked from the list that load()
 * fills. close() stops the timer, both operations and the devices, so it must come last.
 */
#include "core/tools/AudioRecorder.h"

#include "core/common/Dialogs.h"
#include "core/common/Prompt.h"
#include "core/common/SaveFileChoice.h"

#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace qm {

namespace {

// The recorder's block size and the player's buffer, as the window hands them over.
constexpr int kRecordBufferBytes = 1600;
constexpr int kPlayBufferBytes = 8000;
constexpr int kSliderIntervalMs = 100;
// A file of this size or less holds no sound.
constexpr qint64 kEmptyWaveBytes = 64;

} // namespace

AudioRecorder::AudioRecorder(WaveRecorder *recorder, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_audioFile(defaultAudioFile()),
      m_clock([] { return QTime::currentTime(); })
{
    // The timer only runs between a successful play() and stopPlay() or close(); each tick polls
    // the recorder rather than waiting for an event.
    m_sliderTimer.setInterval(kSliderIntervalMs);
    connect(&m_sliderTimer, &QTimer::timeout, this, &AudioRecorder::tickSlider);
    // The level is kept so meter() can report the last value without asking the recorder.
    connect(m_recorder, &WaveRecorder::meterLevel, this, [this](int level) {
        m_meter = level;
        emit meterChanged(level);
    });
    connect(m_recorder, &WaveRecorder::doneRecord, this,
            [this] { logLine(QStringLiteral(": DoneRecord Event.")); });
    connect(m_recorder, &WaveRecorder::donePlay, this,
            [this] { logLine(QStringLiteral(": DonePlay Event.")); });
    connect(m_recorder, &WaveRecorder::recordFailed, this, [this](int error) {
        logLine(QStringLiteral(": Error Record .") + m_recorder->errorText(error));
    });
}

QStringList AudioRecorder::rateItems()
{
    return {QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("22050"),
            QStringLiteral("44100")};
}

QString AudioRecorder::defaultAudioFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation) +
           QStringLiteral("/wave_file.wav");
}

void AudioRecorder::load()
{
    m_recorder->setMeterIn(true);
    logLine(QStringLiteral(": MeterIn=True."));
    m_devices.clear();
    const int count = m_recorder->deviceCount(WaveDeviceKind::Input);
    for (int i = 0; i < count; ++i) {
        const WaveDeviceInfo info = m_recorder->deviceInfo(i, WaveDeviceKind::Input);
        // Each entry reads "index - name - channels", for example "0 - Microphone - 2"; the index
        // is the device number that record() and play() pass on.
        m_devices << QString::number(i) + QStringLiteral(" - ") + info.name +
                         QStringLiteral(" - ") + QString::number(info.channels);
    }
    // Device 0 is selected even when the list is empty.
    m_device = 0;
}

void AudioRecorder::setAudioFile(const QString &path)
{
    if (m_audioFile == path)
        return;
    m_audioFile = path;
    emit audioFileChanged(path);
}

WaveFormat AudioRecorder::waveFormat() const
{
    // Only the exact text "Stereo" gives two channels; any other text gives one. With the defaults
    // this yields pcm(16, 44100, 2). A bits or rate text that is not a number gives 0.
    const int channels = m_channels == QLatin1String("Stereo") ? 2 : 1;
    return WaveFormat::pcm(m_bits.toInt(), m_rate.toInt(), channels);
}

void AudioRecorder::record()
{
    const WaveFormat format = waveFormat();
    m_recorder->setMeterIn(true);
    logLine(QStringLiteral(": MeterIn=True."));
    // The pre-screen is closed before recording starts, and the meter is switched on again for
    // every recording.
    m_recorder->preScreenClose();
    logLine(QStringLiteral(": PreScreenClose."));
    const int result = m_recorder->recordStart(m_device, m_audioFile, format, kRecordBufferBytes);
    if (result == 0)
        logLine(QStringLiteral(": RecordStart Success."));
    else
        logLine(QStringLiteral(": Error RecordStart .") + m_recorder->errorText(result));
}

void AudioRecorder::stopRecord()
{
    m_recorder->recordStop();
    logLine(QStringLiteral(": RecordStop Success."));
}

void AudioRecorder::pauseRecord()
{
    m_recorder->recordPause();
    logLine(QStringLiteral(": RecordPause."));
}

void AudioRecorder::unpauseRecord()
{
    // Asking the recorder first means a button press while not paused neither calls it nor logs a
    // line.
    if (!m_recorder->isRecordPaused())
        return;
    m_recorder->recordUnPause();
    logLine(QStringLiteral(": RecordUnPause."));
}

void AudioRecorder::play()
{
    if (!QFileInfo(m_audioFile).isFile()) {
        prompt().tell(QStringLiteral("The audio file ") + m_audioFile +
                      QStringLiteral(" doesn't exists"));
        return;
    }
    // A second press while playing is ignored, so playback is not restarted and the log gets no
    // new line.
    if (m_recorder->isPlaying())
        return;
    // The length is read before playback starts, but it is only shown once playStart returns 0; on
    // failure the timer never starts.
    const WaveInfo info = m_recorder->waveInfo(m_audioFile);
    const int result = m_recorder->playStart(m_audioFile, m_device, kPlayBufferBytes);
    if (result != 0) {
        logLine(QStringLiteral(": Error Play Start:") + m_recorder->errorText(result));
        return;
    }
    m_total = WaveRecorder::formatSeconds(info.secondsLength);
    // The current text is still whatever the last tick or the default left, until the first tick
    // replaces it.
    emit positionTextChanged(m_current, m_total);
    m_sliderTimer.start();
    m_log += QStringLiteral("\r\n");
    logLine(QStringLiteral(": PlayeStart Success."));
}

void AudioRecorder::tickSlider()
{
    m_slider = m_recorder->playPosition();
    m_current = WaveRecorder::formatSeconds(m_recorder->playSeconds());
    emit sliderChanged(m_slider);
    emit positionTextChanged(m_current, m_total);
}

void AudioRecorder::stopPlay()
{
    const int result = m_recorder->playStop();
    if (result != 0)
        logLine(QStringLiteral(": Error PlayStop .") + m_recorder->errorText(result));
    // The success line is logged even after an error line, and the slider is set back to 0. The
    // position text stays as the last tick left it.
    m_sliderTimer.stop();
    m_slider = 0;
    emit sliderChanged(0);
    logLine(QStringLiteral(": PlayStop Success."));
}

void AudioRecorder::pausePlay()
{
    m_recorder->playPause();
    logLine(QStringLiteral(": PlayPause."));
}

void AudioRecorder::unpausePlay()
{
    m_recorder->playUnPause();
    logLine(QStringLiteral(": PlayUnPause."));
}

void AudioRecorder::choosePath()
{
    FileDialogSettings &settings = fileDialogSettings();
    settings.filter = {{QStringLiteral("Audio Wav File (*.wav)"), QStringLiteral("*.wav")}};
    settings.title = QStringLiteral("Save as WAV file");
    settings.defaultExtension = QStringLiteral("wav");
    const QString path = chooseSaveFile();
    // An empty path means the dialog was cancelled, so the current file is kept.
    if (path.isEmpty())
        return;
    setAudioFile(path);
}

AudioRecorder::AddResult AudioRecorder::add()
{
    const QFileInfo file(m_audioFile);
    if (m_audioFile.isEmpty() || !file.isFile()) {
        prompt().tell(QStringLiteral("The file:") + m_audioFile +
                      QStringLiteral(" was not found."));
        return AddResult::NotFound;
    }
    // A 64-byte file gives Empty and a 65-byte file gives Added.
    if (file.size() <= kEmptyWaveBytes) {
        prompt().tell(QStringLiteral("The file:") + m_audioFile + QStringLiteral(" is empty."));
        return AddResult::Empty;
    }
    return AddResult::Added;
}

void AudioRecorder::close()
{
    // The timer is stopped first so no tick polls the recorder after playback has been stopped.
    m_sliderTimer.stop();
    m_recorder->playStop();
    m_recorder->recordStop();
    m_recorder->closeDevices();
}

void AudioRecorder::logLine(const QString &message)
{
    // The system's time format with seconds, without the time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    // The line is stamped with m_clock rather than the real time, so tests can fix it. The whole
    // log is emitted, not just the new line.
    m_log +=
        QLocale::system().toString(m_clock(), format.trimmed()) + message + QStringLiteral("\r\n");
    emit logChanged(m_log);
}

} // namespace qm
