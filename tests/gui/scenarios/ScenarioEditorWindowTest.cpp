/*
 * Tests the Scenario editor window and its New Scenario dialog against the editor model and the
 * Scens folder. Helpers reset the folder to a given set of default Scenario files. They choose a
 * combo entry the way a user does, and type characters as key presses so the line edits' input
 * filters apply. Tests cover the lists and controls shown, and how controls enable, reset and
 * refill after choices. They also cover codec entries greyed for a format, the window hiding on
 * close until the program exits, the name checks in the dialog, and how Edit hands a name over.
 */
#include "FindChild.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/AppState.h"
#include "core/scenarios/ScenarioStore.h"
#include "gui/scenarios/NewScenarioDialog.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;
using F = ScenarioField;

namespace {

void freshScens(const QStringList &names)
{
    // Each name gets a file written from a default record; the results of the writes are not
    // checked.
    QDir(scensFolder()).removeRecursively();
    QDir().mkpath(scensFolder());
    for (const QString &name : names)
        writeScenarioFile(name, ScenarioRecord{});
}

// Chooses an entry as the user does.
void choose(QComboBox *combo, const QString &text)
{
    // Exact matching keeps a short text from matching a longer entry. A failed ASSERT here returns
    // only from this helper, so the calling test goes on.
    const int index = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // The key code is 0 and only the event's text carries the character; sendEvent delivers it
        // at once, so the edit's text is updated on return.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

TEST(ScenarioEditorWindow, ShowsEveryListAndControl)
{
    freshScens({});
    ScenarioEditorWindow w;
    EXPECT_EQ(w.objectName(), "frmConvertProperites");
    EXPECT_EQ(w.windowTitle(), "Converting Scenarios Ediitor");
    EXPECT_EQ(child<QLabel>(w, "lblTitle")->text(), "Converting Scenarios Editor");
    // The global accessors point at this window and its model as soon as it is constructed.
    EXPECT_EQ(scenarioEditorWindow(), &w);
    EXPECT_EQ(scenarioEditor(), &w.model());

    const std::pair<const char *, F> lists[] = {
        {"cboConvertTo", F::ConvertTo},         {"cboPrefix", F::Prefix},
        {"cboVideoCodec", F::VideoCodec},       {"cboVideoResolution", F::VideoResolution},
        {"cboVideoRate", F::VideoRate},         {"cboVideoAspect", F::VideoAspect},
        {"cboVideoFPS", F::VideoFPS},           {"cboAudioCodec", F::AudioCodec},
        {"cboAudioRate", F::AudioRate},         {"cboAudioSample", F::AudioSample},
        {"cboAudioChannels", F::AudioChannels}, {"cboAudioProfile", F::AudioProfile}};
    for (const auto &[name, field] : lists) {
        // Each combo must list exactly the model's entries for its field, start on the first entry
        // and refuse typed text.
        QComboBox *combo = child<QComboBox>(w, name);
        ASSERT_NE(combo, nullptr);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown.append(combo->itemText(i));
        EXPECT_EQ(shown, ScenarioEditorModel::listEntries(field)) << name;
        EXPECT_EQ(combo->currentIndex(), 0) << name;
        EXPECT_FALSE(combo->isEditable()) << name;
    }
    EXPECT_EQ(child<QComboBox>(w, "cboConvertTo")->itemText(17), "WMA - Windows Media Audio");
    EXPECT_EQ(child<QComboBox>(w, "cboVideoResolution")->itemText(19),
              "720x480  - WideScreen 16:9 (DVD)");
    EXPECT_EQ(child<QComboBox>(w, "cboAudioRate")->itemText(7), "288  kbps");

    // Number boxes start at "-1" and take digits and minus signs only.
    for (const char *name :
         {"txtVideoBitrate", "txtVideoMinRate", "txtVideoMaxRate", "txtVideoBufferSize",
          "txtVideoQMin", "txtVideoQMax", "txtVideoFPSx", "txtAudioBitrate", "txtAudioSample",
          "txtManualResX", "txtManualResY"}) {
        QLineEdit *edit = child<QLineEdit>(w, name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "-1") << name;
        edit->clear();
        // "1.5,-2a" becomes "15-2": the dot, comma and letter are dropped, while digits and the
        // minus are kept even in mid-text.
        type(edit, "1.5,-2a");
        EXPECT_EQ(edit->text(), "15-2") << name;
    }

    QToolBar *bar = child<QToolBar>(w, "tlbrConvertButtons");
    ASSERT_NE(bar, nullptr);
    const QList<QAction *> actions = bar->actions();
    // Five actions: buttons at 0, 2 and 4 with separators at 1 and 3, which is why the loop below
    // reads index i * 2.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[3]->isSeparator());
    const std::pair<const char *, const char *> buttons[] = {
        {"Save Scenario", "Save current values to current scenario"},
        {"New Scenario", "Save current values to a new scenario"},
        {"Erase Scenario", "Erase current scenario"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actions[i * 2]->text(), buttons[i].first);
        EXPECT_EQ(actions[i * 2]->toolTip(), buttons[i].second);
    }
    EXPECT_EQ(child<QPushButton>(w, "cmdOK")->text(), "OK");
    EXPECT_TRUE(child<QPushButton>(w, "cmdOK")->isDefault());
    EXPECT_EQ(child<QPushButton>(w, "cmdExit")->text(), "Exit");
    EXPECT_EQ(child<QCheckBox>(w, "chkManualRes")->text(), "Manual");
}

TEST(ScenarioEditorWindow, ControlsFollowTheReactions)
{
    freshScens({});
    ScenarioEditorWindow w;
    auto *convertTo = child<QComboBox>(w, "cboConvertTo");
    auto *videoCodec = child<QComboBox>(w, "cboVideoCodec");
    auto *videoRate = child<QComboBox>(w, "cboVideoRate");
    auto *videoCodecLabel = child<QLabel>(w, "lblVideoCodec");
    auto *bitrate = child<QLineEdit>(w, "txtVideoBitrate");

    // An audio-only format sets the video codec to "Empty" and keeps that combo enabled, while the
    // other video controls listed are disabled.
    choose(convertTo, "MP3 - MPEG-1 Audio Layer 3");
    EXPECT_EQ(videoCodec->currentText(), "Empty");
    EXPECT_TRUE(videoCodec->isEnabled());
    for (QWidget *c : std::initializer_list<QWidget *>{
             videoRate, bitrate, videoCodecLabel, child<QCheckBox>(w, "chkManualRes"),
             child<QLineEdit>(w, "txtVideoFPSx"), child<QLabel>(w, "lblVideoFPSx")})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // An AAC format sets the video codec to "As Default" and enables the video rate combo and the
    // codec label again.
    choose(convertTo, "AAC - Advanced Audio Coding");
    EXPECT_EQ(videoCodec->currentText(), "As Default");
    EXPECT_TRUE(videoRate->isEnabled());
    EXPECT_TRUE(videoCodecLabel->isEnabled());

    // A chosen video rate fills the bitrate box with the model's value, which is no longer -1.
    choose(videoRate, "1500 kbps");
    EXPECT_EQ(bitrate->text(), w.model().text(F::VideoBitrate));
    EXPECT_NE(bitrate->text(), "-1");

    auto *profile = child<QComboBox>(w, "cboAudioProfile");
    choose(child<QComboBox>(w, "cboAudioCodec"), "MP4-AAC");
    EXPECT_TRUE(profile->isEnabled());
    EXPECT_TRUE(child<QLabel>(w, "lblAudioProfile")->isEnabled());
    // With a profile chosen, switching to MP2 disables the profile combo and resets it to "As
    // Default".
    choose(profile, "AAC_MAIN");
    choose(child<QComboBox>(w, "cboAudioCodec"), "MP2");
    EXPECT_FALSE(profile->isEnabled());
    EXPECT_EQ(profile->currentText(), "As Default");

    auto *fpsx = child<QLineEdit>(w, "txtVideoFPSx");
    fpsx->clear();
    // Typed digits reach the model at once; choosing Manual then resets the box to -1.
    type(fpsx, "30");
    EXPECT_EQ(w.model().text(F::VideoFPSx), "30");
    choose(child<QComboBox>(w, "cboVideoFPS"), "Manual");
    EXPECT_EQ(fpsx->text(), "-1");

    auto *stack = w.findChild<QStackedWidget *>();
    ASSERT_NE(stack, nullptr);
    // Each click toggles the stacked widget between the manual-resolution page and the resolution
    // combo.
    child<QCheckBox>(w, "chkManualRes")->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), "PicManualRes");
    EXPECT_TRUE(w.model().isManualRes());
    child<QCheckBox>(w, "chkManualRes")->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), "cboVideoResolution");
}

