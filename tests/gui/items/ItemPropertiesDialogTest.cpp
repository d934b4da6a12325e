// The item properties dialog: its controls, the Range page, stepping, and the road from a
// double-click in the main window to the job of the next conversion.
#include "FindChild.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "core/conversion/ConversionJob.h"
#include "core/items/Item.h"
#include "core/items/ItemPropertiesEditor.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"
#include "gui/app/MainCommands.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ItemPropertiesDialog.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;
using test::child;

namespace {

// Builds one list row for a file named name in dir. It first writes placeholder bytes to the
// source path so the file exists on disk. The row is 0:04:00 long and converts the whole file
// (COL_RANGE_ALL "1", range text "All"). It also carries a few video properties, the title tag
// "[file_name]" and the video icon type.
ItemRow itemRow(const QString &dir, const QString &name)
{
    ItemRow r;
    r[ColFile] = name;
    r[COL_SOURCE] = dir + '/' + name;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions returning
    // void; a failed write is recorded and the row is still returned.
    EXPECT_TRUE(test::putBytes(r[COL_SOURCE], "media"));
    // This length bounds the Range page's time pickers: the range test clamps both of them to
    // 0:04:00.
    r[ColTime] = QStringLiteral("0:04:00");
    r[ColRange] = QStringLiteral("All");
    r[COL_RANGE_ALL] = QStringLiteral("1");
    r[COL_FILEPROP_VIDEO_CODEC] = QStringLiteral("h264");
    r[COL_FILEPROP_VIDEO_RESOLUTION] = QStringLiteral("320x240");
    r[COL_FILEPROP_VIDEO_AUDIO_CHANNELS] = QStringLiteral("2");
    r[COL_TAG_TITLE] = QStringLiteral("[file_name]");
    r.type = IconVideo;
    return r;
}

// An opened list of three items; the second holds a time range from 1:30 to 4:00.
class ItemPropertiesDialogTest : public ::testing::Test {
protected:
    // Row 1 is switched from the whole file to a time range: start 90 s, length 150 s, so it ends
    // at 90 + 150 = 240 s, the item's full 0:04:00. Its range text matches those times. The rows
    // are written as list text to list.flst and loaded back, and the three-row check stops the
    // test if the load failed.
    void SetUp() override
    {
        const QString dir = test::scratchDir();
        QList<ItemRow> rows = {itemRow(dir, "first.mp4"), itemRow(dir, "second.mp4"),
                               itemRow(dir, "third.mp4")};
        rows[1][COL_RANGE_ALL] = "0";
        rows[1][COL_RANGE_START_TIME] = "90";
        rows[1][COL_RANGE_LENGTH_TIME] = "150";
        rows[1][ColRange] = "00:01:30 - 00:04:00";
        path = dir + "/list.flst";
        // The file must exist before loadItemsList reads it, so a failed write ends SetUp here.
        ASSERT_TRUE(test::putBytes(path, (ItemsListFile::listText(rows) + "\r\n").toUtf8()));
        list.loadItemsList(path, "list");
        ASSERT_EQ(list.rowCount(), 3);
    }
    // Re-reads the list file from disk, so a test can check what was written, not only what the
    // in-memory model holds.
    QList<ItemRow> savedRows() const { return readItemsListFile(path).rows; }

