#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm {

class CameraCapture;
class CameraPreview;
class FfmpegCameraBackend;

// "g_frmCamera", caption "Camera Capture": the devices (`cboDrivers`, the links "Connect" and
// "Disconnect"), the destination (`txtFile`, "Select File"), the device's dialogs, "Capture"
// (`cmdCapture`) and "Stop" (`cmdStop`), "Include Audio" (`chkAudio`), the live preview
// (`picCamera`, a click on it stops a capture), `cmdAdd`, `cmdExit` and `cmdHelp`. A thin view
// over a CameraCapture and the capture component.
class CameraCaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit CameraCaptureWindow(QWidget *parent = nullptr);
    ~CameraCaptureWindow() override;

    CameraCapture *logic() const { return m_logic; }
    FfmpegCameraBackend *camera() const { return m_camera; }
    CameraPreview *preview() const { return m_preview; }

    // The folder searched for video devices ("/dev"); tests point it elsewhere.
    static void setDeviceFolder(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillDrivers();
    void updateCaptureState();
    void addToItemsList(const QString &path);

    FfmpegCameraBackend *m_camera;
    CameraCapture *m_logic;
    QComboBox *m_drivers;
    QLineEdit *m_file;
    QCheckBox *m_audio;
    QPushButton *m_capture;
    QPushButton *m_stop;
    CameraPreview *m_preview;
    bool m_closed = false;
};

// Opens the Camera Capture window over the main window (one at a time, kept while open).
CameraCaptureWindow *showCameraCaptureWindow(QWidget *mainWindow);

} // namespace qm
