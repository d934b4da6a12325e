/*
 * Checks doEndEvents, which runs the end-of-run actions a user ticked, and turnOffSystem, which
 * checks its flags before asking the power-off service. EndOfRunRecorder records each action as
 * text ("sound:", "open:", "notice:", "countdown:", "poweroff") in calls, so each test compares
 * one list in order. The expected lists show the order sound, open folder, notice, countdown. An
 * aborted run does nothing, and a failed item drops only the countdown. EndOfRunOptions gives the
 * sound file, NoticeApp and the notice command directly; when it is left out, the test with two
 * arguments shows the values coming from appOptions().
 */
#include "EndOfRunRecorder.h"

#include "core/conversion/EndOfRun.h"
#include "core/conversion/EndOfRunServices.h"
#include "core/conversion/TurnOffSystem.h"
#include "core/settings/AppOptions.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::EndOfRunRecorder;

const QString kSound = QStringLiteral("/sounds/notify.wav");
const QString kFolder = QStringLiteral("/videos/out/");
const QString kNotice = QStringLiteral("notify-send \"Run finished\"");

struct EndCase {
    const char *name;
    bool playSound, openFolder, turnOff; // the window's three boxes
    bool aborted, failed;                // how the run ended
    bool notice;                         // NoticeApp
    bool commandStarts;                  // whether the notice command can start
    QStringList expected;
};

TEST(EndOfRunTest, RunsTheChosenActionsInOrderAndOnlyWhenTheRunAllowsIt)
{
    const QString sound = QStringLiteral("sound:") + kSound;
    const QString open = QStringLiteral("open:") + kFolder;
    const QString notice = QStringLiteral("notice:") + kNotice;
    const QString countdown = QStringLiteral("countdown:30");
    // The notice has no box of its own: NoticeApp alone runs it. A notice command that cannot
    // start is still recorded as tried, and the countdown after it still runs.
    const EndCase cases[] = {
        // clang-format off
        {"everything", true, true, true, false, false, true, true,
         {sound, open, notice, countdown}},
        {"failed item: no countdown", true, true, true, false, true, true, true,
         {sound, open, notice}},
        {"aborted: nothing", true, true, true, true, false, true, true, {}},
        {"aborted and failed: nothing", true, true, true, true, true, true, true, {}},
        {"no boxes, notice off", false, false, false, false, false, false, true, {}},
        {"notice has no box", false, false, false, false, false, true, true, {notice}},
        {"turn off alone", false, false, true, false, false, false, true, {countdown}},
        {"notice cannot start: the rest still runs", true, false, true, false, false, true,
         false, {sound, notice, countdown}},
        // clang-format on
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        EndOfRunRecorder recorder;
        recorder.commandStarts = c.commandStarts;
        EndOfRunChoices choices;
        choices.playSound = c.playSound;
        choices.openDestination = c.openFolder;
        choices.turnOffComputer = c.turnOff;
        choices.destinationFolder = kFolder;
        // RunOutcome takes the aborted flag first, then the failed flag.
        doEndEvents(choices, RunOutcome{c.aborted, c.failed},
                    EndOfRunOptions{kSound, c.notice, kNotice});
        EXPECT_EQ(recorder.calls, c.expected);
    }
}

TEST(EndOfRunTest, BoxesAndActionsFollowTheProgramOptions)
{
    AppOptions &options = appOptions();
    // The global options are saved here and restored at the end, so later tests see them
    // unchanged.
    const AppOptions saved = options;
    options.playSound = true;
    options.openDestFolderAtEnd = false;
    options.turnOffComputer = true;
    options.playAtEnd = kSound;
    options.noticeApp = true;
    options.appNotice = kNotice;

    EndOfRunRecorder recorder;
    EndOfRunChoices choices = defaultEndOfRunChoices();
    EXPECT_TRUE(choices.playSound);
    EXPECT_FALSE(choices.openDestination);
    EXPECT_TRUE(choices.turnOffComputer);
    choices.destinationFolder = kFolder;
    // A failed item drops the countdown, and openDestFolderAtEnd being off drops the folder,
    // leaving sound and notice.
    doEndEvents(choices, RunOutcome{false, true});
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("sound:") + kSound,
                                           QStringLiteral("notice:") + kNotice}));
    options = saved;
}

