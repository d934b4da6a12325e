/*
 * Tests VideoEffectsCreator with its clip adder replaced by a recorder, its clip model filled
 * directly, and the prompt and file dialogs scripted so each test chooses what the user answers.
 * The tests cover several behaviours. Removing and moving clips or effects keeps a current row.
 * Effect editors append or replace script lines and set the audio-dub flag. Colour and WAV dialogs
 * fill fields only on OK. Adding clips drops missing and empty files. Saving asks before
 * overwriting, a failed write is reported with the old file kept, and the test script is written
 * to the application folder.
 */
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/effects/VideoEffectsCreator.h"
#include "core/items/ItemsModel.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class VideoEffectsCreatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The replacement adder records each batch of paths in adderCalls, so a test sees which
        // files got past the creator's checks. It also appends one row per path to the target
        // model, so the clip list grows as it would with the real adder.
        creator.setClipAdder([this](const QStringList &paths, ItemsModel *target) {
            adderCalls << paths;
            for (const QString &path : paths) {
                ItemRow row;
                row[COL_SOURCE] = path;
                target->appendRow(row);
            }
        });
    }
    // Rows go straight into the creator's clip model with only the source column set. This
    // bypasses the adder, so adderCalls stays empty for them.
    void clips(const QStringList &names)
    {
        for (const QString &name : names) {
            ItemRow row;
            row[COL_SOURCE] = name;
            creator.clips()->appendRow(row);
        }
    }
    // Opening with WriteOnly truncates an existing file, and empty bytes give a zero-length file.
    // An open failure marks the test failed but carries on. The path is returned so a call can sit
    // inline in an expression.
    QString fileAt(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // With one-letter sources and no separator, the clip order reads as a short string, for
    // example "acde".
    QString joined() const { return creator.clipPaths().join(""); }

    // These are declared before creator, so they are built before it and destroyed after it.
    test::ScriptedPrompt prompt;
    test::ScriptedDialogs dialogs;
    VideoEffectsCreator creator;
    QList<QStringList> adderCalls;
};

} // namespace

TEST_F(VideoEffectsCreatorTest, RemovingAndMovingKeepTheCurrentRowAsDescribed)
{
    struct Remove {
        QList<int> selected;
        int current;
        const char *left;
        int newCurrent;
    };
    // Each case starts again from abcde and gives the selected rows, the current row, the letters
    // left and the expected new current row. For example, removing {3, 4, 0} with 3 current leaves
    // "bc"; row 3 would be past the end of two rows, so the current row becomes the last one, 1.
    const Remove removals[] = {
        {{1}, 1, "acde", 1},     // moves on to the next row
        {{4}, 4, "abcd", 3},     // was the last row: stays on the last
        {{0, 2}, -1, "bde", 0},  // none current: the first
        {{3, 4, 0}, 3, "bc", 1}, // past the end afterwards: the last
        {{0, 1, 2, 3, 4}, 2, "", -1},
    };
    for (const Remove &r : removals) {
        creator.clips()->clear();
        clips({"a", "b", "c", "d", "e"});
        EXPECT_EQ(creator.removeClips(r.selected, r.current), r.newCurrent);
        EXPECT_EQ(joined(), r.left);
    }

    creator.clips()->clear();
    clips({"a", "b", "c"});
    struct Move {
        bool up;
        int selected;
        int movedTo;
        const char *order;
    };
    // Moves run one after another on the same list, each from the previous order. Moving row 0 up,
    // moving the last row down, or passing -1 returns -1 and changes nothing. {true, 2, 1} lifts c
    // to row 1 ("acb"), and the next case moves it back down.
    const Move moves[] = {{true, 0, -1, "abc"},  {true, 2, 1, "acb"},    {false, 1, 2, "abc"},
                          {false, 2, -1, "abc"}, {false, -1, -1, "abc"}, {true, 1, 0, "bac"}};
    for (const Move &m : moves) {
        EXPECT_EQ(m.up ? creator.moveClipUp(m.selected) : creator.moveClipDown(m.selected),
                  m.movedTo);
        EXPECT_EQ(joined(), m.order);
    }

    // Effects follow the same removal contract. Removing row 1 while it is current leaves row 1
    // current, which now holds "c".
    creator.effects()->setLines({{21, "a"}, {22, "b"}, {23, "c"}});
    EXPECT_EQ(creator.removeEffects({1}, 1), 1);
    EXPECT_EQ(creator.effects()->texts(), QStringList({"a", "c"}));
}

