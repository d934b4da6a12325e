#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/FileLock.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/NotesFile.h"

#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

// Each save of a file that two programs on one AppDir share waits for the file's lock; while
// another program holds it, the save fails with the reason and the file stays as it was.
TEST(FileLock, SavesOfSharedFilesWaitForTheLockAndFailWhileItIsHeld)
{
    ScenarioRecord first, second;
    first.prefix = "first";
    second.prefix = "second";
    const struct {
        const char *name;
        QString path;
        std::function<bool(bool, QString *)> save; // the first or the second version
    } cases[] = {
        {"scenario", scenarioFilePath("Shared"),
         [&](bool two, QString *error) {
             return writeScenarioFile("Shared", two ? second : first, error);
         }},
        {"notes", notesFilePath(),
         [](bool two, QString *error) {
             return saveNotes(two ? "second" : "first", notesFilePath(), error);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.save(false, nullptr));
        const QByteArray old = test::fileBytes(c.path);
        QString error;
        {
            QLockFile other(FileLock::lockPathFor(c.path));
            ASSERT_TRUE(other.tryLock(0));
            EXPECT_FALSE(c.save(true, &error));
            EXPECT_EQ(test::fileBytes(c.path), old);
        }
        EXPECT_TRUE(
            error.contains("another program is saving it (its lock file is " + c.path + ".lock)"))
            << error.toStdString();
        EXPECT_TRUE(c.save(true, &error));
        EXPECT_NE(test::fileBytes(c.path), old);
        EXPECT_FALSE(QFileInfo::exists(c.path + ".lock"));
    }
}

} // namespace
