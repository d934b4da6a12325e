/*
 * Tests the Items List file format: the exact text of one record, a save followed by a reload, tag
 * matching that ignores case, recovery from damaged files, and the getTagValue lookup.
 * loadItemsList binds an ItemsList to a path and reads it. saveGridToFile writes the model's rows
 * back to that path, and calls such as markAllItems save as well. A record is an <ITEM> element
 * with one child tag per column. Records whose source file is missing are not shown, so the tests
 * first create real source files.
 */
#include "ItemsTestRows.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A real file to stand as an item's source (records with a vanished source are dropped).
QString makeSource(const QString &dir, const QString &name)
{
    // Writes placeholder bytes so the source exists when the list is loaded. A failed write is
    // reported without stopping the test.
    const QString path = dir + '/' + name;
    EXPECT_TRUE(test::putBytes(path, "media"));
    return path;
}

// IconMarked becomes Inc 1 and IconVideo becomes Type 2. Columns that were never set are still
// written as empty tags, in a fixed order that ends with COL_PERCENT.
TEST(ItemsListFile, RecordLayoutIsExact)
{
    ItemRow r;
    r.mark = IconMarked;
    r.type = IconVideo;
    r[ColFile] = "clip.avi";
    r[ColTime] = "0:00:02";
    r[ColSize] = "1.2 MB";
    r[ColProgress] = "45%";
    r[COL_SOURCE] = "/v/clip.avi";
    r[ColRange] = "All";
    r[COL_RANGE_ALL] = "1";
    r[COL_FILE_INFO] = "Video: h264\r\nAudio: aac";
    r[COL_PERCENT] = "0.45";
    const QString expected =
        "<ITEM><Inc>1</Inc><Type>2</Type><Item Name>clip.avi</Item Name><Time>0:00:02</Time>"
        "<Size>1.2 MB</Size><Progress>45%</Progress><Source>/v/clip.avi</Source>"
        "<Range>All</Range><RangeAll>1</RangeAll><RangeStart></RangeStart><RangeLen></RangeLen>"
        "<RangeMB></RangeMB><Info>Video: h264\r\nAudio: aac</Info><TagTitle></TagTitle>"
        "<TagAuth></TagAuth><TagComment></TagComment><VidCodec></VidCodec>"
        "<VidResolution></VidResolution><VidFPS></VidFPS><VidBitrate></VidBitrate>"
        "<AudCodec></AudCodec><AudSamples></AudSamples><AudBitrate></AudBitrate>"
        "<AudChannels></AudChannels><COL_PERCENT>0.45</COL_PERCENT></ITEM>";
    EXPECT_EQ(ItemsListFile::recordText(r), expected);
}

