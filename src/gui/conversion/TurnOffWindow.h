#pragma once

#include "core/conversion/TurnOffCountdown.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qm {

// The turn-off countdown window frmTurnOff: "Computer will shutdown in", the seconds left,
// "Seconds", Cancel and "Shutdown Now". A thin view over TurnOffCountdown. It stays on top of
// other windows without taking the focus, and is modal to the program. Closing it in any way
// (Cancel, Escape, the title bar) while it counts cancels the turn-off.
class TurnOffWindow : public QDialog {
    Q_OBJECT
public:
    explicit TurnOffWindow(QWidget *parent = nullptr);

    // Starts the countdown at `seconds`; the label shows them at once.
    void startShutDown(int seconds);

    TurnOffCountdown &countdown() { return m_countdown; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void closeMainWindow();

    TurnOffCountdown m_countdown;
    QLabel *m_seconds = nullptr;
};

} // namespace qm
