/*
 * Builds the Camera Capture window around an FfmpegCameraBackend that does the capturing and a
 * CameraCapture that holds the device list, destination file and Add. Links, buttons and the file
 * field feed the logic. Stop and a click on the preview go straight to the backend, whose frames
 * and start/finish signals drive the preview and the Capture/Stop buttons. Add asks the logic, and
 * only its addRequested signal passes the path to the main Items List and closes the window. The
 * logic is closed once, either in closeEvent or, failing that, in the destructor.
 */
#include "gui/tools/CameraCaptureWindow.h"

#include "core/app/HelpTopics.h"
#include "core/items/ItemsList.h"
#include "core/tools/CameraCapture.h"
#include "gui/common/WindowHelpers.h"
#include "gui/items/AddVideoFilesToList.h"
#include "gui/tools/CameraDialogs.h"
#include "gui/tools/CameraPreview.h"
#include "platform/FfmpegCameraBackend.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

QPointer<CameraCaptureWindow> g_frmCamera;
// Read only when a window is constructed, so setDeviceFolder affects windows built after the call.
QString g_deviceFolder = QStringLiteral("/dev");

QLabel *linkLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *link =
        new QLabel(QStringLiteral("<a href=\"#\">") + text + QStringLiteral("</a>"), parent);
    link->setObjectName(QLatin1String(name));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

void CameraCaptureWindow::setDeviceFolder(const QString &folder) { g_deviceFolder = folder; }

