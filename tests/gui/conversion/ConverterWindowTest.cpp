#include "FindChild.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/app/FirstStart.h"
#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/common/PathHistory.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/conversion/ConverterWindow.h"
#include "gui/conversion/MainWindowConversion.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/scenarios/DestinationScenarioGroup.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::child;

const QString kMobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");
const QString kMp3 = QStringLiteral("Audio MP3 - MPEG-1 Audio Layer 3");

// Runs the event loop until the run of the window ends (the guard only keeps a broken run from
// hanging the suite).
bool waitForRunEnd(ConverterWindow *window)
{
    BatchConverter &converter = window->converter();
    return !converter.isRunning() ||
           (test::waitForSignal(&converter, &BatchConverter::runFinished) &&
            !converter.isRunning());
}

ItemRow itemFor(const QString &source)
{
    ItemRow row;
    row[ColFile] = QFileInfo(source).fileName();
    row[COL_SOURCE] = source;
    row[COL_RANGE_ALL] = QStringLiteral("1");
    return row;
}

class ConverterWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prepareAppDir()); }

    // Loads the main window over an empty first Items List (tests may share a process).
    void load(MainWindow &main)
    {
        main.load();
        installMainCommands(&main);
        ItemsPane *pane = itemsPaneOf(&main);
        ASSERT_TRUE(pane);
        pane->itemsList()->model()->clear();
        pane->itemsList()->saveGridToFile();
    }

    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
};

TEST_F(ConverterWindowTest, LoadsWithItsControlsAndRunsTheGrid)
{
    appOptions().playSound = true;
    appOptions().turnOffComputer = false;
    appOptions().openDestFolderAtEnd = true;
    ItemsModel items;
    items.appendRow(itemFor(test::makeClip(QStringLiteral("one.mp4"), 1.0)));
    items.appendRow(itemFor(test::makeClip(QStringLiteral("two.mkv"), 1.0)));

    ConverterWindow window(&items, nullptr);
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("g_frmVideoConverter"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Convert many types of Video Files"));
    EXPECT_EQ(child<QLabel>(&window, "lblTitle")->text(), QStringLiteral("Video Converter"));
    EXPECT_EQ(child<QLabel>(&window, "lblProgressCurrent")->text(), QStringLiteral("Ready"));
    EXPECT_EQ(child<QLabel>(&window, "lblProgressTotal")->text(), QStringLiteral("Total (0/2)"));
    EXPECT_EQ(child<QLabel>(&window, "lblFPS")->text(), QStringLiteral("FPS:0"));
    EXPECT_EQ(child<QLabel>(&window, "lblTimeLeft")->text(), QStringLiteral("Time Left: 00:00:00"));
    EXPECT_EQ(child<QProgressBar>(&window, "XP_ProgressBarCurrent")->text(), QStringLiteral("0 %"));
    EXPECT_EQ(child<QProgressBar>(&window, "XP_ProgressBar1")->text(), QStringLiteral("0 %"));
    EXPECT_FALSE(child<QLabel>(&window, "lblError")->isVisible());
    auto *tabs = child<QTabWidget>(&window, "cTabControl1");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Properties"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Log"));
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("TabProperties"));
    EXPECT_TRUE(child<QCheckBox>(&window, "chkPlaySound")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&window, "chkOpenDestinationFolder")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&window, "chkTurnOffComputer")->isChecked());
    auto *start = child<QPushButton>(&window, "cmdStart");
    auto *abort = child<QPushButton>(&window, "cmdAbort");
    auto *exit = child<QPushButton>(&window, "cmdExit");
    EXPECT_TRUE(start->isDefault());
    EXPECT_FALSE(abort->isEnabled());
    for (const char *name : {"cmdSelectPath", "cmdEditScen"})
        EXPECT_TRUE(child<QPushButton>(&window, name));
    for (const char *name :
         {"lblOpenDestinationDestinationFolder", "lblSetAsDefaultFormat", "lblScenInfo"})
        EXPECT_TRUE(child<QLabel>(&window, name));
    auto *log = child<QPlainTextEdit>(&window, "txtLog");
    const QStringList loadLines = log->toPlainText().split('\n');
    ASSERT_EQ(loadLines.size(), 4); // three entries and the empty text after the last line end
    EXPECT_TRUE(loadLines[0].endsWith(QStringLiteral(":Loading properties...")));
    EXPECT_TRUE(loadLines[1].endsWith(QStringLiteral(":Ready.")));
    EXPECT_TRUE(loadLines[2].endsWith(QStringLiteral(":2 items to convert.")));
    // No destination history yet: the user's Videos folder, made when missing.
    auto *dest = child<QComboBox>(&window, "txtToPath");
    EXPECT_EQ(dest->currentText(), test::tempRoot() + "/home/Videos/");
    EXPECT_TRUE(QFileInfo(dest->currentText()).isDir());
    auto *scens = child<QComboBox>(&window, "cboScens");
    EXPECT_EQ(scens->currentText(), loadMainScen());

    const QString out = test::scratchDir();
    dest->setEditText(out);
    scens->setCurrentText(kMobile);
    start->click();
    // While the run goes: Start and Exit are off, Abort on, and the window cannot be closed.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_TRUE(abort->isEnabled());
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dest->currentText(), out + QLatin1Char('/'));
    // The destination a run used is recorded: the next start offers it first.
    EXPECT_EQ(loadPathHistory().value(0), out + QLatin1Char('/'));
    EXPECT_EQ(dest->itemText(0), out + QLatin1Char('/'));
    ASSERT_TRUE(waitForRunEnd(&window));

    EXPECT_EQ(items.text(0, ColProgress), QStringLiteral("Done."));
    EXPECT_EQ(items.text(1, ColProgress), QStringLiteral("Done."));
    EXPECT_TRUE(QFileInfo::exists(out + "/one.mp4"));
    EXPECT_TRUE(QFileInfo::exists(out + "/two.mp4"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_FALSE(abort->isEnabled());
    EXPECT_EQ(child<QLabel>(&window, "lblProgressTotal")->text(), QStringLiteral("Total (2/2)"));
    EXPECT_EQ(child<QProgressBar>(&window, "XP_ProgressBar1")->text(), QStringLiteral("100 %"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("(100 %) Quillmoor 1.0"));
    EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral(": - Done.\n")));
    // Start made this window's Scenario the default.
    EXPECT_EQ(loadMainScen(), kMobile);
    EXPECT_TRUE(window.close());
}

