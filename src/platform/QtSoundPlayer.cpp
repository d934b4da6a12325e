/*
 * Plays sound files and returns at once. Each play creates a child QSoundEffect for WAV files or a
 * child QMediaPlayer for other formats, and that child deletes itself when it ends or fails. stop
 * deletes whatever is still playing, found among the direct children.
 */
#include "platform/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace qm {

QtSoundPlayer::QtSoundPlayer(QObject *parent) : QObject(parent) {}

void QtSoundPlayer::play(const QString &path)
{
    const QFileInfo info(path);
    // A missing, non-file or unreadable path is dropped silently, with nothing created.
    if (!info.isFile() || !info.isReadable())
        return;
    // Without a sound device a sound would never start, nor end and clean itself up.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    if (info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        playWave(info.absoluteFilePath());
    else
        playMedia(info.absoluteFilePath());
}

void QtSoundPlayer::stop()
{
    // Only direct children are these sounds; each media player's QAudioOutput is its grandchild
    // and goes with it.
    for (QSoundEffect *effect : findChildren<QSoundEffect *>(Qt::FindDirectChildrenOnly)) {
        effect->stop();
        effect->deleteLater();
    }
    for (QMediaPlayer *player : findChildren<QMediaPlayer *>(Qt::FindDirectChildrenOnly)) {
        player->stop();
        player->deleteLater();
    }
}

void QtSoundPlayer::playWave(const QString &path)
{
    auto *effect = new QSoundEffect(this);
    // A file that fails to load never plays, so the error status is its only chance to be deleted.
    connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        // playingChanged also fires when playback starts; only the change to not playing, once
        // loaded, ends the sound.
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play(); // starts once the file is loaded
}

void QtSoundPlayer::playMedia(const QString &path)
{
    auto *player = new QMediaPlayer(this);
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    connect(player, &QMediaPlayer::errorOccurred, player, &QObject::deleteLater);
    connect(player, &QMediaPlayer::mediaStatusChanged, player,
            [player](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                    player->deleteLater();
            });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

} // namespace qm
