/*
 * Runs the watch command as a real child process and checks what it converts, what it refuses and
 * how it exits, along with the record file it keeps in the destination. Watcher starts the
 * command, gathers its standard output as it arrives and sends SIGINT to stop it. Each test waits
 * for text in that output before its next step, so the steps follow what the command has reported.
 * The record tests call WatchRecord's recordText and parseRecord directly, checking a round trip
 * and a set of refused inputs.
 */
#include "CliRun.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "cli/WatchRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace qm {
namespace {

// The scenario name passed with --scenario in every watch run in this file.
const QString kWav = QStringLiteral("Audio WAV - Waveform Audio Format");

// A watch command running in the background, its standard output gathered as it comes.
class Watcher {
public:
    Watcher(const QString &folder, const QString &dest)
    {
        // Standard input is the null device, so the child reads nothing from the test's own input.
        m_process.setStandardInputFile(QProcess::nullDevice());
        // start does not wait; the first waitFor call is what blocks until output appears.
        m_process.start(cliPath(), {"watch", folder, "--scenario", kWav, "--dest", dest});
    }
    ~Watcher()
    {
        // A command still running when the Watcher goes out of scope, including after a failed
        // ASSERT, is killed and reaped before the test moves on.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until the output holds `text` `count` times; false when the program ended first.
    bool waitFor(const QString &text, int count = 1)
    {
        // Counts occurrences in everything gathered so far, so a count of 2 means two in total,
        // not two more after this call. Each wait for new output is capped at 60 seconds.
        while (m_out.count(text) < count) {
            // waitForReadyRead gives false on a timeout or once the process has ended, and that
            // ends the wait with false.
            if (!m_process.waitForReadyRead(60000))
                return false;
            m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        }
        return true;
    }
    // Ctrl-C: the exit status, -1 when it did not end normally.
    int interrupt()
    {
        ::kill(pid_t(m_process.processId()), SIGINT);
        // After SIGINT the command must finish by itself within 60 seconds, otherwise the result
        // is -1.
        if (!m_process.waitForFinished(60000))
            return -1;
        // Output written after the last waitFor is collected here, so out() holds the final lines.
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        // A process ended by the signal itself is not a normal exit and gives -1, so a status of 0
        // or 1 shows the command caught SIGINT and exited on its own.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QString &out() const { return m_out; }
    const QString &err() const { return m_err; }

private:
    QProcess m_process;
    QString m_out, m_err;
};

double durationOf(const QString &path)
{
    QString out;
    test::runTool(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path},
                  &out);
    return out.trimmed().toDouble();
}

// The files there at the start and one copied in slowly are converted once each, the slow one
// only when it is complete; the command's own outputs, hidden files and a failing file are
// never converted (again); a restart converts only what is new.
TEST(WatchTest, ConvertsEachCompleteFileOnceAndNeverItsOwnOutputs)
{
    // A two-second audio-only clip, copied below under several names.
    const QString tone =
        test::makeClip(QStringLiteral("tone.wav"), 2.0, test::ClipStreams::AudioOnly);
    const QString folder = test::scratchDir();
    const QString dest = folder + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(dest));
    // Sets up each case the command must handle: early.wav present at the start, a hidden file, a
    // file already in dest, a symbolic link in the watched folder that points into dest, and
    // bad.wav holding 4096 'z' bytes that cannot be decoded.
    ASSERT_TRUE(QFile::copy(tone, folder + "/early.wav"));
    ASSERT_TRUE(QFile::copy(tone, folder + "/.hidden.wav"));
    ASSERT_TRUE(QFile::copy(tone, dest + "/older.wav"));
    ASSERT_TRUE(QFile::link(dest + "/older.wav", folder + "/into-dest.wav"));
    ASSERT_TRUE(test::putBytes(folder + "/bad.wav", QByteArray(4096, 'z')));

