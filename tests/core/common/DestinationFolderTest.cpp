/*
 * Checks how the destination-folder helpers open a folder, offer to create a missing one and
 * record folders in the path history. A scripted prompt supplies the user's answers and a
 * recording opener catches every folder that would be shown. Each test starts without a history
 * file, so any entry found afterwards was written by the call under test.
 */
#include "QtPrinters.h"
#include "RecordingShellOpener.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/DestinationFolder.h"
#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Builds the whole question text expected for a missing folder, including the run of spaces before
// the blank line, so the tests compare complete strings.
QString question(const QString &path)
{
    return "The folder " + path + " does not exist." + QString(44, ' ') +
           "\r\n\r\nWould you like to create it?";
}

class DestinationTest : public ::testing::Test {
protected:
    // Removing the history file before each test keeps entries from earlier tests out of the
    // loadPathHistory checks.
    void SetUp() override { QFile::remove(pathHistoryFile()); }
    // The scripted prompt and the recording opener live for the whole test, so every question
    // asked and every folder opened by the code under test is captured here.
    test::ScriptedPrompt prompt;
    test::RecordingShellOpener opener;
};

} // namespace

TEST_F(DestinationTest, AnExistingFolderOpensWithoutQuestion)
{
    const QString dir = test::scratchDir();
    EXPECT_EQ(openDestinationFolder(dir, RecordInHistory::Yes), dir + "/");
    EXPECT_TRUE(prompt.texts.isEmpty());
    EXPECT_EQ(opener.opened, QStringList{dir + "/"});
    EXPECT_TRUE(loadPathHistory().isEmpty()); // nothing new was made
}

TEST_F(DestinationTest, AMissingFolderIsOfferedForCreation)
{
    const QString missing = test::scratchDir() + "/out/new";
    prompt.answers = {PromptAnswer::No};
    // Answering No still returns the path with its trailing slash, but the folder is neither
    // created nor opened.
    EXPECT_EQ(openDestinationFolder(missing, RecordInHistory::Yes), missing + "/");
    EXPECT_EQ(prompt.texts, QStringList{question(missing + "/")});
    EXPECT_FALSE(isFolder(missing));
    EXPECT_TRUE(opener.opened.isEmpty());

    prompt.answers = {PromptAnswer::Yes};
    openDestinationFolder(missing, RecordInHistory::Yes);
    EXPECT_TRUE(isFolder(missing));
    EXPECT_EQ(opener.opened, QStringList{missing + "/"});
    // Only a folder that was actually created and opened is recorded in the history.
    EXPECT_EQ(loadPathHistory(), QStringList{missing + "/"});
}

TEST_F(DestinationTest, AFolderThatCannotBeMadeIsReportedAndNotOpened)
{
    // A plain file named file blocks every path beneath it, so creating sub/ must fail even after
    // the user agrees.
    const QString blocker = test::scratchDir() + "/file";
    ASSERT_TRUE(writeTextFile("x", blocker));
    const QString path = blocker + "/sub/";
    prompt.answers = {PromptAnswer::Yes};
    openDestinationFolder(path, RecordInHistory::Yes);
    EXPECT_EQ(prompt.texts,
              QStringList({question(path), "The path: " + path + " cannot be created."}));
    // The failure is reported after the creation question, with only an Ok button.
    EXPECT_EQ(prompt.buttonsAsked.last(), PromptButtons::Ok);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(loadPathHistory().isEmpty());

    // A path of only spaces returns an empty string without asking anything, so the prompt still
    // holds just the two earlier texts.
    EXPECT_EQ(openDestinationFolder("  ", RecordInHistory::Yes), QString());
    EXPECT_EQ(prompt.texts.size(), 2);
}

TEST_F(DestinationTest, ChooseRecordsTheFolderWithATrailingSlash)
{
    // With no folders scripted, the browse dialog is cancelled and an empty string comes back.
    test::ScriptedDialogs dialogs;
    EXPECT_EQ(chooseDestinationFolder("/start/"), QString()); // cancelled
    EXPECT_EQ(dialogs.lastBrowseTitle, "Select a new directory");
    dialogs.folders = {"/picked"};
    // The picked folder gains a trailing slash and is saved to the history.
    EXPECT_EQ(chooseDestinationFolder("/start/"), "/picked/");
    EXPECT_EQ(loadPathHistory(), QStringList{"/picked/"});
}