    // Declared first, so by member order the scripted prompt exists before the list is built and
    // is destroyed after it; tests script its answers and read the texts it was shown.
    test::ScriptedPrompt prompt;
    ItemsList list;
    QString path;
};

// Opens the dialog on row 0 and checks its object names, tab titles and tooltips, the labels
// filled from the row, and the button texts. Back starts disabled on the first of three rows, Next
// enabled, and Apply disabled until something changes.
TEST_F(ItemPropertiesDialogTest, ShowsTheItemWithItsNamedControls)
{
    ItemPropertiesDialog dialog(&list, 0);
    EXPECT_EQ(dialog.objectName(), "frmItemProperties");
    EXPECT_EQ(dialog.windowTitle(), "first.mp4");
    auto *tabs = child<QTabWidget>(dialog, "tabItemProperties");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Information");
    EXPECT_EQ(tabs->tabText(1), "Range");
    EXPECT_EQ(tabs->tabToolTip(1), "Range To Convert");
    EXPECT_EQ(tabs->tabText(2), "IDv Tags");
    EXPECT_EQ(tabs->widget(0)->objectName(), "TabInfo");
    EXPECT_EQ(tabs->widget(1)->objectName(), "TabRange");
    EXPECT_EQ(tabs->widget(2)->objectName(), "TabIDvTags");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The order makes each step a real change: from the initial page 0 to 1, then 2, then the
    // empty page name back to 0.
    for (const auto &[page, index] : {std::pair{"Range", 1}, {"IDv Tags", 2}, {"", 0}}) {
        dialog.openPage(page);
        EXPECT_EQ(tabs->currentIndex(), index) << page;
    }

    EXPECT_TRUE(child<QLabel>(dialog, "lblFileName")->text().contains(">first.mp4<"));
    EXPECT_EQ(child<QLabel>(dialog, "lblFileName")->toolTip(),
              "Open file with the external player");
    EXPECT_EQ(child<QLabel>(dialog, "lblTotalTime")->text(), "0:04:00");
    EXPECT_EQ(child<QLabel>(dialog, "lblVideoCodec")->text(), "h264");
    EXPECT_EQ(child<QLabel>(dialog, "lblVideoReolution")->text(), "320x240");
    // The row's audio channel count "2" is shown as "STEREO", not as the raw number.
    EXPECT_EQ(child<QLabel>(dialog, "lblAudioChannels")->text(), "STEREO");
    for (const char *name :
         {"lblVideoFPS", "lblBitrate", "lblAudioCodec", "lblAudioSamples", "lblAudioBitrate"})
        EXPECT_TRUE(child<QLabel>(dialog, name));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtIDvTitle")->text(), "[file_name]");
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtIDvAuthor"));
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtIDvComment"));

    const std::pair<const char *, const char *> buttons[] = {{"cmdOK", "OK"},
                                                             {"cmdApply", "Apply"},
                                                             {"cmdCancel", "Cancel"},
                                                             {"cmdBack", "<<"},
                                                             {"cmdNext", ">>"}};
    for (const auto &[name, text] : buttons)
        EXPECT_EQ(child<QPushButton>(dialog, name)->text(), text);
    EXPECT_EQ(child<QPushButton>(dialog, "cmdBack")->toolTip(), "Previous item");
    EXPECT_EQ(child<QPushButton>(dialog, "cmdNext")->toolTip(), "Next item");
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdApply")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdBack")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdNext")->isEnabled());

    EXPECT_EQ(child<QToolButton>(dialog, "cmdGoTSoStart")->toolTip(), "Go to start");
    EXPECT_EQ(child<QToolButton>(dialog, "cmdGoToEnd")->toolTip(), "Go to end");
    auto *presets = child<QComboBox>(dialog, "cboFileSize");
    QStringList entries;
    for (int i = 0; i < presets->count(); ++i)
        entries << presets->itemText(i);
    EXPECT_EQ(entries,
              QStringList({"8.6 GB DVD-9", "4.3 GB DVD-5", "700 MB CD", "650 MB CD", "350 MB"}));

    // The file name link asks for the external player on the item's file.
    QSignalSpy play(&dialog, &ItemPropertiesDialog::externalPlayRequested);
    // The link is activated by emitting the signal directly with link "play"; exactly one external
    // play request must follow, carrying the row's COL_SOURCE path.
    emit child<QLabel>(dialog, "lblFileName")->linkActivated("play");
    ASSERT_EQ(play.size(), 1);
    EXPECT_EQ(play[0][0].toString(), list.model()->text(0, COL_SOURCE));
}