    Watcher watcher(folder, dest);
    // This first Done belongs to early.wav, because slow.wav is only written after it.
    ASSERT_TRUE(watcher.waitFor(QStringLiteral(" - Done."), 1)) << watcher.out().toStdString();
    // Written in four parts, each within the time the command waits for a file to settle.
    const qint64 size = QFileInfo(tone).size();
    // The script rewrites slow.wav with the first quarter, half, three quarters and then all of
    // the clip, sleeping 0.4 s after each write; $0 is the source and $1 the target. For example,
    // a 1000-byte clip gives head -c 250, 500, 750 and 1000.
    QString slowCopy;
    for (int part = 1; part <= 4; ++part)
        slowCopy += QStringLiteral("head -c %1 \"$0\" > \"$1\"; sleep 0.4; ").arg(size * part / 4);
    // runTool returns only when bash is done, so slow.wav is complete from here on and must be
    // converted in that complete state.
    ASSERT_EQ(test::runTool(QStringLiteral("bash"), {"-c", slowCopy, tone, folder + "/slow.wav"}),
              0);
    // Two Done lines in total: one for early.wav and one for slow.wav.
    ASSERT_TRUE(watcher.waitFor(QStringLiteral(" - Done."), 2)) << watcher.out().toStdString();
    // Status 1 rather than 0 because a file failed during the watch; compare the Ctrl-C test
    // below, where nothing fails.
    EXPECT_EQ(watcher.interrupt(), 1); // bad.wav failed
    const QString out = watcher.out();
    // Each source is converted exactly once. bad.wav appears only in its failure line, and only
    // two conversions start, so the hidden file, the link into dest and the command's own outputs
    // start none.
    EXPECT_EQ(out.count(QStringLiteral("Opening early.wav")), 1) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("Opening slow.wav")), 1) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("bad.wav")), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("/bad.wav: cannot be converted; left in place\n")));
    EXPECT_EQ(out.count(QStringLiteral(" - Start convert...")), 2) << out.toStdString();
    // A full-length output shows slow.wav was converted from the complete copy, not from a partial
    // one.
    EXPECT_NEAR(durationOf(dest + "/slow.wav"), 2.0, 0.05);
    // The destination holds the record file, the two new outputs and the older.wav that was there
    // before, and nothing else.
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".quillmoor-watch-record", "early.wav", "older.wav", "slow.wav"}));
    // The failed file is left in place byte for byte.
    EXPECT_EQ(test::fileBytes(folder + "/bad.wav"), QByteArray(4096, 'z'));

    // Again: only the file that came since is converted (and the failed one is tried again).
    Watcher again(folder, dest);
    // Copied after the second watcher has started, so it is not in the record the first run left.
    ASSERT_TRUE(QFile::copy(tone, folder + "/late.wav"));
    ASSERT_TRUE(again.waitFor(QStringLiteral("Opening late.wav")));
    ASSERT_TRUE(again.waitFor(QStringLiteral(" - Done.")));
    // Still 1, because bad.wav fails again on this run.
    EXPECT_EQ(again.interrupt(), 1);
    // Files already in the first run's record are not opened again.
    EXPECT_FALSE(again.out().contains(QStringLiteral("early.wav"))) << again.out().toStdString();
    EXPECT_FALSE(again.out().contains(QStringLiteral("slow.wav"))) << again.out().toStdString();
}

// With nothing to convert and no failure, Ctrl-C ends the watch with status 0. Waiting for "Ctrl-C
// stops." first means the signal is sent only after the command reports that it is watching.
TEST(WatchTest, CtrlCEndsAWatchWithoutFailuresWithStatusZero)
{
    const QString folder = test::scratchDir();
    Watcher watcher(folder, test::scratchDir());
    ASSERT_TRUE(watcher.waitFor(QStringLiteral("Ctrl-C stops.")));
    EXPECT_EQ(watcher.interrupt(), 0) << watcher.err().toStdString();
}

