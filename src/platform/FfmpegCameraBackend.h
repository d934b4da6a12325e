#pragma once

#include "core/tools/CameraBackend.h"
#include "platform/V4l2Devices.h"

#include <QImage>

#include <memory>

namespace qm {

// The capture component on the engine's CaptureSession: the V4L2 devices by their card names,
// then "Test pattern". Connecting runs a preview session; a capture replaces it with a session
// that also writes the file, and the preview comes back when the capture ends. Sessions run on
// threads of their own; pictures and ends arrive on this object's thread as signals.
class FfmpegCameraBackend : public CameraBackend {
    Q_OBJECT
public:
    static constexpr const char *kTestPatternName = "Test pattern";

    explicit FfmpegCameraBackend(QObject *parent = nullptr,
                                 const QString &deviceFolder = QStringLiteral("/dev"));
    ~FfmpegCameraBackend() override;

    QStringList driverList() override;
    bool connectDevice(int index) override;
    void disconnectDevice() override;
    void setCaptureFile(const QString &path) override;
    void captureSequence(const CaptureSequenceArgs &args) override;
    void stopCapture() override;
    bool isCapturing() const override;

    QList<CameraMode> modes() override;
    QList<CameraControl> controls() override;
    bool setControl(quint32 id, int value) override;
    CameraOptions options() const override { return m_options; }
    void setOptions(const CameraOptions &options) override;

    bool isTestPattern() const { return m_connected >= 0 && m_connected >= m_devices.size(); }
    // The duration limit of the next captures (0: none); for tests and scripted runs.
    void setCaptureLimitMs(qint64 ms) { m_limitMs = ms; }

signals:
    void frameReady(const QImage &frame);

private:
    struct Session;
    void start(bool recording);
    void stopSession();
    void sessionEnded(quint64 serial, int outcome, const QString &message);

    QString m_deviceFolder;
    QList<V4l2Device> m_devices;
    int m_connected = -1;
    QString m_captureFile;
    CameraOptions m_options;
    qint64 m_limitMs = 0;
    bool m_includeAudio = true;
    std::unique_ptr<Session> m_session;
    quint64 m_serial = 0;
};

} // namespace qm
