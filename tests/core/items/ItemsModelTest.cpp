/*
 * Tests ItemsModel, which turns progress text into cell text and a fraction, reports display
 * roles, maps column keys, and formats times. It also tests the ItemsList grid commands (moves,
 * mark toggling, removal), each of which saves the grid to the list file. ListFixture builds a
 * list of sample rows at a scratch path, and table cases run each command through a
 * member-function pointer. Checks on the saved file use readTextFile or raw bytes.
 */
#include "ItemsTestRows.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// One progress input: the text and kind handed to drawProgress, and the expected Progress cell and
// COL_PERCENT fraction.
struct DrawCase {
    QString text;
    ProgressText kind;
    QString progress;
    QString fraction;
};

// For Percent, the number is rounded for display and divided by 100 for the fraction: "45.6" gives
// "46%" and "0.456"; "0" shows only "%". Plain text is shown unchanged with fraction "0". Each
// case starts from a preset 0.9, so the fraction is always overwritten.
TEST(ItemsModel, DrawProgressWritesTextAndFraction)
{
    const DrawCase cases[] = {
        {"45", ProgressText::Percent, "45%", "0.45"},
        {"45.6", ProgressText::Percent, "46%", "0.456"},
        {"0", ProgressText::Percent, "%", "0"},
        {"100", ProgressText::Percent, "100%", "1"},
        {"Ready.", ProgressText::Plain, "Ready.", "0"},
        {"Conversion Error (3)", ProgressText::Plain, "Conversion Error (3)", "0"},
    };
    for (const DrawCase &c : cases) {
        ItemsModel m;
        m.appendRow(test::sampleRow("a"));
        m.setText(0, COL_PERCENT, "0.9");
        m.drawProgress(0, c.text, c.kind);
        EXPECT_EQ(m.text(0, ColProgress), c.progress) << c.text.toStdString();
        // The same column is read here through its key string.
        EXPECT_EQ(m.text(0, "COL_PERCENT"), c.fraction) << c.text.toStdString();
    }
}

