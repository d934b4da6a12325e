/*
 * Runs the engine's CaptureSession for one camera at a time from the UI thread. m_session holds at
 * most one Session: start() creates it, and stopSession() or sessionEnded() tears it down. Each
 * session runs on its own thread, sends preview frames through a lambda that posts copied images
 * back to this object's thread, and posts its end back the same way. A serial number stamped on
 * every session lets posted work tell whether the session it came from is still the current one.
 * driverList fills m_devices, which connectDevice, modes, controls and setControl index by
 * m_connected; the index one past the last device is the test pattern.
 */
#include "platform/FfmpegCameraBackend.h"

#include "engine/CancelToken.h"
#include "engine/CaptureSession.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <thread>

namespace qm {

namespace {

// The sizes and rates the test pattern offers.
const QList<CameraMode> kPatternModes = {
    {1280, 720, 30}, {640, 480, 30}, {640, 480, 15}, {320, 240, 30}, {320, 240, 15}};

} // namespace

// One running session. Its thread runs CaptureSession until the token is cancelled or the run ends
// by itself. framePending keeps preview images from piling up in the UI thread's queue.
struct FfmpegCameraBackend::Session {
    engine::CancelToken token;
    std::thread thread;
    std::atomic<bool> framePending{false};
    bool recording = false;
    QString path;
    quint64 serial = 0; // a freed session's address may come back; its number does not

