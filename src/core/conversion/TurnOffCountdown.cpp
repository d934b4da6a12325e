/*
 * Drives the turn-off countdown with a one-second QTimer and a state that moves from Idle to
 * Counting, then to Cancelled or ShutDown. startShutDown arms the timer, tick counts down, and
 * shutDown asks turnOffSystem to turn the computer off. Both endings emit closeRequested so the
 * window can go away.
 */
#include "core/conversion/TurnOffCountdown.h"

#include <QtDebug>

namespace qm {

TurnOffCountdown::TurnOffCountdown(QObject *parent) : QObject(parent)
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TurnOffCountdown::tick);
}

void TurnOffCountdown::startShutDown(int seconds)
{
    m_state = State::Counting;
    m_secondsLeft = qMax(0, seconds);
    setSecondsText(m_secondsLeft);
    m_timer.start();
    // The first tick runs at once. With 30 it shows 30 and leaves 29. The 29th timer tick shows 1
    // and leaves 0, and the 30th shows 0 and turns the computer off.
    tick();
}

void TurnOffCountdown::tick()
{
    if (m_state != State::Counting)
        return;
    setSecondsText(m_secondsLeft);
    if (m_secondsLeft > 0) {
        --m_secondsLeft;
        return;
    }
    m_timer.stop();
    shutDown();
}

void TurnOffCountdown::shutDownNow()
{
    // From Idle or Cancelled this still turns the computer off. Only a second turn-off is refused.
    if (m_state == State::ShutDown)
        return;
    m_timer.stop();
    m_secondsLeft = 0;
    setSecondsText(0);
    shutDown();
}

void TurnOffCountdown::cancel()
{
    if (m_state == State::ShutDown || m_state == State::Cancelled)
        return;
    m_timer.stop();
    m_state = State::Cancelled;
    emit closeRequested();
}

void TurnOffCountdown::shutDown()
{
    m_state = State::ShutDown;
    // A failed request is only logged. The windows are asked to close either way.
    if (!turnOffSystem(TurnOffShutDown, &m_lastError))
        qWarning().noquote() << m_lastError.source << Qt::hex << m_lastError.number << Qt::dec
                             << m_lastError.description;
    emit closeRequested();
    emit mainWindowCloseRequested();
}

void TurnOffCountdown::setSecondsText(int seconds)
{
    const QString text = QString::number(seconds);
    // Repeated values emit nothing, so listeners see each number once.
    if (text == m_secondsText)
        return;
    m_secondsText = text;
    emit secondsTextChanged(text);
}

} // namespace qm
