/*
 * Checks makeJob, which turns a loaded Scenario record and one list item into an engine::Job and
 * an output path, or into a refusal. The first test lays out the bundled Scenarios fresh and loads
 * each one. For every row of kItemCases it compares the job's list positions and numbers with
 * values read straight from the raw file, so the expectations never pass through the loader. The
 * second test edits the ManualRes elements of one bundled file as bytes, writes the result to a
 * scratch file and loads it back. The third builds a record in code and checks output naming,
 * numbering against earlier names and the two refusals.
 */
#include "BatchTestSupport.h"

#include "core/conversion/ConversionJob.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioFile.h"
#include "core/scenarios/ScenarioLoad.h"
#include "engine/FormatTable.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::BatchFixture;

// Builds the smallest row the tests use: display name, source path and the whole-file flag set to
// "1". Every other column stays as a default-constructed ItemRow leaves it.
ItemRow itemRow(const QString &source, const QString &display)
{
    ItemRow row;
    row[ColFile] = display;
    row[COL_SOURCE] = source;
    row[COL_RANGE_ALL] = QStringLiteral("1");
    return row;
}

// One kind of item written as table text, together with what the job should carry. An expected
// number of -1 means the job has no value there. In the whole-file row, start, length and size are
// filled in, but rangeAll "1" still leaves all three at -1.
struct ItemCase {
    const char *what;
    const char *rangeAll, *start, *length, *sizeMB;
    const char *title, *author, *comment;
    double expectedStart, expectedLength, expectedSize;
    // A null expectedComment means the comment template expands to the Scenario's own format word.
    // That word differs from one Scenario to the next, so the loop works it out instead of the
    // table.
    const char *expectedTitle, *expectedComment; // with the placeholders of row 3 filled in
};

// In the by-time row, "12.5" is expected to become 12 and "3.5 s" to become 4. In the with-tags
// row, the title keeps the display name's letter case ("Holiday Clip #3"), while the output path
// is lowered.
const ItemCase kItemCases[] = {
    {"whole file", "1", "12", "3", "5", "", "", "", -1, -1, -1, "", ""},
    {"by time", "0", "12.5", "3.5 s", "", "", "", "", 12, 4, -1, "", ""},
    {"by size", "0", "", "", "2.5", "", "", "", -1, -1, 2, "", ""},
    {"with tags", "1", "", "", "", "[file_name] #[123]", "Ann", "[convert_extension]", -1, -1, -1,
     "Holiday Clip #3", nullptr},
};