TEST(WatchTest, ARecordThatCannotBeReadIsReportedAndKept)
{
    const QString folder = test::scratchDir();
    const QString dest = test::scratchDir();
    const QString record = dest + "/.quillmoor-watch-record";
    // A valid header followed by a line without the expected fields.
    const QByteArray garbage = "Quillmoor watch record 1\r\nnot a line\r\n";
    ASSERT_TRUE(test::putBytes(record, garbage));
    // runCli runs the command until it ends; an unreadable record makes it stop with status 1
    // instead of watching.
    const CliResult r = runCli({"watch", folder, "--scenario", kWav, "--dest", dest});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot be read: line 2 is not")))
        << r.err.toStdString();
    // The bad record is left as it was, not overwritten.
    EXPECT_EQ(test::fileBytes(record), garbage);

    // One far larger than any record this program writes (a sparse file) is not read at all.
    QFile huge(record);
    // resize extends the file to 2 to the 30th bytes without writing them; the command must refuse
    // it by its size instead of reading it.
    ASSERT_TRUE(huge.resize(qint64(1) << 30));
    const CliResult h = runCli({"watch", folder, "--scenario", kWav, "--dest", dest});
    EXPECT_EQ(h.status, 1);
    EXPECT_TRUE(h.err.contains(QStringLiteral("cannot be read: it is larger than")))
        << h.err.toStdString();
    // Size unchanged, so the oversized record is kept too.
    EXPECT_EQ(QFileInfo(record).size(), qint64(1) << 30);
}

TEST(WatchTest, UsageErrors)
{
    // Each wrong use ends with status 2 and a message naming the mistake. The last case writes the
    // watched folder with a trailing /. to check that the same folder is still caught when spelled
    // differently.
    const QString folder = test::scratchDir();
    const struct {
        const char *name;
        QStringList args;
        const char *errorText;
    } cases[] = {
        {"no destination", {"watch", folder}, "\"watch\" needs --dest DIR."},
        {"two folders", {"watch", folder, folder, "--dest", "/tmp"}, "\"watch\" takes one folder."},
        {"no folder", {"watch", "--dest", "/tmp"}, "\"watch\" takes one folder."},
        {"a share", {"watch", folder, "--dest", "/tmp", "--shard", "1/2"}, "--shard belongs to"},
        {"the same folder", {"watch", folder, "--dest", folder + "/."}, "another folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errorText))) << r.err.toStdString();
    }
}

TEST(WatchRecordTest, TextRoundTripsAndBadRecordsAreRefused)
{
    // The names hold a percent sign, a tab, CR and LF, and non-ASCII letters. They must survive
    // the text form, whose fields are split by tabs and whose lines end in CR LF, as the refused
    // cases below show.
    QMap<QString, cli::WatchedFile> files;
    for (const QString &name : {QStringLiteral("plain.mp4"), QStringLiteral("100%\tsure\r\n.mkv"),
                                QStringLiteral("café %41.wav")})
        files.insert(name, {name, 123456789012, 1797152351328565162});
    const QByteArray text = cli::WatchRecord::recordText(files);
    QMap<QString, cli::WatchedFile> back;
    QString error;
    ASSERT_TRUE(cli::WatchRecord::parseRecord(text, &back, &error)) << error.toStdString();
    EXPECT_EQ(back.keys(), files.keys());
    for (const QString &name : files.keys())
        EXPECT_TRUE(back.value(name) == files.value(name)) << name.toStdString();

    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", "", "does not begin with"},
        {"another file", "hello\r\n", "does not begin with"},
        {"no name", "Quillmoor watch record 1\r\n1\t2\t\r\n", "line 2 holds no name"},
        {"a word for a size", "Quillmoor watch record 1\r\nx\t2\ta\r\n", "line 2 is not"},
        {"a negative time", "Quillmoor watch record 1\r\n1\t-2\ta\r\n", "line 2 is not"},
        {"no CR", "Quillmoor watch record 1\r\n1\t2\ta\n", "line 2 is not"},
        {"not UTF-8", "Quillmoor watch record 1\r\n1\t2\t\xff\r\n", "holds no name in UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(cli::WatchRecord::parseRecord(c.bytes, &back, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

} // namespace
} // namespace qm
