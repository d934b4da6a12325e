/*
 * Tests renaming an Items List through ItemsListProperties, which works on an ItemsListsTree built
 * over a folder of .flst files and on the ItemsList that tree has open. ListsFolder sets up the
 * shared scene: lists a and b in one folder, the tree scanned over it, and a opened by a click.
 * rename checks the typed name first and returns a ListRenameResult, showing refusals and failures
 * through the prompt. On success, the file, the tree node, the selection and the open list's path
 * and name all follow the new name. renameWithoutReplacing is also tested on its own.
 */
#include "ItemsTestRows.h"
#include "ScriptedPrompt.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListProperties.h"
#include "core/items/ItemsListsTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/mount.h>

using namespace qm;

namespace {

// The texts of the tree's top-level nodes, in tree order.
QStringList texts(const ItemsListsTree &tree)
{
    QStringList out;
    for (const auto &n : tree.children())
        out << n.text;
    return out;
}

// QDir::System is included so that a dangling link also appears, and the snapshot catches any
// change to folders and links as well as files.
QStringList listFiles(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A folder with the lists "a" (one record, whose source is missing, so it is kept but not shown)
// and "b"; the tree over it with "a" open.
struct ListsFolder {
    // list is declared before tree, so it is already constructed when the tree is given its
    // address.
    explicit ListsFolder(const QString &folder) : dir(folder), tree(&list)
    {
        QDir().mkpath(dir);
        // The single record's source does not exist, so it is kept in the file but not shown.
        // recordBytes keeps the file's bytes for comparison after a rename.
        writeTextFile(ItemsListFile::listText({test::sampleRow("one")}), dir + "a.flst");
        writeTextFile(QString(), dir + "b.flst");
        recordBytes = fileBytes(dir + "a.flst");
        tree.setTree(dir);
        tree.nodeClick(dir + "a.flst");
    }
    // Returns an empty array when the file cannot be opened, for example after it has been renamed
    // away.
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString dir;
    ItemsList list;
    ItemsListsTree tree;
    QByteArray recordBytes;
};

struct RenameCase {
    const char *label;
    const char *typed;
    ListRenameResult result;
    QString message; // "" when nothing is told
};

// Every refusal leaves the file, the tree and the open list as they were; only a legal new
// name renames, with its blanks at both ends dropped.
TEST(ItemsListRename, NamesAreCheckedBeforeAnythingIsRenamed)
{
    // The folder and link cases are created below with the .flst suffix, so the trimmed name's
    // target already exists. The "A" case relies on a case-sensitive file system.
    const RenameCase cases[] = {
        {"legal, blanks trimmed", "  2024-01  ", ListRenameResult::Renamed, ""},
        {"letters are fine too", "Holiday clips", ListRenameResult::Renamed, ""},
        {"empty", "", ListRenameResult::Empty, emptyListNameText()},
        {"blanks only", "   ", ListRenameResult::Empty, emptyListNameText()},
        {"question mark", "what?", ListRenameResult::Illegal, illegalListNameText()},
        {"slash", "x/y", ListRenameResult::Illegal, illegalListNameText()},
        {"backslash", "x\\y", ListRenameResult::Illegal, illegalListNameText()},
        {"colon", "x:y", ListRenameResult::Illegal, illegalListNameText()},
        {"same name", "a", ListRenameResult::Unchanged, ""},
        {"same name with blanks", " a ", ListRenameResult::Unchanged, ""},
        {"another list's name", "b", ListRenameResult::Exists, listNameExistsText()},
        {"a folder of that name", "folder", ListRenameResult::Exists, listNameExistsText()},
        {"a dangling link of that name", "link", ListRenameResult::Exists, listNameExistsText()},
        {"other case (case-sensitive disk)", "A", ListRenameResult::Renamed, ""},
    };
    // Both refusal texts end in a run of spaces that the message must keep.
    EXPECT_EQ(emptyListNameText(), "Empty Item Name." + QString(42, ' '));
    EXPECT_EQ(illegalListNameText(), "Illegal Item Name." + QString(42, ' '));

    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.label);
        ListsFolder f(test::scratchDir() + "/lists/");
        QDir().mkpath(f.dir + "folder.flst");
        QFile::link(f.dir + "nowhere", f.dir + "link.flst");
        // The tree is rescanned after folder.flst and link.flst are added, and a is reopened.
        f.tree.setTree(f.dir);
        f.tree.nodeClick(f.dir + "a.flst");
        const QStringList before = listFiles(f.dir);

        test::ScriptedPrompt prompt;
        ItemsListProperties props(&f.tree, "a", f.dir + "a.flst");
        QString trimmed;
        EXPECT_EQ(props.rename(QString::fromUtf8(c.typed), &trimmed), c.result);
        // The trimmed out-parameter gets the typed text without blanks at both ends in every case,
        // refusals included.
        EXPECT_EQ(trimmed, QString::fromUtf8(c.typed).trimmed());
        EXPECT_EQ(prompt.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message});

