/*
 * Tests the joiner window built over an ItemsModel: the controls it starts with, how its two
 * scenario lists refresh after editing, and a full join run. SetUp rebuilds the scenarios folder
 * from the bundled set and creates the program keys before each test, so no test sees files or
 * settings left by another. The run test swaps in a conversion runner maker that copies each
 * source to its destination and parks the runner's events. It then releases those runners one at a
 * time by posting their finished report, and checks the window's state both during the run and
 * after it.
 */
#include "gui/tools/VideoJoinerWindow.h"

#include "FindChild.h"
#include "MediaFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/conversion/ConversionRunner.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/RegistryRoutines.h"
#include "core/tools/VideoJoinerNames.h"
#include "gui/scenarios/DestinationScenarioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qm {
namespace {

class VideoJoinerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the folder before laying out the bundled scenarios matters here, because the
        // copied "Made In The Editor" file would otherwise still be listed when a later test
        // starts, and the ASSERT at the start of the scenarios test would fail.
        QDir(scensFolder()).removeRecursively();
        layOutBundledScenarios(scensFolder());
        createProgramKeys(); // as the first start does
    }
};

TEST_F(VideoJoinerWindowTest, ControlsStartAsDescribed)
{
    ItemsModel grid;
    VideoJoinerWindow window(&grid);
    EXPECT_EQ(window.objectName(), "g_frmVideoJoiner");
    // Only checks that each named widget exists; its type and state are not looked at.
    for (const char *name :
         {"txtToPath", "cmdSelectPath", "lblOpenDestinationDestinationFolder", "cboScens",
          "cmdEditScen", "cmdEditBridge", "lblSetAsDefaultFormat", "chkPlaySound",
          "chkOpenDestinationFolder", "chkTurnOffComputer", "lblFPS", "lblTimeLeft", "lblError",
          "cTabControl1", "TabProperties", "TabLog", "txtLog"})
        EXPECT_NE(window.findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(test::child<QLabel>(window, "lblTitle")->text(), "Video Joiner");
    EXPECT_EQ(test::child<QLabel>(window, "lblSubTitle")->text(),
              "Join every item of the list into one file");
    auto *bridges = test::child<QComboBox>(window, "cboBridges");
    // The bridge list is present but disabled at the start, and it already holds the MPEG-2
    // 640x480 bridge checked on the next line.
    EXPECT_FALSE(bridges->isEnabled());
    EXPECT_EQ(bridges->currentText(), "Joining Bridge - MPEG-2 640x480");
    EXPECT_EQ(test::child<QLineEdit>(window, "txtJoinedFileName")->text(),
              "Joined_File-[date]-[time].[dest_extension]");
    EXPECT_EQ(test::child<QPushButton>(window, "cmdStart")->text(), "Join");
    EXPECT_FALSE(test::child<QPushButton>(window, "cmdAbort")->isEnabled());
    EXPECT_EQ(test::child<QLabel>(window, "lblProgressCurrent")->text(), "Ready");
    EXPECT_EQ(test::child<QLabel>(window, "lblProgressTotal")->text(), "Total (0/0)");
    for (const char *name : {"lblBridge", "lblJoining", "lblConverting"})
        EXPECT_FALSE(test::child<QLabel>(window, name)->font().bold()) << name;
    auto *joinCopy = test::child<QCheckBox>(window, "chkJoinCopy");
    EXPECT_EQ(joinCopy->text(), "Join without converting when possible");
    EXPECT_FALSE(joinCopy->isChecked()) << "off by default";
    // The box is ticked on the first window and a second window is built over the same model; the
    // second one reading it back as ticked shows that the choice outlives the window without any
    // explicit save in the test.
    joinCopy->setChecked(true);
    VideoJoinerWindow again(&grid);
    EXPECT_TRUE(test::child<QCheckBox>(again, "chkJoinCopy")->isChecked())
        << "kept in the window's settings";
}

// During a run the current phase's caption is bold, Join and Exit are off and closing is
// refused; closing afterwards empties the temporary folder of the destination shown.
// A Scenario made in the editor is in both lists when it closes; the bridge stays chosen.
TEST_F(VideoJoinerWindowTest, ScenariosMadeInTheEditorAreListedAfterIt)
{
    ItemsModel grid;
    VideoJoinerWindow window(&grid);
    auto *bridges = test::child<QComboBox>(window, "cboBridges");
    auto *scenarios = test::child<QComboBox>(window, "cboScens");
    const QString made = QStringLiteral("Made In The Editor");
    ASSERT_EQ(bridges->findText(made), -1);
    // Copying a bundled scenario under a new name gives a valid scenario file, and scenariosEdited
    // is then called directly, as it would be when the editor closes.
    ASSERT_TRUE(QFile::copy(scensFolder() + "/A General.xml", scensFolder() + "/" + made + ".xml"));
    window.scenariosEdited();
    EXPECT_NE(bridges->findText(made), -1);
    EXPECT_NE(scenarios->findText(made), -1);
    // Re-listing keeps the bridge that was chosen before, rather than moving to the new entry or
    // the first one.
    EXPECT_EQ(bridges->currentText(), "Joining Bridge - MPEG-2 640x480");
}

TEST_F(VideoJoinerWindowTest, ShowsThePhaseInBoldAndEmptiesTheTemporaryFolderOnClose)
{
    ItemsModel grid;
    for (const char *name : {"w1.mpg", "w2.mpg"}) {
        ItemRow row;
        row[ColFile] = name;
        // Two short clips of 0.4 s each, 160x120, with video and audio, so the run has real media
        // to join.
        row[COL_SOURCE] = test::makeClip(name, 0.4, test::ClipStreams::VideoAndAudio, "160x120");
        row[COL_RANGE_ALL] = "1";
        grid.appendRow(row);
    }
    // Runners that hold until released, so the window can be looked at mid-run.
    struct HeldRunner : ConversionRunner {
        // Cancel does nothing, so a job ends only when the test calls its events.finished.
        void cancel() override {}
    };
    QList<std::pair<ConversionRunner::Events, QObject *>> held;
    setConversionRunnerMaker([&held](const engine::Job &job, ConversionRunner::Events events,
                                     QObject *context) -> std::unique_ptr<ConversionRunner> {
        // The destination file is made at once so that later phases find an output to work on; the
        // events and context are kept so the job can be ended later.
        QFile::copy(QString::fromStdString(job.source), QString::fromStdString(job.destination));
        held.append({events, context});
        return std::make_unique<HeldRunner>();
    });
    test::ScriptedPrompt prompt;
    const QString dest = test::scratchDir() + '/';
    VideoJoinerWindow window(&grid);
    // The destination is set to a scratch folder, so the run's tmp folder lands where the test can
    // list it.
    window.findChild<DestinationScenarioGroup *>()->setDestination(dest);
    window.startClicked();
    // The first held runner appearing shows that the run has started its first phase.
    ASSERT_TRUE(test::waitUntil([&] { return !held.isEmpty(); }));
    // The bridge phase comes first, so only its caption is bold at this point.
    EXPECT_TRUE(test::child<QLabel>(window, "lblBridge")->font().bold());
    EXPECT_FALSE(test::child<QLabel>(window, "lblJoining")->font().bold());
    EXPECT_FALSE(test::child<QPushButton>(window, "cmdStart")->isEnabled());
    EXPECT_FALSE(test::child<QPushButton>(window, "cmdExit")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(window, "cmdAbort")->isEnabled());
    EXPECT_FALSE(window.close()) << "closing is refused during a run";

    // Let every conversion end; the run goes through Joining to Converting and ends.
    while (window.joiner().isRunning()) {
        ASSERT_TRUE(
            test::waitUntil([&] { return !held.isEmpty() || !window.joiner().isRunning(); }));
        // The run ended without making another runner, so there is nothing left to release.
        if (held.isEmpty())
            break;
        auto [events, context] = held.takeFirst();
        // The finished report is queued on the runner's context so it arrives through the event
        // loop, as a runner's own report would; flushing posted events then lets the window handle
        // it before the next check.
        QMetaObject::invokeMethod(
            context, [events] { events.finished(0, false, {}); }, Qt::QueuedConnection);
        test::flushPostedEvents();
    }
    // Restores the default maker so that later tests do not get the copying one.
    setConversionRunnerMaker({});
    EXPECT_TRUE(test::child<QPushButton>(window, "cmdStart")->isEnabled());
    for (const char *name : {"lblBridge", "lblJoining", "lblConverting"})
        EXPECT_FALSE(test::child<QLabel>(window, name)->font().bold()) << name;
    // The run leaves files in the destination's tmp folder; only the close below empties it.
    EXPECT_FALSE(test::folderEntries(dest + "tmp").isEmpty());
    // The window is shown first so that isVisible can tell whether the close took effect.
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible()) << "a shown window closes with Exit";
    EXPECT_EQ(test::folderEntries(dest + "tmp"), QStringList());
}

} // namespace
} // namespace qm
