/*
 * Holds one installed pointer per end-of-run service. Each getter gives the installed object when
 * there is one, else a file-local default that does nothing. Each install just stores the pointer,
 * so passing nullptr brings the default back.
 */
#include "core/conversion/EndOfRunServices.h"

#include <QCoreApplication>

namespace qm {

namespace {
class SilentSoundPlayer final : public SoundPlayer {
public:
    void play(const QString &) override {}
};

class SilentCommandStarter final : public CommandStarter {
public:
    // Reports that nothing was started, as an unstartable command would.
    bool start(const QString &) override { return false; }
};

class NoPowerOff final : public PowerOffService {
public:
    bool powerOff(QString *error) override
    {
        // The reason is written only when the caller passed a pointer for it.
        if (error)
            *error = QCoreApplication::translate("qm", "No power-off service is installed.");
        return false;
    }
};

class NoCountdownHost final : public TurnOffCountdownHost {
public:
    void startCountdown(int) override {}
};

SilentSoundPlayer g_silentSound;
SilentCommandStarter g_silentStarter;
NoPowerOff g_noPowerOff;
NoCountdownHost g_noHost;

// Not owned: the installed object must outlive its use, or be uninstalled first.
SoundPlayer *g_sound = nullptr;
CommandStarter *g_starter = nullptr;
PowerOffService *g_powerOff = nullptr;
TurnOffCountdownHost *g_host = nullptr;
} // namespace

SoundPlayer &soundPlayer() { return g_sound ? *g_sound : g_silentSound; }
CommandStarter &commandStarter() { return g_starter ? *g_starter : g_silentStarter; }
PowerOffService &powerOffService() { return g_powerOff ? *g_powerOff : g_noPowerOff; }
TurnOffCountdownHost &turnOffCountdownHost() { return g_host ? *g_host : g_noHost; }

void installSoundPlayer(SoundPlayer *player) { g_sound = player; }
void installCommandStarter(CommandStarter *starter) { g_starter = starter; }
void installPowerOffService(PowerOffService *service) { g_powerOff = service; }
void installTurnOffCountdownHost(TurnOffCountdownHost *host) { g_host = host; }

} // namespace qm
