#include "CliRun.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsListFile.h"
#include "core/settings/RegistryRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qm {
namespace {

const QString kMobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");

// Runs a bash script with the program as $0 and `args` as $1...; the script can hand the
// program bytes that a QString cannot carry, or set limits and mounts first.
CliResult runCliUnderBash(const QString &script, const QStringList &args)
{
    return runProgram(QStringLiteral("bash"), QStringList{"-c", script, cliPath()} + args);
}

TEST(CliTest, ConvertsFilesAndItemsListsIntoValidFiles)
{
    const QString a = test::makeClip(QStringLiteral("first.mkv"), 1.0,
                                     test::ClipStreams::VideoAndAudio, QStringLiteral("640x480"));
    const QString b = test::makeClip(QStringLiteral("Second.Take.MOV"), 1.0);
    const QString c = test::makeClip(QStringLiteral("listed.avi"), 1.0);
    // A list as the program writes it, holding one item with a title tag.
    ItemRow row;
    row[ColFile] = QStringLiteral("listed.avi");
    row[COL_SOURCE] = c;
    row[COL_RANGE_ALL] = QStringLiteral("1");
    row[COL_TAG_TITLE] = QStringLiteral("Item [123]");
    const QString list = test::scratchDir() + QStringLiteral("/My List.flst");
    ASSERT_TRUE(writeTextFile(ItemsListFile::listText({row}), list));
    const QString dest = test::scratchDir() + QStringLiteral("/out");

    const CliResult r = runCli({"convert", "--scenario", kMobile, "--dest", dest, a, list, b});
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    for (const char *name : {"first.mp4", "listed.mp4", "secondtake.mp4"})
        EXPECT_EQ(test::ffprobeSummary(dest + "/" + name), QStringLiteral("h264 320x240 aac"))
            << name;
    const QJsonObject tags =
        QJsonDocument::fromJson(test::ffprobeJson(dest + "/listed.mp4").toUtf8())
            .object()["format"]
            .toObject()["tags"]
            .toObject();
    EXPECT_EQ(tags["title"].toString(), QStringLiteral("Item 2"));
    // Without a terminal the log lines are printed as they come.
    EXPECT_EQ(r.out.count(QStringLiteral(": - Success.\n")), 3);
    EXPECT_TRUE(r.out.endsWith(QStringLiteral(": - Done.\n")));
    // The missing destination was made without waiting for an answer.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Would you like to create it? yes")));
}

struct StatusCase {
    const char *name;
    QStringList args;
    int status;
    const char *errorText;
};

TEST(CliTest, ExitStatusSaysWhetherEveryFileWasConverted)
{
    const QString clip = test::makeClip(QStringLiteral("ok.mp4"), 1.0);
    const QString corrupt = test::scratchDir() + QStringLiteral("/corrupt.mp4");
    ASSERT_TRUE(test::putBytes(corrupt, QByteArray(2048, 'z')));
    const QString missing = test::scratchDir() + QStringLiteral("/missing.mp4");
    const QString dest = test::scratchDir();
    // A list whose item was deleted after it was added.
    ItemRow gone;
    gone[ColFile] = QStringLiteral("missing.mp4");
    gone[COL_SOURCE] = missing;
    gone[COL_RANGE_ALL] = QStringLiteral("1");
    const QString list = test::scratchDir() + QStringLiteral("/gone.flst");
    ASSERT_TRUE(writeTextFile(ItemsListFile::listText({gone}), list));
    const StatusCase cases[] = {
        {"no arguments", {}, 2, "No command given."},
        {"unknown command", {"transmogrify", clip}, 2, "Unknown command"},
        {"unknown option", {"convert", "--fast", "1", clip}, 2, "Unknown option --fast."},
        {"unknown option last", {"convert", clip, "--fast"}, 2, "Unknown option --fast."},
        {"unknown short option", {"convert", "-v", clip}, 2, "Unknown option -v."},
        {"option as a value", {"convert", "--dest", "-y", clip}, 2, "--dest needs a value."},
        {"empty destination", {"convert", "--dest", "", clip}, 2, "--dest needs a folder"},
        {"blank destination", {"convert", "--dest=  ", clip}, 2, "--dest needs a folder"},
        {"convert without files", {"convert", "--dest", dest}, 2, "No files given."},
        {"bad overwrite policy", {"convert", "--overwrite=maybe", clip}, 2, "--overwrite takes"},
        {"unknown Scenario",
         {"convert", "--scenario", "No Such One", clip},
         2,
         "There is no Scenario named \"No Such One\""},
        {"option value missing", {"convert", clip, "--dest"}, 2, "--dest needs a value."},
        {"convert option on probe", {"probe", "--dest", dest, clip}, 2, "belong to"},
        {"--long on convert", {"convert", "--long", "--dest", dest, clip}, 2, "--long belongs to"},
        {"help", {"--help"}, 0, ""},
        {"short help", {"convert", "-h"}, 0, ""},
        {"version", {"--version"}, 0, ""},
        {"scenarios", {"scenarios"}, 0, ""},
        {"probe", {"probe", clip}, 0, ""},
        {"probe of a missing file", {"probe", clip, missing}, 1, "cannot be opened"},
        {"corrupt source", {"convert", "--dest", dest, corrupt}, 1, "Format is not supported."},
        {"listed source deleted",
         {"convert", "--dest", dest, list},
         1,
         "Error opening the source file."},
        {"missing source among good ones",
         {"convert", "--dest", dest, clip, missing},
         1,
         "no such file"},
        {"all good", {"convert", "--dest", dest, "--overwrite=yes", clip}, 0, ""},
        {"all good with -y", {"convert", "-y", "--dest", dest, clip}, 0, ""},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errorText))) << r.err.toStdString();
    }
}

