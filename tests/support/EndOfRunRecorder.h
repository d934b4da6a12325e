/*
 * Serves as sound player, command starter, power-off service, countdown host and shell opener all
 * at once. The constructor installs the object in each of the five service slots, and the
 * destructor puts null back in each. It must therefore outlive any code that calls those services
 * during a test. Each call appends a line to calls, and count() tallies lines by prefix.
 */
#pragma once

#include "core/common/ShellOpen.h"
#include "core/conversion/EndOfRunServices.h"

#include <QStringList>

namespace qm::test {

// Records every end-of-run service call, in order, as "kind:argument" lines, and installs
// itself in every service slot for its lifetime. Nothing real is played, opened, started or
// turned off.
class EndOfRunRecorder final : public SoundPlayer,
                               public CommandStarter,
                               public PowerOffService,
                               public TurnOffCountdownHost,
                               public ShellOpener {
public:
    EndOfRunRecorder()
    {
        installSoundPlayer(this);
        installCommandStarter(this);
        installPowerOffService(this);
        installTurnOffCountdownHost(this);
        installShellOpener(this);
    }
    ~EndOfRunRecorder() override
    {
        installSoundPlayer(nullptr);
        installCommandStarter(nullptr);
        installPowerOffService(nullptr);
        installTurnOffCountdownHost(nullptr);
        installShellOpener(nullptr);
    }

    void play(const QString &path) override { calls << QStringLiteral("sound:") + path; }
    void stop() override { calls << QStringLiteral("sound-stop"); }
    bool start(const QString &line) override
    {
        calls << QStringLiteral("notice:") + line;
        // commandStarts decides what start reports back to its caller.
        return commandStarts;
    }
    bool powerOff(QString *error) override
    {
        calls << QStringLiteral("poweroff");
        // On a refused power-off, the error text is set only when the caller passed somewhere to
        // put it.
        if (!powerOffWorks && error)
            *error = QStringLiteral("refused by the test");
        return powerOffWorks;
    }
    void startCountdown(int seconds) override
    {
        calls << QStringLiteral("countdown:%1").arg(seconds);
    }
    void open(const QString &path) override { calls << QStringLiteral("open:") + path; }

    // Matches by prefix, so count("sound") counts both "sound:..." and "sound-stop" lines.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QStringList calls;
    bool commandStarts = true;
    bool powerOffWorks = true;
};

} // namespace qm::test
