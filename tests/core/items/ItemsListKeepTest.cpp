// An Items List keeps what it did not show or could not read: records whose source is missing,
// bad bytes, odd characters in paths, unreadable files, and another program's additions.
#include "ItemsTestRows.h"
#include "ScriptedPrompt.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/Interruption.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace {

// Writes placeholder bytes so the path exists and records pointing at it are shown on load.
QString makeSource(const QString &path)
{
    EXPECT_TRUE(test::putBytes(path, "media"));
    return path;
}

// A sample row with its source column pointed at the given path.
ItemRow rowFor(const QString &tag, const QString &source)
{
    ItemRow r = test::sampleRow(tag);
    r[COL_SOURCE] = source;
    return r;
}

// The list text of rows plus a final CR LF, in UTF-8. A file can be seeded with these bytes and
// later compared byte for byte to prove it was not rewritten.
QByteArray listBytes(const QList<ItemRow> &rows)
{
    return (ItemsListFile::listText(rows) + "\r\n").toUtf8();
}

TEST(ItemsListReader, TellsWhatAFileIs)
{
    const QString dir = test::scratchDir();
    const QString src = makeSource(dir + "/s.mp4");
    const QByteArray record = "<ITEM><Source>" + src.toUtf8() + "</Source></ITEM>";
    // Each case gives file bytes, the status the reader must report, and the number of rows it
    // must return.
    const struct {
        const char *name;
        QByteArray bytes;
        ItemsListStatus status;
        int rows;
    } cases[] = {
        {"zero bytes", "", ItemsListStatus::Read, 0},
        {"only CR LF", "\r\n", ItemsListStatus::Read, 0},
        {"one record", record + "\r\n", ItemsListStatus::Read, 1},
        {"text before the first record", "junk<Source>/x</Source>" + record, ItemsListStatus::Read,
         1},
        {"text without records", "hello, this is a letter\r\n", ItemsListStatus::NotAList, 0},
        {"binary",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0<Source>/x</Source>",
                    26),
         ItemsListStatus::NotAList, 0},
    };
    for (const auto &c : cases) {
        const QString path = dir + "/t.flst";
        ASSERT_TRUE(test::putBytes(path, c.bytes));
        const ItemsListReadResult r = readItemsListFile(path);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.rows.size(), c.rows) << c.name;
        // usable() is true only for the Read status, and each NotAList result carries a message
        // naming the path.
        EXPECT_EQ(r.usable(), c.status == ItemsListStatus::Read) << c.name;
        if (c.status == ItemsListStatus::NotAList)
            EXPECT_EQ(r.message, "'" + path + "' is not an Items List.") << c.name;
    }

    // A missing path and a path that is a folder are told apart as Missing and Unreadable.
    EXPECT_EQ(readItemsListFile(dir + "/none.flst").status, ItemsListStatus::Missing);
    EXPECT_EQ(readItemsListFile(dir).status, ItemsListStatus::Unreadable);

    // Above the limit the file is refused before it is read (a sparse file costs no disk).
    const QString huge = dir + "/huge.flst";
    ASSERT_TRUE(test::putBytes(huge, record));
    // The file grows to one byte past kItemsListMaxBytes, and the message states the limit.
    ASSERT_TRUE(QFile::resize(huge, kItemsListMaxBytes + 1));
    const ItemsListReadResult r = readItemsListFile(huge);
    EXPECT_EQ(r.status, ItemsListStatus::TooLarge);
    EXPECT_TRUE(r.message.contains("larger than 64 MB")) << r.message.toStdString();
}

TEST(ItemsListReader, StopsWhenInterrupted)
{
    const QString path = test::scratchDir() + "/l.flst";
    ASSERT_TRUE(test::putBytes(path, listBytes({rowFor("a", "/a.mp4")})));
    // Every call that must see the interrupt runs between requestInterrupt and clearInterrupt. The
    // flag is cleared before any check, so later tests are not affected by it.
    requestInterrupt();
    const ItemsListReadResult r = readItemsListFile(path);
    ItemsList list;
    list.loadItemsList(path, "l");
    list.model()->appendRow(rowFor("b", "/b.mp4"));
    const bool saved = list.saveGridToFile();
    clearInterrupt();
    // While interrupted, the reader returns no rows and the save fails, so the file keeps the
    // single record it was seeded with.
    EXPECT_EQ(r.status, ItemsListStatus::Interrupted);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_FALSE(saved);
    EXPECT_EQ(test::fileBytes(path), listBytes({rowFor("a", "/a.mp4")}));
}

