/*
 * Checks the notes file. saveNotes writes the text with CRLF line ends and one closing line end,
 * and loadNotes returns a NotesLoad holding a status, the text, a message for the user and
 * canSave(). Files that hold binary data, exceed the size limit or are not regular files come back
 * with no text and canSave() false, and their bytes on disk are left unchanged. A load made while
 * an interrupt is requested also comes back with no text and canSave() false, but with no message.
 * Local helpers write raw bytes and read whole files, so the results can be compared byte for
 * byte.
 */
#include "SmallDisk.h"
#include "TestEnvironment.h"

#include "core/common/Interruption.h"
#include "core/settings/NotesFile.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes each case's bytes replace whatever an earlier case left at the same path.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(NotesFile, TextIsSavedWithCrLfAndLoadsBackUnchanged)
{
    // Each \n becomes CRLF and one CRLF is added at the end, so "" saves as a single CRLF and
    // "a\n" saves as "a\r\nr\n" with the CR before each LF; loading drops exactly that closing
    // line end, so the text comes back unchanged.
    const struct {
        QString text;
        QByteArray file;
    } cases[] = {
        {"a\nb", "a\r\nb\r\n"},
        {"", "\r\n"},
        {"\n", "\r\n\r\n"},
        {"a\n", "a\r\n\r\n"},
        {QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), "caf\xc3\xa9 \xe2\x82\xac\r\n"},
    };
    // This is the default path; the cases write to a scratch path so the app folder is left alone.
    EXPECT_EQ(notesFilePath(), test::appDir() + "/Notes");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = test::scratchDir() + "/Notes";
        ASSERT_TRUE(saveNotes(c.text, path));
        EXPECT_EQ(bytesOf(path), c.file);
        const NotesLoad load = loadNotes(path);
        EXPECT_EQ(load.status, NotesLoadStatus::Loaded);
        EXPECT_EQ(load.text, c.text);
        EXPECT_TRUE(load.message.isEmpty());
    }
}

TEST(NotesFile, FirstLoadMakesAnEmptyFileAndOldFilesKeepTheirLetters)
{
    const QString path = test::scratchDir() + "/Notes";
    // A file that does not exist yet is created empty and reported as Created, and saving to it is
    // allowed.
    NotesLoad load = loadNotes(path);
    EXPECT_EQ(load.status, NotesLoadStatus::Created);
    EXPECT_TRUE(load.canSave());
    EXPECT_EQ(load.text, "");
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);

    // A file written in a single-byte code page, with lone CR line ends.
    writeBytes(path, "caf\xe9\rline 2\r");
    load = loadNotes(path);
    EXPECT_EQ(load.status, NotesLoadStatus::Loaded);
    // Bytes that are not valid UTF-8 are decoded with a single-byte code page, lone CRs become \n,
    // and the closing CR is dropped just like a closing CRLF.
    EXPECT_EQ(load.text, QString::fromUtf8("caf\xc3\xa9\nline 2"));
}

// Files the window cannot show are told and never written over: canSave() is false.
TEST(NotesFile, FilesThatCannotBeShownAreLeftAlone)
{
    const QString dir = test::scratchDir();
    const struct {
        const char *label;
        QByteArray bytes;
        qint64 limit;
        NotesLoadStatus status;
        const char *told;
    } cases[] = {
        {"binary", QByteArray("text\0more", 9), kNotesSizeLimit, NotesLoadStatus::NotText,
         "is not a text file"},
        {"too large", QByteArray(101, 'x'), 100, NotesLoadStatus::TooLarge, "is too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir + "/Notes";
        writeBytes(path, c.bytes);
        const NotesLoad load = loadNotes(path, c.limit);
        EXPECT_EQ(load.status, c.status);
        EXPECT_FALSE(load.canSave());
        EXPECT_TRUE(load.text.isEmpty());
        // The message names both the path and the reason, so the user can tell which file was
        // refused.
        EXPECT_TRUE(load.message.contains(path)) << load.message.toStdString();
        EXPECT_TRUE(load.message.contains(c.told)) << load.message.toStdString();
        EXPECT_EQ(bytesOf(path), c.bytes);
    }
    // Exactly at the limit is still shown.
    writeBytes(dir + "/Notes", QByteArray(100, 'x'));
    // The size check is strictly greater than the limit: 101 bytes over a limit of 100 are
    // refused, while 100 bytes load.
    EXPECT_EQ(loadNotes(dir + "/Notes", 100).status, NotesLoadStatus::Loaded);

    // A folder where the file should be, or a pipe that no one writes to (a read would wait
    // for ever).
    EXPECT_EQ(loadNotes(dir).status, NotesLoadStatus::Unreadable);
    const QString pipe = dir + "/pipe";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const NotesLoad piped = loadNotes(pipe);
    // The pipe is refused by its file type, with the text "not a regular file", so no read on it
    // is ever tried.
    EXPECT_EQ(piped.status, NotesLoadStatus::Unreadable);
    EXPECT_TRUE(piped.message.contains("not a regular file")) << piped.message.toStdString();

    // The program is stopping: nothing is loaded, nothing told, nothing saved later.
    requestInterrupt();
    const NotesLoad stopped = loadNotes(dir + "/Notes");
    // The interrupt is cleared straight away so that later loads and later tests are not stopped
    // as well.
    clearInterrupt();
    EXPECT_EQ(stopped.status, NotesLoadStatus::Interrupted);
    EXPECT_FALSE(stopped.canSave());
    EXPECT_TRUE(stopped.message.isEmpty());
}

TEST(NotesFile, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    const QString folder = test::scratchDir() + "/disk";
    // SmallDisk mounts a small file system at the folder; when it cannot be mounted, for example
    // without the needed rights, the test is skipped.
    test::SmallDisk disk(folder, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = folder + "/Notes";
    ASSERT_TRUE(saveNotes("old notes", path));
    QString error;
    EXPECT_FALSE(saveNotes(QString(200 * 1024, 'n'), path, &error));
    EXPECT_EQ(error, "No space left on device");
    // The save of 200 KiB fails with the system's error text, and the file still holds the earlier
    // content, so a failed save never leaves the file cut short.
    EXPECT_EQ(bytesOf(path), "old notes\r\n");
}

} // namespace