TEST_F(VideoEffectsCreatorTest, EditorResultsAppendReplaceAndSetTheAudioFlag)
{
    // A new editor is not in editing mode. Applying it appends, and the call returns the new
    // line's row, here 0.
    EffectEditor added = creator.newEffectEditor("Crop");
    EXPECT_FALSE(added.editing());
    EffectLine line;
    ASSERT_EQ(added.accept(&line), EffectEditor::Result::Made);
    EXPECT_EQ(creator.applyEditor(added, line, -1), 0);

    // A new editor appends whatever row is passed: the dub line lands at row 1 although 0 was
    // given. Its checked chkAudioDubEx field sets the creator's audioDubEx flag.
    EffectEditor dub = creator.newEffectEditor("AudioDub");
    dub.setField("chkAudioDubEx", "1");
    ASSERT_EQ(dub.accept(&line), EffectEditor::Result::Made);
    EXPECT_EQ(creator.applyEditor(dub, line, 0), 1);
    EXPECT_TRUE(creator.audioDubEx());

    // Editing row 0 reads its line back and replaces it.
    EffectEditor edit = creator.editEffectEditor(0);
    // Editing parses row 0's text back into the Crop page. Only the width changes, so the other
    // crop numbers stay 0 in the rebuilt line.
    EXPECT_TRUE(edit.editing());
    EXPECT_EQ(edit.currentPage(), "Crop");
    edit.setField("txtCropWidth", "320");
    ASSERT_EQ(edit.accept(&line), EffectEditor::Result::Made);
    EXPECT_EQ(creator.applyEditor(edit, line, 0), 0);
    EXPECT_EQ(creator.effects()->lines(),
              (QList<EffectLine>{{IconCrop, "Crop (videoclip, 0, 0, 320, 0)"},
                                 {IconAudioDub, "WavSource (\"\")"}}));
    EXPECT_TRUE(creator.audioDubEx()); // only an AudioDub OK changes it

    // Any AudioDub line shows the window's flag.
    EXPECT_EQ(creator.editEffectEditor(1).field("chkAudioDubEx"), "1");

    // An empty subtitle is refused with its message and changes nothing.
    EffectEditor subtitle = creator.newEffectEditor("SubTitle");
    subtitle.setField("txtSubTitleText", "");
    // A refused accept leaves the effect list as it was and puts exactly one message in the
    // prompt.
    EXPECT_EQ(subtitle.accept(&line), EffectEditor::Result::Refused);
    EXPECT_EQ(prompt.texts, QStringList({"SubTitle text must be specified."}));
}

TEST_F(VideoEffectsCreatorTest, EditorDialogsFillTheirFieldsOnlyOnOk)
{
    EffectEditor editor = creator.newEffectEditor("Borders");
    // The first scripted colour, -1, acts as a cancel: the call returns false, the field stays
    // empty and backgroundColor gives -1. The chosen 0x0000FF comes back as 16711680, which is
    // 0xFF0000, the same three bytes in reverse order.
    dialogs.colors = {-1, 0x0000FF};
    EXPECT_FALSE(editor.chooseColor("txtBroderColor"));
    EXPECT_EQ(editor.field("txtBroderColor"), "");
    EXPECT_EQ(editor.backgroundColor("txtBroderColor"), -1);
    EXPECT_TRUE(editor.chooseColor("txtBroderColor"));
    EXPECT_EQ(editor.field("txtBroderColor"), "16711680");
    EXPECT_EQ(editor.backgroundColor("txtBroderColor"), 0xFF0000);

    // With no scripted open result the dialog counts as cancelled, but its settings are still
    // recorded for the checks below.
    EXPECT_FALSE(editor.chooseWavFile());
    EXPECT_EQ(dialogs.lastSettings.title, "Add WAV file");
    EXPECT_EQ(dialogs.lastSettings.defaultExtension, "wav");
    EXPECT_EQ(dialogs.lastSettings.filter,
              (QList<QPair<QString, QString>>{{"Audio Wav File (*.wav)", "*.wav"}}));
    // When two files are chosen, only the first is taken, joined to the chosen folder.
    dialogs.openResults = {test::ScriptedDialogs::chosen("/music", {"a.wav", "b.wav"})};
    EXPECT_TRUE(editor.chooseWavFile());
    EXPECT_EQ(editor.field("txtAudioDubWavFile"), "/music/a.wav");
}