TEST(ItemsList, KeepsRecordsItDoesNotShow)
{
    test::ScriptedPrompt prompt;
    const QString dir = test::scratchDir();
    const QString here = makeSource(dir + "/here.mp4");
    // A path with a lone CR, and a record on a drive that is not mounted now.
    const QString crName = makeSource(dir + "/two\rlines.mp4");
    const QString away = "/media/offline/away.mp4";
    const QString path = dir + "/keep.flst";
    // Three records: here exists, away sits on a path that does not exist, and crName exists with
    // a CR inside its name.
    QByteArray bytes = listBytes({rowFor("a", here), rowFor("b", away), rowFor("c", crName)});
    // One bad byte in a tag, beside UTF-8 text in another record.
    bytes.replace("a-c13", "Gr\xc3\xbc\xc3\x9f"
                           "e \xff");
    ASSERT_TRUE(test::putBytes(path, bytes));

    ItemsList list;
    list.loadItemsList(path, "keep");
    // Only the two records with existing sources are shown, in file order. The away record goes to
    // hiddenRows instead.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.model()->text(0, COL_TAG_TITLE), QString::fromUtf8("Grüße ÿ"));
    EXPECT_EQ(list.model()->text(1, COL_SOURCE), crName);
    ASSERT_EQ(list.hiddenRows().size(), 1);
    EXPECT_EQ(list.hiddenRows().at(0)[COL_SOURCE], away);

    list.markAllItems(false); // a save: the hidden record is written back after the shown rows
    ItemsList again;
    again.loadItemsList(path, "keep");
    ASSERT_EQ(again.rowCount(), 2);
    EXPECT_EQ(again.model()->text(0, COL_TAG_TITLE), QString::fromUtf8("Grüße ÿ"));
    EXPECT_EQ(again.model()->text(1, COL_SOURCE), crName);
    // Row 1 reads unmarked after the reload, which shows the save wrote the new mark as well as
    // keeping the hidden record.
    EXPECT_EQ(again.model()->markIcon(1), int(IconUnmarked));
    ASSERT_EQ(again.hiddenRows().size(), 1);
    EXPECT_EQ(again.hiddenRows().at(0)[COL_SOURCE], away);
    // None of these loads and saves shows a message.
    EXPECT_TRUE(prompt.texts.isEmpty());

    // Remove All clears what the user sees; records not shown stay in the file.
    prompt.answers = {PromptAnswer::Yes};
    again.removeAllItems();
    EXPECT_EQ(again.rowCount(), 0);
    EXPECT_TRUE(QString::fromUtf8(test::fileBytes(path)).contains(away));
}

TEST(ItemsList, AFileThatIsNoListIsToldOnceAndNeverSavedOver)
{
    test::ScriptedPrompt prompt;
    const QString dir = test::scratchDir();
    const QString src = makeSource(dir + "/s.mp4");
    const QString path = dir + "/letter.flst";
    const QByteArray letter = "Dear friend,\r\nthis is no list.\r\n";
    ASSERT_TRUE(test::putBytes(path, letter));

    ItemsList list;
    list.loadItemsList(path, "letter");
    EXPECT_EQ(list.rowCount(), 0);
    // canSave is false for a file that is not a list. Appending, marking and moving must then
    // leave the letter byte for byte as it was.
    EXPECT_FALSE(list.canSave());
    list.model()->appendRow(rowFor("a", src));
    list.markAllItems(true);
    list.moveDown();
    EXPECT_EQ(test::fileBytes(path), letter);
    // Exactly one message comes from the load and all the later actions together.
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], "'" + path +
                                   "' is not an Items List.\r\n\r\nThe list is shown empty and "
                                   "its file is left as it is.");
}

