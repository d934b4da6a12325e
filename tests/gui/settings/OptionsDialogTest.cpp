/*
 * Exercises the options dialog against the settings store and the in-memory options. Before each
 * test the fixture deletes the settings file and the path history and resets appOptions(), so
 * every dialog starts from a fresh store. everyControl builds a table of ControlRow entries, each
 * pairing a scripted user change with the subkey and value name where OK must write it. The first
 * test applies every row, presses OK and reads each value back with stored(); it then checks the
 * options and a second dialog built from the store. ScriptedPrompt and ScriptedDialogs answer the
 * message boxes and pickers the dialog opens, so their fields must be set before the click that
 * opens them.
 */
#include "EndOfRunRecorder.h"
#include "FindChild.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "core/common/PathHistory.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "core/settings/SaveOptions.h"
#include "core/settings/UserSettings.h"
#include "gui/common/OleColor.h"
#include "gui/settings/OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using test::child;

namespace {

class OptionsDialogTest : public ::testing::Test {
protected:
    // Removing both files and resetting appOptions() before recreating the program keys gives each
    // test first-run defaults; the checks that expect "" from stored() depend on this.
    void SetUp() override
    {
        QFile::remove(settingsFilePath());
        QFile::remove(pathHistoryFile());
        appOptions() = AppOptions();
        ASSERT_TRUE(createProgramKeys());
    }

    // Reads one value under the given subkey through a fresh RegistryRoutines and returns it as
    // text; a value that was never written reads back as "" in these tests.
    static QString stored(const char *subkey, const char *name)
    {
        RegistryRoutines reg;
        reg.subkey = QString::fromLatin1(subkey);
        return reg.getRegistryValue(QString::fromLatin1(name)).toString();
    }

    // The click happens only if the named button is found, so a wrong name makes this a no-op and
    // the failure surfaces in a later expectation rather than as a crash.
    static void click(const QObject &dialog, const char *button)
    {
        if (auto *b = child<QPushButton>(dialog, button))
            b->click();
    }

