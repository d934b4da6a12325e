/*
 * Tests the splitter window for one Item: its first controls and log lines, how the buttons follow
 * a refused start, a running split and an abort, and opening it from the main window's selected
 * row. SetUp rebuilds the scenarios folder, installs a maker whose jobs end only when cancelled,
 * and makes a 3 s 32x32 video-only clip to split. TearDown clears the maker and the modal runner
 * so that neither carries over into other tests.
 */
#include "EndOfRunRecorder.h"
#include "FindChild.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/conversion/ConversionRunner.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/tools/VideoSplitterWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A job that never ends by itself, so the window can be looked at during a split.
class HeldRunner final : public ConversionRunner {
public:
    // Keeps the events and the context so that cancel can report the end later; cancel posts
    // finished with its second argument true, queued on the context, so an aborted job ends
    // through the event loop.
    HeldRunner(ConversionRunner::Events events, QObject *context)
        : events(std::move(events)), context(context)
    {}
    void cancel() override
    {
        // The lambda captures its own copy of events, so the posted call does not read this
        // runner's member when it runs.
        QMetaObject::invokeMethod(
            context, [e = events] { e.finished(0, true, {}); }, Qt::QueuedConnection);
    }
    ConversionRunner::Events events;
    QObject *context;
};

class VideoSplitterWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(scensFolder()).removeRecursively();
        layOutBundledScenarios(scensFolder());
        // Every job the split makes is a HeldRunner, so a split stays running until it is aborted.
        setConversionRunnerMaker([](const engine::Job &, ConversionRunner::Events events,
                                    QObject *context) -> std::unique_ptr<ConversionRunner> {
            return std::make_unique<HeldRunner>(std::move(events), context);
        });
        clip = test::makeClip(QStringLiteral("clip.mp4"), 3, test::ClipStreams::VideoOnly,
                              QStringLiteral("32x32"));
        item.sourcePath = clip;
        item.displayName = QStringLiteral("clip.mp4");
    }
    void TearDown() override
    {
        setConversionRunnerMaker({});
        VideoSplitterWindow::setModalRunner({});
    }

    // The prompt records each message shown in texts and gives queued answers from answers, as the
    // abort test uses it.
    test::ScriptedPrompt prompt;
    test::EndOfRunRecorder ends;
    QString clip;
    Item item;
};

} // namespace

