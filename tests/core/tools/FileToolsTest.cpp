/*
 * Tests FileTools, which joins a list of source files into one destination or copies a single
 * file, and reports through signals after the starting call has returned. Each test sets the
 * sources, destination and buffer size, starts the operation, records every signal through
 * listen() and waits for finished. The checks cover the bytes written, the progress steps per
 * buffer, the error codes and texts, and the kept destination with no temporary file left after a
 * failed or aborted run. One test also checks that sizes past 2 GiB do not wrap.
 */
#include "core/tools/FileTools.h"

#include "QtPrinters.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qm {
namespace {

// Everything one operation said, in the order it arrived on the test's thread.
struct Heard {
    QStringList events; // "progress 2 50 4096", "done", "aborted", "error -5 ..."
    // One entry per progress signal: the byte position reached within the current source.
    QList<qint64> positions;
    // Holds finished's argument, and stays 1 until finished arrives.
    int result = 1;
    bool finished = false;
};

void listen(FileTools &tools, Heard &heard)
{
    // Every connection uses `tools` as its context, so it ends with tools. The progress strings
    // keep only the file number and percent.
    QObject::connect(&tools, &FileTools::progressFileJoin, &tools,
                     [&heard](const QString &, int file, int percent, qint64 position) {
                         heard.events << QStringLiteral("progress %1 %2").arg(file).arg(percent);
                         heard.positions << position;
                     });
    QObject::connect(&tools, &FileTools::progressFileCopy, &tools,
                     [&heard](const QString &, int percent, qint64 position) {
                         heard.events << QStringLiteral("copy %1").arg(percent);
                         heard.positions << position;
                     });
    QObject::connect(&tools, &FileTools::done, &tools, [&heard] { heard.events << "done"; });
    QObject::connect(&tools, &FileTools::aborted, &tools, [&heard] { heard.events << "aborted"; });
    QObject::connect(&tools, &FileTools::error, &tools, [&heard](int code, const QString &text) {
        heard.events << QStringLiteral("error %1 %2").arg(code).arg(text);
    });
    // The tests wait on this flag and then read `events`, so every other signal is expected before
    // finished.
    QObject::connect(&tools, &FileTools::finished, &tools, [&heard](int result) {
        heard.result = result;
        heard.finished = true;
    });
}

// Bytes that never repeat at a buffer's distance: a step of 7 runs through all 256 values, and
// the extra one every 251 bytes (a prime, so no power-of-two buffer size is a multiple of the
// period) shifts each run, so a buffer written twice, dropped or out of order shows as a
// difference. Files made from different first bytes differ from their first byte on.
QByteArray pattern(int size, char firstByte)
{
    constexpr int kStep = 7;
    constexpr int kShiftEvery = 251;
    QByteArray bytes(size, Qt::Uninitialized);
    // Char arithmetic wraps at 256. For example, pattern(3, 'a') gives 'a', 'h', 'o' (97, 104,
    // 111), and from i = 251 on every byte gets 1 more.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(firstByte + i * kStep + i / kShiftEvery);
    return bytes;
}

// A file list entry of a case: a name in the scratch folder and its bytes; no bytes and
// `missing` leaves the file out.
struct Source {
    QString name;
    QByteArray bytes;
    // A missing source's path is still added to the file list.
    bool missing = false;
};

struct JoinCase {
    const char *name;
    std::vector<Source> sources;
    qint64 bufferSize;
    QString destinationName; // below the scratch folder
    QStringList expectedEvents;
    int expectedResult;
    bool abortOnFirstProgress = false;
};

const QByteArray kOld = QByteArrayLiteral("the destination as it was before");

// The destination starts as kOld, so every case shows whether it was replaced or left alone.
TEST(FileToolsTest, JoinsFilesByteForByteOrLeavesTheDestinationAlone)
{
    const QByteArray a = pattern(10000, 'a'); // 8192 + 1808
    const QByteArray b = pattern(4096, 'b');  // exactly one 4096 step
    const QByteArray c = pattern(5, 'c');
    // At 8 MiB, the abort lands long before the end.
    const QByteArray big = pattern(8 << 20, 'z');
    // Each percent is the position within the current file over that file's size, rounded: 4096 of
    // 10000 gives 41 and 8192 gives 82. A one-step or 5-byte file reports only 100, and a
    // zero-length file reports nothing.
    const std::vector<JoinCase> cases = {
        {"empty list", {}, 4096, "out.bin", {"error -2 Nothing to join"}, -2},
        {"one file", {{"a", a}}, 8192, "out.bin", {"progress 1 82", "progress 1 100", "done"}, 0},
        {"many files with an exact multiple of the step",
         {{"b", b}, {"c", c}, {"a2", a}},
         4096,
         "out.bin",
         {"progress 1 100", "progress 2 100", "progress 3 41", "progress 3 82", "progress 3 100",
          "done"},
         0},
        {"a zero-length file adds nothing and says nothing",
         {{"c", c}, {"empty", {}}, {"b", b}},
         4096,
         "out.bin",
         {"progress 1 100", "progress 3 100", "done"},
         0},
        {"a missing file stops the join",
         {{"c", c}, {"gone", {}, true}, {"b", b}},
         4096,
         "out.bin",
         {"progress 1 100", "error -5 Cannot open source file:-1"},
         -5},
        {"a destination that cannot be written",
         {{"c", c}},
         4096,
         "c/out.bin", // "c" is a file, not a folder
         {"error -4 Cannot open detination file:-1"},
         -4},
        {"no destination",
         {{"c", c}},
         4096,
         "",
         {"error -1 Destination file is not deaclered"},
         -1},
        {"buffer size 0 joins in 8192-byte steps",
         {{"a", a}},
         0,
         "out.bin",
         {"error -3 Buffer size has not set. Set to 8192", "progress 1 82", "progress 1 100",
          "done"},
         0},
        {"abort after the first buffer", {{"big", big}, {"c", c}}, 4096, "out.bin", {}, 0, true},
    };

    for (const JoinCase &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QString dir = test::scratchDir();
        QByteArray expected;
        FileTools tools;
        tools.init();
        for (const Source &s : tc.sources) {
            const QString path = dir + '/' + s.name;
            if (!s.missing) {
                ASSERT_TRUE(test::putBytes(path, s.bytes));
                expected += s.bytes;
            }
            // A missing source's path is still added, so filesCounter counts it.
            tools.filesAdd(path);
        }
        EXPECT_EQ(tools.filesCounter(), int(tc.sources.size()));
        const QString destination =
            tc.destinationName.isEmpty() ? QString() : dir + '/' + tc.destinationName;
        // Only "out.bin" can be created in the folder. "c/out.bin" lies under a file and "" names
        // nothing, so neither gets old contents.
        const bool destinationCanExist = tc.destinationName == QLatin1String("out.bin");
        if (destinationCanExist)
            ASSERT_TRUE(test::putBytes(destination, kOld));
        tools.setDestinationFile(destination);
        tools.setBufferSize(tc.bufferSize);

        Heard heard;
        listen(tools, heard);
        // Aborting inside the first progress handler stops the join after its first buffer.
        if (tc.abortOnFirstProgress)
            QObject::connect(&tools, &FileTools::progressFileJoin, &tools,
                             [&tools] { tools.abort(); });
        // joinFiles returns once the operation starts; the outcome comes by signal.
        ASSERT_TRUE(tools.joinFiles());
        EXPECT_FALSE(tools.joinFiles()) << "a second operation must not start while one runs";
        ASSERT_TRUE(test::waitUntil([&] { return heard.finished; }));
        EXPECT_FALSE(tools.isRunning());
        EXPECT_EQ(heard.result, tc.expectedResult);

        // With 4096 of 8 MiB, the first percent is 4096 × 100 / 8388608 = 0.05, shown as 0. After
        // "aborted" the operation still emits "done".
        if (tc.abortOnFirstProgress) {
            ASSERT_GE(heard.events.size(), 3);
            EXPECT_EQ(heard.events.first(), "progress 1 0");
            EXPECT_EQ(heard.events.mid(heard.events.size() - 2), QStringList({"aborted", "done"}));
            EXPECT_LT(heard.positions.last(), big.size()) << "the copy went on after Abort";
        } else {
            EXPECT_EQ(heard.events, tc.expectedEvents);
        }

        // An aborted join also ends with "done", so it is excluded here; a failed or aborted join
        // must leave kOld.
        const bool succeeded = heard.events.endsWith("done") && !tc.abortOnFirstProgress;
        if (destinationCanExist)
            EXPECT_EQ(test::fileBytes(destination), succeeded ? expected : kOld);
        // Nothing but the sources and the destination: no temporary file left behind.
        QStringList names;
        for (const Source &s : tc.sources)
            if (!s.missing)
                names << s.name;
        if (destinationCanExist)
            names << tc.destinationName;
        // Sorted before the comparison with the folder's entries.
        names.sort();
        names.removeDuplicates();
        EXPECT_EQ(test::folderEntries(dir), names);
    }
}

TEST(FileToolsTest, BufferSizeZeroStepsBy8192)
{
    const QString dir = test::scratchDir();
    ASSERT_TRUE(test::putBytes(dir + "/a", pattern(20000, 'q')));
    FileTools tools;
    tools.init();
    tools.filesAdd(dir + "/a");
    tools.setDestinationFile(dir + "/out");
    tools.setBufferSize(0);
    Heard heard;
    listen(tools, heard);
    ASSERT_TRUE(tools.joinFiles());
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished; }));
    // With buffer size 0 the steps are 8192 bytes, and the last step is cut at the file's end:
    // 8192, 16384, 20000.
    EXPECT_EQ(heard.positions, QList<qint64>({8192, 16384, 20000}));
}

