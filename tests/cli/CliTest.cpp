#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsListFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace qm {
namespace {

const QString kMobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");

QString cliPath()
{
    const QByteArray fromEnv = qgetenv("QUILLMOOR_CLI");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/cli/quillmoor-cli");
}

struct CliResult {
    int status = -1;
    QString out, err;
};

// Runs the command line program to its end, without a terminal on either side.
CliResult runCli(const QStringList &args)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(cliPath(), args);
    CliResult r;
    if (!p.waitForStarted() || !p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CliTest, ConvertsFilesAndItemsListsIntoValidFiles)
{
    const QString a =
        test::makeClip(QStringLiteral("first.mkv"), 1.0, true, true, QStringLiteral("640x480"));
    const QString b = test::makeClip(QStringLiteral("Second.Take.MOV"), 1.0);
    const QString c = test::makeClip(QStringLiteral("listed.avi"), 1.0);
    // A list as the program writes it, holding one item with a title tag.
    ItemRow row;
    row[ColFile] = QStringLiteral("listed.avi");
    row[COL_SOURCE] = c;
    row[COL_RANGE_ALL] = QStringLiteral("1");
    row[COL_TAG_TITLE] = QStringLiteral("Item [123]");
    const QString list = test::scratchDir() + QStringLiteral("/My List.flst");
    ASSERT_TRUE(WriteTextFile(ItemsListFile::listText({row}), list));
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
    writeBytes(corrupt, QByteArray(2048, 'z'));
    const QString missing = test::scratchDir() + QStringLiteral("/missing.mp4");
    const QString dest = test::scratchDir();
    // A list whose item was deleted after it was added.
    ItemRow gone;
    gone[ColFile] = QStringLiteral("missing.mp4");
    gone[COL_SOURCE] = missing;
    gone[COL_RANGE_ALL] = QStringLiteral("1");
    const QString list = test::scratchDir() + QStringLiteral("/gone.flst");
    ASSERT_TRUE(WriteTextFile(ItemsListFile::listText({gone}), list));
    const StatusCase cases[] = {
        {"no arguments", {}, 2, "No command given."},
        {"unknown command", {"transmogrify", clip}, 2, "Unknown command"},
        {"unknown option", {"convert", "--fast", "1", clip}, 2, "Unknown option --fast."},
        {"convert without files", {"convert", "--dest", dest}, 2, "No files given."},
        {"bad overwrite policy", {"convert", "--overwrite=maybe", clip}, 2, "--overwrite takes"},
        {"unknown Scenario",
         {"convert", "--scenario", "No Such One", clip},
         2,
         "There is no Scenario named \"No Such One\""},
        {"option value missing", {"convert", clip, "--dest"}, 2, "--dest needs a value."},
        {"convert option on probe", {"probe", "--dest", dest, clip}, 2, "belong to"},
        {"help", {"--help"}, 0, ""},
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
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errorText))) << r.err.toStdString();
    }
}

TEST(CliTest, ProbeAndScenariosPrintWhatTheProgramKnows)
{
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

struct OverwriteCase {
    const char *name;
    QStringList policy;
    bool replaced;
};

TEST(CliTest, OverwritePolicyDecidesAboutExistingFiles)
{
    const QString clip = test::makeClip(QStringLiteral("again.mp4"), 1.0);
    const OverwriteCase cases[] = {
        {"default without a terminal keeps", {}, false},
        {"ask without a terminal keeps", {"--overwrite", "ask"}, false},
        {"no keeps", {"--overwrite=no"}, false},
        {"yes replaces", {"--overwrite=yes"}, true},
    };
    for (const OverwriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = test::scratchDir();
        writeBytes(dest + "/again.mp4", "older file");
        const CliResult r = runCli(QStringList{"convert", "--scenario", kMobile, "--dest", dest} +
                                   c.policy + QStringList{clip});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("is already exists, overwrite it?")));
        if (c.replaced)
            EXPECT_EQ(test::ffprobeSummary(dest + "/again.mp4"),
                      QStringLiteral("h264 320x240 aac"));
        else
            EXPECT_EQ(fileBytes(dest + "/again.mp4"), QByteArray("older file"));
    }
}

TEST(CliTest, ScenarioFileAndNameTemplate)
{
    const QString tone = test::makeClip(QStringLiteral("Tone.wav"), 1.0, false, true);
    const QString scenario = test::scratchDir() + QStringLiteral("/my wav.xml");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(":/Scens/Audio WAV - Waveform Audio Format.xml"), scenario));
    const QString dest = test::scratchDir();
    const CliResult r = runCli({"convert", "--scenario", scenario, "--dest", dest, "--template",
                                "[123]-[file_name].[source_extension].[convert_extension]", tone});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(test::ffprobeSummary(dest + "/1-tone.wav.wav"), QStringLiteral("pcm_s16le"));

    const QString broken = test::scratchDir() + QStringLiteral("/broken.xml");
    writeBytes(broken, "<XML_DIZ_INFO><unclosed>");
    const CliResult bad = runCli({"convert", "--scenario", broken, "--dest", dest, tone});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Cannot read the Scenario file")));
}

TEST(CliTest, InterruptAbortsAndRemovesTheUnfinishedFile)
{
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, true, true, QStringLiteral("640x480"));
    const QString dest = test::scratchDir();
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(cliPath(), {"convert", "--dest", dest, clip, clip});
    ASSERT_TRUE(p.waitForStarted());
    QString out;
    while (!out.contains(QStringLiteral(" - Start convert...")) && p.waitForReadyRead(60000))
        out += QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(out.contains(QStringLiteral(" - Start convert...")));
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(out.contains(QStringLiteral(":Aborted\n")));
    EXPECT_FALSE(out.contains(QStringLiteral(" - Done.")));
    EXPECT_TRUE(QDir(dest).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A destination that fills up while the file is written: the write error is reported, the run
// fails, an older file of the same name survives and no partial file is left. The file-size limit
// (with SIGXFSZ ignored) makes every write past 200 KiB fail as a full disk would.
TEST(CliTest, ADestinationThatFillsUpFailsCleanlyAndKeepsTheOldFile)
{
    const QString clip =
        test::makeClip(QStringLiteral("big.mp4"), 4.0, true, true, QStringLiteral("640x480"));
    const QString dest = test::scratchDir();
    const QString old = dest + QStringLiteral("/big.avi");
    writeBytes(old, QByteArray("an older file"));
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("bash"),
            {"-c", "trap '' XFSZ; ulimit -f 200; exec \"$0\" \"$@\"", cliPath(), "convert",
             "--scenario", "Video AVI - Audio Video Interleave (DIVX)", "--overwrite=yes", "--dest",
             dest, clip});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Writing the destination file failed.")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral(" - Success.")));
    EXPECT_FALSE(out.contains(QStringLiteral(" - Done.")));
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"big.avi"});
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older file"));
}

} // namespace
} // namespace qm
