#pragma once

#include "core/tools/CameraBackend.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace qm {

enum class CameraDialog { Format, Source, Compression, AudioFormat };

// The Camera Capture window's logic: the device list, Connect / Disconnect, the destination
// file (the Camera/CaptureFile setting), Capture with its questions, Add and Exit (Help
// is the window's: the help topic kHelpTopic). It
// talks to the user through Prompt and Dialogs and to the device through a CameraBackend.
class CameraCapture : public QObject {
    Q_OBJECT
public:
    explicit CameraCapture(CameraBackend *backend, QObject *parent = nullptr);

    // Fills the device list, connects the first device and reads the capture file setting.
    void load();
    QStringList drivers() const { return m_drivers; }
    int selectedDriver() const { return m_selected; }
    bool isConnected() const { return m_connected; }
    QString file() const { return m_file; }
    void setFile(const QString &path) { m_file = path; }
    bool includeAudio() const { return m_includeAudio; }
    void setIncludeAudio(bool on) { m_includeAudio = on; }
    QString lastCapturePath() const { return m_lastPath; }

    // A choice in the device list: connects unless loading (or already connected).
    void selectDriver(int index);
    void connectDevice();
    void disconnectDevice();
    // "Select File": the save dialog and its overwrite question.
    void selectFile();
    void capture();
    // The file when it can be added (then `addRequested` was emitted), else "" after a message.
    QString add();
    // Exit and closing: the setting is written, then the device released.
    void close();
    void showDialog(CameraDialog dialog) { emit dialogRequested(dialog); }

    CameraBackend *backend() const { return m_backend; }

    static constexpr qint64 kEmptyFileBytes = 64;
    static constexpr const char *kHelpTopic = "Camera Capture";

signals:
    void busyChanged(bool busy);
    void dialogRequested(qm::CameraDialog dialog);
    void addRequested(const QString &path);
    void fileChanged(const QString &path);

private:
    void showError(int code, const QString &text);

    CameraBackend *m_backend;
    QStringList m_drivers;
    int m_selected = -1;
    bool m_loading = false;
    bool m_connected = false;
    bool m_includeAudio = true;
    QString m_file;
    QString m_lastPath;
};

} // namespace qm
