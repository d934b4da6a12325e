/*
 * Tests the start-up, loading and exit of the main window, through
 * startApplication(parseCommandLine(...)) and MainWindow::load(), against a settings store written
 * under the "General" subkey. SetUp clears that store, the application folder, the options and
 * g_exiting, so each test starts as a first run. store() writes raw values before a start, and
 * panel() reads a status bar label. The fixture's prompt records each question with its buttons
 * and gives back the scripted answers in order; tests use it both to answer the exit question and
 * to prove that no question was asked.
 */
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/common/AppPaths.h"
#include "core/common/AppState.h"
#include "core/common/PathHistory.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "gui/app/AppStartup.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SplashWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Compared whole against the recorded prompt text, so any change to the wording must be made here
// too.
const QString kExitQuestion = QStringLiteral("Are you sure you want to exit 'Quillmoor 1.0' ?");

// Every test starts with a fresh settings store and AppDir content.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(settingsFilePath());
        QDir(qm::appDir()).removeRecursively();
        appOptions() = AppOptions();
        g_exiting = false;
    }

    // Values are stored as strings, the same way they are read back in the exit tests.
    static void store(const char *name, const QString &value)
    {
        RegistryRoutines reg;
        reg.subkey = QStringLiteral("General");
        ASSERT_TRUE(reg.setRegistryValue(QString::fromLatin1(name), value));
    }

    // The status panels are labels named StatusPanel1, StatusPanel2 and so on; index is that
    // suffix.
    static QString panel(const MainWindow &w, int index)
    {
        return w.findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(index))->text();
    }

    test::ScriptedPrompt prompt;
};

} // namespace

TEST_F(MainWindowTest, StartShowsTheMainWindowWithItsTextsAndControls)
{
    auto w = startApplication(parseCommandLine({}));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), "frmMain");
    EXPECT_EQ(w->windowTitle(), "Quillmoor 1.0");
    EXPECT_EQ(w->findChild<QLabel *>("lblTitle")->text(), "Quillmoor 1.0");
    EXPECT_EQ(panel(*w, 1), "0 Items.");
    EXPECT_EQ(panel(*w, 2), "Total Time Length: 00:00:00");
    EXPECT_EQ(panel(*w, 3), "Ready.");
    EXPECT_EQ(w->findChild<QStatusBar *>("cStatusBar1"), w->statusBar());
    for (const char *name : {"cboScens", "txtToPath"})
        EXPECT_TRUE(w->findChild<QComboBox *>(name)) << name;
    for (const char *name : {"cmdConvert", "cmdAbort", "cmdSelectPath", "cmdEditScen", "cmdWizard"})
        EXPECT_TRUE(w->findChild<QPushButton *>(name)) << name;
    EXPECT_EQ(w->findChild<QPushButton *>("cmdConvert")->text(), "Convert");
    EXPECT_EQ(w->findChild<QPushButton *>("cmdAbort")->text(), "Abort");
    EXPECT_TRUE(w->findChild<QWidget *>("picItems"));

    // Stored size 0: 14205 x 7935 twips at 15 twips a pixel.
    EXPECT_EQ(w->size(), QSize(947, 529));
    // The destination combo offers the user's Videos folder first, not the hidden AppDir.
    EXPECT_EQ(w->destinationCombo()->currentText(), test::tempRoot() + "/home/Videos/");
    // Start-up creates the Scens folder under the application folder.
    EXPECT_TRUE(QDir(qm::appDir() + "/Scens").exists());
    EXPECT_FALSE(g_splashWindow); // the splash option is off on a fresh store
    EXPECT_TRUE(prompt.texts.isEmpty());
}

