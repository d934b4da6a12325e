#pragma once

#include "core/items/PreviewPlayer.h"
#include "engine/PlaybackClock.h"
#include "engine/PlaybackDecoder.h"
#include "platform/PlayerSound.h"
#include "platform/VideoFrameView.h"

#include <QAudioFormat>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAudioSink;

namespace qm {

class DecoderAudioDevice;

// The program's own player on the FFmpeg libraries. A PlaybackDecoder reads and decodes on
// its worker thread; this object, on the UI thread, wakes when the next frame is due, shows it
// in a view laid over the video area, and feeds the sound device. The sound device's clock
// leads; without sound (no device, a silent player, a file with no sound) the wall clock does.
class FfmpegPreviewPlayer final : public PreviewPlayer {
    Q_OBJECT
public:
    // videoArea may be null: frames are then decoded and timed but shown nowhere.
    FfmpegPreviewPlayer(QWidget *videoArea, PlayerSound sound, QObject *parent = nullptr);
    ~FfmpegPreviewPlayer() override;

    void play(const QString &path) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 positionMs) override;

    qint64 positionMs() const override;
    qint64 durationMs() const override { return m_durationMs; }

    engine::PlaybackStats stats() const { return m_decoder.stats(); }
    VideoFrameView *view() const { return m_view; }

private:
    void tick();
    void startOutput();
    bool startSound();
    void dropSound(); // back to the wall clock from the sound's position
    void release();
    void fail(const QString &message);
    qint64 clockMs() const;

    QPointer<VideoFrameView> m_view;
    PlayerSound m_sound;
    engine::PlaybackDecoder m_decoder;
    engine::PlaybackClock m_wallClock;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<DecoderAudioDevice> m_feed;
    qint64 m_sinkStartMs = 0; // the media time where the sound device started
    mutable qint64 m_lastClockMs = 0;
    QTimer m_timer;
    QString m_path;
    qint64 m_durationMs = 0;
    qint64 m_startMs = 0; // where play starts once the file is open
    bool m_outputStarted = false;
    int m_ticksToFileCheck = 0;
};

} // namespace qm