TEST_F(VideoEffectsCreatorTest, AddingClipsDropsMissingAndEmptyFiles)
{
    // a.mp4 has one byte, empty.mp4 has none and gone.mp4 is never created. Only a.mp4 reaches the
    // adder, in a single call.
    const QString dir = test::scratchDir();
    fileAt(dir + "/a.mp4", "x");
    fileAt(dir + "/empty.mp4", "");
    EXPECT_FALSE(creator.addClips()); // cancelled
    EXPECT_EQ(dialogs.lastSettings.title, "Add video files");
    dialogs.openResults = {test::ScriptedDialogs::chosen(dir, {"a.mp4", "empty.mp4", "gone.mp4"})};
    EXPECT_TRUE(creator.addClips());
    EXPECT_EQ(adderCalls, QList<QStringList>({{dir + "/a.mp4"}}));
}

TEST_F(VideoEffectsCreatorTest, SavingAsksBeforeReplacingAnExistingFile)
{
    clips({"/a.mp4"});
    const QString dir = test::scratchDir();
    const QString path = fileAt(dir + "/old.avs", "old text");
    // The same file is chosen both times. The first overwrite question is answered No, so saveAs
    // returns "" and the old text stays. The second is answered Yes and returns the path.
    dialogs.saveResults = {test::ScriptedDialogs::chosen(dir, {path}),
                           test::ScriptedDialogs::chosen(dir, {path})};
    prompt.answers = {PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_EQ(creator.saveAs(), "");
    EXPECT_EQ(dialogs.lastSettings.title, "Save as AVS file");
    EXPECT_EQ(dialogs.lastSettings.defaultExtension, "avs");
    EXPECT_EQ(dialogs.lastSettings.filter,
              (QList<QPair<QString, QString>>{{"AviSynth File (*.avs)", "*.avs"}}));
    EXPECT_EQ(dialogs.lastInitialName, "");
    EXPECT_EQ(readTextFile(path), "old text");
    EXPECT_EQ(creator.saveAs(), path);
    EXPECT_EQ(prompt.texts,
              QStringList(2, "The file " + path + " is already exists, overwrite it?"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The saved bytes are the generated script followed by CRLF, encoded as UTF-8.
    EXPECT_EQ(written.readAll(), (creator.createAvs() + "\r\n").toUtf8());
}

TEST_F(VideoEffectsCreatorTest, AFailedWriteIsToldAndLeavesTheOldFileWhole)
{
    // A full disk (a tiny tmpfs, as root) or else a read-only folder (as a user).
    const QString dir = test::scratchDir() + "/disk";
    test::SmallDisk disk(dir, 16);
    const QString old = fileAt(dir + "/old.avs", "keep me");
    if (disk.mounted()) {
        fileAt(dir + "/filler", QByteArray(12 * 1024, 'f'));
    } else {
        // The owner keeps read and search rights but loses write, so new files cannot be created
        // in the folder. If the probe can still be created, this user ignores the permission and
        // the test is skipped.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFile(dir + "/probe").open(QIODevice::WriteOnly))
            GTEST_SKIP() << disk.skipReason.toStdString()
                         << "; and a read-only folder does not stop this user";
    }
    // A subtitle of 64 × 1024 characters makes the script much larger than the 12 KiB filler
    // written before it.
    creator.effects()->append(
        {IconSubTitle, "Subtitle (videoclip, \"" + QString(64 * 1024, 'x') + "\")"});
    EXPECT_FALSE(creator.writeScript(old));
    // Write permission is restored before any check, so a failing ASSERT cannot leave an
    // unwritable folder behind.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readTextFile(old), "keep me");
    ASSERT_EQ(prompt.texts.size(), 1);
    // Only the message prefix is checked. On failure the whole text is printed.
    EXPECT_TRUE(
        prompt.texts[0].startsWith("The AVS script file " + old + " could not be written: "))
        << prompt.texts[0].toStdString();
}

TEST_F(VideoEffectsCreatorTest, AddNeedsClipsAndRunWritesTheTestScript)
{
    // With no clips, saving for the items list returns an empty path and says why.
    EXPECT_EQ(creator.saveForItemsList(), "");
    EXPECT_EQ(prompt.texts, QStringList({"Files list is empty."}));

    // The test script goes to the application folder under a fixed name, and its text matches
    // createAvs.
    const QString path = creator.writeTestScript();
    EXPECT_EQ(path, test::appDir() + "/effects.avs");
    EXPECT_EQ(readTextFile(path), creator.createAvs());

    // The scripts are read by the program itself: no warning, "Ready.".
    EXPECT_FALSE(creator.warningShown());
    EXPECT_EQ(creator.statusText(), "Ready.");
}
