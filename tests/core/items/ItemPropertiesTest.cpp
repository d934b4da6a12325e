// The item properties logic: what a row shows, what an entry writes into the row and the list
// file, and the job the next conversion builds from the changed row.
#include "ItemsTestRows.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/conversion/ConversionJob.h"
#include "core/items/Item.h"
#include "core/items/ItemProperties.h"
#include "core/items/ItemPropertiesEditor.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The message constants end in these nine blanks.
const QString kBlanks9(9, QLatin1Char(' '));

// This gives a job its output name pattern and target. "[convert_extension]" becomes "AVI", as the
// tags test shows.
ScenarioRecord aviScenario()
{
    ScenarioRecord s;
    s.prefix = QStringLiteral("[file_name].[convert_extension]");
    s.convertTo = QStringLiteral("AVI - Audio-Video Interleave");
    return s;
}

// A list file of `count` items whose sources exist, opened; the first is "Holiday Clip.MOV",
// 4:00 long, the whole file, with no tags.
class ItemPropertiesList : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString dir = test::scratchDir();
        QList<ItemRow> rows;
        for (int i = 0; i < 3; ++i) {
            ItemRow r = test::sampleRow(QStringLiteral("item%1").arg(i));
            r[ColFile] =
                i == 0 ? QStringLiteral("Holiday Clip.MOV") : QStringLiteral("clip%1.mp4").arg(i);
            r[COL_SOURCE] = dir + '/' + r[ColFile];
            // Each source file is created so the list's items exist on disk when the list is
            // loaded.
            ASSERT_TRUE(test::putBytes(r[COL_SOURCE], "media"));
            r[ColTime] = QStringLiteral("0:04:00");
            r[ColRange] = QStringLiteral("All");
            r[COL_RANGE_ALL] = QStringLiteral("1");
            // Clearing the range and tag cells makes every row start as a whole-file item without
            // tags.
            for (int c : {COL_RANGE_START_TIME, COL_RANGE_LENGTH_TIME, COL_RANGE_MB, COL_TAG_TITLE,
                          COL_TAG_AUTH, COL_TAG_COMMENT})
                r[c].clear();
            rows.append(r);
        }
        path = dir + "/list.flst";
        ASSERT_TRUE(test::putBytes(path, (ItemsListFile::listText(rows) + "\r\n").toUtf8()));
        // Loading from disk ties the list to this file, which the editors then save back to.
        list.loadItemsList(path, QStringLiteral("list"));
        ASSERT_EQ(list.rowCount(), 3);
    }

    // The rows as they are on disk now.
    QList<ItemRow> savedRows() const { return readItemsListFile(path).rows; }

    test::ScriptedPrompt prompt;
    ItemsList list;
    QString path;
};

// The defaults let a refused case give only its entry and message.
struct EntryCase {
    const char *what;
    RangeEntry entry;
    const char *message = nullptr; // nullptr: accepted
    // Accepted: the cells Range All, start, length, MB and Range
    const char *all = "", *start = "", *length = "", *mb = "", *range = "";
    double jobStart = -1, jobLength = -1, jobSizeMB = -1; // -1: not set
};

// For "by time", 90 to 240 becomes start 90, length 150 (240 − 90) and range text "00:01:30 -
// 00:04:00". The whole-file choice ignores its 5, 9 and "77". By size, 8616 is accepted and 8617
// is too long. " 0350 " is trimmed and written as 350. Twenty digits count as too long, not as a
// non-number. Zero, negative numbers and trailing letters all count as not a number.
const EntryCase kEntryCases[] = {
    {"whole file", {RangeChoice::AllFile, 5, 9, "77"}, nullptr, "1", "", "", "", "All", -1, -1, -1},
    {"by time",
     {RangeChoice::ByTime, 90, 240, ""},
     nullptr,
     "0",
     "90",
     "150",
     "",
     "00:01:30 - 00:04:00",
     90,
     150,
     -1},
    {"by time from the start",
     {RangeChoice::ByTime, 0, 10, "350"},
     nullptr,
     "0",
     "0",
     "10",
     "",
     "00:00:00 - 00:00:10",
     0,
     10,
     -1},
    {"start equal to until", {RangeChoice::ByTime, 30, 30, ""}, kStartNotBeforeUntil},
    {"start after until", {RangeChoice::ByTime, 31, 30, ""}, kStartNotBeforeUntil},
    {"by size, a CD",
     {RangeChoice::BySize, 0, 0, "718"},
     nullptr,
     "0",
     "",
     "",
     "718",
     "718 MB",
     -1,
     -1,
     718},
    {"by size, the largest",
     {RangeChoice::BySize, 0, 0, "8616"},
     nullptr,
     "0",
     "",
     "",
     "8616",
     "8616 MB",
     -1,
     -1,
     8616},
    {"by size, blanks and a leading zero",
     {RangeChoice::BySize, 0, 0, " 0350 "},
     nullptr,
     "0",
     "",
     "",
     "350",
     "350 MB",
     -1,
     -1,
     350},
    {"by size, one above the largest", {RangeChoice::BySize, 0, 0, "8617"}, kSizeLimitTooLong},
    {"by size, too many digits",
     {RangeChoice::BySize, 0, 0, "99999999999999999999"},
     kSizeLimitTooLong},
    {"by size, empty", {RangeChoice::BySize, 0, 0, "  "}, kSizeLimitEmpty},
    {"by size, zero", {RangeChoice::BySize, 0, 0, "0"}, kSizeLimitNotNumber},
    {"by size, negative", {RangeChoice::BySize, 0, 0, "-5"}, kSizeLimitNotNumber},
    {"by size, pasted text", {RangeChoice::BySize, 0, 0, "12abc"}, kSizeLimitNotNumber},
};