TEST(CliTest, InfoCommandsPrintWhatTheProgramKnows)
{
    EXPECT_EQ(runCli({"--version"}).out, QStringLiteral("Quillmoor 1.0\n"));
    const QString usage = runCli({"-h"}).out;
    for (const char *text :
         {"--version", "-y ", "-n ", "-h",
          "Exit status:", "created without\n                             asking", "--jobs N|auto",
          "--shard K/N", "$SLURM_ARRAY_TASK_ID/$N", "JOB_COMPLETION_INDEX+1", "watch DIR --dest D"})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(text))) << text;

    const QString clip = test::makeClip(QStringLiteral("probe.mp4"), 2.0);
    const CliResult probe = runCli({"probe", clip});
    EXPECT_TRUE(probe.out.contains(QRegularExpression(QStringLiteral("Video codec: +h264\\n"))));
    EXPECT_TRUE(probe.out.contains(QRegularExpression(QStringLiteral("Resolution: +320x240\\n"))));
    EXPECT_TRUE(probe.out.contains(QRegularExpression(QStringLiteral("Duration: +00:00:02\\n"))));
    EXPECT_TRUE(probe.out.contains(QRegularExpression(QStringLiteral("Sample rate: +44100\\n"))));

    // The same Scenarios as the desktop program, laid into AppDir on first use.
    const CliResult scenarios = runCli({"scenarios"});
    const QStringList names = scenarios.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(names.contains(QStringLiteral("A General")));
    EXPECT_TRUE(names.contains(kMobile));
    EXPECT_TRUE(QFileInfo::exists(test::appDir() + "/Scens/A General.xml"));
}