// Mode 0200 hides nothing from root, so the reader runs as an unprivileged user in a child.
TEST(ItemsList, AnUnreadableListIsNeverSavedOver)
{
    // Only root can switch to another user, so the test is skipped for anyone else.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user (setuid)";
    const QString dir = test::scratchDir();
    const QString src = makeSource(dir + "/s.mp4");
    const QString path = dir + "/locked.flst";
    QList<ItemRow> four;
    for (const char *tag : {"a", "b", "c", "d"})
        four << rowFor(tag, src);
    ASSERT_TRUE(test::putBytes(path, listBytes(four)));
    const uid_t nobody = 65534;
    // The user must reach the folder and could write into it: only reading the list fails.
    for (QString d = dir; d.startsWith(test::tempRoot()); d = QFileInfo(d).path())
        ::chmod(QFile::encodeName(d).constData(), 0711);
    // The folder and the file belong to that user. Mode 0200 lets the owner write the file but not
    // read it.
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), nobody, nobody), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);

    // The child drops to the other user. Results go back through exit codes, because expectations
    // recorded in the child never reach the parent's gtest.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because once the user id is dropped the process may no
        // longer change its group.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(10);
        test::ScriptedPrompt prompt;
        ItemsList list;
        list.loadItemsList(path, "locked");
        list.model()->appendRow(rowFor("new", src));
        const bool saved = list.saveGridToFile();
        const bool told = prompt.texts.size() == 1 &&
                          prompt.texts[0].startsWith("Cannot open the Items List '" + path + "': ");
        ::_exit(saved ? 11 : told ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setuid failed, 11: saved over, 12: not told once";
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(test::fileBytes(path), listBytes(four));
}

TEST(ItemsList, TwoProgramsOnOneListKeepEachOthersAdditions)
{
    const QString dir = test::scratchDir();
    const QString a = makeSource(dir + "/a.mp4"), b = makeSource(dir + "/b.mp4");
    const QString c = makeSource(dir + "/c.mp4");
    const QString path = dir + "/shared.flst";
    ASSERT_TRUE(test::putBytes(path, listBytes({rowFor("a", a)})));

    ItemsList first, second;
    first.loadItemsList(path, "shared");
    second.loadItemsList(path, "shared");
    // Both lists loaded {a}. The first saves a,b, and the second then saves while knowing only a
    // and c.
    first.model()->appendRow(rowFor("b", b));
    ASSERT_TRUE(first.saveGridToFile());
    second.model()->appendRow(rowFor("c", c));
    ASSERT_TRUE(second.saveGridToFile());

    const auto sources = [](const ItemsList &l) {
        QStringList out;
        for (int r = 0; r < l.rowCount(); ++r)
            out << l.model()->text(r, COL_SOURCE);
        return out;
    };
    // The second list shows its own rows first and then the b it did not know, both in memory and
    // on disk.
    EXPECT_EQ(sources(second), (QStringList{a, c, b}));
    EXPECT_EQ(second.statusText(1), "3 Items.");
    ItemsList reread;
    reread.loadItemsList(path, "shared");
    EXPECT_EQ(sources(reread), (QStringList{a, c, b}));

    // The first one's next save takes the second one's addition in turn, once.
    first.markAllItems(true);
    // The first list's next save adds c after its own rows, and a second save adds nothing more.
    EXPECT_EQ(sources(first), (QStringList{a, b, c}));
    first.markAllItems(true);
    EXPECT_EQ(first.rowCount(), 3);
}

TEST(ItemsList, AFailedSaveIsToldOnceAndKeepsTheFile)
{
    test::ScriptedPrompt prompt;
    const QString dir = test::scratchDir() + "/disk";
    // A small mounted disk makes the later large save run out of space. Where it cannot be
    // mounted, the test is skipped with the reason.
    test::SmallDisk disk(dir, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString src = makeSource(test::scratchDir() + "/s.mp4");
    const QString path = dir + "/list.flst";
    ItemsList list;
    list.loadItemsList(path, "list");
    for (int i = 0; i < 5; ++i)
        list.model()->appendRow(rowFor(QString::number(i), src));
    ASSERT_TRUE(list.saveGridToFile());
    const QByteArray five = test::fileBytes(path);

    ItemRow big = rowFor("big", src);
    big[COL_TAG_COMMENT] = QString(100 * 1024, 'x'); // more than the disk holds
    list.model()->appendRow(big);
    EXPECT_FALSE(list.saveGridToFile());
    // moveToFirst after the failed save must neither change the file nor show the failure a second
    // time.
    list.moveToFirst();
    EXPECT_EQ(test::fileBytes(path), five);
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], "Cannot save the Items List '" + path +
                                   "': No space left on device.\r\n\r\nThe file is left as it "
                                   "was.");

    // Once a save works again, the next failure is told again.
    list.model()->removeRowsAt({list.rowCount() - 1});
    EXPECT_TRUE(list.saveGridToFile());
    list.model()->appendRow(big);
    EXPECT_FALSE(list.saveGridToFile());
    EXPECT_EQ(prompt.texts.size(), 2);
}

} // namespace