// The first start stores appDir/Main/ as txtToPath. A path saved to the history is offered first
// on the next start, ahead of the Videos folder, while the options' toPath still stays on Main.
TEST_F(MainWindowTest, ARestartOffersTheLastDestination)
{
    const QString used = test::scratchDir() + "/used/";
    {
        auto w = startApplication(parseCommandLine({}));
        ASSERT_TRUE(w);
        RegistryRoutines reg;
        reg.subkey = QStringLiteral("General");
        EXPECT_EQ(reg.getRegistryValue("txtToPath").toString(), qm::appDir() + "/Main/");
        EXPECT_EQ(appOptions().toPath, qm::appDir() + "/Main/"); // the Items List folder stays
        ASSERT_TRUE(QDir().mkpath(used));
        savePathHistory(used); // as a run records its destination
    }
    // The options are reset so the second start reads only what the store holds.
    appOptions() = AppOptions();
    auto again = startApplication(parseCommandLine({}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->destinationCombo()->currentText(), used);
    EXPECT_EQ(loadPathHistory(), (QStringList{used, test::tempRoot() + "/home/Videos/"}));
    EXPECT_EQ(appOptions().toPath, qm::appDir() + "/Main/");
}

// At 15 twips a pixel the stored 9000 x 6000 twips gives 600 x 400. At least two scenarios are
// needed so that the last one differs from the first, which is selected when the stored name
// matches nothing.
TEST_F(MainWindowTest, StoredSizeAndMainScenAreUsed)
{
    // The first start lays out the Scenarios that fill the combo.
    ASSERT_TRUE(startApplication(parseCommandLine({})));
    ASSERT_TRUE(createProgramKeys());
    store("l_Width", "9000");
    store("l_Height", "6000");
    MainWindow probe;
    probe.load();
    ASSERT_GE(probe.scenarioCombo()->count(), 2);
    const QString last = probe.scenarioCombo()->itemText(probe.scenarioCombo()->count() - 1);

    store("MainScen", last);
    MainWindow w;
    w.load();
    EXPECT_EQ(w.size(), QSize(600, 400));
    EXPECT_EQ(w.scenarioCombo()->currentText(), last);
    EXPECT_EQ(w.scenarioCombo()->maxVisibleItems(), 50);

    // A stored name that is not in the list leaves the first selected.
    store("MainScen", "Gone");
    MainWindow other;
    other.load();
    EXPECT_EQ(other.scenarioCombo()->currentIndex(), 0);
}

TEST_F(MainWindowTest, ExitAnsweredNoKeepsEverything)
{
    auto w = startApplication(parseCommandLine({}));
    QWidget tool;
    tool.setObjectName("someToolWindow");
    tool.show();
    // The answers are consumed in order, one for each prompt.
    prompt.answers = {PromptAnswer::No};
    // A No makes close() return false and stores nothing, so on the fresh store l_Width and
    // MainScen stay null.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompt.texts, QStringList{kExitQuestion});
    EXPECT_EQ(prompt.buttonsAsked, QList<PromptButtons>{PromptButtons::YesNo});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(tool.isVisible());
    EXPECT_FALSE(g_exiting);
    RegistryRoutines reg;
    EXPECT_TRUE(reg.getRegistryValue("l_Width").isNull());
    EXPECT_TRUE(reg.getRegistryValue("MainScen").isNull());
}

// 700 x 500 px is stored in twips, multiplied by 15: 10500 x 7500.
TEST_F(MainWindowTest, ExitAnsweredYesStoresSizeAndScenarioAndClosesOtherWindows)
{
    auto w = startApplication(parseCommandLine({}));
    w->scenarioCombo()->addItem("My Scenario");
    w->scenarioCombo()->setCurrentIndex(w->scenarioCombo()->count() - 1);
    w->resize(700, 500);
    QWidget tool;
    tool.show();
    bool unloaded = false;
    // unloading is emitted only once the exit has been confirmed.
    QObject::connect(w.get(), &MainWindow::unloading, [&] { unloaded = true; });

    prompt.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(prompt.texts, QStringList{kExitQuestion});
    EXPECT_TRUE(g_exiting);
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(tool.isVisible());
    RegistryRoutines reg;
    EXPECT_EQ(reg.getRegistryValue("l_Width").toString(), "10500");
    EXPECT_EQ(reg.getRegistryValue("l_Height").toString(), "7500");
    EXPECT_EQ(reg.getRegistryValue("MainScen").toString(), "My Scenario");
}

TEST_F(MainWindowTest, ExitWhenMaximisedOrMinimisedLeavesTheStoredSize)
{
    // A maximised or minimised window keeps the stored width of 9000 but still stores the
    // scenario. An answer left unused shows that the question was not asked.
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        ASSERT_TRUE(createProgramKeys());
        store("l_Width", "9000");
        auto w = startApplication(parseCommandLine({}));
        w->setWindowState(state);
        prompt.answers = {PromptAnswer::Yes};
        EXPECT_TRUE(w->close());
        EXPECT_TRUE(prompt.answers.isEmpty()) << "the exit question was not asked";
        RegistryRoutines reg;
        EXPECT_EQ(reg.getRegistryValue("l_Width").toString(), "9000") << state;
        EXPECT_EQ(reg.getRegistryValue("MainScen").toString(), w->scenarioCombo()->currentText())
            << state;
    }
}

