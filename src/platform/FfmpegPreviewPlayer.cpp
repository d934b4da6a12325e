/*
 * Plays a file by polling a PlaybackDecoder from a single-shot timer on the UI thread. play()
 * starts the decoder; each tick waits for it to be ready, starts sound or the wall clock once,
 * shows the frame due at the current clock and rearms the timer for the next frame. The position
 * comes from clockMs, which reads the audio sink while sound plays and the PlaybackClock
 * otherwise; dropSound switches from the first to the second in mid-play. release() undoes what
 * play and tick set up, and is called before every new play, on stop, at the end, on failure and
 * on destruction.
 */
#include "platform/FfmpegPreviewPlayer.h"

#include "platform/DecoderAudioDevice.h"
#include "platform/ParentFiller.h"
#include "platform/VideoFrameView.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFileInfo>
#include <QMediaDevices>
#include <QWidget>

#include <algorithm>

namespace qm {

namespace {

constexpr int kMaxWaitMs = 20;      // the longest the player sleeps while playing
constexpr int kFileCheckTicks = 25; // how often (in wakes) it looks whether the file is there
constexpr qint64 kEndSlackMs = 40;  // a clock this close to the end has reached it

// Pixels lent to an image; they go back to the decoder's pool when the image is let go.
struct LentPixels {
    // Moved out of the frame; returned to pool by the image's cleanup function.
    engine::PixelBuffer pixels;
    std::shared_ptr<engine::PixelBufferPool> pool;
};

// Wraps a decoded frame as an image without copying its pixels.
QImage toImage(engine::VideoFrame &&frame, const std::shared_ptr<engine::PixelBufferPool> &pool)
{
    // QImage calls the cleanup function when the last copy of the image is gone, and that function
    // frees the LentPixels block. The shared_ptr keeps the pool alive until then, even if the
    // decoder has let it go.
    auto *lent = new LentPixels{std::move(frame.pixels), pool};
    return QImage(
        lent->pixels.data(), frame.width, frame.height, frame.bytesPerLine, QImage::Format_RGB32,
        [](void *p) {
            auto *lent = static_cast<LentPixels *>(p);
            lent->pool->give(std::move(lent->pixels));
            delete lent;
        },
        lent);
}

} // namespace

FfmpegPreviewPlayer::FfmpegPreviewPlayer(QWidget *videoArea, PlayerSound sound, QObject *parent)
    : PreviewPlayer(parent), m_sound(sound)
{
    if (videoArea) {
        m_view = new VideoFrameView;
        ParentFiller::fill(m_view, videoArea);
        m_view->show();
        // Each resize passes the view's new size to the decoder as its video box, the same box
        // that play() gives at the start.
        connect(m_view, &VideoFrameView::resized, this,
                [this](QSize size) { m_decoder.setVideoBox(size.width(), size.height()); });
    }
    // Single-shot: each tick chooses its own next wait, so nothing rearms the timer after release
    // stops it. The precise timer keeps waits of a few milliseconds close to what was asked.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FfmpegPreviewPlayer::tick);
}

FfmpegPreviewPlayer::~FfmpegPreviewPlayer()
{
    release();
    delete m_view; // owned by the video area, which may outlive the player
}

// Every play starts from scratch, with release() stopping any earlier file. Output is held back
// until tick sees the decoder Ready.
void FfmpegPreviewPlayer::play(const QString &path)
{
    release();
    m_path = path;
    m_durationMs = 0;
    m_startMs = 0;
    m_lastClockMs = 0;
    m_outputStarted = false;
    m_ticksToFileCheck = kFileCheckTicks;

    // Sound for a device comes in the device's format; sound that is only timed and dropped
    // stays in the file's own, so nothing is resampled for nobody.
    engine::PlaybackFormat format;
    // With no device (a silent player, or no default output) the format stays empty and invalid.
    // PlaybackFormat then keeps its own audio defaults, and startSound later refuses.
    m_format = QAudioFormat();
    const QAudioDevice device =
        m_sound == PlayerSound::Device ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
    if (!device.isNull()) {
        const QAudioFormat preferred = device.preferredFormat();
        // Example: a device preferring 44100 Hz with 6 channels gets 44100 Hz stereo Int16; a
        // device reporting rate 0 gets 48000 Hz.
        m_format.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
        m_format.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
        m_format.setSampleFormat(QAudioFormat::Int16);
        format.audioRate = m_format.sampleRate();
        format.audioChannels = m_format.channelCount();
    }
    if (m_view) {
        const QSize box = m_view->pixelSize();
        format.boxWidth = box.width();
        format.boxHeight = box.height();
    }
    m_decoder.start(QFileInfo(path).absoluteFilePath().toStdString(), format);
    setState(PlayerState::Playing);
    // The first tick comes almost at once to look at the decoder's status.
    m_timer.start(1);
}

void FfmpegPreviewPlayer::pause()
{
    if (state() != PlayerState::Playing)
        return;
    if (m_sink)
        m_sink->suspend();
    if (m_wallClock.isRunning())
        m_wallClock.pause();
    setState(PlayerState::Paused);
}

void FfmpegPreviewPlayer::resume()
{
    if (state() != PlayerState::Paused)
        return;
    // Before output starts nothing was suspended or running; startOutput starts the clock or the
    // sink itself and pauses it if the state is Paused then.
    if (m_outputStarted) {
        if (m_sink)
            m_sink->resume();
        else
            m_wallClock.resume();
    }
    setState(PlayerState::Playing);
    m_timer.start(1);
}

void FfmpegPreviewPlayer::stop()
{
    release();
    setState(PlayerState::Stopped);
}

void FfmpegPreviewPlayer::seek(qint64 positionMs)
{
    if (state() == PlayerState::Stopped)
        return;
    // Example: with a duration of 60000, seek(-5) goes to 0 and seek(90000) goes to 60000. With an
    // unknown duration (0), only the lower bound applies.
    qint64 target = std::max<qint64>(0, positionMs);
    if (m_durationMs > 0)
        target = std::min(target, m_durationMs);
    m_decoder.seek(target);
    // Setting the last clock to the target is what lets the position go backwards, since clockMs
    // only ever raises it.
    m_lastClockMs = target;
    if (!m_outputStarted) {
        // Before output starts, the target becomes the start point that startOutput hands to the
        // clock or the sink.
        m_startMs = target;
        return;
    }
    if (m_sink) {
        // The device's count starts again with the sound from the target on.
        m_sink->stop();
        m_feed->close();
        m_feed->open(QIODevice::ReadOnly);
        m_sinkStartMs = target;
        m_sink->start(m_feed.get());
        // A restarted sink plays at once, so it is suspended again to keep a paused player paused.
        if (state() == PlayerState::Paused)
            m_sink->suspend();
    } else {
        m_wallClock.seek(target);
    }
}

qint64 FfmpegPreviewPlayer::positionMs() const
{
    if (state() == PlayerState::Stopped)
        return 0;
    if (!m_outputStarted)
        return m_startMs;
    return clockMs();
}

// Example: the sink started at 10000 ms of media time, has processed 2000000 µs, and holds 19200
// bytes of 48 kHz stereo Int16 (100000 µs). Heard is (2000000 − 100000) / 1000 = 1900, so the
// clock reads 11900.
qint64 FfmpegPreviewPlayer::clockMs() const
{
    if (!m_sink)
        return m_wallClock.nowMs();
    // What the device has taken, less what still waits in its buffer to be heard.
    const qint64 takenUs = m_sink->processedUSecs();
    const qint64 bufferedBytes = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const qint64 heardMs = (takenUs - m_format.durationForBytes(bufferedBytes)) / 1000;
    // The clock never moves back between calls, even when the buffer estimate wobbles. The member
    // is mutable so that the const position query can keep it.
    m_lastClockMs = std::max(m_lastClockMs, m_sinkStartMs + std::max<qint64>(0, heardMs));
    return m_lastClockMs;
}

// Every path except the failure and end paths rearms the single-shot timer, so ticks continue
// while the player is Playing or Paused.
void FfmpegPreviewPlayer::tick()
{
    if (state() == PlayerState::Stopped)
        return;
    switch (m_decoder.status()) {
    case engine::PlaybackDecoder::Status::Failed:
        fail(QString::fromStdString(m_decoder.errorMessage()));
        return;
    case engine::PlaybackDecoder::Status::Ready:
        break;
    default:
        m_timer.start(5); // still opening
        return;
    }
    if (!m_outputStarted)
        startOutput();
    // The file is checked every kFileCheckTicks wakes instead of on each tick, which is at most
    // about every half second when each wait is the 20 ms cap.
    if (--m_ticksToFileCheck <= 0) {
        m_ticksToFileCheck = kFileCheckTicks;
        if (!QFileInfo::exists(m_path)) {
            fail(QStringLiteral("The file is no longer there."));
            return;
        }
    }

    const qint64 clock = clockMs();
    // Without a sink nothing reads the decoder's sound, so it is thrown away up to the clock.
    if (!m_sink)
        m_decoder.discardAudioUntil(clock);
    // Frames are taken even when there is no view, so they are consumed on time even though they
    // are shown nowhere.
    if (auto frame = m_decoder.takeVideoFrame(clock); frame && m_view)
        m_view->setFrame(toImage(std::move(*frame), m_decoder.pixelPool()));

    // Playback ends when the decoder is done and either the clock is within kEndSlackMs of the end
    // or the sink has gone idle. Example: with endMs 60000 and the clock at 59970, 59970 + 40 ≥
    // 60000, so it ends.
    const bool soundDone = !m_sink || m_sink->state() == QAudio::IdleState;
    if (m_decoder.endReached() &&
        (clock + kEndSlackMs >= m_decoder.endMs() || (m_sink && soundDone))) {
        release();
        setState(PlayerState::Stopped);
        emit finished();
        return;
    }
    int waitMs = kMaxWaitMs;
    // Example: at clock 1000, a next frame at 1033 gives a wait of 33, clamped to 20; a frame at
    // 1005 gives 5; a late frame gives 1. When paused, or with no next frame, the wait is the full
    // 20.
    const qint64 next = m_decoder.nextVideoPtsMs();
    if (state() == PlayerState::Playing && next >= 0)
        waitMs = static_cast<int>(std::clamp<qint64>(next - clock, 1, kMaxWaitMs));
    m_timer.start(waitMs);
}

// Runs once per play, on the first Ready tick; the duration is taken from the decoder's facts at
// this point.
void FfmpegPreviewPlayer::startOutput()
{
    m_outputStarted = true;
    const engine::PlaybackFacts facts = m_decoder.facts();
    m_durationMs = facts.durationMs;
    if (m_durationMs > 0)
        emit durationChanged(m_durationMs);
    // If sound cannot start (no device, an unsupported format, a sink error, or a file without
    // sound), the wall clock takes over from m_startMs.
    if (m_sound == PlayerSound::Device && facts.hasAudio && startSound())
        return;
    m_wallClock.start(m_startMs);
    if (state() == PlayerState::Paused)
        m_wallClock.pause();
}

bool FfmpegPreviewPlayer::startSound()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !m_format.isValid() || !device.isFormatSupported(m_format))
        return false;
    m_feed = std::make_unique<DecoderAudioDevice>(m_decoder);
    m_feed->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    m_sinkStartMs = m_startMs;
    m_sink->start(m_feed.get());
    // On a start error both the sink and the feed are dropped, so the rest of the code sees no
    // sink and uses the wall clock.
    if (m_sink->error() != QAudio::NoError) {
        m_sink.reset();
        m_feed.reset();
        return false;
    }
    if (state() == PlayerState::Paused)
        m_sink->suspend();
    // A device that goes away (unplugged, sound server ended) leaves the video playing.
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // dropSound is queued instead of called, so the sink is not destroyed inside its own
        // stateChanged signal.
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            QMetaObject::invokeMethod(this, &FfmpegPreviewPlayer::dropSound, Qt::QueuedConnection);
    });
    return true;
}

void FfmpegPreviewPlayer::dropSound()
{
    if (!m_sink)
        return;
    // The position is read before the sink goes, so the wall clock picks up where the sound left
    // off.
    const qint64 at = clockMs();
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink.reset();
    m_feed.reset();
    m_wallClock.start(at);
    if (state() == PlayerState::Paused)
        m_wallClock.pause();
}

void FfmpegPreviewPlayer::release()
{
    m_timer.stop();
    if (m_sink) {
        // Disconnecting first keeps the stop from reaching the stateChanged handler.
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    m_feed.reset();
    m_decoder.stop();
    // A default-constructed clock replaces the old one, so the next play starts from a fresh
    // clock.
    m_wallClock = engine::PlaybackClock();
    m_outputStarted = false;
    if (m_view)
        m_view->clear();
}

// The player is already Stopped when the error is emitted, so handlers see the final state.
void FfmpegPreviewPlayer::fail(const QString &message)
{
    release();
    setState(PlayerState::Stopped);
    emit error(message);
}

} // namespace qm
