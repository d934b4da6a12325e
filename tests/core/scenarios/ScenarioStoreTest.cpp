#include "ScenarioTestSupport.h"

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
    for (const char *file :
         {"b.xml", "A General.xml", "a second.xml", "C.xml", "notes.txt", "upper.XML", ".xml"}) {
        QFile f(ScensFolder() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(ScensFolder() + "/folder.xml");

    EXPECT_EQ(ListScenarioNames(), (QStringList{"A General", "a second", "b", "C"}));
    EXPECT_TRUE(ScenarioExists("A General"));
    EXPECT_FALSE(ScenarioExists("a general")); // exact, letter case included
    EXPECT_FALSE(ScenarioExists("upper"));
    EXPECT_FALSE(ScenarioExists("folder"));
}

TEST(ScenarioStore, ANameIsTakenWhileItsFileIsThereReadableOrNot)
{
    freshScensFolder();
    // Files the list leaves out because they cannot be read still hold their names.
    ASSERT_TRUE(QFile::link(ScensFolder() + "/nowhere", ScensFolder() + "/Dangling.xml"));
    QFile locked(ScensFolder() + "/Locked.xml");
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::WriteOwner);
    EXPECT_FALSE(ListScenarioNames().contains("Dangling"));
    EXPECT_TRUE(ScenarioExists("Dangling"));
    EXPECT_TRUE(ScenarioExists("Locked"));
    EXPECT_FALSE(ScenarioExists("Free"));
}

TEST(ScenarioStore, MissingFolderListsNothingAndIsCreatedOnWrite)
{
    QDir(ScensFolder()).removeRecursively();
    EXPECT_TRUE(ListScenarioNames().isEmpty());
    ASSERT_TRUE(WriteScenarioFile("First", ScenarioRecord{}));
    EXPECT_EQ(ListScenarioNames(), QStringList{"First"});
}

TEST(ScenarioStore, FailedWritesAndDeletesAreReported)
{
    QDir(ScensFolder()).removeRecursively();
    // A file where the folder should be: nothing can be written or deleted below it.
    QFile blocker(ScensFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(WriteScenarioFile("X", ScenarioRecord{}, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(DeleteScenarioFile("X", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScenarioStore, NamesNeverReachOutsideTheFolder)
{
    freshScensFolder();
    const QString outside = AppDir() + "/evil.xml";
    const QStringList names{"../evil", "sub/evil", "/tmp/evil", QString("a") + QChar(0), ""};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ScenarioFilePath(name).isEmpty());
        QString error;
        EXPECT_FALSE(WriteScenarioFile(name, ScenarioRecord{}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(QDir(ScensFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Names that look odd but stay inside the folder are fine as file names.
    EXPECT_EQ(ScenarioFilePath(".."), ScensFolder() + "/...xml");
}

TEST(BuiltInFormats, TableAndProtectedScenarios)
{
    EXPECT_STREQ(DefaultBuiltInFormat().shortName, "AVI");
    const char *shortNames[] = {"MPG", "WMV", "FLV", "MP3", "WAV"};
    for (size_t i = 0; i < BuiltInFormats().size(); ++i)
        EXPECT_STREQ(BuiltInFormats()[i].shortName, shortNames[i]);
    EXPECT_TRUE(BuiltInFormats()[3].audioOnly);
    EXPECT_FALSE(BuiltInFormats()[2].audioOnly);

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
        EXPECT_EQ(IsProtectedScenario(name), isProtected) << name;
}