// Each entry through Apply: an accepted one lands in the row, in the saved list and in the job
// a conversion builds from the row; a refused one is told and changes neither row nor file.
TEST_F(ItemPropertiesList, RangeEntriesReachTheRowTheFileAndTheJob)
{
    for (const EntryCase &c : kEntryCases) {
        SCOPED_TRACE(c.what);
        // Start each case from a time range, so that every cell has something to lose.
        {
            // The setup editor lives in its own block, so it is gone before the editor under test
            // is made.
            ItemPropertiesEditor setup(&list, 0);
            ASSERT_TRUE(setup.apply({RangeChoice::ByTime, 1, 2, ""}, {}));
        }
        const ItemRow before = list.model()->row(0);
        const QList<ItemRow> savedBefore = savedRows();
        prompt.texts.clear();

        ItemPropertiesEditor editor(&list, 0);
        // Marking a change enables Apply. A refused entry keeps it enabled and an accepted one
        // disables it.
        editor.markChanged();
        const bool accepted = editor.apply(c.entry, {});
        if (c.message) {
            EXPECT_FALSE(accepted);
            EXPECT_EQ(prompt.texts, QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(list.model()->row(0), before);
            EXPECT_EQ(savedRows(), savedBefore);
            EXPECT_TRUE(editor.applyEnabled());
            continue;
        }
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(prompt.texts.isEmpty());
        EXPECT_FALSE(editor.applyEnabled());
        const ItemRow &row = list.model()->row(0);
        EXPECT_EQ(row[COL_RANGE_ALL], c.all);
        EXPECT_EQ(row[COL_RANGE_START_TIME], c.start);
        EXPECT_EQ(row[COL_RANGE_LENGTH_TIME], c.length);
        EXPECT_EQ(row[COL_RANGE_MB], c.mb);
        EXPECT_EQ(row[ColRange], c.range);
        ASSERT_EQ(savedRows().size(), 3);
        // The saved file's first row equals the model row, so an accepted Apply also rewrote the
        // list file.
        EXPECT_EQ(savedRows().first(), row);

        // The job is built for row number 1. Its start, length and size limit stay -1 unless the
        // range sets them.
        const ConversionJob made = makeJob(aviScenario(), itemFromRow(row), test::scratchDir(), 1);
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made.job.startFrom, c.jobStart);
        EXPECT_EQ(made.job.length, c.jobLength);
        EXPECT_EQ(made.job.sizeLimitMB, c.jobSizeMB);
        // What the dialog shows again is what was written.
        const RangeEntry shown = readItemProperties(row).range;
        EXPECT_EQ(shown.choice, c.entry.choice);
        if (c.entry.choice == RangeChoice::ByTime) {
            EXPECT_EQ(shown.startSeconds, c.entry.startSeconds);
            EXPECT_EQ(shown.untilSeconds, c.entry.untilSeconds);
        }
    }
}

TEST(ItemProperties, MessagesEndInNineBlanks)
{
    // The texts are compared exactly as they stand, spelling included.
    EXPECT_EQ(QString::fromLatin1(kStartNotBeforeUntil),
              "'Start after' field is more or an equel to the 'Until' field." + kBlanks9);
    EXPECT_EQ(QString::fromLatin1(kSizeLimitEmpty),
              "'File size limit (MB)' field is empty." + kBlanks9);
    EXPECT_EQ(QString::fromLatin1(kSizeLimitTooLong),
              "'File size limit (MB)' field is to long." + kBlanks9);
    // This question ends in 27 blanks rather than nine.
    EXPECT_EQ(QString::fromLatin1(kSaveChanges), "Save changes?" + QString(27, QLatin1Char(' ')));
}

