/*
 * Wraps a QMediaPlayer as a PreviewPlayer. The video widget is laid over the given area and kept
 * filling it, and sound goes to a QAudioOutput only in device mode. The player's playback, media
 * status and error signals are mapped onto the PreviewPlayer state and its finished and error
 * events.
 */
#include "platform/QtMediaPreviewPlayer.h"

#include "platform/ParentFiller.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QUrl>
#include <QVideoWidget>

namespace qm {

QtMediaPreviewPlayer::QtMediaPreviewPlayer(QWidget *videoArea, PlayerSound sound, QObject *parent)
    : PreviewPlayer(parent)
{
    if (videoArea) {
        m_video = new QVideoWidget;
        m_video->setObjectName(QStringLiteral("videoWidget"));
        ParentFiller::fill(m_video, videoArea);
        // The overlay lets mouse clicks through to the area underneath it.
        m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_video->show();
        m_player.setVideoOutput(m_video.data());
    }
    if (sound == PlayerSound::Device) {
        m_output = new QAudioOutput(this);
        m_player.setAudioOutput(m_output);
    }
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
            &QtMediaPreviewPlayer::onPlaybackState);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
            &QtMediaPreviewPlayer::onMediaStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, &QtMediaPreviewPlayer::onError);
    connect(&m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { emit durationChanged(ms); });
}

QtMediaPreviewPlayer::~QtMediaPreviewPlayer()
{
    // Disconnecting first keeps the stop below from calling back into a player that is being
    // destroyed.
    m_player.disconnect(this);
    m_player.stop();
    // m_video is a QPointer, so if the area has already deleted the widget, the delete below gets
    // null and does nothing.
    m_player.setVideoOutput(static_cast<QObject *>(nullptr));
    delete m_video; // owned by the video area, which may outlive the player
}

void QtMediaPreviewPlayer::play(const QString &path)
{
    m_player.stop();
    // A relative path is made absolute against the current directory before it becomes a file URL.
    m_player.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    m_player.play();
}

void QtMediaPreviewPlayer::pause()
{
    if (state() == PlayerState::Playing)
        m_player.pause();
}

void QtMediaPreviewPlayer::resume()
{
    if (state() == PlayerState::Paused)
        m_player.play();
}

void QtMediaPreviewPlayer::stop()
{
    m_player.stop();
    m_player.setSource(QUrl()); // lets the file go
    setState(PlayerState::Stopped);
}

void QtMediaPreviewPlayer::seek(qint64 positionMs)
{
    // Seeking while stopped is ignored, and negative positions are clamped to zero.
    if (state() != PlayerState::Stopped)
        m_player.setPosition(std::max<qint64>(0, positionMs));
}

qint64 QtMediaPreviewPlayer::positionMs() const
{
    // Stopped reports zero whatever position the QMediaPlayer still holds, for example after the
    // end of the media.
    return state() == PlayerState::Stopped ? 0 : m_player.position();
}

void QtMediaPreviewPlayer::onPlaybackState(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        setState(PlayerState::Playing);
        break;
    case QMediaPlayer::PausedState:
        setState(PlayerState::Paused);
        break;
    case QMediaPlayer::StoppedState:
        setState(PlayerState::Stopped);
        break;
    }
}

void QtMediaPreviewPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia) {
        setState(PlayerState::Stopped);
        emit finished();
    }
}

void QtMediaPreviewPlayer::onError(QMediaPlayer::Error code, const QString &text)
{
    // A NoError code is passed over, without stopping the player or emitting anything.
    if (code == QMediaPlayer::NoError)
        return;
    m_player.stop();
    setState(PlayerState::Stopped);
    emit error(text.isEmpty() ? QStringLiteral("The file cannot be played.") : text);
}

} // namespace qm