TEST(ItemsListFile, SaveAndLoadRoundTrip)
{
    const QString dir = test::scratchDir();
    const QString path = dir + "/round.flst";
    ItemsList list;
    // Loading a path that does not exist yet gives an empty list bound to it, so the later save
    // creates the file.
    list.loadItemsList(path, "round");
    ItemRow a = test::sampleRow("a", IconVideo, IconMarked);
    a[COL_SOURCE] = makeSource(dir, "a & b.avi");
    a[COL_FILE_INFO] = "Video: h264, 320x240, 25\r\nAudio: aac, 44100, 128, STEREO";
    // These values look like markup: a fake closing tag, bare < > &, and text that resembles an
    // escape. Each must come back unchanged.
    a[COL_TAG_TITLE] = "</TagTitle><Inc>0</Inc>";
    a[COL_TAG_AUTH] = "a > b & c < d";
    a[COL_TAG_COMMENT] = "&esc;literal &lt; text";
    a[ColProgress] = "45%";
    a[COL_PERCENT] = "0.45";
    ItemRow b = test::sampleRow("b", IconAudio, IconUnmarked);
    b[COL_SOURCE] = a[COL_SOURCE]; // two records of one source both load
    b[COL_TAG_TITLE] = "Fish &amp; Chips";
    list.model()->appendRow(a);
    list.model()->appendRow(b);
    ASSERT_TRUE(list.saveGridToFile());

    const QByteArray bytes = test::fileBytes(path);
    // Two records but only two CR LF pairs, so records follow each other on one line with nothing
    // between them.
    EXPECT_TRUE(bytes.endsWith("</ITEM>\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 2); // the one inside Info and the final one
    // Values without "<" or ">" stay raw.
    EXPECT_TRUE(bytes.contains("<TagTitle>Fish &amp; Chips</TagTitle>"));

    ItemsList again;
    again.loadItemsList(path, "round");
    ASSERT_EQ(again.rowCount(), 2);
    a[COL_PERCENT] = "0"; // the fraction is reset on load, the Progress text stays
    b[COL_PERCENT] = "0";
    EXPECT_EQ(again.model()->row(0), a);
    EXPECT_EQ(again.model()->row(1), b);
    // After loading, the progress fraction behind the Progress cell must not be positive, even
    // though the text still reads 45%.
    EXPECT_FALSE(again.model()
                     ->data(again.model()->index(0, ColProgress), ItemsModel::PercentRole)
                     .toDouble() > 0);

    // A file without "<" or ">" in its values is written back byte for byte.
    const QString plain = dir + "/plain.flst";
    // The list is rebound to a new file and given row b, whose values hold no < or >. Saving,
    // reloading and saving again must produce identical bytes.
    again.model()->removeRowsAt({0});
    again.loadItemsList(plain, "plain");
    again.model()->appendRow(b);
    again.saveGridToFile();
    const QByteArray first = test::fileBytes(plain);
    again.loadItemsList(plain, "plain");
    again.saveGridToFile();
    EXPECT_EQ(test::fileBytes(plain), first);
}

TEST(ItemsListFile, ReadersIgnoreTagCaseAndHideVanishedSources)
{
    const QString dir = test::scratchDir();
    const QString kept = makeSource(dir, "kept.mp4");
    const QString path = dir + "/case.flst";
    // Every tag here is lower case or mixed case, and even an opening and closing tag pair may
    // differ in case. The second record points at a source that does not exist.
    const QString text = "<item><INC>1</INC><type>3</type><item name>kept.mp4</ITEM NAME>"
                         "<source>" +
                         kept +
                         "</SOURCE><progress>Done.</progress></item>"
                         "<ITEM><Inc>1</Inc><Source>" +
                         dir + "/gone.mp4</Source></ITEM>";
    ASSERT_TRUE(writeTextFile(text, path));

    ItemsList list;
    list.loadItemsList(path, "case");
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.model()->text(0, COL_SOURCE), kept);
    EXPECT_EQ(list.model()->text(0, ColFile), "kept.mp4");
    // A Type of 3 loads as the audio icon.
    EXPECT_EQ(list.model()->typeIcon(0), int(IconAudio));
    EXPECT_EQ(list.model()->text(0, ColProgress), "Done.");
    // After a load the first row is selected, the status counts one item, and the empty panel
    // stays hidden.
    EXPECT_EQ(list.selectedRow(), 0);
    EXPECT_EQ(list.statusText(1), "1 Items.");
    EXPECT_EQ(list.addOrDragText(), "Add or Drag and Drop files to here.");
    EXPECT_FALSE(list.emptyPanelShown());

    list.markAllItems(true); // the vanished record is not shown, but a save keeps it
    EXPECT_TRUE(readTextFile(path).contains("gone.mp4"));
}

TEST(ItemsListFile, BadFilesLoadWhatTheyCan)
{
    const QString dir = test::scratchDir();
    const QString src = makeSource(dir, "s.avi");
    // The random bytes change from run to run. The case expects zero rows whatever they are.
    QByteArray garbage(64 * 1024, '\0');
    for (char &c : garbage)
        c = char(QRandomGenerator::global()->bounded(256));
    QByteArray huge;
    // 20000 records of one source: each loads as its own row, because duplicate sources are
    // allowed.
    for (int i = 0; i < 20000; ++i)
        huge += "<ITEM><Source>" + src.toUtf8() + "</Source><Time>0:00:01</Time></ITEM>";

    const struct {
        const char *name;
        QByteArray bytes;
        int rows;
        QString firstTitle;
    } cases[] = {
        {"zero bytes", "", 0, ""},
        {"only CR LF", "\r\n", 0, ""},
        {"binary garbage", garbage, 0, ""},
        {"garbage around a record",
         garbage.left(100).replace('<', 'x') + "<ITEM><Source>" + src.toUtf8() + "</Source>", 1,
         ""},
        {"unbalanced tags",
         "<ITEM><Source>" + src.toUtf8() + "</Source><TagTitle>open only<Type>2</ITEM>", 1, ""},
        {"closing before opening",
         "<ITEM></TagTitle>x<TagTitle><Source>" + src.toUtf8() + "</Source></ITEM>", 1, ""},
        {"repeated tags: first wins",
         "<ITEM><Source>" + src.toUtf8() +
             "</Source><TagTitle>one</TagTitle><TagTitle>two</TagTitle></ITEM>",
         1, "one"},
        {"no source", "<ITEM><Inc>1</Inc><Type>2</Type></ITEM>", 0, ""},
        {"very large", huge, 20000, ""},
    };
    for (const auto &c : cases) {
        const QString path = dir + "/bad.flst";
        ASSERT_TRUE(test::putBytes(path, c.bytes));
        ItemsList list;
        list.loadItemsList(path, "bad");
        EXPECT_EQ(list.rowCount(), c.rows) << c.name;
        // The empty panel shows exactly when nothing was loaded.
        EXPECT_EQ(list.emptyPanelShown(), c.rows == 0) << c.name;
        if (c.rows > 0) {
            EXPECT_EQ(list.model()->text(0, COL_TAG_TITLE), c.firstTitle) << c.name;
        }
    }

    // A missing file loads as an empty list. Its hint text is expected to differ from the loaded
    // list's hint above.
    ItemsList missing;
    missing.loadItemsList(dir + "/missing.flst", "missing");
    EXPECT_EQ(missing.rowCount(), 0);
    EXPECT_EQ(missing.addOrDragText(), "Add or Drag and Drop audio items to here.");
}

TEST(ItemsListFile, getTagValue)
{
    // Source opens in one case and closes in another, and RangeMB is absent. Looking up Range must
    // give 1:00, not a value from RangeAll.
    const QString rec = "<Range>1:00</Range><RangeAll>0</RangeAll><Source>/a</source>";
    const struct {
        QString tag, record, value;
    } cases[] = {
        {"Range", rec, "1:00"},       {"RangeAll", rec, "0"},
        {"SOURCE", rec, "/a"},        {"RangeMB", rec, ""},
        {"Range", "<R>", ""},         {"Info", "<Info>a\r\nb</Info>", "a\r\nb"},
        {"Info", "<Info>no end", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getTagValue(c.tag, c.record), c.value) << c.tag.toStdString();
}

} // namespace
