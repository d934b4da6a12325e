/*
 * Tests ItemsAdder, which turns a list of paths into rows of an ItemsModel through its run call.
 * Each test builds a fresh model and adder, passes in paths, and then checks the rows, the prompt
 * texts and the signals. ScriptedPrompt stands in for message boxes: answers must be placed in
 * prompt.answers before run, and prompt.texts and prompt.buttonsAsked are read afterwards. The
 * fixture makes a one-second video clip, an audio-only clip, and a file with a media name but text
 * contents. Some tests replace the source prober factory or the file dialog to reach the cancel
 * and dialog paths.
 */
#include "ItemsTestRows.h"
#include "MediaFixtures.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/items/ItemsAdder.h"
#include "core/items/ItemsList.h"
#include "core/items/SupportedFormats.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Writes the bytes to the path, dropping any old contents, and returns the path so the call can be
// used inline. Open and write failures are not checked, so such a failure only shows up later as a
// missing or different file.
QString fileWith(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// The prompt is a fixture member, so one scripted prompt lives for the whole test and gathers what
// every run call in it shows.
class ItemsAdderTest : public ::testing::Test {
protected:
    // A fatal ASSERT here makes gtest skip the test body, because every test below needs both
    // clips.
    void SetUp() override
    {
        video = test::makeClip("clip.mp4", 1.0);
        audio = test::makeClip("tone.wav", 1.0, test::ClipStreams::AudioOnly);
        ASSERT_FALSE(video.isEmpty());
        ASSERT_FALSE(audio.isEmpty());
        dir = test::scratchDir();
        // notMedia has a .mp4 name but plain text inside, so only probing, not its name, can
        // refuse it.
        notMedia = fileWith(dir + "/fake.mp4", "this is no media file at all");
    }
    // Returns the COL_SOURCE text of each row in row order, which is the full path the adder
    // stored, so whole lists can be compared at once.
    QStringList sources(const ItemsModel &m) const
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, COL_SOURCE);
        return out;
    }

    QString video, audio, notMedia, dir;
    test::ScriptedPrompt prompt;
};

TEST_F(ItemsAdderTest, ProbedRowsAreFilled)
{
    ItemsModel m;
    ItemsAdder adder(&m);
    adder.setDefaultTags("T", "A", "C");
    // The copy's name holds ? and |. The ColFile text expected below drops those characters, while
    // COL_SOURCE keeps the real path.
    const QString odd = dir + "/we?ird|name.wav";
    QFile::copy(audio, odd);
    // run returns the number of rows it added: two here, with no prompt, because both files probe
    // as media.
    EXPECT_EQ(adder.run({video, odd}), 2);
    EXPECT_TRUE(prompt.texts.isEmpty());
    ASSERT_EQ(m.rowCount(), 2);

    EXPECT_EQ(m.typeIcon(0), int(IconVideo));
    EXPECT_EQ(m.typeIcon(1), int(IconAudio));
    EXPECT_EQ(m.markIcon(0), int(IconMarked));
    EXPECT_EQ(m.text(0, ColFile), "clip.mp4");
    EXPECT_EQ(m.text(1, ColFile), "weirdname.wav");
    EXPECT_EQ(m.text(1, COL_SOURCE), odd);
    // A new row covers the whole clip: Range reads All, the RangeAll flag is 1, and the start time
    // is left empty.
    EXPECT_EQ(m.text(0, ColRange), "All");
    EXPECT_EQ(m.text(0, COL_RANGE_ALL), "1");
    EXPECT_EQ(m.text(0, COL_RANGE_START_TIME), "");
    EXPECT_EQ(m.text(0, ColProgress), "Ready.");
    EXPECT_EQ(m.text(0, COL_PERCENT), "0");
    EXPECT_EQ(m.text(0, COL_TAG_TITLE), "T");
    EXPECT_EQ(m.text(0, COL_TAG_AUTH), "A");
    EXPECT_EQ(m.text(0, COL_TAG_COMMENT), "C");
    // Duration and codec are only checked for being non-empty, because their exact text depends on
    // the probe's output.
    EXPECT_FALSE(m.text(0, ColTime).isEmpty());
    EXPECT_TRUE(m.text(0, ColSize).endsWith("KB")) << m.text(0, ColSize).toStdString();
    EXPECT_FALSE(m.text(0, COL_FILEPROP_VIDEO_CODEC).isEmpty());
    EXPECT_EQ(m.text(0, COL_FILEPROP_VIDEO_RESOLUTION), "320x240");
    EXPECT_TRUE(m.text(1, COL_FILEPROP_VIDEO_CODEC).isEmpty());
    EXPECT_EQ(m.text(1, COL_FILEPROP_VIDEO_AUDIO_SAMPLE), "44100");

    // COL_FILE_INFO holds one line per stream joined with CR LF, video first. The clip has one
    // video and one audio stream, so there are exactly two lines.
    const QStringList info = m.text(0, COL_FILE_INFO).split("\r\n");
    ASSERT_EQ(info.size(), 2);
    EXPECT_TRUE(info[0].startsWith("Video: ")) << info[0].toStdString();
    EXPECT_TRUE(info[0].contains("320x240"));
    EXPECT_TRUE(info[1].startsWith("Audio: "));
    EXPECT_TRUE(info[1].endsWith(", MONO") || info[1].endsWith(", STEREO"));
}