// Each Scenario on one line with its format and codecs; a file that cannot be read is listed
// with a note and the list goes on.
TEST(CliTest, ScenariosLongGivesEachFormatAndCodecs)
{
    ASSERT_EQ(runCli({"scenarios"}).status, 0); // lays out the Scenarios folder
    ASSERT_TRUE(test::putBytes(test::appDir() + "/Scens/Broken.xml", QByteArray(300, '\x9c')));
    const CliResult r = runCli({"scenarios", "--long"});
    EXPECT_EQ(r.status, 1) << "a Scenario could not be read";
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    const QStringList names = runCli({"scenarios"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), names.size()) << r.out.toStdString();
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(names[i] + '\t')) << lines[i].toStdString();
    for (const char *line :
         {"MKV copy streams (change container only)\tMKV\tvideo: Same Video Codec\taudio: Same "
          "Audio Codec",
          "Audio FLAC - lossless\tFLAC\tvideo: Empty\taudio: FLAC (lossless)",
          "WebM VP9 Opus - 720p\tWebM\tvideo: VP9\taudio: Opus",
          "Video AVI - Audio Video Interleave (DIVX)\tAVI\tvideo: DivX Codec\taudio: MP3 (LAME)"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    const qsizetype broken = names.indexOf("Broken");
    ASSERT_GE(broken, 0);
    EXPECT_TRUE(lines[broken].startsWith("Broken\t(cannot be read: "))
        << lines[broken].toStdString();
    EXPECT_TRUE(runCli({"--help"}).out.contains("scenarios [--long]"));
}

struct OverwriteCase {
    const char *name;
    QStringList policy;
    bool replaced;
    int status; // keeping a file counts as done only when the user asked for it
};

TEST(CliTest, OverwritePolicyDecidesAboutExistingFiles)
{
    const QString clip = test::makeClip(QStringLiteral("again.mp4"), 1.0);
    const OverwriteCase cases[] = {
        {"default without a terminal keeps", {}, false, 1},
        {"ask without a terminal keeps", {"--overwrite", "ask"}, false, 1},
        {"no keeps", {"--overwrite=no"}, false, 0},
        {"-n keeps", {"-n"}, false, 0},
        {"yes replaces", {"--overwrite=yes"}, true, 0},
        {"-y replaces", {"-y"}, true, 0},
    };
    for (const OverwriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = test::scratchDir();
        ASSERT_TRUE(test::putBytes(dest + "/again.mp4", "older file"));
        const CliResult r = runCli(QStringList{"convert", "--scenario", kMobile, "--dest", dest} +
                                   c.policy + QStringList{clip});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("is already exists, overwrite it?")));
        if (c.replaced) {
            EXPECT_EQ(test::ffprobeSummary(dest + "/again.mp4"),
                      QStringLiteral("h264 320x240 aac"));
            EXPECT_TRUE(r.out.contains(QStringLiteral(" - Success.\n")));
        } else {
            EXPECT_EQ(test::fileBytes(dest + "/again.mp4"), QByteArray("older file"));
            EXPECT_TRUE(r.out.contains(QStringLiteral(" - Kept: ") + dest + "/again.mp4"))
                << r.out.toStdString();
            EXPECT_FALSE(r.out.contains(QStringLiteral(" - Success.")));
        }
    }
}

TEST(CliTest, ScenarioFileAndNameTemplate)
{
    const QString tone =
        test::makeClip(QStringLiteral("Tone.wav"), 1.0, test::ClipStreams::AudioOnly);
    const QString scenario = test::scratchDir() + QStringLiteral("/my wav.xml");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(":/Scens/Audio WAV - Waveform Audio Format.xml"), scenario));
    const QString dest = test::scratchDir();
    const CliResult r = runCli({"convert", "--scenario", scenario, "--dest", dest, "--template",
                                "[123]-[file_name].[source_extension].[convert_extension]", tone});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(test::ffprobeSummary(dest + "/1-tone.wav.wav"), QStringLiteral("pcm_s16le"));

    const QString broken = test::scratchDir() + QStringLiteral("/broken.xml");
    ASSERT_TRUE(test::putBytes(broken, "<XML_DIZ_INFO><unclosed>"));
    const CliResult bad = runCli({"convert", "--scenario", broken, "--dest", dest, tone});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Cannot read the Scenario file")));
}

