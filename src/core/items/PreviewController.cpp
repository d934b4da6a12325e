/*
 * Runs at most one preview player at a time. Play asks the source callback for a file, makes a
 * player through the factory when none exists, then starts it, resumes it or leaves it playing;
 * Stop releases the player and resets the position display. A 500 ms timer, started by Play and
 * stopped by release or by the end of playback, copies the player's position and duration into the
 * slider and label values. Those values change only through setPosition, setDuration and seekTo,
 * each emitting displaysChanged. followList links an ItemsList both ways: the list becomes the
 * source and gets hooks that read the loaded file and stop the preview.
 */
#include "core/items/PreviewController.h"

#include "core/items/ItemsList.h"
#include "core/settings/AppOptions.h"
#include "engine/ScriptReader.h"

namespace qm {

namespace {
constexpr qint64 kMsPerSecond = 1000;

// Negative times count as 0 and fractions are dropped: 2999 ms gives 2.
int wholeSeconds(qint64 ms) { return int(qMax<qint64>(0, ms) / kMsPerSecond); }
} // namespace

PlayerKind optionPlayerKind()
{
    // Option value 1 picks Qt Multimedia; any other value gives the FFmpeg player.
    return appOptions().videoPlayerMode == 1 ? PlayerKind::QtMultimedia : PlayerKind::Ffmpeg;
}

PreviewController::PreviewController(PreviewPlayerFactory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory)), m_kindSource(optionPlayerKind),
      m_positionText(secondsAsTimeString(0)), m_totalText(secondsAsTimeString(0))
{
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &PreviewController::refreshDisplays);
}

PreviewController::~PreviewController()
{
    // The list's hooks capture this controller, so they are cleared before it goes.
    if (m_list)
        m_list->setPreviewHooks({}, {});
    releasePlayer();
}

void PreviewController::setSourceProvider(std::function<QString()> source)
{
    m_source = std::move(source);
}

void PreviewController::setKindProvider(std::function<PlayerKind()> kind)
{
    // An empty callback restores the option-based default, so a kind source always exists.
    m_kindSource = kind ? std::move(kind) : optionPlayerKind;
}

void PreviewController::followList(ItemsList *list)
{
    if (m_list)
        m_list->setPreviewHooks({}, {});
    m_list = list;
    if (!list) {
        m_source = {};
        return;
    }
    m_source = [list] {
        // An empty list or no selected row gives "", which makes the commands do nothing.
        const int row = list->rowCount() > 0 ? list->selectedRow() : -1;
        return row < 0 ? QString() : list->model()->text(row, COL_SOURCE);
    };
    list->setPreviewHooks([this] { return m_loadedFile; }, [this] { playStop(); });
    // Emptying the list (Remove All, closing the list) removes the previewed item too.
    connect(list->model(), &QAbstractItemModel::modelReset, this, [this] {
        // Stops only when the reset left no rows and a player exists.
        if (m_list && m_list->rowCount() == 0 && m_player)
            playStop();
    });
}

QString PreviewController::currentSource() const { return m_source ? m_source() : QString(); }

void PreviewController::playStart()
{
    const QString source = currentSource();
    if (source.isEmpty())
        return;
    // A different file stops the current player first; the same file keeps it, so Play after Pause
    // resumes.
    if (source != m_loadedFile) {
        playStop();
        m_loadedFile = source;
    }
    // Effects scripts are read by the program's own player only; Qt Multimedia cannot.
    const PlayerKind kind =
        engine::isScriptPath(source.toStdString()) ? PlayerKind::Ffmpeg : m_kindSource();
    // The option changed since this player was made: the next Play uses the new kind.
    if (m_player && kind != m_kind)
        playStop();
    if (!m_player) {
        // m_kind changes only once a player was made; a failed factory leaves no player and the
        // previous kind.
        m_player = m_factory ? m_factory(kind) : nullptr;
        if (!m_player)
            return; // no player of this kind here: the preview stays quiet
        m_kind = kind;
        connect(m_player.get(), &PreviewPlayer::durationChanged, this,
                [this](qint64 ms) { setDuration(wholeSeconds(ms)); });
        connect(m_player.get(), &PreviewPlayer::finished, this, [this] {
            refreshDisplays();
            m_poll.stop();
        });
        emit playerChanged(m_player.get());
    }
    // Playing: nothing to do, and the timer already runs. Paused: resume from the paused position.
    // Stopped (a new player, or one that finished): play the loaded file from its start.
    switch (m_player->state()) {
    case PlayerState::Playing:
        return;
    case PlayerState::Paused:
        m_player->resume();
        break;
    case PlayerState::Stopped:
        m_player->play(m_loadedFile);
        break;
    }
    m_poll.start();
}

void PreviewController::playPause()
{
    if (!m_player || currentSource().isEmpty())
        return;
    const PlayerState state = m_player->state();
    if (state == PlayerState::Playing)
        m_player->pause();
    // Only the Qt Multimedia preview resumes from Pause; the FFmpeg one resumes through Play.
    else if (state == PlayerState::Paused && m_kind == PlayerKind::QtMultimedia)
        m_player->resume();
}

void PreviewController::playStop()
{
    // With nothing to play and nothing playing, Stop does nothing; a preview that plays is
    // always stopped, even when its list was emptied under it.
    if (!m_player && currentSource().isEmpty())
        return;
    releasePlayer();
    setPosition(0);
}

void PreviewController::seekTo(int seconds)
{
    seconds = qMax(0, seconds);
    // The displays follow the slider at once, even with no player; a stopped player is not asked
    // to seek.
    m_sliderValue = seconds;
    m_positionText = secondsAsTimeString(seconds);
    emit displaysChanged();
    if (m_player && m_player->state() != PlayerState::Stopped)
        m_player->seek(seconds * kMsPerSecond);
}

void PreviewController::refreshDisplays()
{
    if (!m_player)
        return;
    const qint64 durationMs = m_player->durationMs();
    if (durationMs > 0)
        setDuration(wholeSeconds(durationMs));
    if (m_player->state() != PlayerState::Stopped)
        setPosition(wholeSeconds(m_player->positionMs()));
}

void PreviewController::releasePlayer()
{
    m_poll.stop();
    if (!m_player)
        return;
    // The player leaves m_player and loses its connections to this controller before stop runs, so
    // a finished signal during stop cannot reach refreshDisplays.
    std::unique_ptr<PreviewPlayer> player = std::move(m_player);
    player->disconnect(this);
    player->stop();
    player.reset();
    emit playerChanged(nullptr);
}

void PreviewController::setPosition(int seconds)
{
    const QString text = secondsAsTimeString(seconds);
    // Emits only when the value or its text really changes.
    if (seconds == m_sliderValue && text == m_positionText)
        return;
    m_sliderValue = seconds;
    m_positionText = text;
    emit displaysChanged();
}

void PreviewController::setDuration(int seconds)
{
    if (seconds == m_sliderMaximum)
        return;
    m_sliderMaximum = seconds;
    m_totalText = secondsAsTimeString(seconds);
    emit displaysChanged();
}

} // namespace qm
