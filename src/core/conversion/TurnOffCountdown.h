#pragma once

#include "core/conversion/TurnOffSystem.h"

#include <QObject>
#include <QTimer>

namespace qm {

// The logic of the turn-off countdown window: seconds left, the one-second timer, Cancel,
// "Shutdown Now" and the turn-off itself. The window (gui/conversion/TurnOffWindow) shows
// secondsText() and closes when closeRequested() arrives.
//
// startShutDown(n) shows n at once; each tick shows the seconds left and counts one down; the
// tick that finds 0 left stops the timer and runs shutDown(), so with 30 the computer is turned
// off 30 seconds after the start with the label at 0.
class TurnOffCountdown : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Counting, Cancelled, ShutDown };

    explicit TurnOffCountdown(QObject *parent = nullptr);

    // Starts (or restarts) the countdown at `seconds` and runs one tick at once.
    void startShutDown(int seconds);
    // "Shutdown Now": the timer stops, the label reads 0, and the computer is turned off at once.
    void shutDownNow();
    // "Cancel": the timer stops and the window closes; nothing is turned off. Does nothing once
    // the countdown has ended.
    void cancel();
    // One timer tick; public so a test can drive the countdown without waiting.
    void tick();

    int secondsLeft() const { return m_secondsLeft; }     // lNumOfSecToShutDown
    QString secondsText() const { return m_secondsText; } // lblSecToShutDown
    State state() const { return m_state; }
    const QTimer &timer() const { return m_timer; }
    // What went wrong with the last turn-off request (number 0 when it went through).
    const TurnOffError &lastError() const { return m_lastError; }

signals:
    void secondsTextChanged(const QString &text);
    // The countdown window should close (after Cancel or after the turn-off).
    void closeRequested();
    // After the turn-off request: the main window should close, through its own exit question.
    void mainWindowCloseRequested();

private:
    void setSecondsText(int seconds);
    void shutDown();

    QTimer m_timer;
    int m_secondsLeft = 0;
    QString m_secondsText;
    State m_state = State::Idle;
    TurnOffError m_lastError;
};

} // namespace qm
