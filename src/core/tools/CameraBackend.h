#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qm {

// One picture size and rate a device offers.
struct CameraMode {
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    bool operator==(const CameraMode &) const = default;
};

// One adjustable setting of a device (brightness, contrast, ...), as its driver describes it.
struct CameraControl {
    quint32 id = 0;
    QString name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
};

enum class CameraCodec { Mjpeg, Mpeg4 };

// What the next capture writes: the picture, its compression and the sound.
struct CameraOptions {
    CameraMode mode{640, 480, 30};
    CameraCodec codec = CameraCodec::Mjpeg;
    int quality = 75; // 1 .. 100
    int audioSampleRate = 44100;
    int audioChannels = 2;
};

// The fixed arguments of a capture request; only `captureAudio` changes between calls.
struct CaptureSequenceArgs {
    qint16 framesPerSecond = 15;
    bool makeUserHitOk = false;
    qint16 timeLimitSeconds = 30;
    bool captureAudio = true;
    bool abortLeftMouse = false;
    bool abortRightMouse = true;
    bool yield = true;
    bool limitEnabled = true;
    qint16 indexSize = -1;
};

// The capture component the Camera Capture window drives: the devices, the preview of the
// connected one and the capture to the file set last. Errors arrive as `error`.
class CameraBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Device names in the component's order.
    virtual QStringList driverList() = 0;
    // Starts the preview of the device at `index`; false when it could not (error emitted).
    virtual bool connectDevice(int index) = 0;
    virtual void disconnectDevice() = 0;
    virtual void setCaptureFile(const QString &path) = 0;
    // Starts a capture that runs until stopCapture (or the device or disk ends it).
    virtual void captureSequence(const CaptureSequenceArgs &args) = 0;
    virtual void stopCapture() = 0;
    virtual bool isCapturing() const = 0;

    // The connected device's sizes and rates, and its adjustable settings.
    virtual QList<CameraMode> modes() = 0;
    virtual QList<CameraControl> controls() = 0;
    virtual bool setControl(quint32 id, int value) = 0;
    virtual CameraOptions options() const = 0;
    virtual void setOptions(const CameraOptions &options) = 0;

signals:
    void error(int code, const QString &text);
    void captureStarted(const QString &path);
    // `message` is empty when the capture was stopped by the user.
    void captureFinished(const QString &path, const QString &message);
};

} // namespace qm
