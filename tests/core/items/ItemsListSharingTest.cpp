// Two programs on one Items List: saves take the file's lock, and a list follows what the
// other program saved (reloads it, or asks when it has changes of its own not yet saved).
#include "ItemsTestRows.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/common/FileLock.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"

#include <QLockFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Each instance gets its own scratch folder holding three small media files. `dir` is declared
// before the other members, so it is already set when their initialisers run source().
struct SharedList {
    QString dir = test::scratchDir();
    QString path = dir + "/shared.flst";
    QString a = source("a"), b = source("b"), c = source("c");

    QString source(const QString &name) const
    {
        const QString p = dir + "/" + name + ".mp4";
        EXPECT_TRUE(test::putBytes(p, "media"));
        return p;
    }
};

// A sample row tagged with the file's base name (".../a.mp4" gives "a"), with the full path in
// COL_SOURCE so that sources() reads it back.
ItemRow rowFor(const QString &source)
{
    ItemRow r = test::sampleRow(QFileInfo(source).baseName());
    r[COL_SOURCE] = source;
    return r;
}

// The exact bytes expected on disk for `rows`: the list text followed by CRLF, encoded as UTF-8.
QByteArray listBytes(const QList<ItemRow> &rows)
{
    return (ItemsListFile::listText(rows) + "\r\n").toUtf8();
}

// The COL_SOURCE of every row in grid order, which is how the tests compare lists.
QStringList sources(const ItemsList &list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.model()->text(r, COL_SOURCE);
    return out;
}

// The lock of another program: this process holds it, so it is never taken as stale.
struct OtherProgramsLock {
    // tryLock(0) returns at once instead of waiting; QLockFile's destructor releases the lock when
    // the object leaves its scope.
    QLockFile lock;
    explicit OtherProgramsLock(const QString &path) : lock(FileLock::lockPathFor(path))
    {
        EXPECT_TRUE(lock.tryLock(0));
    }
};

TEST(ItemsListSharing, ALockedFileIsNotWrittenAndTheGridKeepsItsChanges)
{
    test::ScriptedPrompt prompt;
    SharedList f;
    ASSERT_TRUE(test::putBytes(f.path, listBytes({rowFor(f.a)})));
    ItemsList list;
    list.loadItemsList(f.path, "shared");
    {
        OtherProgramsLock other(f.path);
        list.model()->appendRow(rowFor(f.b));
        EXPECT_FALSE(list.saveGridToFile());
        EXPECT_TRUE(list.hasUnsavedChanges());
        EXPECT_EQ(test::fileBytes(f.path), listBytes({rowFor(f.a)}));
        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_EQ(prompt.texts[0], "Cannot save the Items List '" + f.path +
                                       "': another program is saving it (its lock file is " +
                                       f.path + ".lock).\r\n\r\nThe file is left as it was.");
    }
    EXPECT_EQ(sources(list), (QStringList{f.a, f.b}));
    // With the lock gone, the next saving command writes both rows, and the save removes its own
    // lock file.
    list.markAllItems(true);
    EXPECT_FALSE(list.hasUnsavedChanges());
    EXPECT_EQ(test::fileBytes(f.path), listBytes({rowFor(f.a), rowFor(f.b)}));
    EXPECT_FALSE(QFileInfo::exists(f.path + ".lock"));
}

TEST(ItemsListSharing, ALockLeftByAProgramThatDiedIsTakenOver)
{
    SharedList f;
    // The child takes the lock and calls _exit, which runs no destructors, so the lock file stays
    // behind and names a process that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(FileLock::lockPathFor(f.path));
        ::_exit(lock.tryLock(0) ? 0 : 1); // ends holding it, as a crash would
    }
    int status = 0;
    // Waiting for the child ensures that its process is gone before the list tries to save.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(f.path + ".lock"));

    ItemsList list;
    list.loadItemsList(f.path, "shared");
    list.model()->appendRow(rowFor(f.a));
    // The save succeeds although the lock file exists, because its owner is no longer running.
    EXPECT_TRUE(list.saveGridToFile());
    EXPECT_EQ(test::fileBytes(f.path), listBytes({rowFor(f.a)}));
}