// A Scenario that cannot be read, chosen by name from the Scenarios folder or given as a file,
// stops the command before anything is converted: one message, exit status 2.
TEST(CliTest, AScenarioThatCannotBeReadIsRefused)
{
    const QString clip = test::makeClip(QStringLiteral("clip.mp4"), 1.0);
    QFile bundled(QStringLiteral(":/Scens/") + kMobile + QStringLiteral(".xml"));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    const QByteArray good = bundled.readAll();
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE XML_DIZ_INFO [\n<!ENTITY e0 \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        bomb += QStringLiteral("<!ENTITY e%1 \"%2\">\n")
                    .arg(i)
                    .arg(QStringLiteral("&e%1;").arg(i - 1).repeated(10))
                    .toUtf8();
    bomb += "]>\n<XML_DIZ_INFO><VideoCodec>&e9;</VideoCodec></XML_DIZ_INFO>\n";
    ASSERT_EQ(runCli({"scenarios"}).status, 0); // lays out the Scenarios folder
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"Garbage", QByteArray(3000, '\x9c')},
        {"Truncated", good.left(good.size() / 2)},
        {"Entity Bomb", bomb},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::putBytes(test::appDir() + "/Scens/" + c.name + ".xml", c.bytes));
        const QString file = test::scratchDir() + "/" + c.name + ".xml";
        ASSERT_TRUE(test::putBytes(file, c.bytes));
        for (const QString &scenario : {QString::fromUtf8(c.name), file}) {
            const QString dest = test::scratchDir();
            const CliResult r = runCli({"convert", "--scenario", scenario, "--dest", dest, clip});
            EXPECT_EQ(r.status, 2) << r.err.toStdString();
            EXPECT_EQ(r.err.count(QStringLiteral("cannot be read")) +
                          r.err.count(QStringLiteral("Cannot read")),
                      1)
                << r.err.toStdString();
            EXPECT_FALSE(r.out.contains(QStringLiteral("Success"))) << r.out.toStdString();
            EXPECT_TRUE(QDir(dest).isEmpty());
        }
    }
}

struct SignalCase {
    const char *name;
    int signalNumber;
};

