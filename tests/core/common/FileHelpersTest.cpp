/*
 * Exercises the low-level file helpers against a scratch folder: existence and folder checks,
 * nested folder creation with errno results, UTF-8 text files with CR LF line ends, the capped
 * path history, raw handle file access and the shell opener hook. Failed writes are expected to
 * leave the old file as it was, with no temporary files left behind. Bytes are put down and read
 * back through putBytes and fileBytes, so each check sees exactly what is on disk.
 */
#include "QtPrinters.h"
#include "RecordingShellOpener.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/RawFile.h"
#include "core/common/ShellOpen.h"
#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace qm;

using test::fileBytes;
using test::putBytes;

TEST(FileSystem, ExistsAndIsFolder)
{
    const QString dir = test::scratchDir();
    ASSERT_TRUE(putBytes(dir + "/clip.avi", "x"));
    ASSERT_TRUE(putBytes(dir + "/.hidden.avi", "x"));
    EXPECT_TRUE(fileExists(dir + "/clip.avi"));
    EXPECT_TRUE(fileExists(dir + "/.hidden.avi"));
    // fileExists is false for a folder, and an empty path is neither a file nor a folder.
    EXPECT_FALSE(fileExists(dir));
    EXPECT_FALSE(fileExists(dir + "/missing"));
    EXPECT_FALSE(fileExists(QString()));
    EXPECT_TRUE(isFolder(dir));
    // isFolder accepts the same folder with a trailing slash.
    EXPECT_TRUE(isFolder(dir + "/"));
    EXPECT_FALSE(isFolder(dir + "/clip.avi"));
    EXPECT_FALSE(isFolder(dir + "/missing"));
}

TEST(FileSystem, createFolderPath)
{
    const QString dir = test::scratchDir();
    // createFolderPath returns 0 or an errno value; it makes every missing level, and a doubled
    // slash counts as a single separator.
    EXPECT_EQ(createFolderPath(dir + "/a/b/c/"), 0);
    EXPECT_TRUE(isFolder(dir + "/a/b/c"));
    EXPECT_EQ(createFolderPath(dir + "/a//b/d"), 0);
    EXPECT_TRUE(isFolder(dir + "/a/b/d"));
    // An existing folder: success, nothing made.
    EXPECT_EQ(createFolderPath(dir + "/a"), 0);
    // The only entry under a is b, which shows the call on an existing folder made nothing new.
    EXPECT_EQ(QDir(dir + "/a").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);

    // A file in the way stops at that piece; what was made before stays.
    ASSERT_TRUE(putBytes(dir + "/file", "x"));
    EXPECT_EQ(createFolderPath(dir + "/file/sub"), EEXIST);
    EXPECT_FALSE(isFolder(dir + "/file/sub"));
    // Asking for the file's own path also gives EEXIST, because a file is not a folder; an empty
    // path gives ENOENT.
    EXPECT_EQ(createFolderPath(dir + "/file"), EEXIST);
    EXPECT_EQ(createFolderPath(QString()), ENOENT);

    // Taking write permission away from a makes the next level impossible to create; write
    // permission is restored at the end of the test.
    QFile::setPermissions(dir + "/a", QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root ignores permissions
        EXPECT_EQ(createFolderPath(dir + "/a/new/deeper"), EACCES);
    }
    QFile::setPermissions(dir + "/a", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TextFile, WritesUtf8WithCrLfAndReadsBack)
{
    const QString path = test::scratchDir() + "/notes";
    // Each row holds the text to write, the exact bytes expected on disk and the text that reads
    // back.
    const struct {
        QString text;
        QByteArray bytes;
        QString readBack;
    } rows[] = {
        {"a", "a\r\n", "a"},
        {"ab", "ab\r\n", "ab"},
        {"one\r\ntwo", "one\r\ntwo\r\n", "one\r\ntwo"},
        {QString::fromUtf8("Grüße ✓"),
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x9c\x93\r\n",
         QString::fromUtf8("Grüße ✓")},
        {"", "\r\n", "\r\n"}, // one empty line reads back as CR LF
    };
    // Every row rewrites the same file, so each check sees only that row's content; a single
    // trailing CR LF added on write is dropped again on read.
    for (const auto &r : rows) {
        ASSERT_TRUE(writeTextFile(r.text, path));
        EXPECT_EQ(fileBytes(path), r.bytes) << r.text.toStdString();
        EXPECT_EQ(readTextFile(path), r.readBack) << r.text.toStdString();
    }
    // A file that does not exist reads as an empty string.
    EXPECT_EQ(readTextFile(path + ".missing"), QString());
}

TEST(TextFile, LineRules)
{
    const QString path = test::scratchDir() + "/lines";
    const struct {
        QByteArray bytes;
        QStringList lines;
    } rows[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},                            // a lone CR ends a line
        {"a\nb\r\n", {"a\nb"}},                            // a lone LF stays in the line
        {"a\r\r\nb", {"a", "", "b"}},                      // CR then CR LF: an empty line between
        {"\xef\xbb\xbfx\r\n", {"x"}},                      // byte order mark dropped
        {"caf\xe9\r\n", {QString::fromLatin1("caf\xe9")}}, // not UTF-8: read as Latin-1
        // Only the bad byte is read as Latin-1; valid UTF-8 around it stays UTF-8.
        {"\xc3\xbc \xff \xe2\x9c\x93", {QString::fromUtf8("\xc3\xbc \xc3\xbf \xe2\x9c\x93")}},
    };
    // readTextLines splits on CR LF or a lone CR, keeps a lone LF inside the line and drops one
    // final terminator; an empty file gives no lines, but a lone CR LF gives one empty line.
    for (const auto &r : rows) {
        ASSERT_TRUE(putBytes(path, r.bytes));
        EXPECT_EQ(readTextLines(path), r.lines) << r.bytes.toStdString();
    }
}

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    const QString dir = test::scratchDir();
    ASSERT_TRUE(writeTextFile("old", dir + "/keep"));
    // A missing parent folder, a folder as the target and an empty path must all make the write
    // fail.
    EXPECT_FALSE(writeTextFile("new", dir + "/missing-folder/keep"));
    EXPECT_FALSE(writeTextFile("new", dir)); // a folder is no text file
    EXPECT_FALSE(writeFileAtomically(QString(), "x"));
    // After those failures the earlier file still holds its old text.
    EXPECT_EQ(readTextFile(dir + "/keep"), "old");
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"keep"});
}

