/*
 * Chooses which player a preview controller gets: the maker set by setPreviewPlayerMaker when one
 * is held, otherwise the platform players.
 */
#include "gui/items/PreviewPlayerFactory.h"

#include "platform/PreviewPlayers.h"

#include <QPointer>
#include <QWidget>

namespace qm {

namespace {

PreviewPlayerMaker &testMaker()
{
    // A function-local static holds the maker for the whole process; it starts empty, so the
    // platform players are used until a maker is set.
    static PreviewPlayerMaker maker;
    return maker;
}

// The real players: the program's own on the FFmpeg libraries, or Qt Multimedia's.
std::unique_ptr<PreviewPlayer> programPlayer(PlayerKind kind, QWidget *videoArea)
{
    return createPreviewPlayer(kind, videoArea);
}

} // namespace

std::unique_ptr<PreviewPlayer> makePreviewPlayer(PlayerKind kind, QWidget *videoArea)
{
    if (const PreviewPlayerMaker &maker = testMaker())
        return maker(kind, videoArea);
    return programPlayer(kind, videoArea);
}

void setPreviewPlayerMaker(PreviewPlayerMaker maker) { testMaker() = std::move(maker); }

PreviewPlayerFactory previewPlayerFactory(QWidget *videoArea)
{
    // The factory holds the video area through a QPointer, so once the area is destroyed it
    // returns nullptr instead of a player bound to a dead widget.
    return [area = QPointer<QWidget>(videoArea)](PlayerKind kind) {
        return area ? makePreviewPlayer(kind, area) : nullptr;
    };
}

} // namespace qm
