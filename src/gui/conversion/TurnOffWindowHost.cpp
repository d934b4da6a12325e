/*
 * Creates the turn-off countdown window when it is first needed and reuses it while it stays open.
 * It also wires the desktop's sound player, command starter, power-off service and countdown host
 * into their install points.
 */
#include "gui/conversion/TurnOffWindowHost.h"

#include "gui/conversion/TurnOffWindow.h"
#include "platform/DetachedCommandStarter.h"
#include "platform/LogindPowerOff.h"
#include "platform/QtSoundPlayer.h"

#include <QCoreApplication>

namespace qm {

void TurnOffWindowHost::startCountdown(int seconds)
{
    // QPointer becomes null once WA_DeleteOnClose deletes a closed window, so the next start
    // builds a fresh window; while one is open it is reused and only its countdown restarts.
    if (!m_window) {
        m_window = new TurnOffWindow;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_window->startShutDown(seconds);
    m_window->show();
}

void installDesktopEndOfRunServices()
{
    // The sound player owns the sounds still playing, so it goes with the application object.
    auto *sound = new QtSoundPlayer(QCoreApplication::instance());
    // When the application object deletes the player, the install point is cleared so nothing
    // keeps calling a deleted player.
    QObject::connect(sound, &QObject::destroyed, [] { installSoundPlayer(nullptr); });
    // These services are function-local statics, so the addresses handed to the install calls stay
    // valid until the program ends.
    static DetachedCommandStarter starter;
    static LogindPowerOff powerOff;
    static TurnOffWindowHost host;
    installSoundPlayer(sound);
    installCommandStarter(&starter);
    installPowerOffService(&powerOff);
    installTurnOffCountdownHost(&host);
}

} // namespace qm