TEST_F(ConverterWindowTest, SetAsDefaultFollowsTheMainWindow)
{
    MainWindow main;
    load(main);
    ConverterWindow *window = converterWindow(&main);
    ASSERT_TRUE(window);
    auto *link = child<QLabel>(window, "lblSetAsDefaultFormat");
    EXPECT_EQ(window->scenarioCombo()->currentText(), main.scenarioCombo()->currentText());
    EXPECT_FALSE(link->isEnabled());
    const QString other =
        main.scenarioCombo()->currentText() == kMobile ? kDefaultScenarioName : kMobile;
    window->scenarioCombo()->setCurrentText(other);
    EXPECT_TRUE(link->isEnabled());
    window->setAsDefault();
    EXPECT_EQ(main.scenarioCombo()->currentText(), other);
    EXPECT_EQ(loadMainScen(), other);
    EXPECT_FALSE(link->isEnabled());
}

// The main window's Convert: the converter stays hidden, converts the grid into the folder the
// main window shows, and its progress shows in the grid and the main caption.
TEST_F(ConverterWindowTest, ConvertOnTheMainWindowRunsTheListToDone)
{
    MainWindow main;
    load(main);
    main.show();
    ItemsPane *pane = itemsPaneOf(&main);
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->addDroppedFiles({test::makeClip(QStringLiteral("first.mp4"), 1.0),
                                     test::makeClip(QStringLiteral("second.mov"), 1.0)}),
              2);
    const QString out = test::scratchDir() + QStringLiteral("/typed");
    QDir().mkpath(out);
    main.destinationCombo()->setEditText(out); // typed, never chosen through "..."
    main.scenarioCombo()->setCurrentText(kMobile);
    QStringList captions;
    QObject::connect(&main, &QWidget::windowTitleChanged, [&](const QString &t) { captions << t; });

    main.convertButton()->click();
    ConverterWindow *window = converterWindow(&main);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(main.convertButton()->isEnabled());
    ASSERT_TRUE(waitForRunEnd(window));

    const ItemsModel *grid = pane->itemsList()->model();
    EXPECT_EQ(grid->text(0, ColProgress), QStringLiteral("Done."));
    EXPECT_EQ(grid->text(1, ColProgress), QStringLiteral("Done."));
    EXPECT_TRUE(QFileInfo::exists(out + "/first.mp4"));
    EXPECT_TRUE(QFileInfo::exists(out + "/second.mp4"));
    EXPECT_TRUE(main.convertButton()->isEnabled());
    EXPECT_EQ(main.windowTitle(), appTitle());
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.first().endsWith(QStringLiteral(" %) Quillmoor 1.0")));
    EXPECT_EQ(main.destinationCombo()->itemText(0), out + QLatin1Char('/'));
    EXPECT_TRUE(prompt.texts.isEmpty());
}