// Tags are kept as typed and filled in by the conversion: [123] the row number, [file_name]
// the display name without extension, [source_extension] and [convert_extension].
TEST_F(ItemPropertiesList, TagsKeepTheirPlaceholdersUntilTheJobFillsThemIn)
{
    const ItemTags tags{QStringLiteral("[file_name] #[123]"),
                        QStringLiteral("Ann <ann@example.org>"),
                        QStringLiteral("from [source_extension] to [convert_extension]")};
    ItemPropertiesEditor editor(&list, 0);
    ASSERT_TRUE(editor.apply({RangeChoice::ByTime, 0, 10, ""}, tags));

    const ItemRow saved = savedRows().first();
    EXPECT_EQ(saved[COL_TAG_TITLE], tags.title);
    EXPECT_EQ(saved[COL_TAG_AUTH], tags.author);
    EXPECT_EQ(saved[COL_TAG_COMMENT], tags.comment);
    EXPECT_EQ(readItemProperties(saved).tags, tags);

    // Row number 3 replaces "[123]". "[file_name]" becomes "Holiday Clip" without ".MOV", the
    // source extension becomes lowercase "mov", and the length of 10 comes from the range.
    const ConversionJob made = makeJob(aviScenario(), itemFromRow(saved), test::scratchDir(), 3);
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made.job.writeTags);
    EXPECT_EQ(made.job.tagTitle, "Holiday Clip #3");
    EXPECT_EQ(made.job.tagAuthor, "Ann <ann@example.org>");
    EXPECT_EQ(made.job.tagComment, "from mov to AVI");
    EXPECT_EQ(made.job.length, 10);
}

struct ReadCase {
    const char *what;
    const char *all, *start, *length, *mb;
    RangeChoice choice;
    qint64 start_s, until_s;
    const char *sizeText;
};

// The Range page shows the range a conversion of the row would use.
TEST(ItemProperties, RangeShownIsTheOneAConversionUses)
{
    // The total is 5:00, that is 300 seconds, and the whole-file cases show 0 to 300. Start "12.5"
    // shows as 12, and length "3.5 s" (the unit is accepted) gives until 16 (12.5 + 3.5). A size
    // text appears only for the by-size choice.
    const ReadCase cases[] = {
        {"as added", "1", "", "", "", RangeChoice::AllFile, 0, 300, ""},
        {"by time", "0", "90", "150", "", RangeChoice::ByTime, 90, 240, ""},
        {"halves round as the job rounds them", "0", "12.5", "3.5 s", "", RangeChoice::ByTime, 12,
         16, ""},
        {"by size", "0", "", "", "718", RangeChoice::BySize, 0, 300, "718"},
        {"whole file flag wins over stale range cells", "1", "90", "150", "718",
         RangeChoice::AllFile, 0, 300, ""},
        {"no range part set", "0", "", "", "", RangeChoice::AllFile, 0, 300, ""},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        ItemRow row = test::sampleRow(QStringLiteral("r"));
        row[ColTime] = QStringLiteral("0:05:00");
        row[COL_RANGE_ALL] = c.all;
        row[COL_RANGE_START_TIME] = c.start;
        row[COL_RANGE_LENGTH_TIME] = c.length;
        row[COL_RANGE_MB] = c.mb;
        const ItemPropertiesValues v = readItemProperties(row);
        EXPECT_EQ(v.range.choice, c.choice);
        EXPECT_EQ(v.range.startSeconds, c.start_s);
        EXPECT_EQ(v.range.untilSeconds, c.until_s);
        EXPECT_EQ(v.range.sizeLimitText, c.sizeText);
        EXPECT_EQ(v.totalSeconds, 300);
        const Item item = itemFromRow(row);
        // A whole-file row gives an item with neither a time nor a size range.
        if (c.choice == RangeChoice::AllFile) {
            EXPECT_FALSE(item.range.byTime || item.range.bySize);
        }
    }
}

TEST(ItemProperties, InformationTexts)
{
    ItemRow row = test::sampleRow(QStringLiteral("r"));
    // A 40-character name is shown in full. A 46-character one is cut to its first 40 characters
    // plus "...", while the caption keeps the whole name.
    row[ColFile] = QString(40, QLatin1Char('a'));
    EXPECT_EQ(readItemProperties(row).info.fileName, row[ColFile]);
    row[ColFile] = QString(40, QLatin1Char('a')) + QStringLiteral("bc.mp4");
    EXPECT_EQ(readItemProperties(row).info.fileName, QString(40, QLatin1Char('a')) + "...");
    EXPECT_EQ(readItemProperties(row).caption, row[ColFile]);

    // Only "2" reads as STEREO. Six channels and an empty cell both show MONO.
    const std::pair<const char *, const char *> channels[] = {
        {"2", "STEREO"}, {"1", "MONO"}, {"6", "MONO"}, {"", "MONO"}};
    for (const auto &[cell, shown] : channels) {
        row[COL_FILEPROP_VIDEO_AUDIO_CHANNELS] = cell;
        EXPECT_EQ(readItemProperties(row).info.audioChannels, shown) << cell;
    }
}

