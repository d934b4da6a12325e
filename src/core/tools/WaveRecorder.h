#pragma once

#include <QObject>
#include <QString>

namespace qm {

// The standard PCM wave format record, in its field order.
struct WaveFormat {
    quint16 formatTag = 1;
    quint16 channels = 2;
    quint32 samplesPerSec = 44100;
    quint32 avgBytesPerSec = 176400;
    quint16 blockAlign = 4;
    quint16 bitsPerSample = 16;
    quint16 cbSize = 0;

    // A PCM format with the derived fields filled in.
    static WaveFormat pcm(int bitsPerSample, int samplesPerSec, int channels);
    friend bool operator==(const WaveFormat &, const WaveFormat &) = default;
};

enum class WaveDeviceKind { Output = 1, Input = 2 };

struct WaveDeviceInfo {
    QString name;
    int channels = 0; // the record's last number
};

struct WaveInfo {
    int secondsLength = 0;
    qint64 lengthMs = 0;
    WaveFormat format;
};

// Error codes of the recorder's operations; 0 is success.
enum WaveError : int {
    WaveNoError = 0,
    WaveNoDevice = 1,
    WaveDeviceBusy = 2,
    WaveCannotWriteFile = 3,
    WaveFormatNotSupported = 4,
    WaveCannotReadFile = 5,
    WaveDeviceLost = 6,
    WaveDiskFull = 7,
    WaveBusyRecording = 8,
};

// Records sound from an input device into a PCM WAV file and plays such a file back. Events
// arrive on the thread that owns the object.
class WaveRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int deviceCount(WaveDeviceKind kind) const = 0;
    virtual WaveDeviceInfo deviceInfo(int index, WaveDeviceKind kind) const = 0;

    // True: meterLevel is emitted while recording.
    virtual void setMeterIn(bool on) = 0;
    virtual bool meterIn() const = 0;
    // Closes what a preview of the input holds open before a recording.
    virtual void preScreenClose() = 0;

    // Starts recording input device `device` into `path`; 0 or a WaveError. `bufferBytes` is
    // the size of one captured block.
    virtual int recordStart(int device, const QString &path, const WaveFormat &format,
                            int bufferBytes) = 0;
    virtual void recordPause() = 0;
    virtual void recordUnPause() = 0;
    virtual void recordStop() = 0;
    virtual bool isRecordPaused() const = 0;

    // Zeroes when the file cannot be read.
    virtual WaveInfo waveInfo(const QString &path) const = 0;

    virtual bool isPlaying() const = 0;
    // Plays `path` on the output device; 0 or a WaveError. `bufferBytes` is the player's buffer.
    virtual int playStart(const QString &path, int device, int bufferBytes) = 0;
    virtual void playPause() = 0;
    virtual void playUnPause() = 0;
    virtual int playStop() = 0;
    // The playing position on a scale of 0 to 100, and in whole seconds.
    virtual int playPosition() const = 0;
    virtual int playSeconds() const = 0;

    virtual QString errorText(int error) const;
    virtual void closeDevices() = 0;

    // "h:mm:ss".
    static QString formatSeconds(int seconds);

signals:
    void meterLevel(int level); // 0 to 120
    void doneRecord();
    void donePlay();
    // A recording ended by itself (device lost, disk full); the file holds what was written.
    void recordFailed(int error);
};

} // namespace qm
