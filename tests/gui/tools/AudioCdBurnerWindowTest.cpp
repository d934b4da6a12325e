/*
 * Tests the audio CD burner window over a fake drive and an items model. SetUp creates the program
 * keys and saves the scratch folder as the path history, which the window then shows as its
 * destination. It also gives the fake drive two drives: one with two speeds and no error, one with
 * no speeds and the error "No disc.". addRow appends grid rows whose time text drives the
 * disc-size sums. The second test swaps in a conversion runner that finishes at once and holds the
 * fake drive mid-burn so the window can be inspected while it burns.
 */
#include "gui/tools/AudioCdBurnerWindow.h"

#include "AudioCdBurnerFakeDrive.h"
#include "EndOfRunRecorder.h"
#include "FindChild.h"
#include "MediaFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/common/PathHistory.h"
#include "core/conversion/ConversionRunner.h"
#include "core/items/ItemsModel.h"
#include "core/settings/RegistryRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qm {
namespace {

class AudioCdBurnerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramKeys();
        base = test::scratchDir() + '/';
        savePathHistory(base);
        // Drive A lists two speeds and an empty error string; drive B has no speeds and the text
        // shown as its state.
        drive.drives = {{"A: Maker Writer", {1764, 7056}, QString()},
                        {"B: Other Writer", {}, QStringLiteral("No disc.")}};
    }
    // Each row's source is a 0.3-second audio-only clip, but the sizes shown are summed from
    // ColTime: two 0:40:00 rows give 80 Min.
    void addRow(const QString &name, const QString &time)
    {
        ItemRow row;
        row[ColFile] = name;
        row[ColTime] = time;
        row[COL_SOURCE] = test::makeClip(name, 0.3, test::ClipStreams::AudioOnly);
        row[COL_RANGE_ALL] = "1";
        grid.appendRow(row);
    }

    test::ScriptedPrompt prompt;
    test::EndOfRunRecorder recorder;
    test::AudioCdBurnerFakeDrive drive;
    ItemsModel grid;
    QString base;
};

TEST_F(AudioCdBurnerWindowTest, ShowsDrivesSpeedsStateAndDataSize)
{
    addRow("a.mp3", "0:40:00");
    addRow("b.mp3", "0:40:00");
    AudioCdBurnerWindow window(&grid, &drive);
    EXPECT_EQ(window.objectName(), "g_frmVideoCDBurner");
    for (const char *name :
         {"cmdOpenCD", "cmdClose", "lblDiskSize", "lblOpenDestinationDestinationFolder",
          "chkPlaySound", "chkTurnOffComputer", "lblFPS", "lblTimeLeft", "lblError", "cTabControl1",
          "TabProperties", "TabLog", "txtLog", "XP_ProgressBarCurrent", "XP_ProgressBar1"})
        EXPECT_NE(window.findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(test::child<QLabel>(window, "lblTitle")->text(), "Video To Audio CD Burner");
    EXPECT_EQ(test::child<QLabel>(window, "lblSubTitle")->text(),
              "Turn every item of the list into a track of an audio CD");
    // The burner's own first texts, not those of the other run windows.
    EXPECT_EQ(test::child<QLabel>(window, "lblProgressCurrent")->text(), "Ready.");
    EXPECT_EQ(test::child<QLabel>(window, "lblTimeLeft")->text(), "Time Left: 0:00:00");
    EXPECT_TRUE(test::child<QComboBox>(window, "txtToPath")->isHidden());
    // The hidden destination box holds the saved history folder, under which the window creates
    // tmpcd.
    EXPECT_EQ(test::child<QComboBox>(window, "txtToPath")->currentText(), base);
    auto *door = test::child<QCheckBox>(window, "chkOpenDestinationFolder");
    EXPECT_EQ(door->text(), "Open the CD door");
    EXPECT_TRUE(door->isHidden());
    EXPECT_TRUE(QFileInfo(base + "tmpcd").isDir());

    auto *drives = test::child<QComboBox>(window, "cboDrv");
    auto *speeds = test::child<QComboBox>(window, "cboSpeed");
    auto *state = test::child<QLabel>(window, "lblState");
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->currentText(), "A: Maker Writer");
    // Drive A's two speeds are followed by a "Max." entry whose data is 65535, and that entry is
    // selected.
    ASSERT_EQ(speeds->count(), 3);
    EXPECT_EQ(speeds->itemText(0), "1764 KB/s (10x)");
    EXPECT_EQ(speeds->itemData(1).toInt(), 7056);
    EXPECT_EQ(speeds->currentText(), "Max.");
    EXPECT_EQ(speeds->currentData().toInt(), 65535);
    EXPECT_EQ(test::child<QLabel>(window, "lblDiskCapacity")->text(), "80 Min");
    EXPECT_EQ(state->text(), "OK - Ready to be burn.");
    EXPECT_TRUE(state->styleSheet().contains("#008000"));

    // Emitting activated(1) stands in for the user picking drive B. Its empty speed list leaves
    // one entry, and its error text replaces the green ready state in bold.
    drives->activated(1);
    EXPECT_EQ(speeds->count(), 1);
    EXPECT_EQ(state->text(), "No disc.");
    EXPECT_TRUE(state->styleSheet().contains("bold"));
    test::child<QPushButton>(window, "cmdOpenCD")->click();
    EXPECT_EQ(drive.calls, QStringList({"openTray:B"}));

    // Two 0:40:00 rows exactly fill an 80-minute disc; the bar shows 80 against a maximum of 83.
    EXPECT_EQ(test::child<QLabel>(window, "lblDataSize")->text(),
              "Data Size: 2 files, 80 Min / 80 Min.");
    EXPECT_EQ(test::child<QProgressBar>(window, "prgSize")->value(), 80);
    EXPECT_EQ(test::child<QProgressBar>(window, "prgSize")->maximum(), 83);

    // A third row of 31 seconds brings the total to 80:31, over 80 minutes, so a new window shows
    // the bold too-big message.
    addRow("c.mp3", "0:00:31");
    AudioCdBurnerWindow tooBig(&grid, &drive);
    auto *size = test::child<QLabel>(tooBig, "lblDataSize");
    EXPECT_EQ(size->text(), "Data is to big (more then 80 min). Please remove some tracks.");
    EXPECT_TRUE(size->font().bold());
}

