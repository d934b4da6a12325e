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
    EXPECT_TRUE(FileExists(dir + "/clip.avi"));
    EXPECT_TRUE(FileExists(dir + "/.hidden.avi"));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(FileExists(dir + "/missing"));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(IsFolder(dir));
    EXPECT_TRUE(IsFolder(dir + "/"));
    EXPECT_FALSE(IsFolder(dir + "/clip.avi"));
    EXPECT_FALSE(IsFolder(dir + "/missing"));
}

TEST(FileSystem, CreateFolderPath)
{
    const QString dir = test::scratchDir();
    EXPECT_EQ(CreateFolderPath(dir + "/a/b/c/"), 0);
    EXPECT_TRUE(IsFolder(dir + "/a/b/c"));
    EXPECT_EQ(CreateFolderPath(dir + "/a//b/d"), 0);
    EXPECT_TRUE(IsFolder(dir + "/a/b/d"));
    // An existing folder: success, nothing made.
    EXPECT_EQ(CreateFolderPath(dir + "/a"), 0);
    EXPECT_EQ(QDir(dir + "/a").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);

    // A file in the way stops at that piece; what was made before stays.
    ASSERT_TRUE(putBytes(dir + "/file", "x"));
    EXPECT_EQ(CreateFolderPath(dir + "/file/sub"), EEXIST);
    EXPECT_FALSE(IsFolder(dir + "/file/sub"));
    EXPECT_EQ(CreateFolderPath(dir + "/file"), EEXIST);
    EXPECT_EQ(CreateFolderPath(QString()), ENOENT);

    QFile::setPermissions(dir + "/a", QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root ignores permissions
        EXPECT_EQ(CreateFolderPath(dir + "/a/new/deeper"), EACCES);
    }
    QFile::setPermissions(dir + "/a", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TextFile, WritesUtf8WithCrLfAndReadsBack)
{
    const QString path = test::scratchDir() + "/notes";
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
    for (const auto &r : rows) {
        ASSERT_TRUE(WriteTextFile(r.text, path));
        EXPECT_EQ(fileBytes(path), r.bytes) << r.text.toStdString();
        EXPECT_EQ(ReadTextFile(path), r.readBack) << r.text.toStdString();
    }
    EXPECT_EQ(ReadTextFile(path + ".missing"), QString());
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
    for (const auto &r : rows) {
        ASSERT_TRUE(putBytes(path, r.bytes));
        EXPECT_EQ(ReadTextLines(path), r.lines) << r.bytes.toStdString();
    }
}

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    const QString dir = test::scratchDir();
    ASSERT_TRUE(WriteTextFile("old", dir + "/keep"));
    EXPECT_FALSE(WriteTextFile("new", dir + "/missing-folder/keep"));
    EXPECT_FALSE(WriteTextFile("new", dir)); // a folder is no text file
    EXPECT_FALSE(WriteFileAtomically(QString(), "x"));
    EXPECT_EQ(ReadTextFile(dir + "/keep"), "old");
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"keep"});
}

TEST(PathHistory, LoadCreatesTheFileAndSaveKeepsNewestFirst)
{
    const QString file = test::scratchDir() + "/PathHistory";
    EXPECT_TRUE(LoadPathHistory(file).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));

    SavePathHistory("/b/", file);
    SavePathHistory("/a/", file);
    EXPECT_EQ(LoadPathHistory(file), QStringList({"/a/", "/b/"}));
    EXPECT_EQ(fileBytes(file), QByteArray("/a/\r\n/b/\r\n"));
    SavePathHistory("/B/", file); // case matters
    SavePathHistory("", file);    // not recorded
    EXPECT_EQ(LoadPathHistory(file), QStringList({"/B/", "/a/", "/b/"}));
}

