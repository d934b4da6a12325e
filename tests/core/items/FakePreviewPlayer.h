#pragma once

#include "core/items/PreviewPlayer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace qm::test {

// A player that plays nothing: it records each call ("play <path>", "pause", "resume", "stop",
// "seek <ms>") and moves through the states as a real one would. The test sets its position and
// duration. With failOpen, play() reports an error and stays Stopped.
class FakePreviewPlayer : public PreviewPlayer {
public:
    FakePreviewPlayer(PlayerKind kind, QStringList *calls, bool failOpen)
        : m_kind(kind), m_calls(calls), m_failOpen(failOpen)
    {}

    PlayerKind kind() const { return m_kind; }
    QString file() const { return m_file; }

    void play(const QString &path) override
    {
        m_calls->append(QStringLiteral("play ") + path);
        m_file = path;
        m_position = 0;
        if (m_failOpen) {
            emit error(QStringLiteral("cannot open"));
            return;
        }
        setState(PlayerState::Playing);
    }
    void pause() override
    {
        m_calls->append(QStringLiteral("pause"));
        if (state() == PlayerState::Playing)
            setState(PlayerState::Paused);
    }
    void resume() override
    {
        m_calls->append(QStringLiteral("resume"));
        if (state() == PlayerState::Paused)
            setState(PlayerState::Playing);
    }
    void stop() override
    {
        m_calls->append(QStringLiteral("stop"));
        m_position = 0;
        setState(PlayerState::Stopped);
    }
    void seek(qint64 positionMs) override
    {
        m_calls->append(QStringLiteral("seek %1").arg(positionMs));
        m_position = positionMs;
    }

    qint64 positionMs() const override { return m_position; }
    qint64 durationMs() const override { return m_duration; }

    // What the test makes the player report.
    void setFailOpen(bool fail) { m_failOpen = fail; }
    void setPositionMs(qint64 ms) { m_position = ms; }
    void setDurationMs(qint64 ms)
    {
        m_duration = ms;
        emit durationChanged(ms);
    }
    void finishPlaying()
    {
        m_position = 0;
        setState(PlayerState::Stopped);
        emit finished();
    }

private:
    PlayerKind m_kind;
    QStringList *m_calls;
    bool m_failOpen;
    QString m_file;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};

// Makes fake players and keeps track of them: the calls of all of them in order ("make <kind>"
// for each one made), and the ones still alive.
class FakePlayers {
public:
    bool noPlayer = false; // the factory gives none
    bool failOpen = false; // the players made fail to open their file

    std::unique_ptr<PreviewPlayer> make(PlayerKind kind)
    {
        calls.append(kind == PlayerKind::Ffmpeg ? QStringLiteral("make ffmpeg")
                                                : QStringLiteral("make qt"));
        if (noPlayer)
            return nullptr;
        auto player = std::make_unique<FakePreviewPlayer>(kind, &calls, failOpen);
        made.append(player.get());
        return player;
    }
    PreviewPlayerFactory factory()
    {
        return [this](PlayerKind kind) { return make(kind); };
    }
    // The players not yet released.
    int alive() const
    {
        int n = 0;
        for (const QPointer<FakePreviewPlayer> &p : made)
            n += p ? 1 : 0;
        return n;
    }
    FakePreviewPlayer *last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QStringList calls;
    QList<QPointer<FakePreviewPlayer>> made;
};

} // namespace qm::test
