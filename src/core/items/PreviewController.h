#pragma once

#include "core/items/PreviewPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace qm {

class ItemsList;

// Drives one player for a view with Play, Pause and Stop buttons, a position slider (value and
// maximum in whole seconds) and the position and total labels ("0:00:00" at first).
//
// Play starts the source the view names (for the main window's preview: the selected item's
// file) or resumes it when paused; Play on another source stops the old one first. The player
// is made at Play by the factory, of the kind the kind source names at that moment (so a
// changed option takes effect at the next Play), and released by Stop. While a player runs,
// position and duration are read every 500 ms. Player failures are quiet: nothing plays and
// the displays keep their values. With no source (an empty list) every command does nothing.
class PreviewController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;

    explicit PreviewController(PreviewPlayerFactory factory, QObject *parent = nullptr);
    ~PreviewController() override;

    // The file Play starts; "" when there is nothing to play.
    void setSourceProvider(std::function<QString()> source);
    // The kind of player Play makes; by default the "VideoPlayerMode" option.
    void setKindProvider(std::function<PlayerKind()> kind);
    // Follows the list: Play plays the selected item, and removing the loaded item stops it.
    void followList(ItemsList *list);

    void playStart();
    void playPause();
    void playStop();
    // The user moved the slider to `seconds`: the position label follows and the player seeks.
    void seekTo(int seconds);
    // Reads position and duration from the player into the displays (the 500 ms poll).
    void refreshDisplays();

    // The file loaded by the last Play ("" before any); Stop keeps it.
    QString loadedFile() const { return m_loadedFile; }
    PreviewPlayer *player() const { return m_player.get(); }
    PlayerKind playerKind() const { return m_kind; }
    bool polling() const { return m_poll.isActive(); }

    int sliderValue() const { return m_sliderValue; }
    int sliderMaximum() const { return m_sliderMaximum; }
    QString positionText() const { return m_positionText; }
    QString totalText() const { return m_totalText; }

signals:
    // Any of the slider value, slider maximum, position or total text changed.
    void displaysChanged();
    // A player was made (Play) or released (Stop); nullptr after release.
    void playerChanged(qm::PreviewPlayer *player);

private:
    QString currentSource() const;
    void releasePlayer();
    void setPosition(int seconds);
    void setDuration(int seconds);

    PreviewPlayerFactory m_factory;
    std::function<QString()> m_source;
    std::function<PlayerKind()> m_kindSource;
    QPointer<ItemsList> m_list;
    std::unique_ptr<PreviewPlayer> m_player;
    PlayerKind m_kind = PlayerKind::Ffmpeg;
    QString m_loadedFile;
    QTimer m_poll;
    int m_sliderValue = 0;
    int m_sliderMaximum = 0;
    QString m_positionText;
    QString m_totalText;
};

// The player kind the "VideoPlayerMode" option names now.
PlayerKind optionPlayerKind();

} // namespace qm
