/*
 * Runs the split command on generated clips and checks the part files it writes, the statuses it
 * returns and how it handles an interrupt. partFiles lists a destination by name, hidden files
 * included, so a leftover of any kind shows up. Refused splits (bad values, a source that is too
 * short, a missing file) exit 1, and usage errors exit 2; in neither case is a part written. The
 * interrupt test starts the program with QProcess, waits until a part starts converting, then
 * sends SIGINT.
 */
#include "CliRun.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace qm {
namespace {

const QString kMobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");

QStringList partFiles(const QString &dest)
{
    return QDir(dest).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// One tiny clip: the parts, the exit statuses of refused splits and usage errors, and kept
// parts.
TEST(SplitCommand, PartsStatusesAndKeptFiles)
{
    // Five seconds lets --parts 2 produce a shorter last part, as traced below.
    const QString clip = test::makeClip(QStringLiteral("five.mp4"), 5.0,
                                        test::ClipStreams::VideoAndAudio, QStringLiteral("64x48"));
    ASSERT_FALSE(clip.isEmpty());
    const QString dest = test::scratchDir() + QStringLiteral("/parts");

    // 5 s in 2 parts: 2.5 rounds to 2, so parts of 2, 2 and 1 seconds.
    const CliResult r =
        runCli({"split", "--parts", "2", "--scenario", kMobile, "--dest", dest, clip});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_EQ(partFiles(dest), QStringList({"1.MP4", "2.MP4", "3.MP4"}));
    EXPECT_TRUE(r.out.contains("3 part(s) of 2 s")) << r.out.toStdString();
    EXPECT_EQ(r.out.count(" - Success."), 3);
    // The part durations must add up to the source's duration within 0.15 s, so no part drops or
    // repeats footage.
    double sum = 0;
    for (const QString &name : partFiles(dest))
        sum += test::durationOf(test::probe(dest + '/' + name));
    EXPECT_NEAR(sum, test::durationOf(test::probe(clip)), 0.15);

    // Existing parts kept on request: status 0, files untouched.
    const qint64 before = QFileInfo(dest + "/1.MP4").size();
    // With -n and parts of 2 s, the same three part names already exist, so each part is kept and
    // reported with "kept, ". The unchanged size shows that 1.MP4 was not rewritten.
    const CliResult kept = runCli({"split", "-n", "--seconds", "2", "--dest", dest, clip});
    EXPECT_EQ(kept.status, 0) << kept.err.toStdString();
    EXPECT_EQ(kept.out.count("kept, "), 3);
    EXPECT_EQ(QFileInfo(dest + "/1.MP4").size(), before);

    // Asking for 5 s parts of the 5 s clip is refused as too short a source, with status 1 like
    // the other refused values.
    const struct {
        QStringList args;
        int status;
        const char *message;
    } cases[] = {
        {{"split", "--parts", "0", clip}, 1, "The number of parts must be a whole number above 0."},
        {{"split", "--seconds", "abc", clip}, 1, "The seconds of a part must be"},
        {{"split", "--seconds", "5", clip}, 1, "Source file length is to small."},
        {{"split", "--parts", "2", test::scratchDir() + "/none.mp4"}, 1, "no such file"},
        {{"split", "--parts", "2", "--seconds", "3", clip}, 2, "either --parts N or --seconds S"},
        {{"split", clip}, 2, "either --parts N or --seconds S"},
        {{"split", "--parts", "2"}, 2, "\"split\" takes one file."},
        {{"split", "--parts", "2", clip, clip}, 2, "\"split\" takes one file."},
        {{"split", "--parts", "2", "--jobs", "2", clip}, 2, "do not belong to \"split\""},
        {{"convert", "--parts", "2", clip}, 2, "--parts and --seconds belong to \"split\""},
        {{"split", "--parts", "2", "--scenario", "No Such", clip}, 2, "There is no Scenario"},
    };
    for (const auto &c : cases) {
        const std::string name = c.args.join(' ').toStdString();
        const QString other = test::scratchDir();
        // Each case gets --dest with a fresh folder inserted right after the command name. The
        // convert case is the exception and runs with its arguments unchanged.
        QStringList args = c.args;
        args.insert(1, "--dest");
        args.insert(2, other);
        if (c.args.first() == "convert")
            args = c.args;
        const CliResult bad = runCli(args);
        EXPECT_EQ(bad.status, c.status) << name;
        EXPECT_TRUE(bad.err.contains(c.message)) << name << ": " << bad.err.toStdString();
        // No case may leave a part in its folder.
        EXPECT_TRUE(partFiles(other).isEmpty()) << name;
    }
    EXPECT_TRUE(runCli({"--help"}).out.contains("split --parts N|--seconds S FILE"));
}

// Ctrl-C while a part converts: the part is aborted, its unfinished file removed, status 1.
TEST(SplitCommand, InterruptAbortsTheRunningPartCleanly)
{
    // Ten seconds at 640x480 makes the conversion long enough to still be running when the signal
    // arrives.
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    ASSERT_FALSE(clip.isEmpty());
    const QString dest = test::scratchDir();
    QProcess p;
    // Standard input is the null device, so the program reads nothing from the test.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(cliPath(), {"split", "--parts", "2", "--dest", dest, clip});
    ASSERT_TRUE(p.waitForStarted());
    QString out;
    // Output is read until the first part reports that it has started, giving up after 60 s
    // without new output.
    while (!out.contains(QStringLiteral(" - Start convert...")) && p.waitForReadyRead(60000))
        out += QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(out.contains(QStringLiteral(" - Start convert...")));
    ::kill(pid_t(p.processId()), SIGINT);
    // A normal exit with code 1 shows that the program handled SIGINT itself instead of being
    // ended by it.
    ASSERT_TRUE(p.waitForFinished(60000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(out.contains(QStringLiteral(":Aborted\n"))) << out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("Interrupted"));
    // The unfinished part file must be gone, and no other part may have been written.
    EXPECT_TRUE(partFiles(dest).isEmpty()) << partFiles(dest).join(',').toStdString();
}

} // namespace qm
