/*
 * Tests the Scens folder store. It covers which files count as Scenarios and in what order, that a
 * name is taken while its file exists, that the folder is created on write, and that failed writes
 * and deletes report an error. It also checks that names cannot lead outside the folder and that a
 * full disk leaves the old file whole. One test covers the built-in format table and which
 * Scenario names are protected. The last test points the app folder at a small mounted disk and
 * restores it afterwards.
 */
#include "ScenarioTestSupport.h"
#include "SmallDisk.h"
#include "TestFiles.h"

#include "core/common/AppPaths.h"
#include "core/scenarios/BuiltInFormats.h"
#include "core/scenarios/ScenarioStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

TEST(ScenarioStore, ListsXmlFilesByNameInOneOrder)
{
    freshScensFolder();
    // Only a lower-case ".xml" ending with a non-empty name counts. "notes.txt", "upper.XML", the
    // bare ".xml" and the folder named "folder.xml" are all left out.
    for (const char *file :
         {"b.xml", "A General.xml", "a second.xml", "C.xml", "notes.txt", "upper.XML", ".xml"}) {
        QFile f(scensFolder() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(scensFolder() + "/folder.xml");

    // Sorted without regard to letter case: "A General", "a second", "b", "C".
    EXPECT_EQ(listScenarioNames(), (QStringList{"A General", "a second", "b", "C"}));
    EXPECT_TRUE(scenarioExists("A General"));
    EXPECT_FALSE(scenarioExists("a general")); // exact, letter case included
    EXPECT_FALSE(scenarioExists("upper"));
    EXPECT_FALSE(scenarioExists("folder"));
}

TEST(ScenarioStore, ANameIsTakenWhileItsFileIsThereReadableOrNot)
{
    freshScensFolder();
    // Files the list leaves out because they cannot be read still hold their names.
    ASSERT_TRUE(QFile::link(scensFolder() + "/nowhere", scensFolder() + "/Dangling.xml"));
    QFile locked(scensFolder() + "/Locked.xml");
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::WriteOwner);
    EXPECT_FALSE(listScenarioNames().contains("Dangling"));
    EXPECT_TRUE(scenarioExists("Dangling"));
    EXPECT_TRUE(scenarioExists("Locked"));
    EXPECT_FALSE(scenarioExists("Free"));
}

TEST(ScenarioStore, MissingFolderListsNothingAndIsCreatedOnWrite)
{
    QDir(scensFolder()).removeRecursively();
    EXPECT_TRUE(listScenarioNames().isEmpty());
    // Writing creates the folder removed above.
    ASSERT_TRUE(writeScenarioFile("First", ScenarioRecord{}));
    EXPECT_EQ(listScenarioNames(), QStringList{"First"});
}

TEST(ScenarioStore, FailedWritesAndDeletesAreReported)
{
    QDir(scensFolder()).removeRecursively();
    // A file where the folder should be: nothing can be written or deleted below it.
    QFile blocker(scensFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(writeScenarioFile("X", ScenarioRecord{}, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(deleteScenarioFile("X", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScenarioStore, NamesNeverReachOutsideTheFolder)
{
    freshScensFolder();
    const QString outside = qm::appDir() + "/evil.xml";
    // A parent step, a subfolder, an absolute path, an embedded NUL and the empty name must each
    // give no path and a failed write with an error.
    const QStringList names{"../evil", "sub/evil", "/tmp/evil", QString("a") + QChar(0), ""};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(scenarioFilePath(name).isEmpty());
        QString error;
        EXPECT_FALSE(writeScenarioFile(name, ScenarioRecord{}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    // Nothing may appear outside the folder or inside it.
    EXPECT_TRUE(QDir(scensFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Names that look odd but stay inside the folder are fine as file names.
    EXPECT_EQ(scenarioFilePath(".."), scensFolder() + "/...xml");
}

TEST(builtInFormats, TableAndProtectedScenarios)
{
    // AVI is the default, and the table then lists MPG, WMV, FLV, MP3 and WAV in that order, where
    // MP3 is audio-only and FLV is not.
    EXPECT_STREQ(defaultBuiltInFormat().shortName, "AVI");
    const char *shortNames[] = {"MPG", "WMV", "FLV", "MP3", "WAV"};
    for (size_t i = 0; i < builtInFormats().size(); ++i)
        EXPECT_STREQ(builtInFormats()[i].shortName, shortNames[i]);
    EXPECT_TRUE(builtInFormats()[3].audioOnly);
    EXPECT_FALSE(builtInFormats()[2].audioOnly);

    // Names starting with "A " in that exact case are protected, as are the full AVI and MPEG
    // names. The WMV and MP3 names, other letter case and "AGeneral" are not.
    const std::pair<const char *, bool> cases[] = {
        {"A General", true},
        {"A whatever", true},
        {"Video AVI - Audio Video Interleave (DIVX)", true},
        {"Video MPEG - Moving Picture Experts Group", true},
        {"Video WMV - Windows Media Video", false},
        {"Audio MP3 - MPEG-1 Audio Layer 3", false},
        {"a general", false},
        {"AGeneral", false},
        {"Mine", false},
    };
    for (const auto &[name, isProtected] : cases)
        EXPECT_EQ(isProtectedScenario(name), isProtected) << name;
}

TEST(ScenarioStore, AFullDiskKeepsTheOldScenarioWhole)
{
    const QString folder = scratchDir() + "/disk";
    // The test is skipped where the small disk cannot be mounted.
    SmallDisk disk(folder, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    setAppDir(folder);
    ScenarioRecord record;
    record.convertTo = "MP4 - MPEG4 Container";
    ASSERT_TRUE(writeScenarioFile("Kept", record));
    const QByteArray before = fileBytes(scenarioFilePath("Kept"));
    // Fill what is left, then save a change: the write fails and says why.
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // Writes blocks until a write or a flush fails, so the disk is left with no free space.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    record.convertTo = "AVI - Audio Video Interleave";
    QString error;
    EXPECT_FALSE(writeScenarioFile("Kept", record, &error));
    EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
    // The failed save must leave the earlier file byte for byte as it was.
    EXPECT_EQ(fileBytes(scenarioFilePath("Kept")), before);
    // Restores the default app folder for whatever runs after this test.
    setAppDir(QString());
}