    // Tests queue answers on these members and read back what they recorded, such as prompt.texts,
    // dialogs.colors, openResults and folders, and services.calls.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    test::EndOfRunRecorder services;
};

// One control of the dialog: how a user changes it and where OK must store it.
struct ControlRow {
    // Object name of the control, also streamed into the message of any failing expectation for
    // the row.
    const char *name;
    // Performs the user's edit; it receives the ScriptedDialogs so that a row which opens a picker
    // can queue the picker's answer before clicking.
    std::function<void(OptionsDialog &, test::ScriptedDialogs &)> change;
    // Where stored() looks after OK. The value name often matches the control name but not always:
    // VideoPlayerMode, SimultaneousConversions and txtPlayAtEnd differ.
    const char *subkey;
    const char *value;
    // Text stored() must return; a ticked box stores "1" and an unticked one "0".
    QString expected;
};

// Clicks any button found by name; the lookup result is used without a null check.
void tick(OptionsDialog &d, const char *name) { child<QAbstractButton>(d, name)->click(); }

// Rows run in this order against a single dialog. chkPlaySound precedes cmdAddSound because the
// add button is enabled only while Play sound is ticked, as PlaySoundEnablesAddAndTest shows.
std::vector<ControlRow> everyControl(const QString &folder)
{
    using D = OptionsDialog;
    using S = test::ScriptedDialogs;
    // Row for a box that is off in a fresh store: one click turns it on, so "1" is expected under
    // the control's own name.
    const auto check = [](const char *name, const char *subkey) {
        return ControlRow{name, [name](D &d, S &) { tick(d, name); }, subkey, name, "1"};
    };
    // Row for a line edit whose text must be stored verbatim under its own name.
    const auto text = [](const char *name, const char *subkey, const QString &value) {
        return ControlRow{name,
                          [name, value](D &d, S &) { child<QLineEdit>(d, name)->setText(value); },
                          subkey, name, value};
    };
    return {
        // On in a fresh store: the click turns the preview off.
        {"chkDisplayPlayer", [](D &d, S &) { tick(d, "chkDisplayPlayer"); }, "General",
         "chkDisplayPlayer", "0"},
        check("chkDisplayGridHotTrack", "General"),
        check("chkDisplayTitle", "General"),
        check("chkDisplayGridLine", "General"),
        check("chkCloseAddWindowAfterAddingFiles", "General"),
        check("chkDisplaySplash", "General"),
        check("chkOpenAddMenu", "General"),
        {"ptnBasedonMSDirectShow", [](D &d, S &) { tick(d, "ptnBasedonMSDirectShow"); }, "General",
         "VideoPlayerMode", "1"},
        {"cboSimultaneousConversions",
         [](D &d, S &) {
             // Choosing "Automatic" stores 0, so the stored number differs from the shown text;
             // the last test shows that a stored "3" is shown as "3".
             child<QComboBox>(d, "cboSimultaneousConversions")->setCurrentText("Automatic");
         },
         "General", "SimultaneousConversions", "0"},
        {"picColor",
         [](D &d, S &s) {
             // The picker's answer is queued before the click; 0x00112233 is stored in decimal as
             // 1122867.
             s.colors = {0x00112233};
             tick(d, "picColor");
         },
         "General", "picColor", "1122867"},
        {"picTextColor",
         [](D &d, S &s) {
             // 0x000000FF is stored in decimal as 255.
             s.colors = {0x000000FF};
             tick(d, "picTextColor");
         },
         "General", "picTextColor", "255"},
        {"txtToPath",
         [folder](D &d, S &) { child<QComboBox>(d, "txtToPath")->setEditText(folder); }, "General",
         "txtToPath", folder},
        check("chkOpenDestFolder", "Events"),
        check("chkTurnOffComputer", "Events"),
        check("chkPlaySound", "Events"),
        {"cmdAddSound",
         [](D &d, S &s) {
             // The open dialog answers with two files in /sounds/; only the first is kept, stored
             // as the full path /sounds/bell.wav.
             s.openResults = {S::chosen("/sounds/", {"bell.wav", "other.wav"})};
             tick(d, "cmdAddSound");
         },
         "Events", "txtPlayAtEnd", "/sounds/bell.wav"},
        check("chkNoticeApp", "Events"),
        {"txtAppNotice",
         [](D &d, S &) {
             // The command line contains quotes and a percent sign, to show that such characters
             // are stored and read back unchanged.
             child<QPlainTextEdit>(d, "txtAppNotice")->setPlainText("notify-send \"done, 100%\"");
         },
         "Events", "txtAppNotice", "notify-send \"done, 100%\""},
        text("txtIDvTitle", "IDv Tags", "[file_name]"),
        text("txtIDvAuthor", "IDv Tags", "Me; myself"),
        text("txtIDvComment", "IDv Tags", "#[123] of [source_extension]"),
    };
}

} // namespace