TEST_F(ConverterWindowTest, AbortOnTheMainWindowOnlyWhileARunGoes)
{
    MainWindow main;
    load(main);
    ItemsPane *pane = itemsPaneOf(&main);
    ASSERT_EQ(pane->addDroppedFiles(
                  {test::makeClip(QStringLiteral("long.mp4"), 10.0,
                                  test::ClipStreams::VideoAndAudio, QStringLiteral("640x480"))}),
              1);
    main.destinationCombo()->setEditText(test::scratchDir());
    main.abortButton()->click(); // no run: nothing is asked
    EXPECT_TRUE(prompt.texts.isEmpty());

    main.convertButton()->click();
    prompt.answers = {PromptAnswer::Yes};
    main.abortButton()->click();
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], QStringLiteral("Abort operation?") + QString(33, ' '));
    ConverterWindow *window = converterWindow(&main);
    EXPECT_TRUE(child<QPushButton>(window, "cmdExit")->isEnabled()); // before the engine's Done
    ASSERT_TRUE(waitForRunEnd(window));
    EXPECT_EQ(pane->itemsList()->model()->text(0, ColProgress), QStringLiteral("Aborted."));
    EXPECT_EQ(child<QLabel>(window, "lblProgressCurrent")->text(), QStringLiteral("Aborted"));
}

// A Scenario whose file cannot be read is reported once and nothing runs: a run would use the
// settings left over from an earlier Scenario.
TEST_F(ConverterWindowTest, AnUnreadableScenarioIsReportedAndNothingRuns)
{
    const std::pair<const char *, QByteArray> broken[] = {
        {"Garbage", "this is no scenario"},
        {"Cut", "<?xml version=\"1.0\"?>\r\n<XML_DIZ_INFO>\r\n\t<MASTER_PAD_VER"},
        {"Deep", "<XML_DIZ_INFO>" + QByteArray("<a>").repeated(200) +
                     QByteArray("</a>").repeated(200) + "</XML_DIZ_INFO>"}};
    for (const auto &[name, bytes] : broken) {
        QFile file(scensFolder() + "/" + name + ".xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ItemsModel items;
    items.appendRow(itemFor(test::scratchDir() + "/never-read.mp4"));
    ConverterWindow window(&items, nullptr);
    const QString out = test::scratchDir();
    window.destinationCombo()->setEditText(out);
    for (const auto &[name, bytes] : broken) {
        SCOPED_TRACE(name);
        prompt.texts.clear();
        window.scenarioCombo()->setCurrentText(name);
        ASSERT_EQ(window.scenarioCombo()->currentText(), name);
        child<QPushButton>(&window, "cmdStart")->click();
        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_TRUE(prompt.texts[0].startsWith(QStringLiteral("The Scenario '") + name +
                                               "' cannot be read, so nothing is converted."))
            << prompt.texts[0].toStdString();
        EXPECT_FALSE(window.converter().isRunning());
        EXPECT_TRUE(child<QPushButton>(&window, "cmdStart")->isEnabled());
        EXPECT_EQ(items.text(0, ColProgress), QString());
        EXPECT_NE(loadMainScen(), name); // not made the default either
    }
    EXPECT_TRUE(QDir(out).isEmpty());
}

// Commands that need items warn about an empty list and offer the Add action; cancelling the
// file dialog leaves the converter unopened.
TEST_F(ConverterWindowTest, AnEmptyListIsReportedAndAddIsOffered)
{
    MainWindow main;
    load(main);
    const QString empty = QStringLiteral("The video files list is empty.") + QString(48, ' ');
    for (const char *button : {"cmdConvert", "cmdWizard"}) {
        SCOPED_TRACE(button);
        prompt.texts.clear();
        child<QPushButton>(&main, button)->click();
        EXPECT_EQ(prompt.texts, QStringList{empty});
        EXPECT_EQ(dialogs.lastSettings.title, QStringLiteral("Add all supported media files"));
        EXPECT_FALSE(main.findChild<ConverterWindow *>());
    }
}

// Both windows show the Destination/Scenario controls through one group each, under the names
// users and tests know; only the converter adds "Set as default".
TEST_F(ConverterWindowTest, BothWindowsHoldOneDestinationScenarioGroup)
{
    MainWindow main;
    load(main);
    ConverterWindow *window = converterWindow(&main);
    ASSERT_TRUE(window);
    // The converter is a child of the main window: the main window's own controls are the
    // ones under its central widget.
    const std::pair<QWidget *, DestinationScenarioGroup *> windows[] = {
        {main.centralWidget(), main.choicesGroup()}, {window, window->choicesGroup()}};
    for (const auto &[root, group] : windows) {
        SCOPED_TRACE(root->objectName().toStdString());
        const auto groups = root->findChildren<DestinationScenarioGroup *>();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0], group);
        for (const char *name :
             {"Label2", "txtToPath", "cmdSelectPath", "lblOpenDestinationDestinationFolder",
              "Label3", "cboScens", "cmdEditScen", "lblScenInfo"}) {
            const auto found = root->findChildren<QWidget *>(QString::fromLatin1(name));
            ASSERT_EQ(found.size(), 1) << name;
            EXPECT_TRUE(group->isAncestorOf(found[0])) << name;
        }
    }
    EXPECT_EQ(main.scenarioCombo(), main.choicesGroup()->scenarioCombo());
    EXPECT_EQ(main.destinationCombo(), main.choicesGroup()->destinationCombo());
    EXPECT_TRUE(window->choicesGroup()->findChild<QLabel *>("lblSetAsDefaultFormat"));
    EXPECT_FALSE(main.centralWidget()->findChild<QLabel *>("lblSetAsDefaultFormat"));
}