    // The token is cancelled before the join so the thread is told to finish before it is waited
    // for; this is why resetting m_session blocks until that thread is done.
    ~Session()
    {
        token.cancel();
        if (thread.joinable())
            thread.join();
    }
};

FfmpegCameraBackend::FfmpegCameraBackend(QObject *parent, const QString &deviceFolder)
    : CameraBackend(parent), m_deviceFolder(deviceFolder)
{}

// The session is reset before the other members are destroyed, so its thread is joined while
// everything its lambdas reach still exists.
FfmpegCameraBackend::~FfmpegCameraBackend() { m_session.reset(); }

// The device folder is read again on every call, so indices given to connectDevice refer to the
// latest list. The test pattern always comes last, at index m_devices.size(). Example: two cards
// give [card0, card1, "Test pattern"], and index 2 is the pattern.
QStringList FfmpegCameraBackend::driverList()
{
    m_devices = v4l2Devices(m_deviceFolder);
    QStringList names;
    for (const V4l2Device &d : m_devices)
        names.append(d.card);
    names.append(QLatin1String(kTestPatternName));
    return names;
}

bool FfmpegCameraBackend::connectDevice(int index)
{
    // Index m_devices.size() is accepted: it is the test pattern entry that driverList appends.
    if (index < 0 || index > m_devices.size()) {
        emit error(1, QStringLiteral("No device to connect"));
        return false;
    }
    // The old session is stopped before m_connected changes, because start() reads the device path
    // through it.
    stopSession();
    m_connected = index;
    // A kept mode that the new device does not offer is replaced by the device's first mode. An
    // empty list keeps the old mode.
    const QList<CameraMode> offered = modes();
    if (!offered.isEmpty() && !offered.contains(m_options.mode))
        m_options.mode = offered.first();
    start(false);
    return true;
}

void FfmpegCameraBackend::disconnectDevice()
{
    stopSession();
    m_connected = -1;
}

void FfmpegCameraBackend::setCaptureFile(const QString &path) { m_captureFile = path; }

void FfmpegCameraBackend::captureSequence(const CaptureSequenceArgs &args)
{
    if (m_connected < 0) {
        emit error(1, QStringLiteral("No device is connected: click \"Connect\" first"));
        return;
    }
    if (m_captureFile.isEmpty()) {
        emit error(4, QStringLiteral("No capture file is set"));
        return;
    }
    // The default destination's folder (the user's Videos) may not exist yet on a new system.
    QDir().mkpath(QFileInfo(m_captureFile).absolutePath());
    // Only one session is held, so a capture replaces the running preview instead of running
    // beside it.
    stopSession();
    m_includeAudio = args.captureAudio;
    start(true);
}

void FfmpegCameraBackend::stopCapture()
{
    // This only cancels. The session's end and the capture's report arrive later, through
    // sessionEnded.
    if (isCapturing())
        m_session->token.cancel();
}

bool FfmpegCameraBackend::isCapturing() const { return m_session && m_session->recording; }

QList<CameraMode> FfmpegCameraBackend::modes()
{
    if (m_connected < 0)
        return {};
    if (isTestPattern())
        return kPatternModes;
    return v4l2Modes(m_devices.at(m_connected).path);
}

QList<CameraControl> FfmpegCameraBackend::controls()
{
    if (m_connected < 0 || isTestPattern())
        return {};
    return v4l2Controls(m_devices.at(m_connected).path);
}

bool FfmpegCameraBackend::setControl(quint32 id, int value)
{
    if (m_connected < 0 || isTestPattern())
        return false;
    return setV4l2Control(m_devices.at(m_connected).path, id, value);
}

void FfmpegCameraBackend::setOptions(const CameraOptions &options)
{
    const bool modeChanged = !(options.mode == m_options.mode);
    m_options = options;
    // Only a preview is restarted for a new mode; a running capture keeps its mode until a later
    // session starts.
    if (modeChanged && m_session && !m_session->recording) {
        stopSession();
        start(false);
    }
}

// The settings are copied from m_options at call time, so later option changes do not reach a
// running session. m_connected must be a device index or the test pattern, which leaves device
// unset.
void FfmpegCameraBackend::start(bool recording)
{
    engine::CaptureSettings s;
    if (!isTestPattern())
        s.device = m_devices.at(m_connected).path.toStdString();
    s.width = m_options.mode.width;
    s.height = m_options.mode.height;
    s.framesPerSecond = m_options.mode.framesPerSecond;
    s.codec = m_options.codec == CameraCodec::Mpeg4 ? engine::CaptureCodec::Mpeg4
                                                    : engine::CaptureCodec::Mjpeg;
    s.quality = m_options.quality;
    s.audioSampleRate = m_options.audioSampleRate;
    s.audioChannels = m_options.audioChannels;
    s.includeAudio = recording && m_includeAudio;
    if (recording) {
        s.outputPath = m_captureFile.toStdString();
        s.maxDurationMs = m_limitMs;
    }

    // Assigning here would destroy a previous session, but every caller has already cleared
    // m_session by this point.
    m_session = std::make_unique<Session>();
    Session *session = m_session.get();
    // The serial is copied into each lambda so the check still works after the Session itself is
    // freed.
    session->serial = ++m_serial;
    const quint64 serial = session->serial;
    session->recording = recording;
    session->path = recording ? m_captureFile : QString();
    QPointer<FfmpegCameraBackend> self(this);
    // This runs on the session thread. The raw session pointer stays valid there, because the
    // Session's destructor joins that thread before the Session goes.
    auto preview = [this, session, self, serial](const engine::CaptureFrame &f) {
        if (session->framePending.exchange(true))
            return; // the window has not shown the last one yet
        // The frame's pixels belong to the capture loop, so they are wrapped as RGB32 and copied
        // before the image crosses threads.
        QImage image = QImage(f.pixels, f.width, f.height, f.stride, QImage::Format_RGB32).copy();
        QMetaObject::invokeMethod(this, [self, serial, image] {
            // self guards against this object being gone. The serial guards against a newer
            // session, whose framePending must not be cleared by an older frame.
            if (self && self->m_session && self->m_session->serial == serial) {
                self->m_session->framePending = false;
                emit self->frameReady(image);
            }
        });
    };
    // s and preview are copied into the thread. The result is turned into Qt types on that thread
    // and handed back through a call queued to this object's thread.
    session->thread = std::thread([this, self, session, serial, s, preview] {
        const engine::CaptureResult r = engine::CaptureSession(s, preview, session->token).run();
        const int outcome = int(r.outcome);
        const QString message = QString::fromStdString(r.message);
        QMetaObject::invokeMethod(this, [self, serial, outcome, message] {
            if (self)
                self->sessionEnded(serial, outcome, message);
        });
    });
    if (recording)
        emit captureStarted(m_captureFile);
}

// A capture stopped this way is reported finished with an empty message. Its thread's later
// sessionEnded call is then dropped, because m_session no longer matches its serial.
void FfmpegCameraBackend::stopSession()
{
    if (!m_session)
        return;
    const bool recording = m_session->recording;
    const QString path = m_session->path;
    m_session.reset(); // cancels and waits
    if (recording)
        emit captureFinished(path, QString());
}

// Runs on this object's thread after a session's run() has returned.
void FfmpegCameraBackend::sessionEnded(quint64 serial, int outcome, const QString &message)
{
    if (!m_session || m_session->serial != serial)
        return; // already stopped and reported
    const bool recording = m_session->recording;
    const QString path = m_session->path;
    m_session.reset();
    const auto result = engine::CaptureOutcome(outcome);
    // A Stopped outcome is not an error. Every other outcome emits error with the outcome's number
    // as the code.
    if (result != engine::CaptureOutcome::Stopped)
        emit error(outcome, message);
    if (recording) {
        emit captureFinished(path, message);
        // The preview comes back unless the device itself failed.
        if (m_connected >= 0 && (result == engine::CaptureOutcome::Stopped ||
                                 result == engine::CaptureOutcome::DiskFull ||
                                 result == engine::CaptureOutcome::OutputFailed))
            start(false);
    }
}

} // namespace qm