        if (c.result != ListRenameResult::Renamed) {
            EXPECT_EQ(listFiles(f.dir), before);
            EXPECT_EQ(f.list.listPath(), f.dir + "a.flst");
            EXPECT_TRUE(texts(f.tree).contains("a"));
            continue;
        }
        const QString newPath = f.dir + trimmed + ".flst";
        EXPECT_FALSE(QFileInfo::exists(f.dir + "a.flst"));
        // The new file holds exactly the old bytes, so the rename moved the file rather than
        // rewriting it.
        EXPECT_EQ(ListsFolder::fileBytes(newPath), f.recordBytes);
        EXPECT_EQ(props.path(), newPath);
        EXPECT_EQ(f.tree.listText(newPath), trimmed);
        EXPECT_FALSE(texts(f.tree).contains("a"));
        EXPECT_EQ(f.tree.selectedKey(), newPath);
        EXPECT_EQ(f.list.listPath(), newPath);
        EXPECT_EQ(f.list.listName(), trimmed);
        // Saves go to the new file, and the kept record stays in it.
        EXPECT_TRUE(f.list.saveGridToFile());
        EXPECT_FALSE(QFileInfo::exists(f.dir + "a.flst"));
        EXPECT_TRUE(ListsFolder::fileBytes(newPath).contains("one-c"));
    }
}

// A list that is not the open one is renamed in the tree only; the open list stays open.
TEST(ItemsListRename, ListThatIsNotOpenKeepsTheOpenListAlone)
{
    ListsFolder f(test::scratchDir() + "/lists/");
    test::ScriptedPrompt prompt;
    // The properties point at b while a is the open list.
    ItemsListProperties props(&f.tree, "b", f.dir + "b.flst");
    ASSERT_EQ(props.rename("7"), ListRenameResult::Renamed);
    EXPECT_EQ(texts(f.tree), (QStringList{"a", "7"}));
    EXPECT_EQ(f.list.listPath(), f.dir + "a.flst");
    EXPECT_TRUE(QFileInfo::exists(f.dir + "7.flst"));
    // The dialog stayed open over a list that was meanwhile renamed: nothing more happens.
    ItemsListProperties stale(&f.tree, "b", f.dir + "b.flst");
    EXPECT_EQ(stale.rename("8"), ListRenameResult::Gone);
    EXPECT_EQ(prompt.texts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(f.dir + "8.flst"));
}

// Checks that the files, the tree's node texts and selection, and the open list's path and name
// are all as ListsFolder left them.
void expectNothingRenamed(ListsFolder &f, const QStringList &filesBefore)
{
    EXPECT_EQ(listFiles(f.dir), filesBefore);
    EXPECT_EQ(texts(f.tree), (QStringList{"a", "b"}));
    EXPECT_EQ(f.tree.selectedKey(), f.dir + "a.flst");
    EXPECT_EQ(f.list.listPath(), f.dir + "a.flst");
    EXPECT_EQ(f.list.listName(), "a");
}

// A rename the disk refuses is told with the reason and changes nothing.
TEST(ItemsListRename, FailureOnDiskIsToldAndLosesNothing)
{
    {
        SCOPED_TRACE("list file removed by another program");
        ListsFolder f(test::scratchDir() + "/lists/");
        // The file is removed after the tree was built, so the tree still shows a. The rename then
        // fails and shows the reason.
        QFile::remove(f.dir + "a.flst");
        test::ScriptedPrompt prompt;
        ItemsListProperties props(&f.tree, "a", f.dir + "a.flst");
        EXPECT_EQ(props.rename("5"), ListRenameResult::Failed);
        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_TRUE(prompt.texts[0].startsWith("The Items List 'a' cannot be renamed to '5': "))
            << prompt.texts[0].toStdString();
        expectNothingRenamed(f, QStringList{"b.flst"});
    }
    {
        SCOPED_TRACE("read-only folder");
        const QString folder = test::scratchDir() + "/ro";
        test::SmallDisk disk(folder, 256);
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason.toStdString();
        ListsFolder f(folder + '/');
        // The small disk is remounted read only after ListsFolder has written its files. If that
        // is not permitted, the test is skipped.
        if (::mount(nullptr, folder.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                    nullptr) != 0)
            GTEST_SKIP() << "cannot make the small tmpfs read only";
        test::ScriptedPrompt prompt;
        ItemsListProperties props(&f.tree, "a", f.dir + "a.flst");
        EXPECT_EQ(props.rename("5"), ListRenameResult::Failed);
        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_TRUE(prompt.texts[0].contains("Read-only file system"))
            << prompt.texts[0].toStdString();
        expectNothingRenamed(f, QStringList{"a.flst", "b.flst"});
        EXPECT_EQ(ListsFolder::fileBytes(f.dir + "a.flst"), f.recordBytes);
    }
}

TEST(ItemsListRename, RenameNeverReplacesAFile)
{
    const QString dir = test::scratchDir() + '/';
    writeTextFile("from", dir + "from");
    writeTextFile("to", dir + "to");
    QString error;
    // The target exists, so the rename is refused, error holds the system's text, and the target
    // keeps its contents.
    EXPECT_FALSE(renameWithoutReplacing(dir + "from", dir + "to", &error));
    EXPECT_EQ(error, "File exists");
    EXPECT_EQ(readTextFile(dir + "to"), "to");
    // With a free target the rename succeeds and moves the contents.
    EXPECT_TRUE(renameWithoutReplacing(dir + "from", dir + "new"));
    EXPECT_EQ(readTextFile(dir + "new"), "from");
}

} // namespace