TEST(ScenarioEditorWindow, GreysTheCodecsTheFormatCannotHold)
{
    freshScens({});
    ScenarioEditorWindow w;
    auto *audioCodec = child<QComboBox>(w, "cboAudioCodec");
    // QComboBox's model is read as a QStandardItemModel so that each entry's enabled state and
    // tool tip can be checked.
    auto *items = qobject_cast<QStandardItemModel *>(audioCodec->model());
    ASSERT_NE(items, nullptr);
    const auto entry = [&](const QString &text) {
        return items->item(audioCodec->findText(text, Qt::MatchExactly));
    };
    choose(child<QComboBox>(w, "cboConvertTo"), "WebM - Web Media Video");
    // Under WebM the MP4-AAC entry is greyed out, and its tool tip names the format that cannot
    // hold it.
    EXPECT_FALSE(entry("MP4-AAC")->isEnabled());
    EXPECT_TRUE(entry("MP4-AAC")->toolTip().contains("WebM - Web Media Video"));
    EXPECT_TRUE(entry("Opus")->isEnabled());
    EXPECT_TRUE(entry("Same Audio Codec")->isEnabled());
    // The entry comes back with a format that holds it.
    choose(child<QComboBox>(w, "cboConvertTo"), "MKV - Matroska Video");
    EXPECT_TRUE(entry("MP4-AAC")->isEnabled());
    EXPECT_TRUE(entry("MP4-AAC")->toolTip().isEmpty());
}

