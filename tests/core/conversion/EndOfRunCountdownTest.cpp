/*
 * Drives TurnOffCountdown by hand. CountdownWatch records its label texts and close requests, and
 * beat() fires the countdown's timer at once, so a 30-second count runs without waiting. Each test
 * first makes an EndOfRunRecorder, which records each "poweroff" request in calls and can be set
 * to refuse them. The tests follow startShutDown, one label per beat and ShutDown at zero. They
 * check that cancel and shutDownNow end the count for good, and that a refused turn-off still
 * closes both windows and keeps the error.
 */
#include "EndOfRunRecorder.h"

#include "core/conversion/TurnOffCountdown.h"

#include <QMetaObject>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::EndOfRunRecorder;

// Watches a countdown: the label texts it shows and the window requests it makes.
struct CountdownWatch {
    // The watch connects before startShutDown is called, so the first label shown is recorded too.
    explicit CountdownWatch(TurnOffCountdown &countdown) : countdown(countdown)
    {
        QObject::connect(&countdown, &TurnOffCountdown::secondsTextChanged,
                         [this](const QString &text) { labels << text; });
        QObject::connect(&countdown, &TurnOffCountdown::closeRequested, [this] { ++closes; });
        QObject::connect(&countdown, &TurnOffCountdown::mainWindowCloseRequested,
                         [this] { ++mainCloses; });
    }
    // One beat of the countdown's own timer, without waiting a second for it.
    void beat()
    {
        // Emitting the timer's timeout signal directly runs its connected slots now, just as a
        // real tick would. The const_cast is there because timer() gives a const reference.
        QMetaObject::invokeMethod(const_cast<QTimer *>(&countdown.timer()), "timeout",
                                  Qt::DirectConnection);
    }

    TurnOffCountdown &countdown;
    QStringList labels;
    // closes counts requests to close the countdown window; mainCloses counts requests to close
    // the main window.
    int closes = 0;
    int mainCloses = 0;
};

// Gives the labels a full count shows: downFrom(2) is "2", "1", "0".
QStringList downFrom(int seconds)
{
    QStringList texts;
    for (int s = seconds; s >= 0; --s)
        texts << QString::number(s);
    return texts;
}

TEST(EndOfRunCountdownTest, CountsDownOnceASecondAndTurnsOffAtZero)
{
    // 0 checks that startShutDown(0) turns off without a single beat.
    for (const int seconds : {30, 2, 0}) {
        SCOPED_TRACE(seconds);
        EndOfRunRecorder recorder;
        TurnOffCountdown countdown;
        CountdownWatch watch(countdown);

        countdown.startShutDown(seconds);
        EXPECT_EQ(countdown.secondsText(), QString::number(seconds)); // shown at once
        int beats = 0;
        // The cap of 100 beats makes a countdown that never ends fail instead of hanging.
        while (countdown.state() == TurnOffCountdown::State::Counting && beats < 100) {
            EXPECT_TRUE(countdown.timer().isActive());
            EXPECT_EQ(countdown.timer().interval(), 1000);
            EXPECT_EQ(recorder.count(QStringLiteral("poweroff")), 0);
            watch.beat();
            ++beats;
        }
        // The turn-off comes `seconds` beats after the start, with the label at 0.
        EXPECT_EQ(beats, seconds);
        // A 30-second start shows 31 labels, from "30" down to "0".
        EXPECT_EQ(watch.labels, downFrom(seconds));
        EXPECT_EQ(countdown.state(), TurnOffCountdown::State::ShutDown);
        EXPECT_FALSE(countdown.timer().isActive());
        EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("poweroff")});
        EXPECT_EQ(watch.closes, 1);
        EXPECT_EQ(watch.mainCloses, 1);

        // Nothing more happens afterwards.
        watch.beat();
        countdown.cancel();
        countdown.shutDownNow();
        EXPECT_EQ(recorder.count(QStringLiteral("poweroff")), 1);
        EXPECT_EQ(watch.closes, 1);
    }
}

TEST(EndOfRunCountdownTest, CancelAtAnySecondTurnsNothingOff)
{
    // 0 cancels before any beat; 29 cancels one beat before the turn-off.
    for (const int beatsBeforeCancel : {0, 1, 15, 29}) {
        SCOPED_TRACE(beatsBeforeCancel);
        EndOfRunRecorder recorder;
        TurnOffCountdown countdown;
        CountdownWatch watch(countdown);
        countdown.startShutDown(30);
        for (int i = 0; i < beatsBeforeCancel; ++i)
            watch.beat();

        countdown.cancel();
        EXPECT_EQ(countdown.state(), TurnOffCountdown::State::Cancelled);
        EXPECT_FALSE(countdown.timer().isActive());
        // Cancelling closes the countdown window once but never asks the main window to close.
        EXPECT_EQ(watch.closes, 1);
        const QStringList labelsAtCancel = watch.labels;

        // 40 beats is more than the 30 seconds that were left, so a timer still running would show
        // here.
        for (int i = 0; i < 40; ++i)
            watch.beat();
        EXPECT_TRUE(recorder.calls.isEmpty()) << recorder.calls.join(',').toStdString();
        EXPECT_EQ(watch.labels, labelsAtCancel);
        EXPECT_EQ(watch.mainCloses, 0);
    }
}

TEST(EndOfRunCountdownTest, ShutdownNowTurnsOffAtOnceAndShowsZero)
{
    EndOfRunRecorder recorder;
    TurnOffCountdown countdown;
    CountdownWatch watch(countdown);
    countdown.startShutDown(30);
    watch.beat();
    watch.beat();

    // Two beats in, 28 is shown; shutDownNow jumps straight to 0.
    countdown.shutDownNow();
    EXPECT_EQ(countdown.secondsText(), QStringLiteral("0"));
    EXPECT_EQ(countdown.secondsLeft(), 0);
    EXPECT_FALSE(countdown.timer().isActive());
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("poweroff")});
    EXPECT_EQ(watch.closes, 1);
    EXPECT_EQ(watch.mainCloses, 1);

    countdown.shutDownNow(); // a second press turns nothing off twice
    countdown.cancel();
    EXPECT_EQ(recorder.count(QStringLiteral("poweroff")), 1);
}

TEST(EndOfRunCountdownTest, FailedTurnOffStillClosesBothWindowsAndKeepsTheReason)
{
    EndOfRunRecorder recorder;
    // The recorder refuses the power-off, so the failure path runs.
    recorder.powerOffWorks = false;
    TurnOffCountdown countdown;
    CountdownWatch watch(countdown);
    countdown.startShutDown(30);
    countdown.shutDownNow();
    EXPECT_EQ(countdown.lastError().number, kTurnOffFailed);
    EXPECT_EQ(countdown.lastError().description,
              QStringLiteral("ShutdownSystem failed: refused by the test"));
    // A refused turn-off still closes both windows.
    EXPECT_EQ(watch.closes, 1);
    EXPECT_EQ(watch.mainCloses, 1);
}

} // namespace
} // namespace qm