TEST(PathHistory, LoadCreatesTheFileAndSaveKeepsNewestFirst)
{
    const QString file = test::scratchDir() + "/PathHistory";
    // Loading a history that is not there creates the file and returns an empty list.
    EXPECT_TRUE(loadPathHistory(file).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));

    savePathHistory("/b/", file);
    savePathHistory("/a/", file);
    // Each save puts its folder first, and the file holds one CR LF terminated line per entry.
    EXPECT_EQ(loadPathHistory(file), QStringList({"/a/", "/b/"}));
    EXPECT_EQ(fileBytes(file), QByteArray("/a/\r\n/b/\r\n"));
    savePathHistory("/B/", file); // case matters
    savePathHistory("", file);    // not recorded
    EXPECT_EQ(loadPathHistory(file), QStringList({"/B/", "/a/", "/b/"}));
}

// Folders that have gone (an unplugged disk, a removed folder) are not offered first, and are
// kept: the file is not rewritten, and a folder that comes back takes its place again.
TEST(PathHistory, OffersExistingFoldersFirstAndKeepsTheMissingOnes)
{
    const QString root = test::scratchDir();
    const QString file = root + "/PathHistory";
    const QString a = root + "/a/", b = root + "/b/", c = root + "/c/";
    const QString gone1 = root + "/gone1/", gone2 = root + "/gone2/";
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    const QStringList lines{gone1, a, gone2, b, c};
    ASSERT_TRUE(writeTextFile(lines.join("\r\n"), file));
    const QByteArray before = fileBytes(file);

    // Existing folders come first in file order, followed by the missing ones in file order;
    // loadPathHistory still returns the raw file order, and the file bytes are unchanged.
    EXPECT_EQ(offeredPathHistory(file), (QStringList{a, b, gone1, gone2, c}));
    EXPECT_EQ(loadPathHistory(file), lines);
    EXPECT_EQ(fileBytes(file), before);

    ASSERT_TRUE(QDir().mkpath(gone2));
    // Once gone2 exists, it joins the existing group at its place in the file, between a and b.
    EXPECT_EQ(offeredPathHistory(file), (QStringList{a, gone2, b, gone1, c}));
    // None exists: the file order as it is.
    const QString none = test::scratchDir() + "/PathHistory";
    ASSERT_TRUE(writeTextFile("/x/\r\n/y/", none));
    EXPECT_EQ(offeredPathHistory(none), (QStringList{"/x/", "/y/"}));
}