TEST(FileToolsTest, CopyFileCopiesOneFileAndReportsCopyProgress)
{
    const QString dir = test::scratchDir();
    const QByteArray bytes = pattern(9000, 'k');
    ASSERT_TRUE(test::putBytes(dir + "/src", bytes));
    ASSERT_TRUE(test::putBytes(dir + "/dst", kOld));
    // copyFile runs here without init.
    FileTools tools;
    tools.setBufferSize(4096);
    Heard heard;
    listen(tools, heard);
    ASSERT_TRUE(tools.copyFile(dir + "/src", dir + "/dst"));
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished; }));
    // 4096 of 9000 is 45.5, shown as 46, and 8192 of 9000 is 91.02, shown as 91.
    EXPECT_EQ(heard.events, QStringList({"copy 46", "copy 91", "copy 100", "done"}));
    EXPECT_EQ(heard.positions, QList<qint64>({4096, 8192, 9000}));
    EXPECT_EQ(test::fileBytes(dir + "/dst"), bytes);

    // A missing source: the error, and the destination as it was.
    Heard again;
    FileTools second;
    second.setBufferSize(4096);
    listen(second, again);
    // copyFile still starts when the source is missing; the failure arrives as the -5 error.
    ASSERT_TRUE(second.copyFile(dir + "/missing", dir + "/dst"));
    ASSERT_TRUE(test::waitUntil([&] { return again.finished; }));
    EXPECT_EQ(again.events, QStringList({"error -5 Cannot open source file:-1"}));
    // The destination keeps the previous copy's bytes.
    EXPECT_EQ(test::fileBytes(dir + "/dst"), bytes);
}

