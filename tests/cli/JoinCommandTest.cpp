/*
 * Runs the command-line program's join command end to end on generated clips, then checks the exit
 * status, stdout, stderr, the output folder and its temporary folder. Each test builds inputs with
 * the media fixtures and calls runCli with --appdir pointing at the test application folder.
 * Inputs reach join either as files named on the command line or as an Items List file whose rows
 * name the sources, and both ways must give the same single joined file. A successful join exits
 * 0, a failed join exits with a nonzero status, and usage errors exit 2 with a message on stderr.
 */
#include "CliRun.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/items/ItemRow.h"
#include "core/items/ItemsListFile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qm {
namespace {

// Two tiny clips, one without sound, named on the command line and through a list: one joined
// file in the destination, the temporary folder emptied, progress lines on stdout.
TEST(JoinCommandTest, JoinsTwoFilesIntoOne)
{
    const QString a = test::makeClip("cli-a.mp4", 0.6);
    // The second clip has no sound and a different frame size from the first, so the join has to
    // combine unlike inputs.
    const QString b = test::makeClip("cli-b.mp4", 0.8, test::ClipStreams::VideoOnly, "176x144");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    const QString dest = test::scratchDir() + "/out";
    const QString list = test::scratchDir() + "/two.flst";
    // Each row carries the display name, the source path and COL_RANGE_ALL set to "1". The second
    // row copies the first so it keeps the same range value, and only its name and source change.
    ItemRow first;
    first[ColFile] = "cli-a.mp4";
    first[COL_SOURCE] = a;
    first[COL_RANGE_ALL] = "1";
    ItemRow second = first;
    second[ColFile] = "cli-b.mp4";
    second[COL_SOURCE] = b;
    ASSERT_TRUE(test::putBytes(list, ItemsListFile::listText({first, second}).toUtf8()));

    // The same join runs twice: once with both files named directly, and once with the list, which
    // expands to the same two items.
    for (const QStringList &inputs : {QStringList{a, b}, QStringList{list}}) {
        SCOPED_TRACE(inputs.join(' ').toStdString());
        // Clearing the destination first stops the file joined in the first pass from being
        // counted by the one-file check in the second pass.
        QDir(dest).removeRecursively();
        const CliResult r =
            runCli(QStringList{"--appdir", test::appDir(), "join", "--scenario",
                               "Video MPEG - Moving Picture Experts Group", "--dest", dest} +
                   inputs);
        ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(" - Start joining...")) << r.out.toStdString();
        const QStringList written = QDir(dest).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1) << written.join(',').toStdString();
        EXPECT_TRUE(written.first().startsWith("joined_file-"));
        EXPECT_TRUE(written.first().endsWith(".mpeg"));
        EXPECT_TRUE(r.out.contains("Joined: " + dest + '/' + written.first()));
        EXPECT_GT(test::streamCount(test::probe(dest + '/' + written.first()), "video"), 0);
        // After a successful join, nothing may remain in the tmp folder under the destination.
        EXPECT_EQ(test::folderEntries(dest + "/tmp"), QStringList());
    }
}

// A join that fails (an item that is not media) leaves none of its intermediate files behind.
TEST(JoinCommandTest, AFailedJoinLeavesNoTemporaryFiles)
{
    const QString a = test::makeClip("cli-fail-a.mp4", 0.6);
    ASSERT_FALSE(a.isEmpty());
    const QString damaged = test::scratchDir() + "/damaged.mp4";
    // 4096 copies of a single byte give a file with a media extension but no media content, so the
    // join of the two items fails.
    ASSERT_TRUE(test::putBytes(damaged, QByteArray(4096, '\x5a')));
    const QString dest = test::scratchDir() + "/out";
    const CliResult r = runCli({"--appdir", test::appDir(), "join", "--dest", dest, a, damaged});
    EXPECT_NE(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(test::folderEntries(dest + "/tmp"), QStringList());
}

TEST(JoinCommandTest, UsageErrorsExitWithTwo)
{
    // Each case must exit 2 and put its message on stderr. A single file is refused as nothing to
    // join, an unknown scenario is named back, --jobs is not one of join's options, --copy is
    // refused by convert, and a join with no files is reported.
    const QString a = test::makeClip("cli-a.mp4", 0.6);
    struct Case {
        QStringList args;
        QString message;
    };
    const QList<Case> cases = {
        {{"join", a}, "Nothing to join"},
        {{"join", "--scenario", "No Such Scenario", a, a}, "No Such Scenario"},
        {{"join", "--jobs", "2", a, a},
         "\"join\" takes --scenario, --dest, --template, --overwrite and --copy."},
        {{"convert", "--copy", a}, "--copy belongs to \"join\"."},
        {{"join"}, "No files given."},
    };
    for (const Case &c : cases) {
        const CliResult r = runCli(QStringList{"--appdir", test::appDir()} + c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

} // namespace
} // namespace qm