TEST(PathHistory, HoldsSixteenAndMovesAKnownFolderToTheTop)
{
    const QString file = test::scratchDir() + "/PathHistory";
    QStringList sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen << QStringLiteral("/f%1/").arg(i);
    ASSERT_TRUE(writeTextFile(sixteen.join("\r\n"), file));

    savePathHistory("/new/", file);
    // With sixteen entries already stored, a new folder goes on top and the last entry drops off,
    // so the count stays at sixteen.
    QStringList expected = QStringList{"/new/"} + sixteen.mid(0, 15);
    EXPECT_EQ(loadPathHistory(file), expected);

    savePathHistory("/f4/", file); // fifth line moves up, length kept
    expected.removeAll("/f4/");
    expected.prepend("/f4/");
    EXPECT_EQ(loadPathHistory(file), expected);
    EXPECT_EQ(loadPathHistory(file).size(), 16);
}

TEST(PathHistory, AnUnreadableHistoryIsLeftAlone)
{
    const QString file = test::scratchDir() + "/PathHistory";
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    savePathHistory("/a/", file);
    // Saving into a path that is a folder does nothing; loading from it yields an empty list, and
    // the folder stays in place.
    EXPECT_TRUE(loadPathHistory(file).isEmpty());
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST(PathHistory, DefaultFileLivesInAppDir)
{
    // Without an explicit file, the history lives in the app folder that the test environment sets
    // up.
    EXPECT_EQ(pathHistoryFile(), test::appDir() + "/PathHistory");
    QFile::remove(pathHistoryFile());
    savePathHistory("/x/");
    EXPECT_EQ(loadPathHistory(), QStringList{"/x/"});
}

TEST(RawFile, ReadsWritesSeeksAndReportsClosedHandles)
{
    const QString path = test::scratchDir() + "/raw.bin";
    // Opening a missing file with RawOpenExisting gives handle -1 but keeps the path; reads and
    // writes on that handle then return 0.
    RawFile missing = rawFileOpen(path, RawRead, 0, RawOpenExisting);
    EXPECT_EQ(missing.handle, -1);
    EXPECT_EQ(missing.path, path);
    char byte = 0;
    EXPECT_EQ(rawFileRead(missing, &byte, 1), 0);
    EXPECT_EQ(rawFileWrite(missing, "x", 1), 0);

    RawFile f = rawFileOpen(path, RawRead | RawWrite, 0, RawCreateAlways);
    ASSERT_GE(f.handle, 0);
    EXPECT_EQ(rawFileWrite(f, "hello world", 11), 11);
    EXPECT_EQ(rawFileSize(f), 11);
    EXPECT_EQ(rawFileTell(f), 11);
    // Seeking -5 from the end of 11 bytes lands at offset 6, which the call returns, so the next
    // read gets the 5 bytes of world.
    EXPECT_EQ(rawFileSeek(f, -5, RawSeekOrigin::End), 6);
    char buf[16] = {};
    EXPECT_EQ(rawFileRead(f, buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(rawFileRead(f, buf, 16), 0); // end of file
    rawFileClose(f);
    // Closing resets the handle to -1 and clears the path.
    EXPECT_EQ(f.handle, -1);
    EXPECT_EQ(f.path, QString());

    EXPECT_EQ(rawFileOpen(path, RawWrite, 0, RawCreateNew).handle, -1); // exists
    RawFile readOnly = rawFileOpen(path, RawRead, 0, RawOpenExisting);
    // A write on a read-only handle returns -1, unlike the 0 returned by a handle that never
    // opened.
    EXPECT_EQ(rawFileWrite(readOnly, "x", 1), -1);
    rawFileClose(readOnly);
}

TEST(RawFile, SizesBeyondFourGigabytes)
{
    const QString path = test::scratchDir() + "/sparse.bin";
    RawFile f = rawFileOpen(path, RawWrite, 0, RawCreateNew);
    ASSERT_GE(f.handle, 0);
    const qint64 far = 5LL * 1024 * 1024 * 1024; // sparse: takes no disk space
    EXPECT_EQ(rawFileSeek(f, far, RawSeekOrigin::Begin), far);
    EXPECT_EQ(rawFileWrite(f, "z", 1), 1);
    // Offsets and sizes are 64-bit: a seek past 4 GiB followed by one written byte gives a size of
    // far + 1.
    EXPECT_EQ(rawFileSize(f), far + 1);
    rawFileClose(f);
}

TEST(ShellOpen, GoesToTheInstalledOpenerOnly)
{
    openWithShell("/nowhere/"); // no opener: nothing happens
    test::RecordingShellOpener recorder;
    openWithShell("/out/");
    // Neither an empty path nor anything sent after installShellOpener(nullptr) reaches the
    // recorder, so /out/ is the only folder recorded.
    openWithShell(QString());
    installShellOpener(nullptr);
    openWithShell("/later/");
    EXPECT_EQ(recorder.opened, QStringList{"/out/"});
}
