#pragma once

#include "core/tools/CdBurner.h"

#include <QFile>
#include <QMap>
#include <QMetaObject>
#include <QStringList>

namespace qm::test {

// A CdBurner whose drives, speeds and disc states the test sets. Every call is recorded as a
// line ("burn:A:7056", "addTrack:/path|title|performer", "openTray:A"); burn() plays the
// events of `script` queued, one by one, as a writer would send them.
class AudioCdBurnerFakeDrive final : public CdBurner {
public:
    struct Drive {
        QString name; // "A: Maker Writer"
        QList<int> speeds;
        QString state;
        qint64 capacity = 846720000; // 80 minutes of audio sectors
        bool image = false;
    };
    // One event of a burn: "progress:PERCENT:TRACK", "writing", "caching", "closingTrack",
    // "closingSession", "finished", "error:CODE:TEXT".
    QStringList script = {"writing",        "progress:50:1", "progress:100:1", "closingTrack",
                          "progress:100:2", "closingTrack",  "closingSession", "finished"};
    QList<Drive> drives;
    QStringList calls;
    QStringList trackPaths;

    int driveCount() override { return int(drives.size()); }
    // number is 1-based, and an out-of-range number gives an empty name.
    QString driveName(int number) override { return drives.value(number - 1).name; }
    int speedCount(const QString &key) override
    {
        // Remembers the chosen drive's speeds so that speedAt reads from them; an unknown key
        // empties the list, and speedAt then returns 0.
        m_speeds = find(key) ? find(key)->speeds : QList<int>();
        return int(m_speeds.size());
    }
    int speedAt(int number) override { return m_speeds.value(number - 1); }
    qint64 diskSize(const QString &key) override
    {
        // Gives the capacity in whole MiB, truncated, so the default 846720000 bytes gives 807.
        return find(key) ? find(key)->capacity / 1048576 : 0;
    }
    qint64 diskCapacity(const QString &key) override { return find(key) ? find(key)->capacity : 0; }
    QString diskState(const QString &key) override
    {
        // An unknown key gives this message rather than an empty state.
        return find(key) ? find(key)->state : QStringLiteral("The drive is gone.");
    }
    void openTray(const QString &key) override { calls << "openTray:" + key; }
    void closeTray(const QString &key) override { calls << "closeTray:" + key; }
    void clearTracks() override
    {
        calls << "clearTracks";
        trackPaths.clear();
    }
    bool addTrack(const QString &path, const QString &title, const QString &performer) override
    {
        calls << "addTrack:" + path + '|' + title + '|' + performer;
        // The call is logged even for a missing file, but only an existing file is kept as a
        // track.
        if (!QFile::exists(path))
            return false;
        trackPaths << path;
        return true;
    }
    int trackCount() const override { return int(trackPaths.size()); }
    void setBurnFlag(bool on) override { calls << QStringLiteral("burnFlag:%1").arg(on); }
    void burn(const QString &key, int speed) override
    {
        calls << QStringLiteral("burn:%1:%2").arg(key).arg(speed);
        m_burning = true;
        m_next = 0;
        // The first event is queued, so burn() returns before any signal is emitted.
        QMetaObject::invokeMethod(
            this, [this] { playNext(); }, Qt::QueuedConnection);
    }
    void abortBurn() override
    {
        calls << "abortBurn";
        // This only sets a flag. The next queued playNext emits burnError(Aborted) instead of the
        // next script event.
        m_aborting = true;
    }
    bool isBurning() const override { return m_burning; }
    void release() override { calls << "release"; }
    bool writesImage(const QString &key) const override
    {
        for (const Drive &d : drives)
            if (d.name.startsWith(key + ':'))
                return d.image;
        return false;
    }
    void setImagePath(const QString &path) override { calls << "imagePath:" + path; }

    // Stops the script before this event until resume() (to act in the middle of a burn).
    int holdAt = -1;
    // Clears the hold and plays the held event at once, inside this call rather than queued.
    void resume()
    {
        holdAt = -1;
        playNext();
    }
    // True while a burn is stopped at holdAt; m_heldAt begins at -2, which no script position
    // equals.
    bool held() const { return m_burning && m_next == m_heldAt; }

private:
    // Matches the name prefix "key:", so key "A" finds "A: Maker Writer" but not "AB: ...". The
    // returned pointer points into drives and stays valid only until drives changes.
    const Drive *find(const QString &key) const
    {
        for (const Drive &d : drives)
            if (d.name.startsWith(key + ':'))
                return &d;
        return nullptr;
    }
    // Checks run in order: abort, then hold, then end of script. A hold queues nothing, so an
    // abort requested while held takes effect on resume.
    void playNext()
    {
        if (!m_burning)
            return;
        if (m_aborting) {
            m_burning = m_aborting = false;
            emit burnError(Aborted, QStringLiteral("Aborted."));
            return;
        }
        if (m_next == holdAt) {
            m_heldAt = m_next;
            return;
        }
        if (m_next >= script.size()) {
            m_burning = false;
            return;
        }
        // Splits each event at its colons, so "progress:50:1" emits burnProgress(50, 1). Missing
        // parts read as 0 or empty, and an error's text is only the part between its second colon
        // and any third.
        const QStringList parts = script.at(m_next++).split(':');
        const QString what = parts.first();
        if (what == "progress")
            emit burnProgress(parts.value(1).toInt(), parts.value(2).toInt());
        else if (what == "writing")
            emit writingTrack();
        else if (what == "caching")
            emit cachingTrack();
        else if (what == "closingTrack")
            emit closingTrack();
        else if (what == "closingSession")
            emit closingSession();
        else if (what == "finished") {
            // "finished" and "error" end the burn without queueing anything more.
            m_burning = false;
            emit burnFinished();
            return;
        } else if (what == "error") {
            m_burning = false;
            emit burnError(parts.value(1).toInt(), parts.value(2));
            return;
        }
        // Any other word, including an unknown one, queues the next event.
        QMetaObject::invokeMethod(
            this, [this] { playNext(); }, Qt::QueuedConnection);
    }

    QList<int> m_speeds;
    int m_next = 0;
    int m_heldAt = -2;
    bool m_burning = false;
    bool m_aborting = false;
};

} // namespace qm::test
