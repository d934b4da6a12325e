/*
 * Drives startApplication with parsed command lines and checks that files named on them land in
 * the first Items List the same way dropped files do. SetUp wipes the settings file, the app
 * folder and the in-memory options so each test starts from nothing, and makes a one-second clip
 * to name. The second test also runs a primary SingleInstance beside the started window. A later
 * start on another thread must then hand its files to that window and bring it forward.
 */
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/app/CommandLine.h"
#include "core/common/AppPaths.h"
#include "core/items/ItemsList.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "gui/app/AppStartup.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SingleInstance.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <future>

using namespace qm;

namespace {

class StartFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(settingsFilePath());
        QDir(qm::appDir()).removeRecursively();
        appOptions() = AppOptions();
        video = test::makeClip("start.mp4", 1.0);
        ASSERT_FALSE(video.isEmpty());
    }

    // Counts the rows of the first Items List of the window's items pane.
    static int rows(const MainWindow &w) { return itemsPaneOf(&w)->itemsList()->rowCount(); }

    test::ScriptedPrompt prompt;
    QString video;
};

} // namespace

TEST_F(StartFilesTest, FilesOnTheCommandLineAreAddedLikeDroppedFiles)
{
    // A relative name is taken from the folder the program was started in; a missing file is
    // left out and named.
    const QString saved = QDir::currentPath();
    // The current folder is switched to the clip's folder only for parsing and restored before the
    // start. The one row counted later therefore shows that the relative name was made absolute
    // when it was parsed.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(video).absolutePath()));
    const CommandLine commandLine =
        parseCommandLine({QFileInfo(video).fileName(), "/no/such/file.mp4"});
    ASSERT_TRUE(QDir::setCurrent(saved));

    auto w = startApplication(commandLine);
    ASSERT_TRUE(w);
    EXPECT_EQ(rows(*w), 1);
    EXPECT_TRUE(w->isVisible());
    // All missing files are reported together in one prompt, and only the file that exists is
    // added.
    EXPECT_EQ(prompt.texts,
              QStringList("These files were not found and are not added:\n/no/such/file.mp4"));
}

TEST_F(StartFilesTest, ALaterStartHandsItsFilesToTheRunningProgram)
{
    auto w = startApplication(parseCommandLine({}));
    ASSERT_TRUE(w);
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Role::Primary);
    installSingleInstance(w.get(), &running);
    // Minimised first, so the checks at the end show that the handover restored the window.
    w->showMinimized();

    // The later start runs on its own thread: it waits for the answer of this event loop.
    const QStringList files = parseCommandLine({video}).files;
    // start blocks until the running program answers, and that answer needs this thread's event
    // loop, which waitUntil keeps running.
    auto later = std::async(std::launch::async, [files] {
        SingleInstance second;
        return second.start(files);
    });
    ASSERT_TRUE(test::waitUntil(
        [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(later.get(), SingleInstance::Role::Secondary);
    // The row may arrive only after the later start already has its answer, so it is waited for
    // separately.
    EXPECT_TRUE(test::waitUntil([&] { return rows(*w) == 1; }));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
}