TEST(ItemsModel, ProgressCellIsCentredAndBarNeedsANumber)
{
    ItemsModel m;
    m.appendRow(test::sampleRow("a"));
    const QModelIndex p = m.index(0, ColProgress);
    EXPECT_EQ(m.data(p, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(m.data(p, ItemsModel::TextFormatRole).toInt(), 0x8021);
    m.drawProgress(0, "45", ProgressText::Percent);
    // PercentRole reads COL_PERCENT as a number: 0.45 after "45"; text that is not a number gives
    // an invalid value, so there is no bar to draw.
    EXPECT_DOUBLE_EQ(m.data(p, ItemsModel::PercentRole).toDouble(), 0.45);
    m.setText(0, COL_PERCENT, "n/a");
    EXPECT_FALSE(m.data(p, ItemsModel::PercentRole).isValid());
    // Icons are cell state, not text.
    EXPECT_EQ(m.data(m.index(0, ColType), ItemsModel::IconIndexRole).toInt(), int(IconVideo));
    EXPECT_EQ(m.data(m.index(0, ColInc)).toString(), QString());
}

TEST(ItemsModel, ColumnsHaveFixedKeysHeadersAndVisibility)
{
    ItemsModel m;
    // Headers come either from a title ("File Name") or from the column's key itself, as
    // COL_SOURCE shows; lookups by key return the column index, or -1 when no column has that key.
    ASSERT_EQ(m.columnCount(), 25);
    EXPECT_EQ(m.headerData(ColFile, Qt::Horizontal).toString(), "File Name");
    EXPECT_EQ(m.headerData(COL_SOURCE, Qt::Horizontal).toString(), "COL_SOURCE");
    EXPECT_EQ(itemColumnByKey("COL_PERCENT"), 24);
    EXPECT_EQ(itemColumnByKey("Progress"), 6);
    EXPECT_EQ(itemColumnByKey("NoSuchKey"), -1);
    EXPECT_FALSE(itemColumnInfo(ColInc).shown);
    EXPECT_TRUE(itemColumnInfo(ColProgress).shown);
    EXPECT_FALSE(itemColumnInfo(COL_SOURCE).shown);
    // An unknown key neither reads nor writes anything.
    m.appendRow(test::sampleRow("a"));
    m.setText(0, "NoSuchKey", "x");
    EXPECT_EQ(m.text(0, "NoSuchKey"), QString());
    // A row past the end reads as empty text rather than failing.
    EXPECT_EQ(m.text(5, ColFile), QString());
}

TEST(ItemsModel, TimeFormatting)
{
    // Hours are not padded or wrapped: 3725 s is 1 h 2 min 5 s, shown as "1:02:05", and 360000 s
    // is "100:00:00".
    const std::pair<qint64, QString> seconds[] = {
        {3725, "1:02:05"}, {59, "0:00:59"}, {0, "0:00:00"}, {360000, "100:00:00"}};
    for (const auto &[s, text] : seconds)
        EXPECT_EQ(secondsAsTimeString(s), text);

    // The total sums every row's ColTime with at least two hour digits: 0:01:00 + 1:01:05 gives
    // "01:02:05", and 60 h + 40 h gives "100:00:00". Text that cannot be read as a time adds
    // nothing.
    const std::pair<QStringList, QString> totals[] = {
        {{}, "00:00:00"},
        {{"0:01:00", "1:01:05"}, "01:02:05"},
        {{"12:00:00"}, "12:00:00"},
        {{"60:00:00", "40:00:00"}, "100:00:00"},
        {{"garbage", "0:00:30"}, "00:00:30"},
    };
    for (const auto &[times, total] : totals) {
        ItemsModel m;
        for (const QString &t : times) {
            ItemRow r = test::sampleRow("t");
            r[ColTime] = t;
            m.appendRow(r);
        }
        EXPECT_EQ(m.getTotalTimeText(), total) << times.join(',').toStdString();
    }
}

// A list of `n` rows named r1..rn, saved to a scratch file.
struct ListFixture {
    // The list is bound to a path that does not exist yet, and the rows are appended directly to
    // the model. Odd rows are video and marked, even rows are audio and unmarked. `selected` is
    // 1-based, and 0 selects nothing.
    explicit ListFixture(int n, int selected)
    {
        path = test::scratchDir() + "/list.flst";
        list.loadItemsList(path, "list");
        for (int i = 1; i <= n; ++i)
            list.model()->appendRow(test::sampleRow(QStringLiteral("r%1").arg(i),
                                                    i % 2 ? IconVideo : IconAudio,
                                                    i % 2 ? IconMarked : IconUnmarked));
        if (selected > 0)
            list.selectRow(selected - 1);
    }
    // ColFile holds texts like "r1-c1", so the part before '-' gives the row name.
    QString order() const
    {
        QStringList names;
        for (int r = 0; r < list.rowCount(); ++r)
            names << list.model()->text(r, ColFile).section('-', 0, 0);
        return names.join(' ');
    }
    ItemsList list;
    QString path;
};

// `selected` and `selectedAfter` are 1-based row numbers; `move` is the ItemsList command under
// test.
struct MoveCase {
    const char *name;
    int rows, selected;
    void (ItemsList::*move)();
    QString order;
    int selectedAfter;
};

TEST(ItemsList, MovesExchangeWholeItemsAndAlwaysSave)
{
    // The first and last moves swap the selected item with the end row and do not shift the rows
    // between: 5 of 6 to first gives "r5 r2 r3 r4 r1 r6". A move that cannot go anywhere still
    // saves.
    const MoveCase cases[] = {
        {"up from 1", 3, 1, &ItemsList::moveUp, "r1 r2 r3", 1},
        {"up from 3", 3, 3, &ItemsList::moveUp, "r1 r3 r2", 2},
        {"down from last", 3, 3, &ItemsList::moveDown, "r1 r2 r3", 3},
        {"down from 1", 3, 1, &ItemsList::moveDown, "r2 r1 r3", 2},
        {"first from 5 of 6", 6, 5, &ItemsList::moveToFirst, "r5 r2 r3 r4 r1 r6", 1},
        {"first of one row", 1, 1, &ItemsList::moveToFirst, "r1", 1},
        {"last from 2 of 4", 4, 2, &ItemsList::moveToLast, "r1 r4 r3 r2", 4},
        {"last from last", 4, 4, &ItemsList::moveToLast, "r1 r2 r3 r4", 4},
        {"last of one row", 1, 1, &ItemsList::moveToLast, "r1", 1},
    };
    for (const MoveCase &c : cases) {
        ListFixture f(c.rows, c.selected);
        const ItemRow movedRow = f.list.model()->row(c.selected - 1);
        (f.list.*c.move)();
        EXPECT_EQ(f.order(), c.order) << c.name;
        EXPECT_EQ(f.list.selectedRow(), c.selectedAfter - 1) << c.name;
        // The item keeps its own icons and every text wherever it went.
        EXPECT_EQ(f.list.model()->row(c.selectedAfter - 1), movedRow) << c.name;
        EXPECT_TRUE(readTextFile(f.path).startsWith("<ITEM>")) << c.name << ": not saved";
    }
}

TEST(ItemsList, MoveOnEmptyListDoesNothing)
{
    ListFixture f(0, 0);
    f.list.moveUp();
    f.list.moveToLast();
    // On an empty list nothing is saved, so the file is never created.
    EXPECT_FALSE(QFile::exists(f.path));
}

TEST(ItemsList, MarkUnmarkAllToggles)
{
    // After these changes r2 is the only marked row. One marked row is enough for the toggle to
    // unmark all; a second toggle then marks all. Unmarked rows are saved as "<Inc>0</Inc>".
    ListFixture f(3, 1); // r1, r3 marked; r2 unmarked
    f.list.model()->setMarkIcon(0, IconUnmarked);
    f.list.model()->setMarkIcon(2, IconUnmarked);
    f.list.model()->setMarkIcon(1, IconMarked); // one marked row
    f.list.markUnmarkAll();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(f.list.model()->markIcon(r), int(IconUnmarked));
    EXPECT_TRUE(readTextFile(f.path).contains("<Inc>0</Inc>"));
    f.list.markUnmarkAll();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(f.list.model()->markIcon(r), int(IconMarked));
    EXPECT_FALSE(readTextFile(f.path).contains("<Inc>0</Inc>"));
}

TEST(ItemsList, RemoveSelectedRowsStopsThePreviewOfARemovedItem)
{
    // Rows 2, 4 and 5 are selected: row 2 from the fixture, plus rows 4 and 5 added here.
    ListFixture f(5, 2);
    auto *sel = f.list.selection();
    sel->select(f.list.model()->index(3, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(f.list.model()->index(4, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    int stops = 0;
    const QString playing = f.list.model()->text(1, COL_SOURCE);
    // The first hook gives the source being previewed (r2's), the second stops it; it runs once
    // because a removed row has that source.
    f.list.setPreviewHooks([&] { return playing; }, [&] { ++stops; });

    f.list.removeSelectedItems();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(f.order(), "r1 r3");
    // The current row is the one now at the first removed row's old index, which is r3.
    EXPECT_EQ(f.list.selectedRow(), 1); // the row now at the old position is current
    EXPECT_EQ(f.list.statusText(1), "2 Items.");
    EXPECT_EQ(f.list.statusText(3), "Ready.");
    EXPECT_FALSE(f.list.emptyPanelShown());
    EXPECT_EQ(readTextFile(f.path).count("<ITEM>"), 2);

    f.list.selection()->select(f.list.model()->index(0, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Removing every row leaves a file holding only CRLF and shows the empty panel; the preview's
    // file is gone already, so nothing is stopped.
    f.list.removeSelectedItems();
    EXPECT_EQ(f.list.rowCount(), 0);
    EXPECT_EQ(stops, 1); // the playing file was already gone
    EXPECT_TRUE(f.list.emptyPanelShown());
    EXPECT_EQ(readTextFile(f.path), "\r\n");
}

TEST(ItemsList, RemoveAllAsksFirst)
{
    test::ScriptedPrompt prompt;
    ListFixture empty(0, 0);
    // An empty list has nothing to remove, so nothing is asked.
    empty.list.removeAllItems();
    EXPECT_TRUE(prompt.texts.isEmpty());

    ListFixture f(2, 1);
    // Saving first puts two items in the file, so the check after No shows that the file was left
    // untouched.
    f.list.saveGridToFile();
    prompt.answers = {PromptAnswer::No, PromptAnswer::Yes};
    f.list.removeAllItems();
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], "Remove all the items from the list?" + QString(43, ' '));
    EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::YesNo);
    EXPECT_EQ(f.list.rowCount(), 2);
    EXPECT_EQ(readTextFile(f.path).count("<ITEM>"), 2);

    // The queued Yes answers this second call: the rows go and the file is rewritten to CRLF only.
    f.list.removeAllItems();
    EXPECT_EQ(f.list.rowCount(), 0);
    EXPECT_TRUE(f.list.emptyPanelShown());
    QFile file(f.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r\n"));
    EXPECT_EQ(f.list.statusText(1), "0 Items.");
}

} // namespace