// A single shown dialog receives every row's change and then OK. After that the store, the options
// and a rebuilt dialog must all agree.
TEST_F(OptionsDialogTest, OkStoresEveryControlAndReadsItBack)
{
    // The folder differs from the fresh default of appDir()/Main/, so the lists folder counts as
    // changed and optionsApplied carries true.
    const QString folder = test::scratchDir() + "/lists/";
    const auto rows = everyControl(folder);
    OptionsDialog dialog;
    // The spy is attached before any change so that the single emission from OK is counted.
    QSignalSpy applied(&dialog, &OptionsDialog::optionsApplied);
    dialog.show();
    for (const ControlRow &row : rows)
        row.change(dialog, dialogs);
    click(dialog, "cmdOK");

    for (const ControlRow &row : rows)
        EXPECT_EQ(stored(row.subkey, row.value), row.expected) << row.name;
    // OK emits optionsApplied exactly once, then hides the dialog with an Accepted result.
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toBool(), true); // the lists folder changed
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const AppOptions &o = appOptions();
    // chkDisplayPlayer is the only box that starts ticked, so it alone must now be false.
    EXPECT_TRUE(!o.displayPlayer && o.displayGridHotTrack && o.displayTitle && o.displayGridLine &&
                o.closeAddWindowAfterAddingFiles && o.displaySplash && o.openAddMenu &&
                o.openDestFolderAtEnd && o.turnOffComputer && o.playSound && o.noticeApp);
    EXPECT_EQ(o.videoPlayerMode, 1);
    EXPECT_EQ(o.appColor, 0x00112233);
    EXPECT_EQ(o.fontColor, 0x000000FF);
    EXPECT_EQ(o.toPath, folder);
    EXPECT_EQ(o.playAtEnd, "/sounds/bell.wav");
    EXPECT_EQ(o.idvComment, "#[123] of [source_extension]");

    // A new dialog shows what was stored; OK without a change keeps the lists where they are.
    OptionsDialog again;
    // These checks run before show(), so the stored values are already loaded when the dialog is
    // constructed.
    QSignalSpy appliedAgain(&again, &OptionsDialog::optionsApplied);
    EXPECT_EQ(child<QComboBox>(again, "txtToPath")->currentText(), folder);
    // The sound field shows only the file name; the full path is kept in its tooltip.
    EXPECT_EQ(child<QLineEdit>(again, "txtPlayAtEnd")->text(), "bell.wav");
    EXPECT_EQ(child<QLineEdit>(again, "txtPlayAtEnd")->toolTip(), "/sounds/bell.wav");
    EXPECT_TRUE(child<QRadioButton>(again, "ptnBasedonMSDirectShow")->isChecked());
    EXPECT_EQ(child<QComboBox>(again, "cboSimultaneousConversions")->currentText(), "Automatic");
    EXPECT_TRUE(child<QCheckBox>(again, "chkDisplayGridLine")->isChecked());
    EXPECT_EQ(child<QPlainTextEdit>(again, "txtAppNotice")->toPlainText(),
              "notify-send \"done, 100%\"");
    // The file's bytes are taken before the second OK. An unchanged dialog must leave the file
    // byte-for-byte the same and report false, because the folder did not move.
    const QByteArray before = test::fileBytes(settingsFilePath());
    again.show();
    click(again, "cmdOK");
    ASSERT_EQ(appliedAgain.count(), 1);
    EXPECT_EQ(appliedAgain.at(0).at(0).toBool(), false);
    EXPECT_EQ(test::fileBytes(settingsFilePath()), before);
}

