#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qm {

enum class PlayerState { Stopped, Playing, Paused };

// The two players the preview can use, by the "VideoPlayerMode" option's value.
enum class PlayerKind { Ffmpeg = 0, QtMultimedia = 1 };

// A media player as the preview and the external player window drive it. The real players live
// in platform (the program's own FFmpeg player and Qt Multimedia's); each shows its video in a
// widget it was given when it was made. Failures are reported through error() and leave the
// player Stopped; no call blocks the caller for long.
class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PreviewPlayer() override = default;

    // Opens the file and plays it from its beginning.
    virtual void play(const QString &path) = 0;
    virtual void pause() = 0;  // Playing -> Paused, keeping the position
    virtual void resume() = 0; // Paused -> Playing from the paused position
    // Back to Stopped; releases the file, the decoding threads and the audio device.
    virtual void stop() = 0;
    virtual void seek(qint64 positionMs) = 0;

    PlayerState state() const { return m_state; }
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0; // 0 until known

signals:
    void stateChanged(qm::PlayerState state);
    void durationChanged(qint64 durationMs);
    void finished(); // played to the end; the player is Stopped
    void error(const QString &message);

protected:
    // Moves to `state`, telling stateChanged when it differs.
    void setState(PlayerState state)
    {
        if (m_state == state)
            return;
        m_state = state;
        emit stateChanged(state);
    }

private:
    PlayerState m_state = PlayerState::Stopped;
};

// Makes a player of a kind; the GUI's factory gives the real ones, tests give fakes.
using PreviewPlayerFactory = std::function<std::unique_ptr<PreviewPlayer>(PlayerKind)>;

} // namespace qm
