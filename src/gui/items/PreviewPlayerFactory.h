#pragma once

#include "core/items/PreviewPlayer.h"

#include <functional>
#include <memory>

class QWidget;

namespace qm {

// Makes a player that shows its video in `videoArea`.
using PreviewPlayerMaker =
    std::function<std::unique_ptr<PreviewPlayer>(PlayerKind kind, QWidget *videoArea)>;

// The program's real players (platform), or the maker a test set; nullptr leaves the preview
// quiet.
std::unique_ptr<PreviewPlayer> makePreviewPlayer(PlayerKind kind, QWidget *videoArea);

// Replaces the program's players (tests); an empty maker restores them.
void setPreviewPlayerMaker(PreviewPlayerMaker maker);

// A factory for a controller whose players show their video in `videoArea`.
PreviewPlayerFactory previewPlayerFactory(QWidget *videoArea);

} // namespace qm
