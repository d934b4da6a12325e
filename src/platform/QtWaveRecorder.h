#pragma once

#include "core/tools/WaveRecorder.h"
#include "platform/WaveRecorderFile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QAudioSink;
class QAudioSource;
class QIODevice;
class QMediaDevices;

namespace qm {

// The wave recorder on Qt Multimedia: input devices and recording through QAudioSource,
// playback through QAudioSink, the file written by WaveRecorderFile. While paused the capture
// runs and nothing is written; the last few milliseconds before a pause fade out and the first
// after it fade in, so the join does not click.
class QtWaveRecorder : public WaveRecorder {
    Q_OBJECT
public:
    explicit QtWaveRecorder(QObject *parent = nullptr);
    ~QtWaveRecorder() override;

    int deviceCount(WaveDeviceKind kind) const override;
    WaveDeviceInfo deviceInfo(int index, WaveDeviceKind kind) const override;
    void setMeterIn(bool on) override { m_meterIn = on; }
    bool meterIn() const override { return m_meterIn; }
    void preScreenClose() override {}
    int recordStart(int device, const QString &path, const WaveFormat &format,
                    int bufferBytes) override;
    void recordPause() override;
    void recordUnPause() override;
    void recordStop() override;
    bool isRecordPaused() const override { return m_source && m_paused; }
    bool isRecording() const { return m_source != nullptr; }
    WaveInfo waveInfo(const QString &path) const override;
    bool isPlaying() const override;
    int playStart(const QString &path, int device, int bufferBytes) override;
    void playPause() override;
    void playUnPause() override;
    int playStop() override;
    int playPosition() const override;
    int playSeconds() const override;
    void closeDevices() override;

    // Reads a PCM WAV file's sound and format through libavformat; false when it cannot.
    static bool readWave(const QString &path, QByteArray *sound, WaveFormat *format);

private:
    void releaseEndedSink();
    void readCaptured();
    void takeCaptured(QByteArray data);
    void writeSound(const QByteArray &data);
    void endRecording(int error);
    void checkInputStillThere();
    void onSinkState();
    qint64 playedUs() const;

    QMediaDevices *m_devices;
    bool m_meterIn = false;
    // Recording.
    QAudioSource *m_source = nullptr;
    QIODevice *m_captured = nullptr;
    QAudioDevice m_inputDevice;
    QAudioFormat m_format;
    WaveRecorderFile m_file;
    QByteArray m_held;    // the newest few milliseconds, not yet written
    int m_fadeInLeft = 0; // frames still to fade in after an unpause
    int m_rampFrames = 0;
    bool m_paused = false;
    QElapsedTimer m_sinceData;
    QTimer m_watchdog;
    // Playing.
    QAudioSink *m_sink = nullptr;
    QPointer<QAudioSink> m_endedSink; // played to its end, released from the event loop
    QBuffer m_playBuffer;
    QByteArray m_playSound;
    WaveFormat m_playFormat;
    qint64 m_lastPlayedUs = 0;
    qint64 m_playLengthUs = 0;
};

} // namespace qm
