/*
 * Picks the sound mode from the environment and builds the preview player of the asked kind with
 * it.
 */
#include "platform/PreviewPlayers.h"

#include "platform/FfmpegPreviewPlayer.h"
#include "platform/PlayerSound.h"
#include "platform/QtMediaPreviewPlayer.h"

namespace qm {

PlayerSound playerSoundFromEnvironment()
{
    // Either variable equal to none, ignoring case and surrounding whitespace, is enough to
    // silence the player.
    for (const char *name : {"QUILLMOOR_AUDIO", "QT_AUDIO"}) {
        if (qgetenv(name).trimmed().toLower() == "none")
            return PlayerSound::Silent;
    }
    return PlayerSound::Device;
}

std::unique_ptr<PreviewPlayer> createPreviewPlayer(PlayerKind kind, QWidget *videoArea,
                                                   QObject *parent)
{
    const PlayerSound sound = playerSoundFromEnvironment();
    if (kind == PlayerKind::QtMultimedia)
        return std::make_unique<QtMediaPreviewPlayer>(videoArea, sound, parent);
    // Any kind other than QtMultimedia gets the FfmpegPreviewPlayer.
    return std::make_unique<FfmpegPreviewPlayer>(videoArea, sound, parent);
}

} // namespace qm