// Every row except the two swatches is applied before Cancel, and the file must stay
// byte-identical. A second dialog then shows that picking a colour writes under "Display" at once.
TEST_F(OptionsDialogTest, CancelStoresNothingButThePickedColours)
{
    OptionsDialog dialog;
    QSignalSpy applied(&dialog, &OptionsDialog::optionsApplied);
    QSignalSpy fontColor(&dialog, &OptionsDialog::fontColorChanged);
    dialog.show();
    const QByteArray before = test::fileBytes(settingsFilePath());
    for (const ControlRow &row : everyControl(test::scratchDir() + "/lists/")) {
        // The swatch rows are skipped here because a picked colour reaches the store immediately,
        // which would change the file before Cancel.
        if (QByteArray(row.name) != "picColor" && QByteArray(row.name) != "picTextColor")
            row.change(dialog, dialogs);
    }
    click(dialog, "cmdCancel");
    EXPECT_EQ(test::fileBytes(settingsFilePath()), before);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // The swatches store under "Display" at once; "General" and the options wait for OK.
    OptionsDialog colours;
    QSignalSpy coloursApplied(&colours, &OptionsDialog::optionsApplied);
    QSignalSpy titleColour(&colours, &OptionsDialog::fontColorChanged);
    colours.show();
    // Three answers for three clicks: a colour, -1 for the cancelled picker, then a second colour.
    dialogs.colors = {0x00102030, -1, 0x00C0E0F0};
    click(colours, "picColor");
    EXPECT_EQ(stored("Display", "picColor"), QString::number(0x00102030));
    // The title panel's background takes the new application colour immediately.
    EXPECT_EQ(child<QWidget>(colours, "picTitle")->palette().color(QPalette::Window),
              oleColorToQColor(0x00102030));
    click(colours, "picTextColor"); // cancelled: nothing changes
    EXPECT_EQ(stored("Display", "picTextColor"), "");
    EXPECT_EQ(titleColour.count(), 0);
    click(colours, "picTextColor");
    EXPECT_EQ(stored("Display", "picTextColor"), QString::number(0x00C0E0F0));
    ASSERT_EQ(titleColour.count(), 1); // the main window's title follows at once
    EXPECT_EQ(titleColour.at(0).at(0).value<QColor>(), oleColorToQColor(0x00C0E0F0));
    EXPECT_EQ(child<QLabel>(colours, "lblTitle")->palette().color(QPalette::WindowText),
              oleColorToQColor(0x00C0E0F0));
    // After Cancel nothing is stored under "General" and appColor keeps its default. Neither
    // dialog emitted optionsApplied, and the first dialog, whose swatches were untouched, never
    // emitted fontColorChanged.
    click(colours, "cmdCancel");
    EXPECT_EQ(stored("General", "picColor"), "");
    EXPECT_EQ(stored("General", "picTextColor"), "");
    EXPECT_EQ(appOptions().appColor, kDefaultAppColor);
    EXPECT_EQ(applied.count() + coloursApplied.count(), 0);
    EXPECT_EQ(fontColor.count(), 0);
}

// All names are opened in turn on one dialog. "view" and "" fall back to General, as does "Default
// Destination", which is not one of the four pages. The title label and the visible page must
// match currentPage().
TEST_F(OptionsDialogTest, OpenPageShowsOnlyThatPage)
{
    OptionsDialog dialog;
    dialog.show();
    const struct {
        const char *asked;
        const char *shown;
    } rows[] = {{"Events", "Events"},
                {"View", "View"},
                {"IDv Tags", "IDv Tags"},
                {"General", "General"},
                {"Default Destination", "General"},
                {"view", "General"},
                {"", "General"}};
    for (const auto &r : rows) {
        dialog.openPage(r.asked);
        EXPECT_EQ(dialog.currentPage(), r.shown) << r.asked;
        EXPECT_EQ(child<QLabel>(dialog, "lblTitle")->text(), r.shown) << r.asked;
        // Exactly one of the four pages may be visible after each openPage.
        for (const char *page : {"General", "Events", "View", "IDv Tags"}) {
            EXPECT_EQ(child<QWidget>(dialog, page)->isVisible(), QByteArray(page) == r.shown)
                << r.asked << " / " << page;
        }
    }
}

