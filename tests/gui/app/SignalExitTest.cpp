/*
 * Raises real termination signals inside the test process and checks that the handler wired by
 * installSignalExit ends the program without asking anything. A TerminationSignals source turns
 * each signal into its received signal. The quit callback given to installSignalExit is a counter
 * here, not a real quit, so the test can see how often ending ran. Both tests require that the
 * scripted prompt's texts stay empty, whether the program is idle or a conversion is writing its
 * output.
 */
#include "MediaFixtures.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/app/FirstStart.h"
#include "core/app/TerminationSignals.h"
#include "core/common/AppState.h"
#include "core/common/Interruption.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SignalExit.h"
#include "gui/conversion/ConverterWindow.h"
#include "gui/conversion/MainWindowConversion.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

using namespace qm;

namespace {

class SignalExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prepareAppDir());
        // Reset before every test because the idle test expects g_exiting to become true; a value
        // left by an earlier test in the same process would pass that check without any signal.
        g_exiting = false;
        clearInterrupt();
    }
    // Cleared again so an interruption requested by a signal here does not stop readers in later
    // tests.
    void TearDown() override { clearInterrupt(); }

    // Collects the texts of any questions asked; both tests expect it to stay empty.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(SignalExitTest, EachSignalEndsAnIdleProgramWithoutAsking)
{
    // Each signal gets a fresh window and source, so one signal's ending cannot satisfy the checks
    // for the next.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        MainWindow main;
        main.load();
        main.show();
        TerminationSignals source;
        ASSERT_TRUE(source.isInstalled());
        int quits = 0;
        installSignalExit(&main, &source, [&] { ++quits; });
        QSignalSpy received(&source, &TerminationSignals::received);
        // raise runs the handler before it returns, so the interruption flag can be checked before
        // the event loop runs at all.
        ASSERT_EQ(::raise(signalNumber), 0);
        EXPECT_TRUE(interruptRequested()); // long readers stop at once
        ASSERT_TRUE(test::waitUntil([&] { return quits > 0; }));
        ASSERT_EQ(::raise(signalNumber), 0); // a second signal while ending changes nothing
        // Waits until the spy has seen both signals, so the single quit counted below shows the
        // second signal was delivered and ignored, not still pending.
        ASSERT_TRUE(test::waitForSignal(received, 2));
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(main.isVisible());
        EXPECT_TRUE(g_exiting);
        EXPECT_TRUE(prompt.texts.isEmpty()) << prompt.texts.join('|').toStdString();
        // The next signal's window starts without a pending interruption.
        clearInterrupt();
    }
}

TEST_F(SignalExitTest, TermDuringARunAbortsItAndLeavesNoFileBehind)
{
    // Ten seconds of 640x480 video and audio keep the run going long enough for the signal to
    // arrive while output is still being written.
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    ASSERT_FALSE(clip.isEmpty());
    MainWindow main;
    main.load();
    ItemsPane *pane = itemsPaneOf(&main);
    ASSERT_TRUE(pane);
    pane->itemsList()->model()->clear();
    ASSERT_EQ(pane->addDroppedFiles({clip}), 1);
    const QString out = test::scratchDir();
    main.destinationCombo()->setEditText(out);
    main.show();

    TerminationSignals source;
    int quits = 0;
    installSignalExit(&main, &source, [&] { ++quits; });
    main.convertButton()->click();
    ConverterWindow *window = converterWindow(&main);
    ASSERT_TRUE(window->converter().isRunning());
    // The output is being written.
    ASSERT_TRUE(test::waitUntil([&] { return !test::folderEntries(out).isEmpty(); }));

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(test::waitUntil([&] { return quits > 0; }));
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window->converter().isRunning());
    EXPECT_EQ(pane->itemsList()->model()->text(0, ColProgress), QStringLiteral("Aborted."));
    // The folder had an entry before the signal, so its being empty now shows the partly written
    // output was removed.
    EXPECT_EQ(test::folderEntries(out), QStringList{});
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(window->isVisible());
    // Neither "Abort operation?" nor the exit question was asked.
    EXPECT_TRUE(prompt.texts.isEmpty()) << prompt.texts.join('|').toStdString();
}