TEST(FileToolsTest, AFullDiskStopsWithTheSystemErrorAndKeepsTheOldDestination)
{
    const QString dir = test::scratchDir();
    const QString small = dir + "/small";
    test::SmallDisk disk(small, 256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    ASSERT_TRUE(test::putBytes(small + "/joined", kOld));
    // 400000 bytes of sources in all, for a join that runs the small disk full.
    ASSERT_TRUE(test::putBytes(dir + "/a", pattern(200000, 'a')));
    ASSERT_TRUE(test::putBytes(dir + "/b", pattern(200000, 'b')));
    FileTools tools;
    tools.init();
    tools.filesAdd(dir + "/a");
    tools.filesAdd(dir + "/b");
    tools.setDestinationFile(small + "/joined");
    tools.setBufferSize(24576);
    Heard heard;
    listen(tools, heard);
    ASSERT_TRUE(tools.joinFiles());
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished; }));
    EXPECT_EQ(heard.result, FileTools::Failed);
    ASSERT_FALSE(heard.events.isEmpty());
    // The error code is the system's ENOSPC value itself.
    EXPECT_TRUE(heard.events.last().startsWith(QStringLiteral("error %1 ").arg(ENOSPC)))
        << heard.events.last().toStdString();
    EXPECT_FALSE(heard.events.contains("done"));
    EXPECT_EQ(test::fileBytes(small + "/joined"), kOld);
    // No partial or temporary file stays beside the old destination.
    EXPECT_EQ(test::folderEntries(small), QStringList({"joined"}));
}