// Every bundled Scenario with every kind of item: the job carries the Scenario's stored
// settings (read here from the raw file, not through the loader), the item's range and tags,
// and writes "<file name>.<format word>" in lower case into the destination.
TEST(ConversionJob, EachBundledScenarioWithEachKindOfItem)
{
    // Removes any earlier or edited copies first, so every name that bundledScenarioNames gives is
    // read as shipped.
    QDir(scensFolder()).removeRecursively();
    layOutBundledScenarios(scensFolder());
    const QString source = QStringLiteral("/media/in/Holiday Clip.MOV");
    const QString dest = QStringLiteral("/media/out");
    for (const QString &name : bundledScenarioNames()) {
        SCOPED_TRACE(name.toStdString());
        const ScenarioLoadResult loaded = loadScenario(name);
        ASSERT_TRUE(loaded.ok());
        // The raw file is read a second time on its own, so expected values don't come from the
        // loader being tested.
        const ScenarioReadResult raw = readScenarioFileOf(name);
        ASSERT_TRUE(raw.ok());
        const QString convertTo = raw.value(ScenarioField::ConvertTo);
        for (const ItemCase &c : kItemCases) {
            SCOPED_TRACE(c.what);
            ItemRow row = itemRow(source, QStringLiteral("Holiday Clip.MOV"));
            row[COL_RANGE_ALL] = c.rangeAll;
            row[COL_RANGE_START_TIME] = c.start;
            row[COL_RANGE_LENGTH_TIME] = c.length;
            row[COL_RANGE_MB] = c.sizeMB;
            row[COL_TAG_TITLE] = c.title;
            row[COL_TAG_AUTH] = c.author;
            row[COL_TAG_COMMENT] = c.comment;
            // The [123] placeholder takes the 3 given to makeJob, not the 7 given to itemFromRow:
            // the tagged title expects "#3".
            const ConversionJob made = makeJob(loaded.record, itemFromRow(row, 7), dest, 3);
            ASSERT_TRUE(made.ok());
            // The format word is the text before the first space: "AVI - Audio-Video Interleave"
            // gives "AVI", which becomes ".avi" in the path. The display name loses ".MOV" and is
            // lowered to "holiday clip".
            const QString word = convertTo.section(' ', 0, 0);
            EXPECT_EQ(made.outputPath, dest + "/holiday clip." + word.toLower());
            const engine::Job &j = made.job;
            EXPECT_EQ(j.source, source.toStdString());
            EXPECT_EQ(j.destination, made.outputPath.toStdString());
            EXPECT_EQ(j.existingDestination, engine::ExistingDestination::Keep);

            using L = engine::EngineList;
            // Maps the stored entry text of a field to its index in the engine list of the same
            // kind.
            const auto position = [&](L list, ScenarioField f) {
                return engine::listPosition(list, raw.value(f).toStdString());
            };
            EXPECT_EQ(j.convertTo, position(L::ConvertTo, ScenarioField::ConvertTo));
            EXPECT_EQ(j.videoCodec, position(L::VideoCodec, ScenarioField::VideoCodec));
            EXPECT_EQ(j.videoRate, position(L::VideoRate, ScenarioField::VideoRate));
            EXPECT_EQ(j.audioCodec, position(L::AudioCodec, ScenarioField::AudioCodec));
            // The ConvertTo position of every bundled Scenario must be above 0.
            EXPECT_GT(j.convertTo, 0);
            // Fields stored as "-1" or left empty are skipped. Any other stored number must reach
            // the job unchanged, and the element name is printed when it doesn't.
            const auto stored = [&](ScenarioField f, int actual) {
                const QString text = raw.value(f).trimmed();
                if (text != "-1" && !text.isEmpty())
                    EXPECT_EQ(actual, text.toInt()) << scenarioElementName(f).toStdString();
            };
            stored(ScenarioField::VideoBitrate, j.videoBitrate);
            stored(ScenarioField::VideoMaxRate, j.videoMaxRate);
            stored(ScenarioField::AudioBitrate, j.audioBitrate);
            stored(ScenarioField::AudioSampleHz, j.audioSample);

            EXPECT_EQ(j.startFrom, c.expectedStart);
            EXPECT_EQ(j.length, c.expectedLength);
            EXPECT_EQ(j.sizeLimitMB, c.expectedSize);
            // Tags are written in every case, even when all three are empty.
            EXPECT_TRUE(j.writeTags);
            EXPECT_EQ(j.tagTitle, std::string(c.expectedTitle));
            EXPECT_EQ(j.tagAuthor, std::string(c.author));
            // The "[convert_extension]" comment keeps the word's own case, e.g. "AVI", unlike the
            // lowered path.
            EXPECT_EQ(QString::fromStdString(j.tagComment),
                      c.expectedComment ? QString::fromUtf8(c.expectedComment) : word);
        }
    }
}