// The options enable their own controls; the pickers stay within the item's length.
TEST_F(ItemPropertiesDialogTest, RangePageFollowsTheOptionAndTheLength)
{
    // Row 1 holds the time range from SetUp, so the time option starts checked with its pickers at
    // 1:30 and 4:00, the size box disabled, and Apply off.
    ItemPropertiesDialog dialog(&list, 1);
    auto *byTime = child<QRadioButton>(dialog, "ptnConvertByTime");
    auto *bySize = child<QRadioButton>(dialog, "ptnConvertBySize");
    auto *all = child<QRadioButton>(dialog, "ptnAllFile");
    auto *start = child<QTimeEdit>(dialog, "dtStartAfter");
    auto *until = child<QTimeEdit>(dialog, "dtUntil");
    auto *size = child<QLineEdit>(dialog, "txtFileSizeLimit");
    auto *apply = child<QPushButton>(dialog, "cmdApply");
    EXPECT_TRUE(byTime->isChecked());
    EXPECT_EQ(start->time(), QTime(0, 1, 30));
    EXPECT_EQ(until->time(), QTime(0, 4, 0));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(size->isEnabled());
    EXPECT_FALSE(apply->isEnabled());

    // Both pickers are capped at the item's 0:04:00: 5:00 on Until and 1:00:00 on Start after each
    // come back as 4:00.
    until->setTime(QTime(0, 5, 0));
    EXPECT_EQ(until->time(), QTime(0, 4, 0));
    start->setTime(QTime(1, 0, 0));
    EXPECT_EQ(start->time(), QTime(0, 4, 0));
    EXPECT_TRUE(apply->isEnabled()); // a changed range is a change to save
    // Go to start sets Start after to 0:00:00; Go to end then moves Until from 0:00:10 back to the
    // item's end.
    QTest::mouseClick(child<QToolButton>(dialog, "cmdGoTSoStart"), Qt::LeftButton);
    EXPECT_EQ(start->time(), QTime(0, 0, 0));
    until->setTime(QTime(0, 0, 10));
    QTest::mouseClick(child<QToolButton>(dialog, "cmdGoToEnd"), Qt::LeftButton);
    EXPECT_EQ(until->time(), QTime(0, 4, 0));

    bySize->setChecked(true);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(size->isEnabled());
    EXPECT_TRUE(child<QComboBox>(dialog, "cboFileSize")->isEnabled());
    auto *presets = child<QComboBox>(dialog, "cboFileSize");
    // Index 2 is "700 MB CD". activated is emitted by hand because setCurrentIndex alone does not
    // emit it in Qt; choosing that entry fills the size box with "718".
    presets->setCurrentIndex(2);
    emit presets->activated(2);
    EXPECT_EQ(size->text(), "718");
    // Letters do not get into the size box.
    QTest::keyClicks(size, "x9");
    EXPECT_EQ(size->text(), "7189");
    size->setText("718");

    // The whole-file option disables both the size and the time controls. Size is chosen again
    // before Apply so that a size range gets saved.
    all->setChecked(true);
    EXPECT_FALSE(size->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    bySize->setChecked(true);
    // Apply saves the size range and disables itself. COL_RANGE_MB becomes "718", the range text
    // "718 MB", and the start time is cleared. The list file holds the same text, and no prompt
    // was shown.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(list.model()->text(1, COL_RANGE_MB), "718");
    EXPECT_EQ(list.model()->text(1, ColRange), "718 MB");
    EXPECT_EQ(list.model()->text(1, COL_RANGE_START_TIME), "");
    EXPECT_EQ(savedRows().at(1)[ColRange], "718 MB");
    EXPECT_TRUE(prompt.texts.isEmpty());
}

// OK without changes writes the same range back; a refused entry keeps the dialog open.
TEST_F(ItemPropertiesDialogTest, OkWritesAndClosesOnlyAnAcceptedEntry)
{
    {
        // With no edits, OK accepts and hides the dialog, and the range fields are written back
        // with the same values SetUp gave them.
        ItemPropertiesDialog dialog(&list, 1);
        dialog.show();
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        const ItemRow row = list.model()->row(1);
        EXPECT_EQ(row[COL_RANGE_ALL], "0");
        EXPECT_EQ(row[COL_RANGE_START_TIME], "90");
        EXPECT_EQ(row[COL_RANGE_LENGTH_TIME], "150");
        EXPECT_EQ(row[ColRange], "00:01:30 - 00:04:00");
    }
    {
        ItemPropertiesDialog dialog(&list, 1);
        dialog.show();
        // Start after is set equal to Until (both 4:00), an empty range. OK then shows one prompt,
        // leaves the dialog visible and keeps the model's start at 90.
        child<QTimeEdit>(dialog, "dtStartAfter")->setTime(QTime(0, 4, 0));
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_TRUE(prompt.texts[0].startsWith("'Start after' field is more or an equel"));
        EXPECT_EQ(list.model()->text(1, COL_RANGE_START_TIME), "90");

        // With the whole file chosen, the same dialog's OK is accepted. The range fields are
        // cleared, the text becomes "All", and the saved row equals the model row.
        child<QRadioButton>(dialog, "ptnAllFile")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        const ItemRow row = list.model()->row(1);
        EXPECT_EQ(row[COL_RANGE_ALL], "1");
        // The concatenation is empty only if all three fields are empty.
        EXPECT_EQ(row[COL_RANGE_START_TIME] + row[COL_RANGE_LENGTH_TIME] + row[COL_RANGE_MB], "");
        EXPECT_EQ(row[ColRange], "All");
        EXPECT_EQ(savedRows().at(1), row);
    }
    {
        // Cancel writes nothing.
        ItemPropertiesDialog dialog(&list, 0);
        dialog.show();
        // The title is changed without Apply; Cancel rejects and the model keeps "[file_name]".
        child<QLineEdit>(dialog, "txtIDvTitle")->setText("not kept");
        QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(list.model()->text(0, COL_TAG_TITLE), "[file_name]");
    }
}

// Stepping with unsaved changes asks first, and one prompt is shown per step. Answering No leaves
// row 0 unchanged; answering Yes writes the change into row 1 before moving on. The list selection
// follows the dialog. On the last row Next is disabled and the whole-file option shows, because
// row 2 converts all of its file.
TEST_F(ItemPropertiesDialogTest, StepsThroughTheListAskingAboutChanges)
{
    ItemPropertiesDialog dialog(&list, 0);
    dialog.show();
    auto *next = child<QPushButton>(dialog, "cmdNext");
    auto *back = child<QPushButton>(dialog, "cmdBack");
    auto *apply = child<QPushButton>(dialog, "cmdApply");
    auto *title = child<QLineEdit>(dialog, "txtIDvTitle");
    dialog.openPage("IDv Tags");

    // A click into a tag box enables Apply.
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(apply->isEnabled());
    title->setText("changed");
    // The answer is scripted before the click that raises the question.
    prompt.answers = {PromptAnswer::No};
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog.windowTitle(), "second.mp4");
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(list.model()->text(0, COL_TAG_TITLE), "[file_name]");
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "ptnConvertByTime")->isChecked());

    prompt.answers = {PromptAnswer::Yes};
    title->setText("Second [123]");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog.windowTitle(), "third.mp4");
    EXPECT_EQ(list.model()->text(1, COL_TAG_TITLE), "Second [123]");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "ptnAllFile")->isChecked());
    EXPECT_EQ(prompt.texts.size(), 2);
}

