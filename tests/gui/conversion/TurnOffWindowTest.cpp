/*
 * Drives the turn-off countdown window against a recorder that stands in for the end-of-run
 * actions, so power-off requests are counted instead of carried out. A helper fires the countdown
 * timer's timeout by hand, so each beat drops the shown seconds by one without waiting. One test
 * checks the fixed texts, flags and first beat. One walks four ways of leaving the window and
 * checks which of them powers off and hides the main window. One goes through the end-of-run path
 * and the host that keeps a single reusable window.
 */
#include "EndOfRunRecorder.h"
#include "WaitFor.h"

#include "core/common/EditionProfile.h"
#include "core/conversion/EndOfRun.h"
#include "gui/conversion/TurnOffWindow.h"
#include "gui/conversion/TurnOffWindowHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::EndOfRunRecorder;

QString labelText(QWidget &window, const char *name)
{
    // A missing label yields a text naming it, so a failed comparison shows which child was not
    // found instead of dereferencing null.
    auto *label = window.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

QPushButton *button(QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QLatin1String(name));
}

void beat(TurnOffWindow &window)
{
    // Emits the timer's timeout signal synchronously, one call standing for one second, whether or
    // not the timer is running; the const_cast is needed because countdown() only exposes the
    // timer as const.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&window.countdown().timer()), "timeout",
                              Qt::DirectConnection);
}

TEST(TurnOffWindowTest, ShowsItsTextsAndCountsDown)
{
    EndOfRunRecorder recorder;
    TurnOffWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("frmTurnOff"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Turn Off Computer"));
    EXPECT_EQ(labelText(window, "lblComputerWillShutdown"),
              QStringLiteral("Computer will shutdown in"));
    EXPECT_EQ(labelText(window, "lblSeconds"), QStringLiteral("Seconds"));
    EXPECT_EQ(labelText(window, "lblApplInfo"), appTitle());
    ASSERT_TRUE(button(window, "cmdCancel"));
    ASSERT_TRUE(button(window, "cmdTurnOffNow"));
    EXPECT_EQ(button(window, "cmdCancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button(window, "cmdTurnOffNow")->text(), QStringLiteral("Shutdown Now"));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    auto *seconds = window.findChild<QLabel *>(QStringLiteral("lblSecToShutDown"));
    ASSERT_TRUE(seconds);
    EXPECT_TRUE(seconds->font().bold());

    // Starting at 30 shows 30 at once; a single beat then shows 29, and nothing is recorded
    // because the count never reached zero.
    window.startShutDown(30);
    window.show();
    EXPECT_EQ(seconds->text(), QStringLiteral("30"));
    beat(window);
    EXPECT_EQ(seconds->text(), QStringLiteral("29"));
    EXPECT_TRUE(recorder.calls.isEmpty());
}

// How the user leaves the countdown early, and whether that turns the computer off.
enum class Leave { CancelButton, ShutdownNowButton, TitleBarClose, EscapeKey };

TEST(TurnOffWindowTest, ButtonsAndClosingDecideTheTurnOff)
{
    const struct {
        Leave leave;
        bool turnsOff;
    } cases[] = {{Leave::CancelButton, false},
                 {Leave::ShutdownNowButton, true},
                 {Leave::TitleBarClose, false},
                 {Leave::EscapeKey, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.leave));
        EndOfRunRecorder recorder;
        QMainWindow mainWindow;
        // The main window is named and shown so the test can check afterwards that only a turn-off
        // leaves it hidden.
        mainWindow.setObjectName(QStringLiteral("frmMain"));
        mainWindow.show();
        TurnOffWindow window;
        window.startShutDown(30);
        window.show();
        beat(window);

        switch (c.leave) {
        case Leave::CancelButton:
            button(window, "cmdCancel")->click();
            break;
        case Leave::ShutdownNowButton:
            button(window, "cmdTurnOffNow")->click();
            break;
        case Leave::TitleBarClose:
            window.close();
            break;
        case Leave::EscapeKey: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&window, &escape);
            break;
        }
        }
        test::flushPostedEvents(); // the main window closes on a queued call

        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.countdown().timer().isActive());
        // Forty beats exceed the 29 seconds left, so a countdown still acting on the timer would
        // reach zero and power off; cancelled cases must still record none and Shutdown Now
        // exactly one.
        for (int i = 0; i < 40; ++i)
            beat(window);
        EXPECT_EQ(recorder.count(QStringLiteral("poweroff")), c.turnsOff ? 1 : 0);
        EXPECT_EQ(mainWindow.isVisible(), !c.turnsOff);
        if (c.turnsOff) {
            // After Shutdown Now the seconds label reads 0.
            EXPECT_EQ(labelText(window, "lblSecToShutDown"), QStringLiteral("0"));
        }
    }
}

TEST(TurnOffWindowTest, EndOfRunOpensOneCountdownWindow)
{
    EndOfRunRecorder recorder; // sound, shell, notice and power-off are fakes
    TurnOffWindowHost host;
    // The host lives on this test's stack, so it is uninstalled at the end before it is destroyed.
    installTurnOffCountdownHost(&host);

    EndOfRunChoices choices;
    choices.turnOffComputer = true;
    doEndEvents(choices, RunOutcome{}, EndOfRunOptions{});
    QPointer<TurnOffWindow> window = host.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(labelText(*window, "lblSecToShutDown"), QStringLiteral("30"));

    // A second run ending while the window is open restarts the same countdown.
    beat(*window);
    // After one beat the label reads 29; restarting with 30 must reuse the host's window and reset
    // it to 30.
    startTurnOffCountdown(30);
    EXPECT_EQ(host.window(), window.data());
    EXPECT_EQ(labelText(*window, "lblSecToShutDown"), QStringLiteral("30"));

    button(*window, "cmdCancel")->click();
    // Flushing deferred deletions lets a window removed with deleteLater actually be destroyed,
    // which the QPointer then reports as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window); // the window goes once closed
    EXPECT_EQ(recorder.count(QStringLiteral("poweroff")), 0);
    installTurnOffCountdownHost(nullptr);
}

} // namespace
} // namespace qm
