/*
 * Tests two things about the convert command: how it divides its items into shares with --shard
 * K/N, and how many items it converts at once, given by --jobs or the stored
 * SimultaneousConversions option. Share runs go through runCli against generated WAV clips, while
 * parseShardChoice, parseJobCount and effectiveJobCount are called directly. Stored values are
 * written through RegistryRoutines under the General subkey, and getOptions has to run after each
 * write so that effectiveJobCount in this process sees the new value. Bad shares, bad job counts
 * and flags given to the wrong command are usage errors: they exit 2 and write nothing.
 */
#include "CliRun.h"
#include "MediaFixtures.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "cli/JobCount.h"
#include "cli/ShardChoice.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsListFile.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace qm {
namespace {

const QString kWav = QStringLiteral("Audio WAV - Waveform Audio Format");

// Stores the text exactly as given, valid or not, so tests can feed the option values the program
// must reject.
void storeSimultaneousConversions(const QString &value)
{
    ASSERT_TRUE(createProgramKeys());
    RegistryRoutines settings;
    settings.subkey = QStringLiteral("General");
    ASSERT_TRUE(settings.setRegistryValue(QStringLiteral("SimultaneousConversions"), value));
}

// Six items: a file, four rows of an Items List, a file. Each share of N runs writes into its
// own folder; output names carry the item's number in the whole list.
TEST(ShardTest, SharesConvertEveryItemOfTheListExactlyOnce)
{
    QStringList sources;
    for (int i = 0; i < 6; ++i)
        sources << test::makeClip(QStringLiteral("c%1.wav").arg(i), 0.3,
                                  test::ClipStreams::AudioOnly);
    // Rows for sources 1 to 4 go into the list, so the three inputs expand to six items in the
    // order c0 to c5.
    QList<ItemRow> rows;
    for (int i = 1; i <= 4; ++i) {
        ItemRow row;
        row[ColFile] = QFileInfo(sources[i]).fileName();
        row[COL_SOURCE] = sources[i];
        row[COL_RANGE_ALL] = QStringLiteral("1");
        rows << row;
    }
    const QString list = test::scratchDir() + QStringLiteral("/middle.flst");
    ASSERT_TRUE(writeTextFile(ItemsListFile::listText(rows), list));
    const QStringList inputs{sources[0], list, sources[5]};

    // Share K of N takes the items at positions K-1, K-1+N, and so on. With N = 4, share 2 gets
    // positions 1 and 5 and writes "2-c1.wav" and "6-c5.wav", while shares 3 and 4 get one item
    // each.
    for (const int count : {2, 4}) {
        QStringList everyOutput;
        for (int index = 1; index <= count; ++index) {
            SCOPED_TRACE(QStringLiteral("share %1/%2").arg(index).arg(count).toStdString());
            // Each share needs its own empty folder, because the listing is compared with exactly
            // that share's outputs.
            const QString dest = test::scratchDir();
            const CliResult r =
                runCli(QStringList{"convert", "--scenario", kWav, "--dest", dest, "--shard",
                                   QStringLiteral("%1/%2").arg(index).arg(count), "--template",
                                   "[123]-[file_name].[convert_extension]"} +
                       inputs);
            ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
            QStringList expected;
            for (int position = index - 1; position < 6; position += count)
                expected << QStringLiteral("%1-c%2.wav").arg(position + 1).arg(position);
            // Hidden files are listed too, so any leftover hidden file would fail the comparison.
            const QStringList written = QDir(dest).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(written, expected);
            everyOutput += written;
        }
        // Put together and sorted, the shares must cover all six items, each exactly once.
        everyOutput.sort();
        EXPECT_EQ(everyOutput, (QStringList{"1-c0.wav", "2-c1.wav", "3-c2.wav", "4-c3.wav",
                                            "5-c4.wav", "6-c5.wav"}));
    }
}

TEST(ShardTest, ShareTextsAreReadStrictly)
{
    // Only plain digits in the form K/N with 1 ≤ K ≤ N are accepted. Zero, K above N, a missing
    // part, a third part, spaces, signs, letters and a count too large to read are all refused.
    const struct {
        const char *text;
        int index, count; // 0, 0: refused
    } cases[] = {
        {"1/1", 1, 1},  {"1/2", 1, 2},  {"2/2", 2, 2}, {"3/4", 3, 4},
        {"0/2", 0, 0},  {"3/2", 0, 0},  {"1/0", 0, 0}, {"0/0", 0, 0},
        {"1", 0, 0},    {"1/", 0, 0},   {"/2", 0, 0},  {"1/2/3", 0, 0},
        {" 1/2", 0, 0}, {"+1/2", 0, 0}, {"a/b", 0, 0}, {"1/99999999999", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<cli::ShardChoice> shard = cli::parseShardChoice(c.text);
        // An index of 0 in the table marks a text that must be refused.
        ASSERT_EQ(shard.has_value(), c.index != 0);
        if (shard) {
            EXPECT_EQ(shard->index, c.index);
            EXPECT_EQ(shard->count, c.count);
        }
    }
}

TEST(ShardTest, BadSharesAndJobCountsAreUsageErrors)
{
    const QString clip = test::makeClip(QStringLiteral("a.wav"), 0.3, test::ClipStreams::AudioOnly);
    const QString dest = test::scratchDir();
    const struct {
        const char *name;
        QStringList args;
        const char *errorText;
    } cases[] = {
        {"share 0", {"--shard", "0/2"}, "--shard takes K/N"},
        {"share past the count", {"--shard", "3/2"}, "--shard takes K/N"},
        {"malformed share", {"--shard=two/3"}, "--shard takes K/N"},
        {"negative share", {"--shard", "-1/2"}, "--shard needs a value."},
        {"no jobs", {"--jobs", "0"}, "--jobs takes a number from 1 to 16"},
        {"too many jobs", {"--jobs=17"}, "--jobs takes a number from 1 to 16"},
        {"jobs as a word", {"--jobs", "many"}, "--jobs takes"},
    };
    // A value starting with a dash, such as "-1/2", is reported as a missing value rather than a
    // malformed share. Job counts outside 1 to 16, or not numeric, are refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r =
            runCli(QStringList{"convert", "--dest", dest} + c.args + QStringList{clip});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errorText))) << r.err.toStdString();
    }
    // None of the refused runs may write into the destination.
    EXPECT_TRUE(QDir(dest).isEmpty());
    // The probe command refuses --shard, because the flag is accepted only by convert.
    const CliResult probe = runCli({"probe", "--shard", "1/2", clip});
    EXPECT_EQ(probe.status, 2);
    EXPECT_TRUE(probe.err.contains(QStringLiteral("--shard belongs to \"convert\"")));
}