const SignalCase kStopSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// Each stop signal while a file is being converted: the item is aborted, its unfinished file
// removed, and the program ends with status 1.
TEST(CliTest, StopSignalsMidConversionAbortAndRemoveTheUnfinishedFile)
{
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    for (const SignalCase &c : kStopSignals) {
        SCOPED_TRACE(c.name);
        const QString dest = test::scratchDir();
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(cliPath(), {"convert", "--dest", dest, clip, clip});
        ASSERT_TRUE(p.waitForStarted());
        QString out;
        while (!out.contains(QStringLiteral(" - Start convert...")) && p.waitForReadyRead(60000))
            out += QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_TRUE(out.contains(QStringLiteral(" - Start convert...")));
        ::kill(pid_t(p.processId()), c.signalNumber);
        ASSERT_TRUE(p.waitForFinished(60000));
        out += QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(out.contains(QStringLiteral(":Aborted\n")));
        EXPECT_FALSE(out.contains(QStringLiteral(" - Done.")));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("Interrupted"));
        EXPECT_TRUE(QDir(dest).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// An input whose read blocks: a write lease held by this process makes the program's open()
// of the file wait in the kernel until the lease is given up. The lease also tells when the
// program has reached the read.
class LeasedFile {
public:
    explicit LeasedFile(const QString &path)
    {
        std::signal(SIGIO, SIG_IGN); // the lease-break notice; the state is polled instead
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LeasedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }
    // True once another process tries to open the file and waits for the lease.
    bool opened() const { return ::fcntl(m_fd, F_GETLEASE) != F_WRLCK; }

private:
    int m_fd = -1;
};

// Each stop signal while an Items List or a Scenario file is being read ends the program
// promptly with "Interrupted." and status 1, however long the read would take.
TEST(CliTest, StopSignalsDuringAReadEndTheProgram)
{
    const QString clip = test::makeClip(QStringLiteral("clip.mp4"), 1.0);
    ItemRow row;
    row[ColFile] = QStringLiteral("clip.mp4");
    row[COL_SOURCE] = clip;
    row[COL_RANGE_ALL] = QStringLiteral("1");
    const QString list = test::scratchDir() + QStringLiteral("/slow.flst");
    ASSERT_TRUE(writeTextFile(ItemsListFile::listText({row}), list));
    const QString scenario = test::scratchDir() + QStringLiteral("/slow.xml");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(":/Scens/") + kMobile + QStringLiteral(".xml"), scenario));
    const struct {
        const char *name;
        QString leased;
        QStringList args;
    } reads[] = {
        {"Items List", list, {"convert", "--scenario", kMobile, list}},
        {"Scenario file", scenario, {"convert", "--scenario", scenario, clip}},
    };
    for (const auto &read : reads) {
        for (const SignalCase &c : kStopSignals) {
            SCOPED_TRACE(std::string(read.name) + " " + c.name);
            const LeasedFile lease(read.leased);
            if (!lease.held())
                GTEST_SKIP() << "this file system gives no file leases (fcntl F_SETLEASE), so "
                                "no read can be held up";
            const QString dest = test::scratchDir();
            QProcess p;
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(cliPath(), read.args + QStringList{"--dest", dest});
            ASSERT_TRUE(p.waitForStarted());
            while (!lease.opened() && p.state() == QProcess::Running)
                p.waitForFinished(20);
            ASSERT_TRUE(lease.opened()) << p.readAllStandardError().toStdString();
            ::kill(pid_t(p.processId()), c.signalNumber);
            // Far below the kernel's lease-break time, after which the read would go on.
            ASSERT_TRUE(p.waitForFinished(20000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1);
            EXPECT_TRUE(p.readAllStandardError().contains("Interrupted."));
            EXPECT_TRUE(QDir(dest).isEmpty());
        }
    }
}

// A destination that fills up while the file is written: the write error is reported with its
// cause, the run fails, an older file of the same name survives and no partial file is left.
// The file-size limit makes every write past 200 KiB fail as a full disk would; the program
// itself must ignore SIGXFSZ for the write to fail instead of the program being killed.
TEST(CliTest, ADestinationOverTheSizeLimitFailsCleanlyAndKeepsTheOldFile)
{
    const QString clip =
        test::makeClip(QStringLiteral("big.mp4"), 4.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    const QString dest = test::scratchDir();
    const QString old = dest + QStringLiteral("/big.avi");
    ASSERT_TRUE(test::putBytes(old, QByteArray("an older file")));
    const CliResult r =
        runCliUnderBash(QStringLiteral("ulimit -f 200; exec \"$0\" \"$@\""),
                        {"convert", "--scenario", "Video AVI - Audio Video Interleave (DIVX)",
                         "--overwrite=yes", "--dest", dest, clip});
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Writing the destination file failed. (")))
        << r.out.toStdString();
    // No raw CR inside a log entry in a pipe.
    EXPECT_FALSE(r.out.contains(QLatin1Char('\r')));
    EXPECT_FALSE(r.out.contains(QStringLiteral(" - Success.")));
    EXPECT_FALSE(r.out.contains(QStringLiteral(" - Done.")));
    // The cause and the file on standard error, not the window's box text.
    EXPECT_TRUE(r.err.contains(QStringLiteral("File too large. File: ") + dest + "/big.avi"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("The whole message is kept in ") + test::appDir() +
                               QStringLiteral("/last_error.txt")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("Erorr:")));
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"big.avi"});
    EXPECT_EQ(test::fileBytes(old), QByteArray("an older file"));
}

// When the error file cannot be written (here a folder holds its name), the command line does
// not claim the message is kept there.
TEST(CliTest, AnErrorFileThatCannotBeWrittenIsNotClaimed)
{
    const QString clip =
        test::makeClip(QStringLiteral("big.mp4"), 4.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    const QString errorFile = test::appDir() + QStringLiteral("/last_error.txt");
    ASSERT_TRUE(QDir().mkpath(errorFile));
    const CliResult r =
        runCliUnderBash(QStringLiteral("ulimit -f 200; exec \"$0\" \"$@\""),
                        {"convert", "--scenario", "Video AVI - Audio Video Interleave (DIVX)",
                         "--overwrite=yes", "--dest", test::scratchDir(), clip});
    QDir(errorFile).removeRecursively();
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("The whole message could not be written to ") + errorFile))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("is kept in"))) << r.err.toStdString();
}

