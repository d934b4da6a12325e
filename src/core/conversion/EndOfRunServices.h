#pragma once

#include <QString>

namespace qm {

// The operating-system parts of the end-of-run actions. Core only sees these interfaces; the
// desktop program installs the real ones (src/platform) at start. Until then each slot holds a
// silent default that does nothing, so tests and headless front ends can never play a sound,
// start a program or turn the computer off by accident.

// Plays a sound file without waiting for it. A missing or unplayable file is passed over.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString &path) = 0;
    // Stops the sounds this player started that are still playing.
    virtual void stop() {}
};

// Starts a command line as a program of its own, without waiting and never through a shell.
// False when the line is empty or the program cannot be started.
class CommandStarter {
public:
    virtual ~CommandStarter() = default;
    virtual bool start(const QString &commandLine) = 0;
};

// Asks the operating system to turn the computer off. False, with a reason in *error, when the
// request could not be made or was refused.
class PowerOffService {
public:
    virtual ~PowerOffService() = default;
    virtual bool powerOff(QString *error) = 0;
};

// Shows the turn-off countdown. The GUI installs the countdown window; without it no countdown
// runs (a front end without windows has nobody to press Cancel).
class TurnOffCountdownHost {
public:
    virtual ~TurnOffCountdownHost() = default;
    virtual void startCountdown(int seconds) = 0;
};

SoundPlayer &soundPlayer();
CommandStarter &commandStarter();
PowerOffService &powerOffService();
TurnOffCountdownHost &turnOffCountdownHost();

// Each installs the given object (not owned); nullptr restores the silent default.
void installSoundPlayer(SoundPlayer *player);
void installCommandStarter(CommandStarter *starter);
void installPowerOffService(PowerOffService *service);
void installTurnOffCountdownHost(TurnOffCountdownHost *host);

} // namespace qm
