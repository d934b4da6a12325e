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

#include <limits>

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
    enum class FadeOut { No, Yes };
    void keepCaptured(QByteArray data, FadeOut fadeOut);
    qint64 frameAt(qint64 wallNs) const;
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
    QByteArray m_held;         // the newest few milliseconds, not yet written
    QByteArray m_partialFrame; // bytes of a frame not yet whole
    int m_fadeInLeft = 0;      // frames still to fade in after an unpause
    int m_rampFrames = 0;
    bool m_paused = false;
    // Pauses by the time the sound was captured, not by when it reached us: a sound server may
    // hand the capture over in blocks of seconds. Each pause is a span of the recording's clock
    // (nanoseconds since the start; the end is open while paused).
    struct PausedSpan {
        qint64 fromNs = 0;
        qint64 toNs = 0;
    };
    static constexpr qint64 kOpenSpan = std::numeric_limits<qint64>::max();
    QList<PausedSpan> m_pausedSpans;
    QElapsedTimer m_clock; // since the start of the recording
    qint64 m_framesIn = 0; // frames received since the start, paused or not
    qint64 m_originNs = 0; // the clock time the first frame was captured, as best known
    bool m_originKnown = false;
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