// A Scenario made in the editor after the converter was loaded is the one Convert runs, and the
// default becomes that Scenario (not the converter's earlier choice).
TEST_F(ConverterWindowTest, AScenarioMadeAfterLoadingIsRunAndMadeTheDefault)
{
    MainWindow main;
    load(main);
    main.show();
    ItemsPane *pane = itemsPaneOf(&main);
    ASSERT_EQ(pane->addDroppedFiles({test::makeClip(QStringLiteral("tone.mp4"), 1.0)}), 1);
    const QString out = test::scratchDir();
    main.destinationCombo()->setEditText(out);
    main.scenarioCombo()->setCurrentText(kMobile);
    ConverterWindow *window = converterWindow(&main);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->scenarioCombo()->findText(QStringLiteral("X")), -1);

    // X, a copy of the MP3 Scenario, made through the editor opened from the main window; OK
    // makes it the main window's choice.
    main.scenarioCombo()->setCurrentText(kMp3);
    child<QPushButton>(main.centralWidget(), "cmdEditScen")->click();
    ScenarioEditorWindow *editor = scenarioEditorWindow();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_TRUE(editor->model().createScenario(QStringLiteral("X")));
    child<QPushButton>(editor, "cmdOK")->click();
    ASSERT_EQ(main.scenarioCombo()->currentText(), QStringLiteral("X"));

    main.convertButton()->click();
    ASSERT_TRUE(waitForRunEnd(window));
    EXPECT_EQ(window->converter().scenarioName(), QStringLiteral("X"));
    EXPECT_EQ(window->scenarioCombo()->currentText(), QStringLiteral("X"));
    EXPECT_TRUE(QFileInfo::exists(out + "/tone.mp3"));
    EXPECT_FALSE(QFileInfo::exists(out + "/tone.mp4"));
    EXPECT_EQ(pane->itemsList()->model()->text(0, ColProgress), QStringLiteral("Done."));
    EXPECT_EQ(loadMainScen(), QStringLiteral("X"));
    EXPECT_EQ(main.scenarioCombo()->currentText(), QStringLiteral("X"));
    EXPECT_TRUE(prompt.texts.isEmpty()) << prompt.texts.join('|').toStdString();
}