// Members are initialised in declaration order, and m_camera is declared before m_logic. The
// backend therefore exists when CameraCapture is built over it.
CameraCaptureWindow::CameraCaptureWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_camera(new FfmpegCameraBackend(this, g_deviceFolder)),
      m_logic(new CameraCapture(m_camera, this)), m_drivers(new QComboBox(this)),
      m_file(new QLineEdit(this)), m_audio(new QCheckBox(QStringLiteral("Include Audio"), this)),
      m_capture(button(QStringLiteral("Capture"), "cmdCapture", this)),
      m_stop(button(QStringLiteral("Stop"), "cmdStop", this)), m_preview(new CameraPreview(this))
{
    setObjectName(QStringLiteral("g_frmCamera"));
    setWindowTitle(QStringLiteral("Camera Capture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFormIcon32(this, QStringLiteral("AAA"));

    QWidget *band = makeTitleBand(
        QStringLiteral("Camera Capture"),
        QStringLiteral("Capture videos from the selected camera device to AVI video format."),
        this);

    m_drivers->setObjectName(QStringLiteral("cboDrivers"));
    m_file->setObjectName(QStringLiteral("txtFile"));
    m_audio->setObjectName(QStringLiteral("chkAudio"));
    // Audio starts enabled, but toggled only fires on a change. The logic is not told of this
    // initial state here.
    m_audio->setChecked(true);
    m_preview->setObjectName(QStringLiteral("picCamera"));
    auto *connectLink = linkLabel(QStringLiteral("Connect"), "lblConnect", this);
    auto *disconnectLink = linkLabel(QStringLiteral("Disconnect"), "lblDisconnect", this);
    auto *selectLink = linkLabel(QStringLiteral("Select File"), "lblSelectFile", this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Devices:"), this), 0, 0);
    grid->addWidget(m_drivers, 0, 1);
    grid->addWidget(connectLink, 0, 2);
    grid->addWidget(disconnectLink, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Destination AVI File:"), this), 1, 0);
    grid->addWidget(m_file, 1, 1);
    grid->addWidget(selectLink, 1, 2, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *deviceButtons = new QHBoxLayout;
    auto *format = button(QStringLiteral("Format"), "cmdFormat", this);
    auto *source = button(QStringLiteral("Source"), "cmdSource", this);
    auto *compression = button(QStringLiteral("Compression"), "cmdCompression", this);
    auto *audioFormat = button(QStringLiteral("Audio Format"), "cmdAudioFormat", this);
    for (QWidget *w : {static_cast<QWidget *>(format), static_cast<QWidget *>(source),
                       static_cast<QWidget *>(compression), static_cast<QWidget *>(audioFormat)})
        deviceButtons->addWidget(w);
    deviceButtons->addStretch();
    deviceButtons->addWidget(m_audio);
    deviceButtons->addWidget(m_capture);
    deviceButtons->addWidget(m_stop);

    auto *bottom = new QHBoxLayout;
    auto *help = button(QStringLiteral("Help"), "cmdHelp", this);
    auto *add = button(QStringLiteral("Add"), "cmdAdd", this);
    auto *exit = button(QStringLiteral("Exit"), "cmdExit", this);
    bottom->addWidget(help);
    bottom->addStretch();
    bottom->addWidget(add);
    bottom->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(grid);
    body->addLayout(deviceButtons);
    body->addWidget(m_preview, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);

    // Each busy=true pushes a wait cursor and each busy=false pops one, because Qt stacks override
    // cursors. The logic has to pair its busy signals.
    connect(m_logic, &CameraCapture::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    // The field and the logic's file are kept in step both ways. A file chosen in the logic fills
    // the field, and typing in the field updates the logic.
    connect(m_logic, &CameraCapture::fileChanged, m_file, &QLineEdit::setText);
    connect(m_file, &QLineEdit::textChanged, m_logic, &CameraCapture::setFile);
    connect(m_audio, &QCheckBox::toggled, m_logic, &CameraCapture::setIncludeAudio);
    connect(m_drivers, &QComboBox::currentIndexChanged, m_logic, &CameraCapture::selectDriver);
    connect(connectLink, &QLabel::linkActivated, m_logic, &CameraCapture::connectDevice);
    // Clears the preview as well, so the last frame does not stay on screen after the device is
    // released.
    connect(disconnectLink, &QLabel::linkActivated, this, [this] {
        m_logic->disconnectDevice();
        m_preview->clear();
    });
    connect(selectLink, &QLabel::linkActivated, m_logic, &CameraCapture::selectFile);
    connect(format, &QPushButton::clicked, this, [this] { openFormatDialog(m_camera, this); });
    connect(source, &QPushButton::clicked, this, [this] { openSourceDialog(m_camera, this); });
    connect(compression, &QPushButton::clicked, this,
            [this] { openCompressionDialog(m_camera, this); });
    connect(audioFormat, &QPushButton::clicked, this,
            [this] { openAudioFormatDialog(m_camera, this); });
    connect(m_capture, &QPushButton::clicked, m_logic, &CameraCapture::capture);
    // Stop and a click on the preview both stop the capture directly on the backend, bypassing the
    // logic.
    connect(m_stop, &QPushButton::clicked, m_camera, &FfmpegCameraBackend::stopCapture);
    connect(m_preview, &CameraPreview::clicked, m_camera, &FfmpegCameraBackend::stopCapture);
    connect(m_camera, &FfmpegCameraBackend::frameReady, m_preview, &CameraPreview::setFrame);
    // Start and finish both rerun updateCaptureState, which reads isCapturing() instead of
    // trusting which signal fired.
    connect(m_camera, &CameraBackend::captureStarted, this,
            &CameraCaptureWindow::updateCaptureState);
    connect(m_camera, &CameraBackend::captureFinished, this,
            &CameraCaptureWindow::updateCaptureState);
    connect(m_logic, &CameraCapture::addRequested, this, &CameraCaptureWindow::addToItemsList);
    // Add only asks the logic. The list is updated in addToItemsList when the logic answers with
    // addRequested.
    connect(add, &QPushButton::clicked, m_logic, &CameraCapture::add);
    connect(help, &QPushButton::clicked, this,
            [] { openHelpTopic(QLatin1String(CameraCapture::kHelpTopic)); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    // Order matters. The logic loads first, so fillDrivers shows the loaded list and selection,
    // and the button state is then set from the backend.
    m_logic->load();
    fillDrivers();
    updateCaptureState();
    resize(720, 600);
}

CameraCaptureWindow::~CameraCaptureWindow()
{
    // Covers a window destroyed without a close event, for example when its parent is deleted, so
    // the logic is still closed.
    if (!m_closed)
        m_logic->close();
}

void CameraCaptureWindow::fillDrivers()
{
    // Blocked so that clearing, refilling and reselecting do not call selectDriver. A
    // selectedDriver() of -1 leaves the list with no selection.
    const QSignalBlocker blocker(m_drivers);
    m_drivers->clear();
    m_drivers->addItems(m_logic->drivers());
    m_drivers->setCurrentIndex(m_logic->selectedDriver());
}

void CameraCaptureWindow::updateCaptureState()
{
    // Capture and Stop are opposites: while capturing only Stop works, otherwise only Capture. The
    // red note on the preview shows only during a capture.
    const bool capturing = m_camera->isCapturing();
    m_stop->setEnabled(capturing);
    m_capture->setEnabled(!capturing);
    m_preview->setNote(capturing ? QStringLiteral("Capturing - click the picture to stop")
                                 : QString());
}

void CameraCaptureWindow::addToItemsList(const QString &path)
{
    // The path is added only when a main list exists, but the window closes either way.
    if (ItemsList *main = mainItemsList())
        addVideoFilesToList({path}, main->model(), parentWidget());
    close();
}

void CameraCaptureWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        m_logic->close();
    }
    // The base handler accepts the event, so the close goes ahead and deletes the window.
    QWidget::closeEvent(event);
}

CameraCaptureWindow *showCameraCaptureWindow(QWidget *mainWindow)
{
    if (!g_frmCamera) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_frmCamera = new CameraCaptureWindow(mainWindow);
        QApplication::restoreOverrideCursor();
    }
    g_frmCamera->show();
    g_frmCamera->raise();
    g_frmCamera->activateWindow();
    return g_frmCamera;
}

} // namespace qm
