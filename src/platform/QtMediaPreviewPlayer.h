#pragma once

#include "core/items/PreviewPlayer.h"
#include "platform/PlayerSound.h"

#include <QMediaPlayer>
#include <QPointer>

class QAudioOutput;
class QVideoWidget;
class QWidget;

namespace qm {

// The preview player on Qt Multimedia: a QMediaPlayer showing its video in a QVideoWidget laid
// over the video area, its sound through a QAudioOutput (none when silent).
class QtMediaPreviewPlayer final : public PreviewPlayer {
    Q_OBJECT
public:
    QtMediaPreviewPlayer(QWidget *videoArea, PlayerSound sound, QObject *parent = nullptr);
    ~QtMediaPreviewPlayer() override;

    void play(const QString &path) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 positionMs) override;

    qint64 positionMs() const override;
    qint64 durationMs() const override { return m_player.duration(); }

    // False where Qt has no media back-end to play with.
    bool isAvailable() const { return m_player.isAvailable(); }

private:
    void onPlaybackState(QMediaPlayer::PlaybackState state);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error code, const QString &text);

    QMediaPlayer m_player;
    QPointer<QVideoWidget> m_video;
    QAudioOutput *m_output = nullptr;
};

} // namespace qm
