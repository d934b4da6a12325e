#pragma once

#include "core/conversion/EndOfRunServices.h"

#include <QObject>

namespace qm {

// Plays a sound file with Qt Multimedia and returns at once. WAV files go through QSoundEffect
// (straight to the sound server); other formats through QMediaPlayer. Each sound cleans itself
// up when it ends or fails; a missing or unplayable file, or a machine without a sound
// device, is passed over.
class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);
    void play(const QString &path) override;
    void stop() override;

private:
    void playWave(const QString &path);
    void playMedia(const QString &path);
};

} // namespace qm
