/*
 * Checks prepareAppDir, which lays out the application folder on first start: its subfolders,
 * bundled scenario files, a notify sound, the path history file and the settings keys. FreshAppDir
 * points the application folder at a new scratch folder before each test and clears the override
 * afterwards, so no test sees another's files. The last test checks the -st hidden start together
 * with the appdir and help options of parseCommandLine.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/app/CommandLine.h"
#include "core/app/FirstStart.h"
#include "core/common/AppPaths.h"
#include "core/common/TextFile.h"
#include "core/settings/RegistryRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Points AppDir at a fresh folder for one test.
class FreshAppDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A subfolder that does not exist yet, so prepareAppDir has to create it.
        dir = test::scratchDir() + "/Quillmoor";
        setAppDir(dir);
    }
    // An empty path removes the override.
    void TearDown() override { setAppDir(QString()); }
    QString dir;
};

} // namespace

TEST_F(FreshAppDir, FirstStartLaysOutTheFolderAndTheSettingsKeys)
{
    // Removes the settings file so the keys checked below must come from this start.
    QFile::remove(settingsFilePath());
    QString error;
    ASSERT_TRUE(prepareAppDir(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/Main").isDir());
    EXPECT_TRUE(QFileInfo(dir + "/Scens").isDir());
    EXPECT_FALSE(QDir(dir + "/Scens").entryList({"*.xml"}, QDir::Files).isEmpty());
    EXPECT_GT(QFileInfo(dir + "/sound/notify.wav").size(), 0);
    EXPECT_TRUE(QFileInfo(dir + "/PathHistory").isFile());
    // No write-test file is left behind after the folder has been checked.
    EXPECT_TRUE(QDir(dir).entryList({".write-test*"}, QDir::Files | QDir::Hidden).isEmpty());
    // Each settings subkey written on first start must exist.
    RegistryRoutines reg;
    for (const char *sub : {"General", "Events", "IDv Tags", "Display"}) {
        reg.subkey = QString::fromLatin1(sub);
        EXPECT_TRUE(reg.keyExists()) << sub;
    }
}

TEST_F(FreshAppDir, AStartNeverOverwritesTheUsersFiles)
{
    // Pre-made folders and files stand for an earlier install, and prepareAppDir must keep their
    // contents.
    ASSERT_TRUE(QDir().mkpath(dir + "/Scens"));
    ASSERT_TRUE(QDir().mkpath(dir + "/sound"));
    ASSERT_TRUE(writeTextFile("/mine/", dir + "/PathHistory"));
    ASSERT_TRUE(writeTextFile("my sound", dir + "/sound/notify.wav"));
    ASSERT_TRUE(prepareAppDir());
    // The user's own (empty) Scens gets only the bundled Scenarios an earlier version never laid.
    EXPECT_FALSE(QFileInfo::exists(dir + "/Scens/A General.xml"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/Scens/Audio FLAC - lossless.xml"));
    EXPECT_EQ(readTextFile(dir + "/PathHistory"), "/mine/");
    EXPECT_EQ(readTextFile(dir + "/sound/notify.wav"), "my sound");
}

TEST_F(FreshAppDir, AFolderThatCannotBeMadeIsReported)
{
    // A plain file sits where a parent folder would have to be, so the folder beneath it can never
    // be created.
    const QString blocker = test::scratchDir() + "/file";
    ASSERT_TRUE(writeTextFile("x", blocker));
    setAppDir(blocker + "/Quillmoor");
    QString error;
    EXPECT_FALSE(prepareAppDir(&error));
    EXPECT_TRUE(error.contains(blocker + "/Quillmoor")) << error.toStdString();
    EXPECT_TRUE(error.contains("cannot be created")) << error.toStdString();
}

// Only a lone -st, or -st with --appdir, starts hidden. Any file name cancels it, and case and a
// second dash matter.
TEST(CommandLine, StartHiddenOnlyForExactlyDashSt)
{
    const struct {
        QStringList args;
        bool hidden;
        const char *appDir;
    } rows[] = {
        {{"-st"}, true, ""},
        {{}, false, ""},
        {{"-ST"}, false, ""},
        {{"-st", "x"}, false, ""},
        {{"x", "-st"}, false, ""},
        {{"--appdir", "/d", "-st"}, true, "/d"},
        {{"-st", "--appdir=/e"}, true, "/e"},
        {{"--st"}, false, ""},
    };
    for (const auto &r : rows) {
        const CommandLine cl = parseCommandLine(r.args);
        EXPECT_EQ(cl.startHidden, r.hidden) << r.args.join(' ').toStdString();
        EXPECT_EQ(cl.appDir, QString::fromLatin1(r.appDir)) << r.args.join(' ').toStdString();
        EXPECT_TRUE(cl.error.isEmpty());
    }
    EXPECT_TRUE(parseCommandLine({"--help"}).showHelp);
    EXPECT_TRUE(parseCommandLine({"-st", "-h"}).showHelp);
    EXPECT_FALSE(parseCommandLine({"--appdir"}).error.isEmpty());
    // An empty value after = is an error, just like a missing one.
    EXPECT_FALSE(parseCommandLine({"--appdir="}).error.isEmpty());
    EXPECT_TRUE(usageText().contains("--appdir DIR"));
    EXPECT_TRUE(usageText().contains("-st"));
}
