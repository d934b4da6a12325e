/*
 * Tests the file information view. fileInfoRows turns one model row into eleven property and value
 * lines. FileInfoPanel follows an ItemsList through selection changes, cell changes, removals,
 * list loads and its busy state. A QSignalSpy on rowsChanged counts the rebuilds, so a test can
 * tell a refill from a skipped one.
 */
#include "ItemsTestRows.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/items/FileInfoPanel.h"
#include "core/items/FileInfoRows.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(FileInfoRows, ElevenLinesFromTheRowsCells)
{
    ItemsModel model;
    model.appendRow(test::sampleRow("a"));
    model.appendRow(test::sampleRow("b"));
    // sampleRow(tag) yields cells written "<tag>-c<column>", so most values name their column.
    // Total Time shows as "0:00:10" and Item is the row counted from 1.
    const struct {
        const char *property;
        const char *value;
    } expected[] = {
        {"File Name", "b-c2"},
        {"Total Time", "0:00:10"},
        {"File Size", "b-c4"},
        {"Video Codec", "b-c16"},
        {"Video Resolution", "b-c17"},
        {"Video FPS", "b-c18"},
        {"Bitrate", "b-c19"},
        {"Audio Codec", "b-c20"},
        {"Audio Sample", "b-c21"},
        {"Audio Bitrate", "b-c22"},
        {"Item", "2"},
    };
    const QList<FileInfoRow> lines = fileInfoRows(model, 1);
    ASSERT_EQ(lines.size(), kFileInfoRowCount);
    for (int i = 0; i < kFileInfoRowCount; ++i) {
        EXPECT_EQ(lines[i].property, expected[i].property);
        EXPECT_EQ(lines[i].value, expected[i].value) << expected[i].property;
    }
    // A row past the end or -1 gives no lines at all.
    EXPECT_TRUE(fileInfoRows(model, 2).isEmpty());
    EXPECT_TRUE(fileInfoRows(model, -1).isEmpty());
}

class FileInfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tag : {"a", "b", "c"})
            list.model()->appendRow(test::sampleRow(tag));
        list.selectRow(0);
        // This drops any rebuild caused by the selection made in SetUp, so each test counts only
        // its own.
        builds.clear();
    }
    QString shownFile() const { return panel.rows().isEmpty() ? "" : panel.rows()[0].value; }
    QString shownItem() const { return panel.rows().isEmpty() ? "" : panel.rows()[10].value; }

    test::ScriptedPrompt prompt;
    ItemsList list;
    // The panel is built from the list and declared after it, so it is destroyed first. The spy
    // comes after the panel for the same reason.
    FileInfoPanel panel{&list};
    QSignalSpy builds{&panel, &FileInfoPanel::rowsChanged};
};

TEST_F(FileInfoPanelTest, FollowsTheSelectionAndSkipsTheRowAlreadyShown)
{
    list.selectRow(1);
    EXPECT_EQ(shownFile(), "b-c2");
    EXPECT_EQ(shownItem(), "2");
    EXPECT_EQ(builds.size(), 1);

    // The same row again (selection, a refresh request): not rebuilt.
    list.selectRow(1);
    panel.showRow(1);
    emit list.infoRefreshRequested(1);
    EXPECT_EQ(builds.size(), 1);
    // Forced, it is.
    panel.showRow(1, FileInfoPanel::Fill::Forced);
    EXPECT_EQ(builds.size(), 2);

    // A cell of the shown item changes (its probe came back): the panel follows; a change to
    // another row or one that touches none of the lines leaves it.
    list.model()->setText(1, COL_FILEPROP_VIDEO_CODEC, "h264");
    EXPECT_EQ(panel.rows()[3].value, "h264");
    EXPECT_EQ(builds.size(), 3);
    list.model()->setText(0, COL_FILEPROP_VIDEO_CODEC, "vp9");
    list.model()->setText(1, COL_TAG_TITLE, "title");
    EXPECT_EQ(builds.size(), 3);
}

TEST_F(FileInfoPanelTest, RemovalsShowTheItemThatTookTheRowOrEmptyThePanel)
{
    list.selectRow(1);
    list.removeSelectedItems();
    EXPECT_EQ(shownItem(), "2");
    EXPECT_EQ(shownFile(), "c-c2") << "same number, another file: rebuilt";

    list.model()->clear();
    // After the model is emptied, a refresh for row -1 leaves the panel with no lines.
    emit list.infoRefreshRequested(-1);
    EXPECT_TRUE(panel.rows().isEmpty());
}

TEST_F(FileInfoPanelTest, AListLoadRebuildsEvenTheSameRowAndBusyEmptiesIt)
{
    const QString path = test::scratchDir() + "/other.flst";
    const QString source = test::scratchDir() + "/x.mp4";
    ASSERT_TRUE(test::putBytes(source, "x"));
    ItemRow other = test::sampleRow("a"); // the same File text as row 1 shown now
    other[COL_SOURCE] = source;
    other[ColSize] = "other size";
    ASSERT_TRUE(test::putBytes(path, (ItemsListFile::listText({other}) + "\r\n").toUtf8()));
    panel.showRow(0);
    ASSERT_EQ(shownFile(), "a-c2");

    // Loading a list rebuilds the panel even though the row number and file text are unchanged.
    // The Size line (index 2) shows the new cell.
    list.loadItemsList(path, "other");
    EXPECT_EQ(panel.rows()[2].value, "other size");

    // While a list is read, a selection change empties the panel instead of filling it.
    emit list.busyChanged(true);
    // While busy, showing the row already shown is still skipped. Moving to -1 and back to 0
    // empties the panel instead of filling it.
    panel.showRow(0);
    EXPECT_EQ(panel.rows()[2].value, "other size") << "the row shown stays";
    panel.showRow(-1);
    panel.showRow(0);
    EXPECT_TRUE(panel.rows().isEmpty());
    emit list.busyChanged(false);
    panel.showRow(0);
    EXPECT_EQ(shownFile(), "a-c2");
}

} // namespace