// A run through the window: the grid's progress cells, the controls while burning, closing.
TEST_F(AudioCdBurnerWindowTest, BurnsTheGridAndEmptiesTheTemporaryFolderOnClose)
{
    addRow("a.mp3", "0:00:01");
    addRow("b.mp3", "0:00:01");
    // The runner writes "RIFF" to the job's destination and queues progress and then success on
    // the context's event loop. Each conversion therefore finishes on a later turn of the loop,
    // without an encoder.
    setConversionRunnerMaker([](const engine::Job &job, ConversionRunner::Events events,
                                QObject *context) -> std::unique_ptr<ConversionRunner> {
        struct Done : ConversionRunner {
            void cancel() override {}
        };
        if (!test::putBytes(QString::fromStdString(job.destination), "RIFF"))
            ADD_FAILURE() << "cannot write " << job.destination;
        QMetaObject::invokeMethod(
            context,
            [events] {
                events.progress(40, 0.1, 10);
                events.finished(0, false, {});
            },
            Qt::QueuedConnection);
        return std::make_unique<Done>();
    });
    AudioCdBurnerWindow window(&grid, &drive);
    // Makes the fake drive pause during the burn so the window can be checked mid-run.
    drive.holdAt = 2;
    window.startClicked();
    ASSERT_TRUE(test::waitUntil([&] { return drive.held(); }));
    for (const char *name : {"cmdStart", "cmdExit", "cboDrv", "cboSpeed", "cmdOpenCD", "cmdClose",
                             "lblOpenDestinationDestinationFolder"})
        EXPECT_FALSE(window.findChild<QWidget *>(name)->isEnabled()) << name;
    EXPECT_TRUE(test::child<QPushButton>(window, "cmdAbort")->isEnabled());
    EXPECT_EQ(test::child<QLabel>(window, "lblProgressTotal")->text(), "Burning... please wait.");
    // The first track is being written while the second is converted but still waits for the
    // drive.
    EXPECT_EQ(grid.text(0, ColProgress), "50%") << "the track being written";
    EXPECT_EQ(grid.text(1, ColProgress), "Done.") << "converted, not yet written";
    // close() returns false while a burn is running.
    EXPECT_FALSE(window.close()) << "closing is refused while burning";

    drive.resume();
    ASSERT_TRUE(test::waitUntil([&] { return !window.run().isRunning(); }));
    // Clears the replacement runner before later tests.
    setConversionRunnerMaker({});
    EXPECT_EQ(grid.text(0, ColProgress), "Burnt.");
    EXPECT_EQ(grid.text(1, ColProgress), "Burnt.");
    for (const char *name : {"cmdStart", "cmdExit", "cboDrv", "cmdOpenCD"})
        EXPECT_TRUE(window.findChild<QWidget *>(name)->isEnabled()) << name;
    EXPECT_EQ(test::child<QLabel>(window, "lblProgressTotal")->text(), "Ready.");
    EXPECT_EQ(test::child<QLabel>(window, "lblProgressCurrent")->text(), "Finished.");
    EXPECT_FALSE(test::child<QPushButton>(window, "cmdAbort")->isEnabled());
    // Each converted track sits in tmpcd under its source name with .wav appended.
    EXPECT_TRUE(QFile::exists(base + "tmpcd/a.mp3.wav"));

    window.show();
    // Once idle, closing is accepted, the drive is released and tmpcd is removed.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(drive.calls.contains("release"));
    EXPECT_FALSE(QFileInfo::exists(base + "tmpcd"));
}

} // namespace
} // namespace qm
