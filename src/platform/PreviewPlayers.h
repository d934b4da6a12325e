#pragma once

#include "core/items/PreviewPlayer.h"

#include <memory>

class QWidget;

namespace qm {

// The real preview player of a kind, showing its video over `videoArea` (which it fills and
// follows in size). The caller owns the player; `parent` is its QObject parent, for a caller
// that releases it to Qt. Sound goes to the sound device unless the environment asks for
// silence (see playerSoundFromEnvironment()).
std::unique_ptr<PreviewPlayer> createPreviewPlayer(PlayerKind kind, QWidget *videoArea,
                                                   QObject *parent = nullptr);

} // namespace qm