TEST(ItemProperties, PickersAreHeldToAKnownTotal)
{
    // A picker value is held to the total. A total of 0 means the length is unknown and nothing is
    // held. clockText lets hours pass 99.
    EXPECT_EQ(heldToTotal(241, 240), 240);
    EXPECT_EQ(heldToTotal(240, 240), 240);
    EXPECT_EQ(heldToTotal(10, 240), 10);
    // An item whose length is not known still takes any range.
    EXPECT_EQ(heldToTotal(500, 0), 500);
    EXPECT_EQ(clockText(90), "00:01:30");
    EXPECT_EQ(clockText(360000), "100:00:00");
}

TEST_F(ItemPropertiesList, StepsBetweenItemsAndAsksBeforeLeavingChanges)
{
    // Opening the editor selects its row, and going back is closed at the first row.
    ItemPropertiesEditor editor(&list, 0);
    EXPECT_EQ(list.selectedRow(), 0);
    EXPECT_FALSE(editor.canGoBack());
    EXPECT_TRUE(editor.canGoNext());

    // No changes: no question.
    EXPECT_TRUE(editor.step(+1, {}, {}));
    EXPECT_EQ(editor.row(), 1);
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(editor.values().caption, "clip1.mp4");

    // No: nothing written, Apply stays enabled on the next item.
    editor.markChanged();
    // Answering No moves on but writes nothing: row 1 still reads as whole-file, and Apply stays
    // enabled for the next item.
    prompt.answers = {PromptAnswer::No};
    const RangeEntry tenSeconds{RangeChoice::ByTime, 0, 10, ""};
    EXPECT_TRUE(editor.step(+1, tenSeconds, {}));
    EXPECT_EQ(prompt.texts.last(), QString::fromLatin1(kSaveChanges));
    EXPECT_EQ(editor.row(), 2);
    EXPECT_TRUE(editor.applyEnabled());
    EXPECT_EQ(list.model()->text(1, COL_RANGE_ALL), "1");
    EXPECT_FALSE(editor.canGoNext());
    // A step past the last row returns false and stays where it was.
    EXPECT_FALSE(editor.step(+1, tenSeconds, {})); // nothing past the last row
    EXPECT_EQ(editor.row(), 2);

    // Yes with an entry that is refused: told, nothing written and the dialog stays here.
    prompt.texts.clear();
    prompt.answers = {PromptAnswer::Yes};
    // Yes with an empty size first asks the save question, then shows the size message. The step
    // fails and the editor stays on row 2.
    EXPECT_FALSE(editor.step(-1, {RangeChoice::BySize, 0, 0, ""}, {}));
    EXPECT_EQ(prompt.texts, QStringList({QString::fromLatin1(kSaveChanges),
                                         QString::fromLatin1(kSizeLimitEmpty)}));
    EXPECT_EQ(editor.row(), 2);
    EXPECT_TRUE(editor.applyEnabled());

    // Yes: written and saved, then moved.
    prompt.answers = {PromptAnswer::Yes};
    // Yes with a valid entry writes and saves row 2 before moving back to row 1.
    EXPECT_TRUE(editor.step(-1, tenSeconds, {}));
    EXPECT_EQ(editor.row(), 1);
    EXPECT_FALSE(editor.applyEnabled());
    EXPECT_EQ(savedRows().at(2)[ColRange], "00:00:00 - 00:00:10");
}

TEST_F(ItemPropertiesList, WithOneRowNeitherWayIsOpen)
{
    list.selectRow(1);
    list.selectRow(2);
    // After rows 1 and 2 are removed only one row is left, so neither direction is open.
    list.model()->removeRowsAt({1, 2});
    ItemPropertiesEditor editor(&list, 0);
    EXPECT_FALSE(editor.canGoNext());
    EXPECT_FALSE(editor.canGoBack());
}

// Rows that move while the dialog is open do not make it write into another item.
TEST_F(ItemPropertiesList, WritesIntoItsOwnItemAfterRowsMoved)
{
    ItemPropertiesEditor editor(&list, 0);
    // The swap moves the editor's item from row 0 to row 2. Apply must write there, leaving the
    // item now at row 0 as "All".
    list.model()->swapRows(0, 2);
    ASSERT_TRUE(editor.apply({RangeChoice::BySize, 0, 0, "350"}, {}));
    EXPECT_EQ(list.model()->text(2, ColRange), "350 MB");
    EXPECT_EQ(list.model()->text(2, ColFile), "Holiday Clip.MOV");
    EXPECT_EQ(list.model()->text(0, ColRange), "All");
}

} // namespace