TEST(PathHistory, HoldsSixteenAndMovesAKnownFolderToTheTop)
{
    const QString file = test::scratchDir() + "/PathHistory";
    QStringList sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen << QStringLiteral("/f%1/").arg(i);
    ASSERT_TRUE(WriteTextFile(sixteen.join("\r\n"), file));

    SavePathHistory("/new/", file);
    QStringList expected = QStringList{"/new/"} + sixteen.mid(0, 15);
    EXPECT_EQ(LoadPathHistory(file), expected);

    SavePathHistory("/f4/", file); // fifth line moves up, length kept
    expected.removeAll("/f4/");
    expected.prepend("/f4/");
    EXPECT_EQ(LoadPathHistory(file), expected);
    EXPECT_EQ(LoadPathHistory(file).size(), 16);
}

TEST(PathHistory, AnUnreadableHistoryIsLeftAlone)
{
    const QString file = test::scratchDir() + "/PathHistory";
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    SavePathHistory("/a/", file);
    EXPECT_TRUE(LoadPathHistory(file).isEmpty());
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST(PathHistory, DefaultFileLivesInAppDir)
{
    EXPECT_EQ(PathHistoryFile(), test::appDir() + "/PathHistory");
    QFile::remove(PathHistoryFile());
    SavePathHistory("/x/");
    EXPECT_EQ(LoadPathHistory(), QStringList{"/x/"});
}

TEST(RawFile, ReadsWritesSeeksAndReportsClosedHandles)
{
    const QString path = test::scratchDir() + "/raw.bin";
    RawFile missing = RawFileOpen(path, RawRead, 0, RawOpenExisting);
    EXPECT_EQ(missing.Handle, -1);
    EXPECT_EQ(missing.Path, path);
    char byte = 0;
    EXPECT_EQ(RawFileRead(missing, &byte, 1), 0);
    EXPECT_EQ(RawFileWrite(missing, "x", 1), 0);

    RawFile f = RawFileOpen(path, RawRead | RawWrite, 0, RawCreateAlways);
    ASSERT_GE(f.Handle, 0);
    EXPECT_EQ(RawFileWrite(f, "hello world", 11), 11);
    EXPECT_EQ(RawFileSize(f), 11);
    EXPECT_EQ(RawFileTell(f), 11);
    EXPECT_EQ(RawFileSeek(f, -5, RawSeekOrigin::End), 6);
    char buf[16] = {};
    EXPECT_EQ(RawFileRead(f, buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(RawFileRead(f, buf, 16), 0); // end of file
    RawFileClose(f);
    EXPECT_EQ(f.Handle, -1);
    EXPECT_EQ(f.Path, QString());

    EXPECT_EQ(RawFileOpen(path, RawWrite, 0, RawCreateNew).Handle, -1); // exists
    RawFile readOnly = RawFileOpen(path, RawRead, 0, RawOpenExisting);
    EXPECT_EQ(RawFileWrite(readOnly, "x", 1), -1);
    RawFileClose(readOnly);
}

TEST(RawFile, SizesBeyondFourGigabytes)
{
    const QString path = test::scratchDir() + "/sparse.bin";
    RawFile f = RawFileOpen(path, RawWrite, 0, RawCreateNew);
    ASSERT_GE(f.Handle, 0);
    const qint64 far = 5LL * 1024 * 1024 * 1024; // sparse: takes no disk space
    EXPECT_EQ(RawFileSeek(f, far, RawSeekOrigin::Begin), far);
    EXPECT_EQ(RawFileWrite(f, "z", 1), 1);
    EXPECT_EQ(RawFileSize(f), far + 1);
    RawFileClose(f);
}

TEST(ShellOpen, GoesToTheInstalledOpenerOnly)
{
    OpenWithShell("/nowhere/"); // no opener: nothing happens
    test::RecordingShellOpener recorder;
    OpenWithShell("/out/");
    OpenWithShell(QString());
    installShellOpener(nullptr);
    OpenWithShell("/later/");
    EXPECT_EQ(recorder.opened, QStringList{"/out/"});
}