TEST(ItemsListSharing, AListWithNothingUnsavedShowsWhatTheOtherProgramSaved)
{
    test::ScriptedPrompt prompt; // nothing is asked
    SharedList f;
    ASSERT_TRUE(test::putBytes(f.path, listBytes({rowFor(f.a), rowFor(f.b)})));
    ItemsList shown, other;
    shown.loadItemsList(f.path, "shared");
    other.loadItemsList(f.path, "shared");

    // Removed and moved records too, not only additions: the file is watched.
    other.selectRow(0);
    other.removeSelectedItems();
    other.model()->appendRow(rowFor(f.c));
    other.selectRow(1);
    other.moveToFirst();
    const QStringList theirs = sources(other);
    ASSERT_EQ(theirs, (QStringList{f.c, f.b}));
    // waitUntil polls until `shown` has caught up with the file change; `shown` had no unsaved
    // changes, so it reloads without asking.
    EXPECT_TRUE(test::waitUntil([&] { return sources(shown) == theirs; }));
    EXPECT_EQ(shown.statusText(1), "2 Items.");
    EXPECT_FALSE(shown.hasUnsavedChanges());
    EXPECT_EQ(test::fileBytes(f.path), listBytes({rowFor(f.c), rowFor(f.b)}));
}

TEST(ItemsListSharing, UnsavedChangesAgainstTheOtherProgramsAskKeepMineOrTakeTheirs)
{
    const struct {
        const char *name;
        PromptAnswer answer;
        bool mineKept;
    } cases[] = {{"keep mine", PromptAnswer::Yes, true}, {"take theirs", PromptAnswer::No, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedPrompt prompt;
        SharedList f;
        ASSERT_TRUE(test::putBytes(f.path, listBytes({rowFor(f.a), rowFor(f.b)})));
        ItemsList mine, other;
        mine.loadItemsList(f.path, "shared");
        other.loadItemsList(f.path, "shared");
        {
            OtherProgramsLock lock(f.path);
            mine.selectRow(1);
            mine.removeSelectedItems(); // b, not saved
        }
        ASSERT_TRUE(mine.hasUnsavedChanges());
        // `other` removes a and saves, leaving only b in the file; this change conflicts with the
        // one `mine` has not saved.
        other.selectRow(0);
        other.removeSelectedItems(); // a
        ASSERT_EQ(test::fileBytes(f.path), listBytes({rowFor(f.b)}));

        // The answer is queued before waiting for the second prompt, the question asked by `mine`
        // about the other program's change.
        prompt.answers = {c.answer};
        ASSERT_TRUE(test::waitUntil([&] { return prompt.texts.size() == 2; }));
        EXPECT_EQ(prompt.texts[1],
                  "The Items List '" + f.path +
                      "' was changed by another program, and the changes made here are not "
                      "saved yet.\r\n\r\nYes: keep the list shown here and save it over the "
                      "other program's changes.\r\nNo: take the other program's list; the changes "
                      "made here are dropped.");
        EXPECT_EQ(prompt.buttonsAsked[1], PromptButtons::YesNo);
        // Yes keeps `mine` ([a], since it dropped b) and saves it over the file; No takes the
        // file's [b] and drops the removal made here.
        const QList<ItemRow> kept =
            c.mineKept ? QList<ItemRow>{rowFor(f.a)} : QList<ItemRow>{rowFor(f.b)};
        EXPECT_EQ(test::fileBytes(f.path), listBytes(kept));
        EXPECT_EQ(sources(mine), QStringList{kept[0][COL_SOURCE]});
        EXPECT_FALSE(mine.hasUnsavedChanges());
        // The other program follows in turn, with nothing to ask.
        EXPECT_TRUE(test::waitUntil([&] { return sources(other) == sources(mine); }));
        EXPECT_EQ(prompt.texts.size(), 2);
    }
}

} // namespace