// A source of more than 2 GiB (sparse, so it costs no disk) joined after a small file: the
// sizes and positions must not wrap at 32 bits.
TEST(FileToolsTest, JoinsAFileLargerThanTwoGigabytes)
{
    const QString dir = test::scratchDir();
    // 2 GiB + 12345 is 2147495993 bytes, past the largest 32-bit signed value.
    constexpr qint64 kLarge = (qint64(2) << 30) + 12345;
    struct statvfs fs {};
    // f_bavail × f_frsize is the free space open to unprivileged users. The joined copy needs
    // kLarge plus 512 MiB of headroom.
    if (::statvfs(QFile::encodeName(dir).constData(), &fs) != 0 ||
        qint64(fs.f_bavail) * qint64(fs.f_frsize) < kLarge + (qint64(512) << 20))
        GTEST_SKIP() << "needs about 2.5 GiB free in the test's temporary folder for the output";

    const QByteArray head = pattern(1000, 'h');
    ASSERT_TRUE(test::putBytes(dir + "/head", head));
    const QString largePath = dir + "/large";
    // Marks at the start, across the 2 GiB line and at the very end; zeros elsewhere.
    const std::vector<std::pair<qint64, QByteArray>> marks = {
        {0, "first"},
        {(qint64(2) << 30) - 3, "across-2GiB"},
        {kLarge - 4, "last"},
    };
    {
        // POSIX calls let ftruncate set the size and leave a hole instead of writing 2 GiB.
        const int fd = ::open(QFile::encodeName(largePath).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kLarge), 0);
        // The 11-byte middle mark runs from 2147483645 to 2147483655, across 2^31.
        for (const auto &[offset, bytes] : marks)
            ASSERT_EQ(::pwrite(fd, bytes.constData(), bytes.size(), offset), bytes.size());
        ::close(fd);
    }

    FileTools tools;
    tools.init();
    tools.filesAdd(dir + "/head");
    tools.filesAdd(largePath);
    tools.setDestinationFile(dir + "/joined");
    // Steps through the sources in 8 MiB buffers.
    tools.setBufferSize(8 << 20);
    Heard heard;
    listen(tools, heard);
    ASSERT_TRUE(tools.joinFiles());
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished; }));
    ASSERT_EQ(heard.result, 0) << heard.events.join('\n').toStdString();
    // The last position equals the large file's own size, so positions count within each source
    // and do not wrap.
    EXPECT_EQ(heard.positions.last(), kLarge);
    EXPECT_EQ(heard.events.last(), "done");

    QFile joined(dir + "/joined");
    ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
    EXPECT_EQ(joined.size(), head.size() + kLarge);
    EXPECT_EQ(joined.read(head.size()), head);
    for (const auto &[offset, bytes] : marks) {
        ASSERT_TRUE(joined.seek(head.size() + offset));
        EXPECT_EQ(joined.read(bytes.size()), bytes) << "at " << offset;
    }
    // 3 << 29 is 1.5 GiB, inside the hole, which reads back as zeros.
    ASSERT_TRUE(joined.seek(head.size() + (qint64(3) << 29)));
    EXPECT_EQ(joined.read(16), QByteArray(16, '\0'));
    joined.close();
    // Removed at once to give back the space.
    QFile::remove(dir + "/joined");
    QFile::remove(largePath);
}

} // namespace
} // namespace qm