TEST(JobsTest, JobCountComesFromTheCommandLineOrTheStoredOption)
{
    // The automatic count lies between 1 and kMostSimultaneous, and the text "auto" selects it.
    const int automatic = cli::automaticJobCount();
    EXPECT_GE(automatic, 1);
    EXPECT_LE(automatic, kMostSimultaneous);
    EXPECT_EQ(cli::parseJobCount("auto"), automatic);
    EXPECT_EQ(cli::parseJobCount("16"), 16);
    EXPECT_EQ(cli::parseJobCount("1"), 1);
    EXPECT_EQ(cli::effectiveJobCount(0), 1); // nothing stored

    // Stored values 1 to 4 are used as they are, 0 means automatic, and anything else (5, a word,
    // a negative number, an empty text) falls back to 1. A nonzero count given on the command line
    // overrides the stored one: 3 stored with 7 given gives 7.
    const struct {
        const char *stored;
        int given, expected;
    } cases[] = {
        {"1", 0, 1}, {"3", 0, 3},  {"4", 0, 4}, {"0", 0, automatic}, {"5", 0, 1},
        {"x", 0, 1}, {"-1", 0, 1}, {"", 0, 1},  {"3", 7, 7},         {"0", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + std::to_string(c.given));
        storeSimultaneousConversions(QString::fromUtf8(c.stored));
        // Reloads the options so that effectiveJobCount reads the value just stored.
        getOptions();
        EXPECT_EQ(cli::effectiveJobCount(c.given), c.expected);
    }
}

// The run is told how many items to convert at once; one at a time prints as it always did.
TEST(JobsTest, TheRunIsToldHowManyItemsConvertAtOnce)
{
    const QString clip = test::makeClip(QStringLiteral("a.wav"), 0.3, test::ClipStreams::AudioOnly);
    // The header adds "; N at once" only when more than one item converts at a time. --jobs
    // overrides the stored count, so --jobs=1 with 4 stored prints the plain header.
    const struct {
        const char *stored;
        QStringList args;
        const char *header;
    } cases[] = {
        {"1", {}, "1 item(s)\n"},
        {"2", {}, "1 item(s); 2 at once\n"},
        {"2", {"--jobs", "3"}, "1 item(s); 3 at once\n"},
        {"4", {"--jobs=1"}, "1 item(s)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        storeSimultaneousConversions(QString::fromUtf8(c.stored));
        const CliResult r =
            runCli(QStringList{"convert", "--scenario", kWav, "-y", "--dest", test::scratchDir()} +
                   c.args + QStringList{clip});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.header))) << r.out.toStdString();
    }
}

} // namespace
} // namespace qm