// Checks the names, texts and defaults of a dialog built on a fresh store.
TEST_F(OptionsDialogTest, TheDialogAsBuilt)
{
    OptionsDialog dialog;
    EXPECT_EQ(dialog.objectName(), "frmOptions");
    EXPECT_EQ(dialog.windowTitle(), "Options");
    // Neither the minimise nor the maximise hint may be set.
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    dialog.show();
    // Equal minimum and maximum sizes mean the dialog cannot be resized; this is checked after
    // show().
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed size

    // Texts must match exactly, including the curly quotes around Add and the trailing space in
    // "Notice application ".
    const struct {
        const char *name;
        const char *text;
    } texts[] = {
        {"chkOpenAddMenu", "Open Add menu when click on \u2018Add\u2019"},
        {"chkDisplaySplash", "Display splash screen"},
        {"chkCloseAddWindowAfterAddingFiles", "Close 'Add' window after adding files"},
        {"ptnBasedonMSDirectShow", "Based on MS-DirectShow"},
        {"ptnBasedonFFMpeg", "Based on FFMPEG"},
        {"chkPlaySound", "Play sound"},
        {"chkNoticeApp", "Notice application "},
        {"chkOpenDestFolder", "Open destination folder"},
        {"chkTurnOffComputer", "Turn off computer"},
        {"chkDisplayTitle", "Display Title"},
        {"chkDisplayPlayer", "Display player"},
        {"chkDisplayGridHotTrack", "Display grid hot track"},
        {"chkDisplayGridLine", "Display grid lines"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(child<QAbstractButton>(dialog, t.name)->text(), QString::fromUtf8(t.text));
    EXPECT_EQ(child<QLabel>(dialog, "lblTagsExplanation")->text(),
              "Explanation:\n\n[file_name] - The source file name.\n[source_extension] - The "
              "source file extension.\n[convert_extension] - The destination file extension.\n"
              "[123] - The item to convert number.\n");
    EXPECT_EQ(child<QPushButton>(dialog, "cmdSelectFolder")->toolTip(), "Select a new directory");
    EXPECT_TRUE(child<QRadioButton>(dialog, "ptnBasedonFFMpeg")->isChecked()); // fresh store
    // Fresh defaults: the destination is appDir()/Main/, and the sound is notify.wav under
    // appDir()/sound/, shown by name with the path in the tooltip.
    EXPECT_EQ(child<QComboBox>(dialog, "txtToPath")->currentText(), test::appDir() + "/Main/");
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPlayAtEnd")->text(), "notify.wav");
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPlayAtEnd")->toolTip(),
              test::appDir() + "/sound/notify.wav");
    // chkDisplayPlayer sits on the View page, which must be opened before the box can be visible.
    dialog.openPage("View");
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkDisplayPlayer")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkDisplayPlayer")->isChecked()); // fresh store
}

TEST_F(OptionsDialogTest, PlaySoundEnablesAddAndTest)
{
    OptionsDialog dialog;
    dialog.show();
    dialog.openPage("Events");
    auto *play = child<QCheckBox>(dialog, "chkPlaySound");
    // Ticking and unticking twice checks that the three controls follow the box in both
    // directions, not only on the first change.
    for (const bool ticked : {true, false, true, false}) {
        // The box is clicked only when its state differs, so each pass reaches the wanted state
        // whatever the previous pass left.
        if (play->isChecked() != ticked)
            play->click();
        for (const char *name : {"cmdAddSound", "cmdTestSound", "txtPlayAtEnd"})
            EXPECT_EQ(child<QWidget>(dialog, name)->isEnabled(), ticked) << name << ticked;
    }
}

TEST_F(OptionsDialogTest, AddSoundAskWithItsTitleAndFiltersAndKeepsTheItemFolder)
{
    // Sets the folder the item dialogs start in; picking a sound must not overwrite it.
    saveLastPath("/media/clips/");
    OptionsDialog dialog;
    dialog.show();
    // Play sound must be ticked first, or the add button stays disabled and the click has no
    // effect.
    child<QCheckBox>(dialog, "chkPlaySound")->click();
    click(dialog, "cmdAddSound"); // cancelled
    EXPECT_EQ(dialogs.lastSettings.title, "Select files");
    // Each filter pairs a label with its patterns, in the order the picker must list them.
    const QList<QPair<QString, QString>> filters{{"media files (*.wav; *.mp3)", "*.wav; *.mp3"},
                                                 {"mp3 (*.mp3)", "*.mp3"},
                                                 {"wav (*.wav)", "*.wav"}};
    EXPECT_EQ(dialogs.lastSettings.filter, filters);
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPlayAtEnd")->text(), "notify.wav");
    EXPECT_EQ(loadLastPath(), "/media/clips/"); // the item dialogs start where they did
}