// A real full disk: a small tmpfs mounted in a private mount namespace as the destination.
TEST(CliTest, AFullDiskNamesItsCauseAndKeepsTheOldFile)
{
    const QString clip =
        test::makeClip(QStringLiteral("big.mp4"), 4.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    const QString dest = test::scratchDir();
    // $1: the inner script, $2: the folder to mount over, then the program's arguments.
    const QString inner =
        QStringLiteral("d=$1; shift; mount -t tmpfs -o size=192k quillmoor-test \"$d\" || exit 77; "
                       "printf 'an older file' > \"$d/big.avi\"; \"$0\" \"$@\"; rc=$?; "
                       "ls -A \"$d\"; cat \"$d/big.avi\"; exit $rc");
    const CliResult r = runCliUnderBash(
        QStringLiteral("inner=$1; shift; exec unshare %1 bash -c \"$inner\" \"$0\" \"$@\"")
            .arg(::getuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-Urm")),
        {inner, dest, "convert", "--scenario", "Video AVI - Audio Video Interleave (DIVX)", "-y",
         "--dest", dest, clip});
    if (r.status == 77 || r.err.contains(QStringLiteral("unshare: ")))
        GTEST_SKIP() << "no private mount namespace with a tmpfs can be made here: "
                     << r.err.toStdString();
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("No space left on device. File: ") + dest + "/big.avi"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("last_error.txt")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("Erorr:")));
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("\nbig.avi\nan older file"))) << r.out.toStdString();
}

// A file named twice (also through another name) is added once, whatever the overwrite policy.
TEST(CliTest, AFileNamedTwiceIsConvertedOnce)
{
    const QString clip = test::makeClip(QStringLiteral("twice.mp4"), 1.0);
    const QString link = test::scratchDir() + QStringLiteral("/link.mp4");
    ASSERT_TRUE(QFile::link(clip, link));
    ItemRow row;
    row[ColFile] = QStringLiteral("twice.mp4");
    row[COL_SOURCE] = clip;
    row[COL_RANGE_ALL] = QStringLiteral("1");
    const QString list = test::scratchDir() + QStringLiteral("/twice.flst");
    ASSERT_TRUE(writeTextFile(ItemsListFile::listText({row}), list));
    const struct {
        const char *name;
        QStringList inputs;
        int notices;
    } cases[] = {
        {"same name and a link", {clip, clip, link}, 2},
        {"in a list and on the command line", {list, clip}, 1},
        {"on the command line and in a list", {clip, list}, 1},
        {"a list named twice", {list, list}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = test::scratchDir();
        const CliResult r =
            runCli(QStringList{"convert", "--scenario", kMobile, "-y", "--dest", dest} + c.inputs);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QStringLiteral(": named twice, ")), c.notices) << r.err.toStdString();
        EXPECT_EQ(r.out.count(QStringLiteral(" - Start convert...")), 1) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("overwrite it?")));
    }
}

