// Every file of the fuzz corpora and every input a fuzz run found a fault with goes through the
// same entry the fuzz target calls; an entry aborts when a reader breaks a promise, so a failed
// case is a crashed test. The corpus files are also checked to be what they stand for, so the
// fuzzer starts from real files.

#include "FuzzEntries.h"
#include "MemoryProbe.h"

#include "core/items/ItemsListReader.h"
#include "core/scenarios/ScenarioFile.h"
#include "engine/MediaInfo.h"
#include "engine/ScriptReader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace qm;

// Each name becomes one instance of the parameterised test below. It must be a key that fuzzEntry
// resolves to a non-null entry, and the name of a folder under fuzz/corpus that holds at least one
// file.
const char *const kTargets[] = {"items_list",    "scenario",      "script",
                                "cli_arguments", "name_template", "probe"};

// Joins the source directory, the base folder and the target into a path. For example, base
// "fuzz/corpus" with target "script" gives QM_SOURCE_DIR + "/fuzz/corpus/script".
QString folderOf(const char *base, const std::string &target)
{
    return QStringLiteral(QM_SOURCE_DIR) + QLatin1Char('/') + QLatin1String(base) +
           QLatin1Char('/') + QString::fromStdString(target);
}

// Lists regular files only, sorted by name, so the cases run in a fixed order. A folder that does
// not exist gives an empty list, which is what lets a target with no kept findings still pass.
QStringList filesIn(const QString &folder)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// A file that will not open records a failed expectation that names the path, but the function
// still returns, with an empty array. The entry is then run on zero bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class FuzzCases : public testing::TestWithParam<const char *> {};

TEST_P(FuzzCases, CorpusAndKeptFindingsReadWithoutFault)
{
    const std::string target = GetParam();
    const fuzz::FuzzEntry entry = fuzz::fuzzEntry(target);
    ASSERT_NE(entry, nullptr);
    const QStringList corpus = filesIn(folderOf("fuzz/corpus", target));
    // Only the starting corpus must be non-empty. The tests/fuzzcases folder of kept findings may
    // be missing or empty.
    EXPECT_FALSE(corpus.isEmpty()) << "no starting corpus for " << target;
    // Corpus files run first, then the kept findings, each in name order.
    for (const QString &path : corpus + filesIn(folderOf("tests/fuzzcases", target))) {
        // Any expectation that fails inside the entry is reported with the file that caused it.
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = contents(path);
        // The bytes go in raw, with no terminator, exactly as the fuzz driver passes them.
        entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
}

// The generator names each instance after its target, for example
// Targets/FuzzCases.CorpusAndKeptFindingsReadWithoutFault/script. All six names use only letters
// and underscores, as these instance names require.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCases, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// Surviving a seed is not enough here; each seed must be fully accepted. An items-list seed must
// read with status Read and at least one row, a scenario seed must read ok with ConvertTo set, and
// a script seed must read without throwing. The probe seeds are compared in the next test.
TEST(FuzzCorpus, AreFilesTheReadersAccept)
{
    for (const QString &path : filesIn(folderOf("fuzz/corpus", "items_list"))) {
        const ItemsListReadResult read = parseItemsListBytes(contents(path));
        EXPECT_EQ(read.status, ItemsListStatus::Read) << path.toStdString();
        EXPECT_FALSE(read.rows.isEmpty()) << path.toStdString();
    }
    for (const QString &path : filesIn(folderOf("fuzz/corpus", "scenario"))) {
        const ScenarioReadResult read = parseScenarioText(contents(path));
        EXPECT_TRUE(read.ok()) << path.toStdString();
        EXPECT_FALSE(read.value(ScenarioField::ConvertTo).isEmpty()) << path.toStdString();
    }
    for (const QString &path : filesIn(folderOf("fuzz/corpus", "script"))) {
        EXPECT_NO_THROW(engine::readScript(contents(path).toStdString())) << path.toStdString();
    }
}

// The fuzz target probes from memory; it must find what the probe finds in the file.
TEST(FuzzCorpus, MemoryProbeFindsWhatTheFileProbeFinds)
{
    // Asserting a non-empty corpus keeps the comparison from passing with nothing to compare.
    const QStringList media = filesIn(folderOf("fuzz/corpus", "probe"));
    ASSERT_FALSE(media.isEmpty());
    for (const QString &path : media) {
        SCOPED_TRACE(path.toStdString());
        engine::MediaInfo fromFile;
        std::string error;
        // The file probe must return 0 before anything is compared. On failure its error text goes
        // into the assertion message.
        ASSERT_EQ(engine::probeMedia(path.toStdString(), fromFile, &error), 0) << error;
        const QByteArray bytes = contents(path);
        engine::MediaInfo fromMemory;
        ASSERT_EQ(fuzz::probeMemory(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                    size_t(bytes.size()), fromMemory, &error),
                  0)
            << error;
        // Each field is compared on its own, so a mismatch names the field that differs.
        EXPECT_EQ(fromMemory.formatName, fromFile.formatName);
        EXPECT_EQ(fromMemory.hasVideo, fromFile.hasVideo);
        EXPECT_EQ(fromMemory.videoCodec, fromFile.videoCodec);
        EXPECT_EQ(fromMemory.width, fromFile.width);
        EXPECT_EQ(fromMemory.height, fromFile.height);
        EXPECT_EQ(fromMemory.hasAudio, fromFile.hasAudio);
        EXPECT_EQ(fromMemory.audioCodec, fromFile.audioCodec);
        EXPECT_EQ(fromMemory.sampleRate, fromFile.sampleRate);
        EXPECT_EQ(fromMemory.channels, fromFile.channels);
    }
}

} // namespace