// The answers are used one per prompt, in order. rowsAfter is the row count expected once run
// returns.
struct DuplicateCase {
    const char *name;
    QList<PromptAnswer> answers;
    int rowsAfter;
};

TEST_F(ItemsAdderTest, DuplicatesAskFirst)
{
    // Trace for {video, video, audio, video}. With Yes: 1 row, the duplicate is added (2), audio
    // (3), the duplicate again (4). With No: 1, skip, audio makes 2, skip, so 2. With Cancel: 1,
    // then the first prompt stops the batch, so 1.
    const DuplicateCase cases[] = {
        {"yes adds it again", {PromptAnswer::Yes, PromptAnswer::Yes}, 4},
        {"no skips it, the next file still comes", {PromptAnswer::No, PromptAnswer::No}, 2},
        {"cancel stops the batch", {PromptAnswer::Cancel}, 1},
    };
    for (const DuplicateCase &c : cases) {
        prompt.texts.clear();
        prompt.answers = c.answers;
        ItemsModel m;
        ItemsAdder adder(&m);
        // The same file twice in one call, then a new file, then the first again.
        adder.run({video, video, audio, video});
        EXPECT_EQ(m.rowCount(), c.rowsAfter) << c.name;
        ASSERT_FALSE(prompt.texts.isEmpty()) << c.name;
        EXPECT_EQ(prompt.texts[0],
                  "The file: '" + video + "' is already exists.\r\n\r\nAdd it anyway?");
        // The duplicate prompt offers three buttons, so Cancel can end the whole batch.
        EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::YesNoCancel);
        if (c.rowsAfter == 2) {
            EXPECT_EQ(sources(m), (QStringList{video, audio})) << c.name;
        }
    }
}

TEST_F(ItemsAdderTest, UnsupportedFilesAreRefused)
{
    const QString text = fileWith(dir + "/notes.txt", "hello");
    const QString empty = fileWith(dir + "/empty.avi", "");
    QDir().mkpath(dir + "/folder.avi");

    // OK goes on with the next file; empty files and folders pass without a message.
    prompt.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    ItemsModel m;
    ItemsAdder adder(&m);
    // Trace: the empty file and the folder are skipped without a message, text gets a prompt
    // answered OK, video is added, notMedia gets a prompt answered OK, and audio is added. That
    // gives two rows and two messages.
    adder.run({empty, dir + "/folder.avi", text, video, notMedia, audio});
    EXPECT_EQ(sources(m), (QStringList{video, audio}));
    ASSERT_EQ(prompt.texts.size(), 2);
    EXPECT_EQ(prompt.texts[0], "Cannot add: \r\n" + text + "\r\n\r\nFormat is not supported.");
    EXPECT_EQ(prompt.texts[1], "Cannot add: \r\n" + notMedia + "\r\n\r\nFormat is not supported.");
    // The refusal prompt offers OK and Cancel, unlike the Yes/No/Cancel duplicate prompt.
    EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::OkCancel);

    // Cancel ends the batch: the first row stays, the third is not tried.
    prompt.texts.clear();
    prompt.answers = {PromptAnswer::Cancel};
    ItemsModel m2;
    ItemsAdder adder2(&m2);
    // Trace: video is added, and the prompt for notMedia answers Cancel, so audio is never tried
    // and only one message is shown.
    adder2.run({video, notMedia, audio});
    EXPECT_EQ(sources(m2), QStringList{video});
    EXPECT_EQ(prompt.texts.size(), 1);
}

TEST_F(ItemsAdderTest, CancelIsHonouredBeforeTheNextFile)
{
    ItemsModel m;
    ItemsAdder adder(&m);
    QList<int> progress;
    int maximum = 0;
    // The handlers record the reported range maximum and each progress value in order.
    QObject::connect(&adder, &ItemsAdder::progressRange, [&](int, int max) { maximum = max; });
    QObject::connect(&adder, &ItemsAdder::progressValue, [&](int v) { progress << v; });
    // Cancel is requested from the first status report. The expectation inside also fails if any
    // later file reports a status.
    QObject::connect(&adder, &ItemsAdder::statusText, [&](const QString &text) {
        EXPECT_EQ(text, "Adding " + video);
        adder.cancel();
    });
    adder.run({video, audio, audio});
    EXPECT_EQ(sources(m), QStringList{video});
    // With three paths given, the range maximum is expected to be 4, and the progress values are
    // expected to be 1 twice.
    EXPECT_EQ(maximum, 4);
    EXPECT_EQ(progress, (QList<int>{1, 1}));
}