TEST(ScenarioEditorWindow, HidesUntilTheProgramExits)
{
    freshScens({"A General", "Mine"});
    ScriptedPrompt p;
    ScenarioEditorWindow w;
    // editScenario shows the window with the name selected; a user's Scenario can be erased.
    w.editScenario("Mine");
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(child<QComboBox>(w, "cboScens")->currentText(), "Mine");
    EXPECT_TRUE(w.findChild<QAction *>("cmdEraseScenario")->isEnabled());

    child<QPushButton>(w, "cmdExit")->click();
    EXPECT_FALSE(w.isVisible());
    w.show();
    // close returns false: the window only hides, and the window object stays alive.
    EXPECT_FALSE(w.close()) << "closing only hides it";
    EXPECT_FALSE(w.isVisible());

    // OK on a changed Scenario asks; Cancel keeps the editor open.
    w.editScenario("A General");
    // Erase is disabled for A General.
    EXPECT_FALSE(w.findChild<QAction *>("cmdEraseScenario")->isEnabled());
    choose(child<QComboBox>(w, "cboAudioChannels"), "Stereo");
    p.answers = {PromptAnswer::Cancel};
    child<QPushButton>(w, "cmdOK")->click();
    EXPECT_TRUE(w.isVisible());
    // The question ends with 43 spaces, and it is compared with them.
    EXPECT_EQ(p.texts.last(),
              "Save current values to the 'A General' scenario?" + QString(43, ' '));
    p.answers = {PromptAnswer::No};
    child<QPushButton>(w, "cmdOK")->click();
    EXPECT_FALSE(w.isVisible());

    // Only while g_exiting is set does close succeed; the flag is reset so later tests see the
    // hiding again.
    g_exiting = true;
    w.show();
    EXPECT_TRUE(w.close());
    g_exiting = false;
}