// From a double-click on the Range cell to the job: the dialog opens modally on "Range", OK
// writes a 10-second range and a title into the row and the list file, and the next
// conversion's job carries them.
TEST(ItemPropertiesWindow, DoubleClickToTheJobOfTheNextConversion)
{
    // The prompt is built before the window, so it is already in place for anything the window
    // asks.
    test::ScriptedPrompt prompt;
    MainWindow window;
    window.load();
    // The returned commands are used later to check the Information action and to run the Edit
    // commands by name.
    MainCommands *commands = installMainCommands(&window);
    window.show();
    ItemsPane *pane = itemsPaneOf(&window);
    ASSERT_TRUE(pane);
    ItemsList *list = pane->itemsList();
    const QString dir = test::scratchDir();
    // Both rows are saved, so the list file exists and can be read back after OK.
    list->model()->appendRow(itemRow(dir, "Holiday Clip.MOV"));
    list->model()->appendRow(itemRow(dir, "other.mp4"));
    ASSERT_TRUE(list->saveGridToFile());
    // Row 1 is selected first, so the double-click on row 0 has to move the selection; this is
    // checked once the dialog is up.
    list->selectRow(1);
    ASSERT_TRUE(commands->action("Information")->isEnabled());

    ItemsGridView *grid = pane->grid();
    // The rectangle of row 0's Range cell; it must be valid, meaning the cell is laid out, before
    // it is clicked.
    const QRect cell = grid->visualRect(list->model()->index(0, ColRange));
    ASSERT_TRUE(cell.isValid());
    // The double-click on the Range cell opens the dialog on page 1 as a child of the window,
    // application modal, titled with the file name.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // A QPointer turns null when the dialog is deleted, which the test checks once the dialog has
    // closed.
    QPointer<ItemPropertiesDialog> dialog = window.findChild<ItemPropertiesDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(child<QTabWidget>(dialog, "tabItemProperties")->currentIndex(), 1);
    EXPECT_EQ(dialog->windowTitle(), "Holiday Clip.MOV");
    EXPECT_EQ(list->selectedRow(), 0);

    child<QRadioButton>(dialog, "ptnConvertByTime")->setChecked(true);
    // 0:00:05 to 0:00:15 is saved as "00:00:05 - 00:00:15". It becomes the job's startFrom 5 and
    // length 15 − 5 = 10.
    child<QTimeEdit>(dialog, "dtStartAfter")->setTime(QTime(0, 0, 5));
    child<QTimeEdit>(dialog, "dtUntil")->setTime(QTime(0, 0, 15));
    child<QLineEdit>(dialog, "txtIDvTitle")->setText("[file_name] part [123]");
    QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    // Posted events are processed here so the dialog's deletion can happen before the QPointer is
    // checked.
    test::flushPostedEvents();
    EXPECT_TRUE(dialog.isNull()) << "the dialog is released when it closes";
    EXPECT_TRUE(prompt.texts.isEmpty());

    const QList<ItemRow> saved = readItemsListFile(list->listPath()).rows;
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0][ColRange], "00:00:05 - 00:00:15");
    EXPECT_EQ(saved[0][COL_TAG_TITLE], "[file_name] part [123]");

    // The job is made from the row as read back from disk. The range is by time, so sizeLimitMB is
    // -1. In the title, [file_name] gives the name without its extension and [123] gives 1, so
    // "Holiday Clip part 1".
    ScenarioRecord scenario;
    scenario.prefix = "[file_name].[convert_extension]";
    scenario.convertTo = "AVI - Audio-Video Interleave";
    const ConversionJob made = makeJob(scenario, itemFromRow(saved[0]), dir, 1);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.job.startFrom, 5);
    EXPECT_EQ(made.job.length, 10);
    EXPECT_EQ(made.job.sizeLimitMB, -1);
    EXPECT_EQ(made.job.tagTitle, "Holiday Clip part 1");

    // The Edit commands open it on the page they name.
    for (const auto &[key, index] :
         {std::pair{"IDv Tags", 2}, {"Range To Convert", 1}, {"Information", 0}}) {
        // Each command opens the dialog on the page it names. The dialog is rejected and deleted
        // before the next one is opened, so findChild can only find the dialog just opened.
        commands->run(key);
        QPointer<ItemPropertiesDialog> opened = window.findChild<ItemPropertiesDialog *>();
        ASSERT_TRUE(opened) << key;
        EXPECT_EQ(child<QTabWidget>(opened, "tabItemProperties")->currentIndex(), index) << key;
        opened->reject();
        test::flushPostedEvents();
        EXPECT_TRUE(opened.isNull());
    }
}

} // namespace