// Cancel pressed while a file is being probed: that file is still added, the next is not.
TEST_F(ItemsAdderTest, CancelDuringAProbeKeepsThatFile)
{
    ItemsModel m;
    ItemsAdder adder(&m);
    // The current factory is kept so the wrapper can hand each probe on to a prober made by it.
    const SourceProberFactory engine = sourceProberFactory();
    // Wraps a real prober and requests cancel at the start of each probe, so the cancel arrives
    // while the first file is being probed.
    struct CancellingProber : SourceProber {
        std::unique_ptr<SourceProber> real;
        ItemsAdder *adder = nullptr;
        SourceProbe probe(const QString &path) override
        {
            adder->cancel(); // the cancel flag is atomic: safe from the probing thread
            return real->probe(path);
        }
    };
    // The factory captures engine and adder by reference. Both are locals that outlive run.
    setSourceProberFactory([&] {
        auto p = std::make_unique<CancellingProber>();
        p->real = engine();
        p->adder = &adder;
        return std::unique_ptr<SourceProber>(std::move(p));
    });
    adder.run({video, audio});
    // Cleared right after run, so later tests do not probe through a wrapper that points at this
    // test's adder.
    setSourceProberFactory({});
    EXPECT_EQ(sources(m), QStringList{video});
}

TEST_F(ItemsAdderTest, NamesThatAreNotUtf8AreRefusedWithTheReason)
{
    // A dropped file arrives as a URL; Qt decodes the name's bad byte to a replacement
    // character, so no file can be opened by that name (folder listings leave it out).
    const QByteArray raw = QFile::encodeName(dir) + "/clip\xff.mp4";
    // The clip is copied under a valid name through Qt and then renamed with the raw byte name
    // through the C library, because a QString cannot name that file.
    ASSERT_TRUE(QFile::copy(video, dir + "/ok.mp4"));
    ASSERT_EQ(::rename(QFile::encodeName(dir + "/ok.mp4").constData(), raw.constData()), 0);
    const QString path = QUrl::fromEncoded("file://" + raw.toPercentEncoding("/")).toLocalFile();
    // existingNonEmptyFiles still lets the path through, so the refusal with its own reason must
    // come from run itself.
    ASSERT_TRUE(hasUndecodableName(path));
    EXPECT_EQ(existingNonEmptyFiles({path, video}), (QStringList{path, video}));

    prompt.answers = {PromptAnswer::Ok};
    ItemsModel m;
    ItemsAdder adder(&m);
    // run counts only the video. The undecodable path gets one OK-only message instead of a row.
    EXPECT_EQ(adder.run({path, video}), 1);
    EXPECT_EQ(sources(m), QStringList{video});
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0], "Cannot add: \r\n" + path +
                                   "\r\n\r\nThe file name is not valid UTF-8 text, so the file "
                                   "cannot be opened by this name. Rename the file and add it "
                                   "again.");
    EXPECT_FALSE(hasUndecodableName(video));
    ::unlink(raw.constData()); // Qt cannot list it, so the test folder's clean-up would not
}

TEST_F(ItemsAdderTest, ChosenFilesComeFromTheOpenDialog)
{
    test::ScriptedDialogs dialogs;
    // No open result is scripted, so the dialog acts as cancelled and the chosen list is empty.
    // The settings it was given are still recorded.
    EXPECT_TRUE(chooseFilesToAdd().isEmpty()); // cancelled
    EXPECT_EQ(dialogs.lastSettings.title, "Add all supported media files");
    EXPECT_EQ(dialogs.lastSettings.filter, supportedFormats());

    QFile::copy(video, dir + "/v.mp4");
    fileWith(dir + "/zero.mp4", "");
    // Of the three names chosen, only v.mp4 is returned: zero.mp4 has no bytes and gone.mp4 was
    // never created.
    dialogs.openResults = {test::ScriptedDialogs::chosen(dir, {"v.mp4", "zero.mp4", "gone.mp4"})};
    EXPECT_EQ(chooseFilesToAdd(), QStringList{dir + "/v.mp4"});
    // The folder, the empty string and the zero-byte file are all dropped, leaving only the real
    // clip.
    EXPECT_EQ(existingNonEmptyFiles({dir, "", dir + "/zero.mp4", video}), QStringList{video});
}

} // namespace
