/*
 * Tests how the main window loads the Scenario list and hands a choice to and from the Scenario
 * editor. Each test first removes the Scens path, as a plain file and as a folder, so the state on
 * disk is known. The first test checks that a first start lists the bundled set and selects "A
 * General". It also checks that Edit, the info link and the editor's OK pass choices between the
 * main combo and the editor, which loads hidden. The second writes user files and a stored choice,
 * then checks that the stored name is selected and that a missing stored name falls back to the
 * first listed name.
 */
#include "ScriptedPrompt.h"

#include "core/app/FirstStart.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainWindow.h"
#include "gui/scenarios/ScenarioEditorWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

TEST(MainWindowScenarios, FirstStartListsTheBundledSetAndEditHandsTheChoiceOver)
{
    // QFile::remove clears a plain file at that path, and removeRecursively clears a folder.
    QFile::remove(scensFolder());
    QDir(scensFolder()).removeRecursively(); // a first start: no Scens folder yet
    ScriptedPrompt p;
    MainWindow main;
    main.load();
    QComboBox *scens = main.scenarioCombo();
    QStringList shown;
    for (int i = 0; i < scens->count(); ++i)
        shown.append(scens->itemText(i));
    EXPECT_EQ(shown, listScenarioNames());
    EXPECT_EQ(shown.size(), bundledScenarioNames().size());
    EXPECT_EQ(scens->currentText(), "A General");

    ScenarioEditorWindow *editor = scenarioEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible()) << "loaded hidden";
    auto *editorScens = editor->findChild<QComboBox *>("cboScens");

    const QString mp4 = "MP4 H.264 AAC - 640x480";
    scens->setCurrentIndex(scens->findText(mp4));
    // Edit shows the editor with the main combo's choice selected and that Scenario's values
    // loaded.
    main.findChild<QPushButton *>("cmdEditScen")->click();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editorScens->currentText(), mp4);
    EXPECT_EQ(editor->model().text(ScenarioField::VideoResolution), "640x480 - FullScreen (PC)");

    // Choosing another Scenario in the editor and pressing OK makes it the main window's.
    const QString wmv = "Video WMV - Windows Media Video";
    const int index = editorScens->findText(wmv);
    editorScens->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so it is
    // emitted by hand.
    emit editorScens->activated(index);
    editor->findChild<QPushButton *>("cmdOK")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(scens->currentText(), wmv);
    // Handing the choice back on OK asks nothing.
    EXPECT_TRUE(p.texts.isEmpty()) << p.texts.join('|').toStdString();

    // A protected Scenario chosen in the editor leaves the main window's choice alone.
    emit main.findChild<QLabel *>("lblScenInfo")->linkActivated("#");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editorScens->currentText(), wmv);
    const int general = editorScens->findText("A General");
    editorScens->setCurrentIndex(general);
    emit editorScens->activated(general);
    editor->findChild<QPushButton *>("cmdOK")->click();
    EXPECT_EQ(scens->currentText(), wmv);
}

TEST(MainWindowScenarios, SelectsTheStoredScenarioAndKeepsAUsersFolder)
{
    QFile::remove(scensFolder());
    QDir(scensFolder()).removeRecursively();
    QDir().mkpath(scensFolder());
    for (const char *name : {"Alpha", "Beta"})
        ASSERT_TRUE(writeScenarioFile(name, ScenarioRecord{}));
    ASSERT_TRUE(prepareAppDir()); // the settings keys of a first start
    saveMainScen("Beta");
    MainWindow main;
    main.load();
    // The user's files stay; of the bundled set only those an earlier version never laid come.
    const QStringList names = listScenarioNames();
    // Alpha and Beta stay, A General is not laid, and the MKV copy Scenario is added.
    EXPECT_TRUE(names.contains("Alpha") && names.contains("Beta"));
    EXPECT_FALSE(names.contains("A General"));
    EXPECT_TRUE(names.contains("MKV copy streams (change container only)"));
    EXPECT_EQ(main.scenarioCombo()->currentText(), "Beta");

    // "Gone" has no file, so the next window selects "Alpha", the first listed name.
    saveMainScen("Gone");
    MainWindow again;
    again.load();
    EXPECT_EQ(again.scenarioCombo()->currentText(), "Alpha");
}