TEST(NewScenarioDialog, RefusesBadNamesAndCreatesGoodOnes)
{
    freshScens({"Existing"});
    // A file the list leaves out (it cannot be read) still takes its name.
    ASSERT_TRUE(QFile::link(scensFolder() + "/nowhere", scensFolder() + "/Unreadable.xml"));
    ScriptedPrompt p;
    ScenarioEditorModel model;
    NewScenarioDialog d(model);
    EXPECT_EQ(d.objectName(), "frmNewScenario");
    EXPECT_EQ(d.windowTitle(), "New Scenrario");
    auto *name = child<QLineEdit>(d, "txtScenarioName");
    auto *ok = child<QPushButton>(d, "cmdOK");
    d.show();

    // Each refused name must raise exactly its own message and leave the dialog open.
    const std::pair<const char *, QString> refused[] = {
        {"", "Scenario name is empty."},
        {"Existing", "Scenario name is already exists."},
        {"Unreadable", "Scenario name is already exists."},
        {"../outside", ScenarioEditorModel::illegalNameMessage()},
        {".hidden", ScenarioEditorModel::illegalNameMessage()},
        {"  ", ScenarioEditorModel::illegalNameMessage()}};
    for (const auto &[text, message] : refused) {
        p.texts.clear();
        name->setText(text);
        ok->click();
        EXPECT_EQ(p.texts, QStringList{message}) << text;
        EXPECT_TRUE(d.isVisible());
    }

    // Enter acts as OK only with a name typed.
    p.texts.clear();
    name->clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Unlike OK on an empty name, Enter with nothing typed shows no message.
    QApplication::sendEvent(name, &enter);
    EXPECT_TRUE(p.texts.isEmpty());
    EXPECT_TRUE(d.isVisible());
    name->setText("existing"); // differs only in letter case: a new name
    QApplication::sendEvent(name, &enter);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The new file is written and the model makes it the current Scenario.
    EXPECT_TRUE(scenarioExists("existing"));
    EXPECT_EQ(model.currentScenario(), "existing");
}

TEST(ScenarioEditorWindow, NewButtonRunsTheDialogModally)
{
    freshScens({"A General"});
    ScriptedPrompt p;
    ScenarioEditorWindow w;
    w.editScenario("A General");
    // newScenario blocks in the dialog's modal loop, so a zero-time timer fills the dialog from
    // inside that loop and presses OK. Its ASSERT returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit *>("txtScenarioName")->setText("Fresh");
        d->findChild<QPushButton *>("cmdOK")->click();
    });
    w.newScenario();
    EXPECT_TRUE(scenarioExists("Fresh"));
    EXPECT_EQ(child<QComboBox>(w, "cboScens")->currentText(), "Fresh");
    EXPECT_TRUE(w.findChild<QAction *>("cmdEraseScenario")->isEnabled());

    // Yes answers the erase question; afterwards the list falls back to A General.
    p.answers = {PromptAnswer::Yes};
    w.eraseScenario();
    EXPECT_FALSE(scenarioExists("Fresh"));
    EXPECT_EQ(child<QComboBox>(w, "cboScens")->currentText(), "A General");
}

// Edit hands a name over: the editor selects it in the list it shows and loads its values; the
// folder is read again only for a name that list lacks or whose file has gone.
TEST(ScenarioEditorWindow, HandOverSelectsTheNameInTheListItShows)
{
    freshScens({"Alpha", "Beta"});
    ScriptedPrompt p;
    ScenarioEditorWindow w;
    w.editScenario("Alpha");
    auto *scens = child<QComboBox>(w, "cboScens");
    // The list at this point holds only the two names written, in this order.
    ASSERT_EQ(w.model().scenarioNames(), (QStringList{"Alpha", "Beta"}));

    ScenarioRecord mp3;
    mp3.convertTo = "MP3 - MPEG-1 Audio Layer 3";
    ASSERT_TRUE(writeScenarioFile("Beta", mp3));
    ASSERT_TRUE(writeScenarioFile("Added", ScenarioRecord{})); // made elsewhere meanwhile
    // Beta is already in the list, so the list is not re-read and Added stays out; Beta's values
    // are still loaded from its changed file.
    w.editScenario("Beta");
    EXPECT_EQ(w.model().scenarioNames(), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(scens->currentText(), "Beta");
    EXPECT_EQ(w.model().text(F::ConvertTo), mp3.convertTo);

    // Added is missing from the list, so the folder is read again and Added appears in sorted
    // place.
    w.editScenario("Added");
    EXPECT_EQ(w.model().scenarioNames(), (QStringList{"Added", "Alpha", "Beta"}));
    EXPECT_EQ(scens->currentText(), "Added");

    // A name whose file has gone meanwhile: listed again, and nothing is chosen.
    ASSERT_TRUE(deleteScenarioFile("Alpha"));
    w.editScenario("Alpha");
    EXPECT_EQ(w.model().scenarioNames(), (QStringList{"Added", "Beta"}));
    EXPECT_EQ(w.model().currentScenario(), QString());
    EXPECT_TRUE(p.texts.isEmpty()) << p.texts.join('|').toStdString();
}