// Only the lower-case -st on its own hides the window; -ST, or -st followed by another argument,
// starts it normally.
TEST_F(MainWindowTest, DashStStartsMinimisedAndHidden)
{
    auto hidden = startApplication(parseCommandLine({"-st"}));
    // Hidden behind the tray icon where the desktop has a tray; without one (as offscreen) it
    // stays minimised on the task bar so it can always be brought back.
    EXPECT_EQ(hidden->isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(hidden->isMinimized());
    hidden->showFromTray();
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_FALSE(hidden->isMinimized());

    for (const QStringList &args : {QStringList{"-ST"}, QStringList{"-st", "more"}}) {
        auto shown = startApplication(parseCommandLine(args));
        EXPECT_TRUE(shown->isVisible()) << args.join(' ').toStdString();
        EXPECT_FALSE(shown->isMinimized());
    }
}

TEST_F(MainWindowTest, SplashShowsStatusLinesOnlyWhenTheOptionIsOn)
{
    ASSERT_TRUE(createProgramKeys());
    store("chkDisplaySplash", "1");
    // Reads the stored splash switch into the options before the splash is built.
    getOptions();
    auto *splash = new SplashWindow;
    g_splashWindow = splash;
    EXPECT_EQ(splash->objectName(), "g_frmSplash");
    EXPECT_EQ(splash->findChild<QLabel *>("lblAppTitle")->text(), "Quillmoor 1.0");
    EXPECT_EQ(splash->findChild<QLabel *>("lblVersion")->text(), "Version 1.0.4");
    EXPECT_EQ(splash->status(), "Loading...");
    showStatus("Loading options...");
    EXPECT_EQ(splash->status(), "Loading options...");
    appOptions().displaySplash = false;
    // With the option off, showStatus leaves the last line as it was.
    showStatus("Loading GUI...");
    EXPECT_EQ(splash->status(), "Loading options...");
    delete splash;
    showStatus("after close"); // no splash: nothing happens
    EXPECT_FALSE(g_splashWindow);

    // With the option on, start-up shows the splash and closes it once the window is up.
    auto w = startApplication(parseCommandLine({}));
    EXPECT_TRUE(w->isVisible());
    // The splash is deleted only when the event loop runs deferred deletes, so the global is
    // checked after flushing them.
    test::flushDeferredDeletes();
    EXPECT_FALSE(g_splashWindow);
}

// A regular file in the path means the application folder cannot be made. The start then returns
// null after a single OK prompt, and setAppDir(QString()) resets the folder for the tests that
// follow.
TEST_F(MainWindowTest, AnAppDirThatCannotBeMadeIsReportedAndNothingStarts)
{
    const QString blocker = test::scratchDir() + "/file";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    setAppDir(blocker + "/Quillmoor");
    auto w = startApplication(parseCommandLine({}));
    setAppDir(QString());
    EXPECT_FALSE(w);
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].contains("cannot be created"));
    EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::Ok);
}

TEST_F(MainWindowTest, CentralContentGoesIntoTheItemsArea)
{
    MainWindow w;
    auto *first = new QLabel("grid");
    w.setCentralContent(first);
    EXPECT_EQ(first->parentWidget(), w.itemsArea());
    auto *second = new QLabel("other grid");
    // The new content replaces the first, which is deleted later, so after the flush the items
    // area holds a single label.
    w.setCentralContent(second);
    EXPECT_EQ(second->parentWidget(), w.itemsArea());
    test::flushDeferredDeletes();
    EXPECT_EQ(w.itemsArea()->findChildren<QLabel *>().size(), 1);
}
