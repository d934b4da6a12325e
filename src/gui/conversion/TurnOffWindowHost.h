#pragma once

#include "core/conversion/EndOfRunServices.h"
#include "gui/conversion/TurnOffWindow.h"

#include <QPointer>

namespace qm {

// Shows the countdown window for startTurnOffCountdown. One window at a time: a second start
// while it is open restarts its countdown.
class TurnOffWindowHost final : public TurnOffCountdownHost {
public:
    void startCountdown(int seconds) override;
    TurnOffWindow *window() const { return m_window; }

private:
    QPointer<TurnOffWindow> m_window;
};

// Installs the desktop's end-of-run services: the Qt Multimedia sound player, the detached
// command starter, the systemd-logind power-off and the countdown window. Called once by the
// desktop program's entry procedure, after the QApplication exists; never by tests.
void installDesktopEndOfRunServices();

} // namespace qm