// The manual size reaches the job only with its box ticked and both numbers above 0; a file
// with another ManualRes value keeps the editor's starting value (not ticked).
TEST(ConversionJob, ManualResolutionAsTheEditorTreatsIt)
{
    // The Mobile Scenario from the bundled resources is the base; each case edits its own copy of
    // these bytes.
    const QString base = QStringLiteral(":/Scens/") + test::kMobile + QStringLiteral(".xml");
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    struct Case {
        const char *manual, *x, *y;
        int width, height;
    };
    // " 1 " with spaces still counts as ticked, while "0" and "2" do not. A size of -1 or 0 in
    // either number leaves both at -1.
    const Case cases[] = {
        {"1", "400", "300", 400, 300}, {" 1 ", "400", "300", 400, 300}, {"0", "400", "300", -1, -1},
        {"2", "400", "300", -1, -1},   {"1", "-1", "300", -1, -1},      {"1", "400", "0", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.manual) + " " + c.x + "x" + c.y);
        // A fresh copy per case, so edits from an earlier case never carry over.
        QByteArray edited = bytes;
        // Replaces the text between <element> and </element>. Searching with the closing ">" keeps
        // "<ManualRes>" from matching "<ManualResX>". "from" skips the "<" and ">": an opening tag
        // found at 10 for "ManualRes" (9 letters) gives from = 21.
        const auto setElement = [&](const QByteArray &element, const QByteArray &value) {
            const qsizetype open = edited.indexOf("<" + element + ">");
            const qsizetype close = edited.indexOf("</" + element + ">");
            ASSERT_GE(open, 0);
            ASSERT_GT(close, open);
            const qsizetype from = open + element.size() + 2;
            edited.replace(from, close - from, value);
        };
        setElement("ManualRes", c.manual);
        setElement("ManualResX", c.x);
        setElement("ManualResY", c.y);
        // Each case overwrites the same scratch file before loading it.
        const QString path = test::scratchDir() + "/manual.xml";
        ASSERT_TRUE(test::putBytes(path, edited));
        const ScenarioLoadResult loaded = loadScenarioFile(path);
        ASSERT_TRUE(loaded.ok());
        const Item item = itemFromRow(itemRow("/in/a.avi", "a.avi"));
        const engine::Job job = makeJob(loaded.record, item, "/out/", 1).job;
        EXPECT_EQ(job.videoWidth, c.width);
        EXPECT_EQ(job.videoHeight, c.height);
    }
}

// The output name: '/' never reaches outside the folder, a name that would be hidden gets a
// visible one, a template that names nothing and an output that is the source are refused.
TEST(ConversionJob, OutputNamesAndRefusals)
{
    // A default record with AVI chosen as the format; only the name template changes per case.
    ScenarioRecord scenario = defaultScenarioRecord();
    chooseScenarioEntry(scenario, ScenarioField::ConvertTo, "AVI - Audio-Video Interleave");
    const QString folder = test::scratchDir();
    // A real clip, so the source exists on disk for the OutputIsSource check below.
    const QString source = test::makeClip(QStringLiteral("clip.avi"), 0.5);
    // The display name holds a "/", which must not turn into a subfolder of the destination.
    const Item item = itemFromRow(itemRow(source, QStringLiteral("a/b.avi")));
    struct Case {
        const char *nameTemplate;
        const char *outputName; // nullptr: refused
        JobRefusal refusal;
    };
    // "/" becomes "_", giving "a_b_x.avi". A template giving only ".avi" would be hidden, so the
    // source's base "clip" is used. An empty template is refused with NoFileName.
    const Case cases[] = {
        {"[file_name]/x.[convert_extension]", "a_b_x.avi", JobRefusal::None},
        {".[convert_extension]", "clip.avi", JobRefusal::None},
        {"", nullptr, JobRefusal::NoFileName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nameTemplate);
        ScenarioRecord withTemplate = scenario;
        withTemplate.prefix = c.nameTemplate;
        const ConversionJob made = makeJob(withTemplate, item, folder, 1);
        EXPECT_EQ(made.refusal, c.refusal);
        if (c.outputName)
            EXPECT_EQ(made.outputPath, folder + "/" + c.outputName);
    }
    // A name given to an earlier item of the run gets the next free number.
    EXPECT_EQ(makeJob(scenario, item, folder, 1, "x.avi", {"x.avi", "x (2).avi"}).outputName,
              QStringLiteral("x (3).avi"));

    // The source's own name in its own folder, also spelt another way.
    const QString sourceFolder = QFileInfo(source).absolutePath();
    // With "[file_name].avi", this item's output is clip.avi in the clip's own folder, which is
    // the source itself.
    const Item own = itemFromRow(itemRow(source, QStringLiteral("clip.avi")));
    // The "/./" spelling must be seen as the same folder and refused in the same way.
    for (const QString &dest : {sourceFolder, sourceFolder + "/./"}) {
        SCOPED_TRACE(dest.toStdString());
        EXPECT_EQ(makeJob(scenario, own, dest, 1, "[file_name].avi").refusal,
                  JobRefusal::OutputIsSource);
    }
}

} // namespace
} // namespace qm