// "~" in --dest is the home folder, and the destination used becomes the latest one: a later
// run without --dest writes there.
TEST(CliTest, TheDestinationIsExpandedAndRemembered)
{
    const QString tone =
        test::makeClip(QStringLiteral("tone.wav"), 0.5, test::ClipStreams::AudioOnly);
    const QString wav = QStringLiteral("Audio WAV - Waveform Audio Format");
    const QString vids = QDir::homePath() + QStringLiteral("/vids");
    // A stored destination setting, as the first start leaves it, so that a start does not put
    // the program's own folder at the top of the history.
    ASSERT_EQ(runCli({"scenarios"}).status, 0);
    RegistryRoutines settings;
    settings.subkey = QStringLiteral("General");
    ASSERT_TRUE(settings.setRegistryValue(QStringLiteral("txtToPath"), QDir::homePath()));
    const CliResult first = runCli({"convert", "--scenario", wav, "--dest", "~/vids", tone});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(vids + "/tone.wav"));
    EXPECT_EQ(loadPathHistory().value(0), vids + "/");

    const CliResult later =
        runCli({"convert", "--scenario", wav, "--template", "later.[convert_extension]", tone});
    ASSERT_EQ(later.status, 0) << later.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(vids + "/later.wav"));
}

// A source name whose bytes are not UTF-8 cannot be kept through the program; it is refused
// with the reason, and the other files are converted.
TEST(CliTest, ANameThatIsNotUtf8IsRefusedWithTheReason)
{
    const QString clip = test::makeClip(QStringLiteral("fine.mp4"), 1.0);
    const QString dir = test::scratchDir();
    const CliResult r = runCliUnderBash(
        QStringLiteral("cp \"$3\" \"$2\"/$'caf\\xe9.mp4' && "
                       "exec \"$0\" convert --scenario \"$1\" --dest \"$2\" \"$2\"/$'caf\\xe9.mp4' "
                       "\"$3\""),
        {kMobile, dir, clip});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(dir + QStringLiteral("/caf\\xe9.mp4: the name is not valid UTF-8")))
        << r.err.toStdString();
    EXPECT_EQ(test::ffprobeSummary(dir + "/fine.mp4"), QStringLiteral("h264 320x240 aac"));
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// The command line takes a Scenario by name or as a file through the run's own loading: both
// give the same output, the manual frame size included.
TEST(CliTest, AScenarioByNameOrAsAFileGivesTheSameOutput)
{
    const QString clip = test::makeClip(QStringLiteral("Same.mp4"), 1.0);
    ASSERT_EQ(runCli({"scenarios"}).status, 0); // lays out the Scenarios folder
    QFile bundled(QStringLiteral(":/Scens/") + kMobile + QStringLiteral(".xml"));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    QByteArray bytes = bundled.readAll();
    for (const auto &[element, value] : {std::pair<QByteArray, QByteArray>{"ManualRes", "1"},
                                         {"ManualResX", "160"},
                                         {"ManualResY", "120"}}) {
        const qsizetype open = bytes.indexOf("<" + element + ">");
        const qsizetype close = bytes.indexOf("</" + element + ">");
        ASSERT_GE(open, 0);
        const qsizetype from = open + element.size() + 2;
        bytes.replace(from, close - from, value);
    }
    ASSERT_TRUE(test::putBytes(test::appDir() + "/Scens/Small.xml", bytes));
    const QString file = test::scratchDir() + "/small.xml";
    ASSERT_TRUE(test::putBytes(file, bytes));
    QStringList summaries;
    for (const QString &scenario : {QStringLiteral("Small"), file}) {
        SCOPED_TRACE(scenario.toStdString());
        const QString dest = test::scratchDir();
        const CliResult r = runCli({"convert", "--scenario", scenario, "--dest", dest, clip});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        summaries << test::ffprobeSummary(dest + "/same.mp4");
    }
    EXPECT_EQ(summaries[0], QStringLiteral("h264 160x120 aac"));
    EXPECT_EQ(summaries[1], summaries[0]);
}

} // namespace
} // namespace qm