// The choice is a name, not a combo row: a Scenario erased after it was chosen, or handed over
// but never in the store, is refused at Start instead of another entry being run.
TEST_F(ConverterWindowTest, StartRefusesAScenarioThatIsNoLongerThere)
{
    ASSERT_TRUE(QFile::copy(scenarioFilePath(kMobile), scenarioFilePath(QStringLiteral("Erased"))));
    ItemsModel items;
    items.appendRow(itemFor(test::scratchDir() + "/never-read.mp4"));
    ConverterWindow window(&items, nullptr);
    const QString out = test::scratchDir();
    const QString before = loadMainScen();

    window.setChoices(out, QStringLiteral("Erased"));
    ASSERT_EQ(window.scenarioCombo()->currentText(), QStringLiteral("Erased"));
    ASSERT_TRUE(deleteScenarioFile(QStringLiteral("Erased")));
    child<QPushButton>(&window, "cmdStart")->click();
    window.setChoices(out, QStringLiteral("Never there"));
    EXPECT_EQ(window.scenarioCombo()->currentIndex(), -1);
    child<QPushButton>(&window, "cmdStart")->click();

    EXPECT_EQ(
        prompt.texts,
        (QStringList{"The Scenario 'Erased' cannot be found. Choose another Scenario.",
                     "The Scenario 'Never there' cannot be found. Choose another Scenario."}));
    EXPECT_FALSE(window.converter().isRunning());
    EXPECT_EQ(items.text(0, ColProgress), QString());
    EXPECT_EQ(loadMainScen(), before);
    EXPECT_TRUE(QDir(out).isEmpty());
}

// With the editor open from the main window, the converter's Edit brings that editor up as the
// modal window over the converter (no second exec() on a visible window): its OK works and the
// converter follows the Scenario accepted there.
TEST_F(ConverterWindowTest, EditFromTheConverterRaisesTheOpenEditorModalOverIt)
{
    ASSERT_TRUE(QFile::copy(scenarioFilePath(kMobile), scenarioFilePath(QStringLiteral("Mine"))));
    MainWindow main;
    load(main);
    main.show();
    ItemsPane *pane = itemsPaneOf(&main);
    ASSERT_EQ(pane->addDroppedFiles({test::makeClip(QStringLiteral("edit.mp4"), 1.0)}), 1);
    main.scenarioCombo()->setCurrentText(kDefaultScenarioName);
    child<QPushButton>(main.centralWidget(), "cmdEditScen")->click();
    ScenarioEditorWindow *editor = scenarioEditorWindow();
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_EQ(editor->windowModality(), Qt::NonModal);

    // A run of the event loop that never ends would leave the converter up: the guard closes
    // the windows so the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the windows did not close";
        editor->hide();
        if (ConverterWindow *w = main.findChild<ConverterWindow *>())
            w->done(QDialog::Rejected);
    });
    guard.start(60000);

    bool checked = false;
    QTimer::singleShot(0, &main, [&] {
        ConverterWindow *window = converterWindow(&main);
        ASSERT_TRUE(window->isVisible());
        ASSERT_EQ(QApplication::activeModalWidget(), window);
        window->scenarioCombo()->setCurrentText(QStringLiteral("Mine"));
        child<QPushButton>(window, "cmdEditScen")->click(); // returns at once

        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), editor);
        EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(editor->findChild<QComboBox *>("cboScens")->currentText(),
                  QStringLiteral("Mine"));
        child<QPushButton>(editor, "cmdOK")->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), window);
        EXPECT_EQ(window->scenarioCombo()->currentText(), QStringLiteral("Mine"));
        EXPECT_EQ(main.scenarioCombo()->currentText(), QStringLiteral("Mine"));
        EXPECT_EQ(loadMainScen(), QStringLiteral("Mine"));
        checked = true;
        child<QPushButton>(window, "cmdExit")->click();
    });
    child<QPushButton>(main.centralWidget(), "cmdWizard")->click(); // the converter, modal
    guard.stop();
    EXPECT_TRUE(checked);
    EXPECT_EQ(editor->windowModality(), Qt::NonModal); // a plain window again for the main Edit
    EXPECT_TRUE(prompt.texts.isEmpty()) << prompt.texts.join('|').toStdString();
}

} // namespace
} // namespace qm