TEST(EndOfRunTest, EmptySettingsAreSkippedQuietly)
{
    EndOfRunRecorder recorder;
    EndOfRunChoices choices;
    choices.playSound = true;
    choices.openDestination = true; // no folder given
    choices.turnOffComputer = true;
    // An empty sound path, a notice of only spaces and line breaks, and an empty destination
    // folder are all skipped. Only the countdown runs, with its default of 30.
    doEndEvents(choices, RunOutcome{}, EndOfRunOptions{QString(), true, QStringLiteral("  \r\n")});
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("countdown:30")});
}

TEST(EndOfRunTest, SecondBoxActionReplacesOpeningTheFolder)
{
    // The CD burner's second box opens the drive's door instead of a folder.
    for (const bool ticked : {true, false}) {
        // secondBoxAction records "eject" in the recorder's own list, so its place after the sound
        // can be checked.
        EndOfRunRecorder recorder;
        int ejects = 0;
        EndOfRunChoices choices;
        choices.openDestination = ticked;
        choices.destinationFolder = kFolder;
        choices.secondBoxAction = [&] {
            ++ejects;
            recorder.calls << QStringLiteral("eject");
        };
        choices.playSound = true;
        // The notice is off here, so only the sound and the second box can appear.
        doEndEvents(choices, RunOutcome{}, EndOfRunOptions{kSound, false, QString()});
        const QStringList expected =
            ticked ? QStringList{QStringLiteral("sound:") + kSound, QStringLiteral("eject")}
                   : QStringList{QStringLiteral("sound:") + kSound};
        EXPECT_EQ(recorder.calls, expected) << "ticked " << ticked;
        EXPECT_EQ(ejects, ticked ? 1 : 0);
    }
}

TEST(EndOfRunTest, WithoutInstalledServicesNothingRealHappens)
{
    // Tests and headless front ends run with the silent defaults: no sound, no program, no
    // power-off, no countdown.
    QString error;
    // The default power-off service fails and fills in an error text.
    EXPECT_FALSE(powerOffService().powerOff(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(commandStarter().start(QStringLiteral("true")));
    TurnOffError turnOff;
    // With no service, turnOffSystem fails with kTurnOffFailed.
    EXPECT_FALSE(turnOffSystem(TurnOffShutDown, &turnOff));
    EXPECT_EQ(turnOff.number, kTurnOffFailed);
}

struct TurnOffCase {
    int flags;
    bool serviceWorks;
    bool expectedResult;
    int expectedPowerOffCalls;
    quint32 expectedNumber;
    QString expectedDescription;
};

TEST(EndOfRunTest, TurnOffSystemChecksFlagsAndReportsFailures)
{
    // A success leaves error number 0. Flags of 32 and -1 are refused as invalid before the
    // service is called. Log off and reboot fail with kTurnOffFailed, also without calling the
    // service.
    const TurnOffCase cases[] = {
        {TurnOffShutDown, true, true, 1, 0, QString()},
        {TurnOffPowerOff | TurnOffForce, true, true, 1, 0, QString()},
        {TurnOffShutDown, false, false, 1, kTurnOffFailed,
         QStringLiteral("ShutdownSystem failed: refused by the test")},
        // Values outside 0..31 never reach the system, whatever bits they carry.
        {32, true, false, 0, kTurnOffInvalidFlags,
         QStringLiteral("Invalid parameter to ShutdownSystem: 32")},
        {-1, true, false, 0, kTurnOffInvalidFlags,
         QStringLiteral("Invalid parameter to ShutdownSystem: -1")},
        // Only turning off is offered: log off and reboot turn nothing off.
        {TurnOffLogOff, true, false, 0, kTurnOffFailed, QString()},
        {TurnOffReboot, true, false, 0, kTurnOffFailed, QString()},
    };
    for (const TurnOffCase &c : cases) {
        SCOPED_TRACE(c.flags);
        EndOfRunRecorder recorder;
        recorder.powerOffWorks = c.serviceWorks;
        TurnOffError error;
        EXPECT_EQ(turnOffSystem(c.flags, &error), c.expectedResult);
        EXPECT_EQ(recorder.count(QStringLiteral("poweroff")), c.expectedPowerOffCalls);
        EXPECT_EQ(error.number, c.expectedNumber);
        if (!c.expectedDescription.isEmpty()) {
            EXPECT_EQ(error.description, c.expectedDescription);
        }
        // Every failure names a source ending in ".mShutDown".
        if (c.expectedNumber != 0) {
            EXPECT_TRUE(error.source.endsWith(QLatin1String(".mShutDown")))
                << error.source.toStdString();
        }
    }
}

} // namespace
} // namespace qm