TEST_F(OptionsDialogTest, TestButtonsPlayAndStartWithoutWaitingAndClosingStopsTheSound)
{
    OptionsDialog dialog;
    dialog.show();
    child<QCheckBox>(dialog, "chkPlaySound")->click();
    click(dialog, "cmdTestSound");
    // With no sound picked, the test button plays the default notify.wav.
    EXPECT_EQ(services.calls, QStringList{"sound:" + test::appDir() + "/sound/notify.wav"});

    // Three clicks: an empty command line starts nothing, "notify-send done" starts once, then a
    // failing start.
    click(dialog, "cmdTestNotice"); // no command line: nothing starts
    child<QPlainTextEdit>(dialog, "txtAppNotice")->setPlainText("notify-send done");
    click(dialog, "cmdTestNotice");
    // From here the recorder reports that the command could not start; the attempt still appears
    // in calls, and exactly one prompt is shown.
    services.commandStarts = false;
    click(dialog, "cmdTestNotice");
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts.at(0).startsWith("The command line could not be started"));

    // Cancel stops the sound, which is recorded as the final "sound-stop".
    click(dialog, "cmdCancel");
    EXPECT_EQ(services.calls,
              (QStringList{"sound:" + test::appDir() + "/sound/notify.wav",
                           "notice:notify-send done", "notice:notify-send done", "sound-stop"}));
}

TEST_F(OptionsDialogTest, SelectFolderPutsItFirstInTheHistory)
{
    // The picked folder is queued without a trailing slash; the dialog adds one before it fills
    // the box and becomes entry 0 of the saved history.
    const QString picked = test::scratchDir() + "/picked";
    OptionsDialog dialog;
    dialog.show();
    dialogs.folders = {picked};
    click(dialog, "cmdSelectFolder");
    EXPECT_EQ(dialogs.lastBrowseTitle, "Select a new directory");
    EXPECT_EQ(child<QComboBox>(dialog, "txtToPath")->currentText(), picked + "/");
    EXPECT_EQ(loadPathHistory().value(0), picked + "/");
}

TEST_F(OptionsDialogTest, AStoreThatCannotBeWrittenKeepsTheDialogOpen)
{
    OptionsDialog dialog;
    QSignalSpy applied(&dialog, &OptionsDialog::optionsApplied);
    dialog.show();
    child<QLineEdit>(dialog, "txtIDvTitle")->setText("kept");
    // A folder where the settings file belongs: nothing can be written.
    ASSERT_TRUE(QFile::remove(settingsFilePath()));
    // A folder with the settings file's name makes the save fail.
    ASSERT_TRUE(QDir().mkpath(settingsFilePath()));
    // A failed save shows one prompt naming the file and keeps the dialog open with the typed
    // text, but optionsApplied is still emitted once.
    click(dialog, "cmdOK");
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts.at(0).startsWith("The options could not be saved to '" +
                                              settingsFilePath() + "'"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtIDvTitle")->text(), "kept");
    EXPECT_EQ(applied.count(), 1); // the options were read again all the same
    // Removes the folder so later tests can create the settings file again.
    QDir(settingsFilePath()).removeRecursively();
}

// The choices of "Simultaneous conversions", the one a fresh store shows, and a stored number
// shown as its choice.
TEST_F(OptionsDialogTest, SimultaneousConversionsChoices)
{
    OptionsDialog fresh;
    auto *combo = child<QComboBox>(fresh, "cboSimultaneousConversions");
    ASSERT_NE(combo, nullptr);
    QStringList choices;
    for (int i = 0; i < combo->count(); ++i)
        choices << combo->itemText(i);
    EXPECT_EQ(choices, (QStringList{"1", "2", "3", "4", "Automatic"}));
    // A fresh store selects "1", and the label's buddy is the combo itself.
    EXPECT_EQ(combo->currentText(), "1");
    auto *label = child<QLabel>(fresh, "lblSimultaneousConversions");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Simultaneous conversions:");
    EXPECT_EQ(label->buddy(), combo);

    // Writing "3" straight to the store before building a dialog shows that a stored number
    // selects the matching choice.
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("General");
    ASSERT_TRUE(reg.setRegistryValue(QStringLiteral("SimultaneousConversions"), "3"));
    OptionsDialog stored3;
    EXPECT_EQ(child<QComboBox>(stored3, "cboSimultaneousConversions")->currentText(), "3");
}
