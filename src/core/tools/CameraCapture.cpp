/*
 * Runs the Camera Capture window on top of a CameraBackend: it lists the devices, keeps one
 * connected for preview, asks for confirmation before capturing to the chosen AVI file, and checks
 * that file before adding it. load() connects the first device and restores the saved file.
 * close() saves the file setting, stops any capture and disconnects. The backend's errors go
 * straight to the user through showError.
 */
#include "core/tools/CameraCapture.h"

#include "core/common/Dialogs.h"
#include "core/common/Prompt.h"
#include "core/common/SaveFileChoice.h"
#include "core/settings/UserSettings.h"

#include <QFileInfo>

namespace qm {

CameraCapture::CameraCapture(CameraBackend *backend, QObject *parent)
    : QObject(parent), m_backend(backend)
{
    connect(m_backend, &CameraBackend::error, this, &CameraCapture::showError);
}

void CameraCapture::load()
{
    // While m_loading is set, selectDriver only stores the index, so a list being filled during
    // load does not connect each entry in turn.
    m_loading = true;
    m_drivers = m_backend->driverList();
    m_selected = m_drivers.isEmpty() ? -1 : 0;
    // Disconnecting first clears m_connected; otherwise connectDevice would return at once after a
    // second load.
    disconnectDevice();
    if (m_selected >= 0 && !m_drivers.at(m_selected).isEmpty())
        connectDevice();
    m_file = loadCaptureFile();
    emit fileChanged(m_file);
    m_loading = false;
}

void CameraCapture::selectDriver(int index)
{
    m_selected = index;
    // connectDevice does nothing while m_connected is set, so a new index only reaches the backend
    // after a disconnect.
    if (!m_loading)
        connectDevice();
}

void CameraCapture::connectDevice()
{
    if (m_connected)
        return;
    // busyChanged brackets the backend call so the window can show it is working while the device
    // connects.
    emit busyChanged(true);
    m_backend->connectDevice(m_selected);
    m_connected = true;
    emit busyChanged(false);
}

void CameraCapture::disconnectDevice()
{
    m_backend->disconnectDevice();
    m_connected = false;
}

void CameraCapture::selectFile()
{
    FileDialogSettings &settings = fileDialogSettings();
    settings.filter = {{QStringLiteral("Audio Video Interleave (*.avi)"), QStringLiteral("*.avi")}};
    settings.title = QStringLiteral("Save as AVI file");
    settings.defaultExtension = QStringLiteral("avi");
    const QString path = chooseSaveFile();
    if (path.isEmpty())
        return;
    m_file = path;
    emit fileChanged(m_file);
}

void CameraCapture::capture()
{
    const QString path = m_file;
    // For an existing file, any answer other than Yes cancels the capture before anything changes.
    if (QFileInfo::exists(path) &&
        prompt().ask(QStringLiteral("The file:") + path + QStringLiteral(" already exists.") +
                         QStringLiteral("\r\n\r\nOverwrite it?"),
                     PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    // The backend is given the file again only when it differs from the last capture's path.
    if (path != m_lastPath) {
        m_lastPath = path;
        m_backend->setCaptureFile(path);
    }
    const QString text = QStringLiteral("Click OK to start capture of sequence video to:\r\n") +
                         path +
                         QStringLiteral("\r\n\r\n* Mouse click on the 'camera preview' will stop "
                                        "the capture mode *");
    if (prompt().ask(text, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    CaptureSequenceArgs args;
    // Every other capture argument keeps its default from CaptureSequenceArgs.
    args.captureAudio = m_includeAudio;
    m_backend->captureSequence(args);
}

QString CameraCapture::add()
{
    const QString path = m_file;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        prompt().tell(QStringLiteral("The source file:") + path +
                      QStringLiteral(" was not found."));
        // An empty string tells the caller nothing was added. addRequested is only emitted on
        // success.
        return {};
    }
    if (info.size() <= kEmptyFileBytes) {
        prompt().tell(QStringLiteral("The file:") + path + QStringLiteral(" is empty."));
        return {};
    }
    emit addRequested(path);
    return path;
}

void CameraCapture::close()
{
    // The file setting is saved before the device is released, so it is kept even if the capture
    // is still running at close.
    saveCaptureFile(m_file);
    if (m_backend->isCapturing())
        m_backend->stopCapture();
    disconnectDevice();
}

void CameraCapture::showError(int code, const QString &text)
{
    // Code 5 with text "Busy" is shown as "Error: Busy(5)".
    prompt().tell(QStringLiteral("Error: ") + text + QStringLiteral("(") + QString::number(code) +
                  QStringLiteral(")"));
}

} // namespace qm