TEST_F(VideoSplitterWindowTest, ControlsCaptionsAndFirstTexts)
{
    // The third argument, 3, appears in the log as "3 items to convert."
    VideoSplitterWindow w(item, 1, 3);
    EXPECT_EQ(w.objectName(), "g_frmVideoSplitter");
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(test::child<QRadioButton>(w, "ptnSplitByParts")->text(), "Split to");
    EXPECT_TRUE(test::child<QRadioButton>(w, "ptnSplitByParts")->isChecked());
    EXPECT_EQ(test::child<QRadioButton>(w, "ptnSplitBySecs")->text(), "Split each");
    EXPECT_EQ(test::child<QLineEdit>(w, "txtSplitParts")->text(), "6");
    EXPECT_EQ(test::child<QLineEdit>(w, "txtSplitSecs")->text(), "60");
    // The scenario list starts on the main scenario that loadMainScen returns.
    EXPECT_EQ(test::child<QComboBox>(w, "cboScens")->currentText(), loadMainScen());
    // The destination here is an editable combo box, not a line edit as in the joiner.
    for (const char *name : {"txtToPath"})
        EXPECT_TRUE(test::child<QComboBox>(w, name));
    for (const char *name : {"cmdSelectPath", "cmdEditScen"})
        EXPECT_TRUE(test::child<QPushButton>(w, name));
    for (const char *name :
         {"lblOpenDestinationDestinationFolder", "lblScenInfo", "lblSetAsDefaultFormat", "lblFPS",
          "lblTimeLeft", "lblProgressCurrent", "lblError"})
        EXPECT_TRUE(test::child<QLabel>(w, name));
    EXPECT_TRUE(test::child<QProgressBar>(w, "XP_ProgressBarCurrent"));
    EXPECT_TRUE(test::child<QProgressBar>(w, "XP_ProgressBar1"));
    for (const char *name : {"chkPlaySound", "chkOpenDestinationFolder", "chkTurnOffComputer"})
        EXPECT_TRUE(test::child<QCheckBox>(w, name));
    auto *tabs = test::child<QTabWidget>(w, "cTabControl1");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), "Properties");
    EXPECT_EQ(tabs->tabText(1), "Log");
    EXPECT_EQ(test::child<QPushButton>(w, "cmdStart")->text(), "Start");
    EXPECT_TRUE(test::child<QPushButton>(w, "cmdStart")->isDefault());
    EXPECT_FALSE(test::child<QPushButton>(w, "cmdAbort")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(w, "cmdExit")->isEnabled());
    EXPECT_EQ(test::child<QLabel>(w, "lblProgressTotal")->text(), "Total (0/0)");
    const QString log = test::child<QPlainTextEdit>(w, "txtLog")->toPlainText();
    // Each log line carries a prefix before the colon, so only the text from the colon on is
    // matched.
    EXPECT_TRUE(log.contains(":Loading properties...\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(":Ready.\n"));
    EXPECT_TRUE(log.contains(":3 items to convert.\n"));

    // Both number boxes refuse a letter with the hint.
    w.show();
    for (const char *name : {"txtSplitParts", "txtSplitSecs"}) {
        auto *box = test::child<QLineEdit>(w, name);
        const QString before = box->text();
        // A plain "a" key press is sent straight to the box; its text staying the same and the
        // tooltip showing the hint both count as refusing it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(box, &press);
        EXPECT_EQ(box->text(), before) << name;
        EXPECT_EQ(QToolTip::text(), "Numbers only.") << name;
        // Hiding the tooltip keeps the first box's hint from being read as the second box's.
        QToolTip::hideText();
    }
}

TEST_F(VideoSplitterWindowTest, ButtonsFollowTheSplitAndARefusedStartRecovers)
{
    VideoSplitterWindow w(item, 1, 1);
    // The destination is set to a scratch folder so that a start is not refused for lack of a
    // path.
    test::child<QComboBox>(w, "txtToPath")->setEditText(test::scratchDir());
    auto *start = test::child<QPushButton>(w, "cmdStart");
    auto *abort = test::child<QPushButton>(w, "cmdAbort");
    auto *exit = test::child<QPushButton>(w, "cmdExit");

    // With 0 parts the start is refused with one message, and the buttons stay as they were before
    // the click.
    test::child<QLineEdit>(w, "txtSplitParts")->setText("0");
    start->click();
    EXPECT_EQ(prompt.texts, QStringList({"The number of parts must be a whole number above 0."}));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_FALSE(abort->isEnabled());

    test::child<QLineEdit>(w, "txtSplitParts")->setText("3");
    start->click();
    // Checked right after the click with no wait, so starting the split happens within the click
    // itself.
    ASSERT_TRUE(w.splitter().isRunning());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_TRUE(abort->isEnabled());
    // With 3 parts the total reads 1/3 while the first part is made.
    EXPECT_EQ(test::child<QLabel>(w, "lblProgressTotal")->text(), "Total (1/3)");
    EXPECT_EQ(test::child<QLabel>(w, "lblProgressCurrent")->text(),
              "Splitting - " + QFileInfo(clip).fileName());
    w.close(); // refused while the split goes
    EXPECT_TRUE(w.splitter().isRunning());

    // Abort asks for confirmation; the queued Yes confirms it.
    prompt.answers << PromptAnswer::Yes;
    abort->click();
    // Exit comes back at once, even though the cancel's finished report has not arrived yet.
    EXPECT_TRUE(exit->isEnabled());
    // The split ends only once the queued finished report from HeldRunner::cancel has been
    // handled.
    ASSERT_TRUE(test::waitUntil([&] { return !w.splitter().isRunning(); }));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(abort->isEnabled());
    EXPECT_EQ(test::child<QLabel>(w, "lblProgressCurrent")->text(), "Aborted");
}

TEST_F(VideoSplitterWindowTest, TheMainWindowsSelectedItemIsSplit)
{
    MainWindow main;
    main.load();
    ItemsList *list = itemsPaneOf(&main)->itemsList();
    // The loaded list is cleared so that the three rows below are the only ones; their source
    // files are not created by the test.
    list->model()->clear();
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"}) {
        ItemRow r;
        r[ColFile] = name;
        r[COL_SOURCE] = test::scratchDir() + '/' + name;
        r[COL_RANGE_ALL] = QStringLiteral("1");
        list->model()->appendRow(r);
    }
    // Row 1 is the second row, "b.mp4", which the splitter should receive.
    list->selectRow(1);
    QString split;
    QString title;
    // The callback records the item and the title of the window it is handed, so the test can read
    // them after showVideoSplitterWindow returns.
    VideoSplitterWindow::setModalRunner([&](VideoSplitterWindow *w) {
        split = w->splitter().item().displayName;
        title = w->windowTitle();
    });
    showVideoSplitterWindow(&main);
    EXPECT_EQ(split, "b.mp4");
    // The title starts with 0 % progress before any split has begun.
    EXPECT_EQ(title, "(0 %) Quillmoor 1.0");
}
