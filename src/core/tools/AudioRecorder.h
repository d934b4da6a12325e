#pragma once

#include "core/tools/WaveRecorder.h"

#include <QObject>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <functional>

namespace qm {

// The Audio Recorder window's logic: the device and format lists, the destination file, the
// time-stamped log, and every button, driving a WaveRecorder. Talks to the user only through
// prompt() and dialogs().
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    enum class AddResult { Added, Empty, NotFound };

    // `recorder` is not owned.
    explicit AudioRecorder(WaveRecorder *recorder, QObject *parent = nullptr);

    static QStringList bitsItems() { return {QStringLiteral("8"), QStringLiteral("16")}; }
    static QStringList rateItems();
    static QStringList channelItems() { return {QStringLiteral("Mono"), QStringLiteral("Stereo")}; }
    // The Music folder + "/wave_file.wav".
    static QString defaultAudioFile();

    // Sets the meter on and fills the device list.
    void load();

    QStringList deviceEntries() const { return m_devices; }
    int device() const { return m_device; }
    void setDevice(int index) { m_device = index; }
    QString bits() const { return m_bits; }
    void setBits(const QString &text) { m_bits = text; }
    QString rate() const { return m_rate; }
    void setRate(const QString &text) { m_rate = text; }
    QString channels() const { return m_channels; }
    void setChannels(const QString &text) { m_channels = text; }
    QString audioFile() const { return m_audioFile; }
    void setAudioFile(const QString &path);
    WaveFormat waveFormat() const;

    void record();
    void stopRecord();
    void pauseRecord();
    void unpauseRecord();
    void play();
    void stopPlay();
    void pausePlay();
    void unpausePlay();
    void choosePath();
    // Add: the checks of the file; on Added the caller adds audioFile() and closes.
    AddResult add();
    // Exit and closing: stops both and releases the devices.
    void close();

    QString log() const { return m_log; }
    int sliderValue() const { return m_slider; }
    bool sliderRunning() const { return m_sliderTimer.isActive(); }
    QString currentPositionText() const { return m_current; }
    QString totalLengthText() const { return m_total; }
    int meter() const { return m_meter; }

    // The time of day a log line starts with (the system's time format); tests fix it.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // Runs one slider tick at once (the timer does it every 100 ms).
    void tickSlider();

signals:
    void logChanged(const QString &log);
    void audioFileChanged(const QString &path);
    void meterChanged(int level);
    void sliderChanged(int value);
    void positionTextChanged(const QString &current, const QString &total);

private:
    void logLine(const QString &message);

    WaveRecorder *m_recorder;
    QStringList m_devices;
    int m_device = 0;
    QString m_bits = QStringLiteral("16");
    QString m_rate = QStringLiteral("44100");
    QString m_channels = QStringLiteral("Stereo");
    QString m_audioFile;
    QString m_log;
    int m_slider = 0;
    int m_meter = 0;
    QString m_current = QStringLiteral("0:00:00");
    QString m_total = QStringLiteral("0:00:00");
    QTimer m_sliderTimer;
    std::function<QTime()> m_clock;
};

} // namespace qm
