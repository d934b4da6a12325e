/*
 * Runs BatchConverter end to end through BatchFixture. Rows are added with addItem, start() hands
 * each item in turn to the ConversionEngine, and waitForEnd runs events until the run is over. The
 * tests then check the progress cells, the log, the output files (probed with ffprobe), the texts
 * shown by the scripted prompt and the end-of-run actions held by recorder. Handlers on
 * itemStarted and on the engine's progress signal read the engine's job or inject events in the
 * middle of a run. Cases cover ranges and tags, overwrite and abort questions, output name
 * clashes, engine errors, unreadable sources, outputs that would replace a source, a missing
 * destination and the progress arithmetic.
 */
#include "BatchTestSupport.h"
#include "MediaFixtures.h"

#include "core/common/EditionProfile.h"
#include "core/common/TextFile.h"
#include "core/conversion/ConversionLog.h"
#include "engine/EngineCodes.h"
#include "engine/FormatTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {
namespace {

using test::BatchFixture;

double probeDuration(const QString &path)
{
    const QJsonObject root = QJsonDocument::fromJson(test::ffprobeJson(path).toUtf8()).object();
    return root.value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("duration"))
        .toString()
        .toDouble();
}

// Logged after each item that succeeds, and at the end of a run that neither failed nor was
// aborted; the failure and abort tests expect both to be absent.
const QString kSuccess = QStringLiteral(" - Success.");
const QString kDone = QStringLiteral(" - Done.");

TEST_F(BatchFixture, WholeRunConvertsEveryRowAndLogsEachStep)
{
    // This source is 640x480, yet both outputs come out 320x240, so the resolution comes from the
    // Scenario and not from the source.
    const QString a = test::makeClip(QStringLiteral("alpha.mkv"), 1.0,
                                     test::ClipStreams::VideoAndAudio, QStringLiteral("640x480"));
    // Becomes betatake.mp4: the dots inside the name are dropped, the name is lowered and the
    // container comes from the Scenario.
    const QString b = test::makeClip(QStringLiteral("Beta.Take.MOV"), 1.0);
    addItem(a);
    addItem(b);
    QStringList captions;
    QObject::connect(&converter, &BatchConverter::captionChanged,
                     [&](const QString &c) { captions << c; });
    QList<bool> running;
    QObject::connect(&converter, &BatchConverter::runningChanged, [&](bool on) { running << on; });

    // start() returns with the first item's job already built, so currentJob can be read before
    // the wait.
    ASSERT_TRUE(converter.start());
    // The Scenario's settings came from the store, into the item's job.
    EXPECT_EQ(converter.currentJob().convertTo,
              engine::listPosition(engine::EngineList::ConvertTo, "MP4 - MPEG4 Container"));
    EXPECT_EQ(converter.currentJob().videoBitrate, 400);
    EXPECT_EQ(converter.currentJob().videoMaxRate, 800);
    EXPECT_EQ(converter.currentJob().audioSample, 44100);
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(logEntries(),
              (QStringList{" - Opening alpha.mkv", " - Start convert...", kSuccess,
                           " - Opening Beta.Take.MOV", " - Start convert...", kSuccess, kDone}));
    EXPECT_EQ(progressCell(0), QStringLiteral("Done."));
    EXPECT_EQ(progressCell(1), QStringLiteral("Done."));
    EXPECT_EQ(test::ffprobeSummary(dest + "alpha.mp4"), QStringLiteral("h264 320x240 aac"));
    EXPECT_EQ(test::ffprobeSummary(dest + "betatake.mp4"), QStringLiteral("h264 320x240 aac"));
    EXPECT_FALSE(runFailed());
    EXPECT_EQ(converter.convertedCount(), 2);
    EXPECT_EQ(converter.progressTotalText(), QStringLiteral("Total (2/2)"));
    EXPECT_EQ(converter.progressCurrentText(), QStringLiteral("Ready"));
    EXPECT_EQ(converter.timeLeftText(), QStringLiteral("Time Left: 0:00:00"));
    // 100 per item for two items. The progress test below relies on the same scale: 90 on a 200
    // maximum reads as 45 %.
    EXPECT_EQ(converter.runBarMaximum(), 200);
    EXPECT_EQ(running, (QList<bool>{true, false}));
    ASSERT_FALSE(captions.isEmpty());
    // While the run goes on, the caption puts the run percentage before the app title. At the end
    // it goes back to the bare title.
    EXPECT_TRUE(captions.first().endsWith(QStringLiteral(" %) Quillmoor 1.0")));
    EXPECT_EQ(captions.last(), appTitle());
    // The end-of-run actions, in order: a sound, opening the destination folder, then the
    // countdown.
    EXPECT_EQ(recorder.calls,
              (QStringList{"sound:/sounds/chime.wav", "open:" + dest, "countdown:30"}));
}

// With no rows, start() succeeds but the run is already over when it returns. Done is still logged
// and the end-of-run actions still run, with no question asked.
TEST_F(BatchFixture, EmptyListEndsAtOnceWithTheEndOfRunActions)
{
    ASSERT_TRUE(converter.start());
    EXPECT_FALSE(converter.isRunning());
    EXPECT_EQ(logEntries(), QStringList{kDone});
    EXPECT_EQ(recorder.count("open:"), 1);
    EXPECT_EQ(recorder.count("countdown:30"), 1);
    EXPECT_TRUE(prompt.texts.isEmpty());
}

TEST_F(BatchFixture, RangeAndTagsOfARowReachTheEngine)
{
    const QString clip = test::makeClip(QStringLiteral("ranged.mp4"), 3.0);
    // addItem returns the new row (0, then 1), and items start in row order, so seen[whole] and
    // seen[part] line up with the handler's appends.
    const int whole = addItem(clip, QStringLiteral("whole.mp4"));
    const int part = addItem(clip, QStringLiteral("Part.One.mp4"));
    items.setText(part, COL_RANGE_ALL, QStringLiteral("0"));
    // Start 1.2 reaches the engine as 1.0, so range values are rounded to whole numbers; halves
    // are covered further down.
    items.setText(part, COL_RANGE_START_TIME, QStringLiteral("1.2"));
    items.setText(part, COL_RANGE_LENGTH_TIME, QStringLiteral("1"));
    items.setText(part, COL_RANGE_MB, QStringLiteral("5"));
    // [file_name] becomes the name without its dots but keeps its case ("PartOne"), while the file
    // on disk is lowered to partone.mp4. [123] becomes the row's 1-based number, 2 here.
    items.setText(part, COL_TAG_TITLE, QStringLiteral("[file_name] #[123]"));
    items.setText(part, COL_TAG_AUTH, QStringLiteral("Ann"));
    struct Seen {
        double start, length, sizeMB;
        bool writeTags;
        QString title, author;
    };
    QList<Seen> seen;
    QObject::connect(&converter, &BatchConverter::itemStarted, [&] {
        const engine::Job &job = converter.engine().job();
        seen.append({job.startFrom, job.length, job.sizeLimitMB, job.writeTags,
                     QString::fromStdString(job.tagTitle), QString::fromStdString(job.tagAuthor)});
    });
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(seen.size(), 2);
    // A whole-file row writes no range at all.
    EXPECT_LT(seen[whole].start, 0);
    EXPECT_LT(seen[whole].length, 0);
    EXPECT_LT(seen[whole].sizeMB, 0);
    EXPECT_TRUE(seen[whole].writeTags);
    EXPECT_EQ(seen[part].start, 1.0);
    EXPECT_EQ(seen[part].length, 1.0);
    EXPECT_EQ(seen[part].sizeMB, 5.0);
    EXPECT_EQ(seen[part].title, QStringLiteral("PartOne #2"));
    EXPECT_EQ(seen[part].author, QStringLiteral("Ann"));
    // The 0.2 tolerance allows encoded durations to differ slightly from the requested range.
    EXPECT_NEAR(probeDuration(dest + "partone.mp4"), 1.0, 0.2);
    EXPECT_NEAR(probeDuration(dest + "whole.mp4"), 3.0, 0.2);
}

// cell is the expected progress cell and oldKept whether the old bytes survive. success and done
// say whether the log holds kSuccess and ends with kDone. aborted says whether the run ended
// aborted, which skips the end-of-run actions.
struct OverwriteCase {
    const char *name;
    PromptAnswer answer;
    const char *cell;
    bool oldKept;
    bool success, done, aborted;
};

TEST_F(BatchFixture, OverwriteQuestionYesNoAndCancel)
{
    const QString clip = test::makeClip(QStringLiteral("over.mp4"), 1.0);
    // Each case answers the single overwrite question with a different button.
    const OverwriteCase cases[] = {
        {"Yes replaces the file", PromptAnswer::Yes, "Done.", false, true, true, false},
        // No keeps the file as the item's output: not a failure
        {"No keeps it", PromptAnswer::No, "Done.", true, true, true, false},
        {"Cancel ends the run", PromptAnswer::Cancel, "Aborted.", true, false, false, true},
    };
    for (const OverwriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch folder per case keeps the previous case's output from meeting this one.
        dest = test::scratchDir() + QLatin1Char('/');
        converter.setDestination(dest);
        items.clear();
        addItem(clip);
        const QString output = dest + QStringLiteral("over.mp4");
        ASSERT_TRUE(test::putBytes(output, "old file"));
        prompt.texts.clear();
        prompt.answers = {c.answer};
        recorder.calls.clear();
        // The log length before this case, so that logEntries(logMark) returns only the entries
        // this case adds.
        const qsizetype logMark = converter.logText().size();

        ASSERT_TRUE(converter.start());
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_EQ(prompt.texts[0], QStringLiteral("The file: \r\n") + output +
                                       QStringLiteral("\r\nis already exists, overwrite it?"));
        EXPECT_EQ(prompt.buttonsAsked[0], PromptButtons::YesNoCancel);
        EXPECT_EQ(progressCell(0), QString::fromUtf8(c.cell));
        // Yes leaves an encoded file in place of the old bytes; No and Cancel leave the old bytes
        // untouched.
        EXPECT_EQ(test::fileBytes(output) == "old file", c.oldKept);
        if (!c.oldKept)
            EXPECT_EQ(test::ffprobeSummary(output), QStringLiteral("h264 320x240 aac"));
        const QStringList log = logEntries(logMark);
        EXPECT_EQ(log.contains(kSuccess), c.success);
        EXPECT_EQ(log.endsWith(kDone), c.done);
        EXPECT_FALSE(log.contains(
            QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution "
                           "etc..")));
        EXPECT_EQ(converter.progressCurrentText(),
                  c.aborted ? QStringLiteral("Aborted") : QStringLiteral("Ready"));
        // The end-of-run actions run unless the run was aborted, so only Cancel leaves recorder
        // empty.
        EXPECT_EQ(recorder.calls.isEmpty(), c.aborted);
    }
}

// Two items that meet in one output name (the dots inside a name are dropped, and names are
// lowered): the later one gets a numbered name of its own, said in the log, and asks nothing.
TEST_F(BatchFixture, SameOutputNameInOneRunGivesTheLaterItemANumberedName)
{
    // a.b.mp4 maps to ab.mp4. The next item, ab.mp4, clashes with it and is written as ab (2).mp4.
    // The third, named A.B.avi, is lowered, loses its dot and takes the Scenario's .mp4, giving ab
    // (3).mp4. The differing clip lengths (1.0 and 2.0) show which source landed under which name.
    addItem(test::makeClip(QStringLiteral("a.b.mp4"), 1.0));
    addItem(test::makeClip(QStringLiteral("ab.mp4"), 2.0));
    addItem(test::makeClip(QStringLiteral("twin.mp4"), 1.0), QStringLiteral("A.B.avi"));
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    // Clashes inside one run are renamed, not asked about, so the prompt stays silent.
    EXPECT_TRUE(prompt.texts.isEmpty());
    EXPECT_NEAR(probeDuration(dest + "ab.mp4"), 1.0, 0.2);
    EXPECT_NEAR(probeDuration(dest + "ab (2).mp4"), 2.0, 0.2);
    EXPECT_EQ(test::ffprobeSummary(dest + "ab (3).mp4"), QStringLiteral("h264 320x240 aac"));
    const QStringList log = logEntries();
    EXPECT_TRUE(log.contains(" - The output name ab.mp4 is taken by an earlier item; writing "
                             "ab (2).mp4"));
    EXPECT_TRUE(log.contains(" - The output name ab.mp4 is taken by an earlier item; writing "
                             "ab (3).mp4"));
    EXPECT_EQ(log.count(kSuccess), 3);
    EXPECT_EQ(converter.convertedCount(), 3);
}

// A file that another program writes under the item's name while it converts (the name was
// free when the item began) is never replaced: the item fails and that file stays.
TEST_F(BatchFixture, AFileThatAppearsDuringTheConversionIsKept)
{
    addItem(test::makeClip(QStringLiteral("race.mp4"), 1.0));
    const QString output = dest + QStringLiteral("race.mp4");
    // The file is written at itemStarted, after the converter has seen the name as free.
    QObject::connect(&converter, &BatchConverter::itemStarted,
                     [&] { EXPECT_TRUE(test::putBytes(output, "the other program's file")); });
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(test::fileBytes(output), QByteArray("the other program's file"));
    EXPECT_EQ(progressCell(0), QStringLiteral("Conversion Error (4)"));
    EXPECT_FALSE(logEntries().contains(kSuccess));
    // Only the other program's file remains; nothing partial or hidden is left beside it.
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"race.mp4"});
}

struct AbortCase {
    const char *name;
    PromptAnswer answer;
    const char *cell;
};

TEST_F(BatchFixture, AbortAsksAndStopsTheRunningItem)
{
    // A 10-second clip at 640x480 takes long enough for progress events to arrive before the item
    // ends.
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    const AbortCase cases[] = {{"No goes on", PromptAnswer::No, "Done."},
                               {"Yes stops", PromptAnswer::Yes, "Aborted."}};
    for (const AbortCase &c : cases) {
        SCOPED_TRACE(c.name);
        dest = test::scratchDir() + QLatin1Char('/');
        converter.setDestination(dest);
        items.clear();
        addItem(clip);
        addItem(clip, QStringLiteral("second.mp4"));
        prompt.texts.clear();
        prompt.answers = {c.answer};
        recorder.calls.clear();
        bool asked = false;
        bool exitFreed = false;
        const qsizetype logMark = converter.logText().size();
        auto onProgress =
            QObject::connect(&converter.engine(), &ConversionEngine::progress, [&](int percent) {
                if (!asked && percent > 0) {
                    asked = true;
                    converter.abort();
                }
            });
        // Records whether the converter still counts as running when abortRequested is emitted,
        // that is, before the engine reports its end.
        auto onAbort = QObject::connect(&converter, &BatchConverter::abortRequested,
                                        [&] { exitFreed = converter.isRunning(); });
        ASSERT_TRUE(converter.start());
        ASSERT_TRUE(waitForEnd());
        // These handlers capture this iteration's locals by reference, so they must be gone before
        // the next case or before those locals die.
        QObject::disconnect(onProgress);
        QObject::disconnect(onAbort);

        ASSERT_EQ(prompt.texts.size(), 1);
        EXPECT_EQ(prompt.texts[0], QStringLiteral("Abort operation?") + QString(33, ' '));
        EXPECT_EQ(progressCell(0), QString::fromUtf8(c.cell));
        const QStringList log = logEntries(logMark);
        // Yes stops the run at once. No lets both items finish and the end-of-run actions run.
        if (c.answer == PromptAnswer::Yes) {
            EXPECT_TRUE(exitFreed); // Exit is usable before the engine's Done arrives
            EXPECT_TRUE(log.contains(QStringLiteral("Aborted")));
            EXPECT_FALSE(log.contains(kSuccess));
            EXPECT_FALSE(log.contains(kDone));
            EXPECT_EQ(progressCell(1), QString()); // the second item never began
            EXPECT_EQ(converter.progressCurrentText(), QStringLiteral("Aborted"));
            EXPECT_TRUE(recorder.calls.isEmpty());
            // The unfinished file is gone and nothing else was left in the folder.
            EXPECT_TRUE(QDir(dest).entryList(QDir::Files | QDir::Hidden).isEmpty());
        } else {
            EXPECT_EQ(progressCell(1), QStringLiteral("Done."));
            EXPECT_TRUE(log.endsWith(kDone));
            EXPECT_EQ(test::ffprobeSummary(dest + "long.mp4"), QStringLiteral("h264 320x240 aac"));
            EXPECT_EQ(recorder.count("countdown:"), 1);
        }
    }
}

TEST_F(BatchFixture, AbortOverAnExistingFileKeepsIt)
{
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    addItem(clip);
    ASSERT_TRUE(test::putBytes(dest + "long.mp4", "the user's older file"));
    // The answers are used in the order the questions come: first the overwrite question, then the
    // abort question.
    prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes}; // overwrite, abort
    bool asked = false;
    QObject::connect(&converter.engine(), &ConversionEngine::progress, [&](int percent) {
        if (!asked && percent > 0) {
            asked = true;
            converter.abort();
        }
    });
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    // After the abort the user's older file is still there byte for byte, and no other file is
    // left in the folder.
    EXPECT_EQ(test::fileBytes(dest + "long.mp4"), QByteArray("the user's older file"));
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"long.mp4"});
}

// Engine errors: a warning (code 6) changes nothing; a real error marks the item and the run,
// writes last_error.txt and shows the box once a run.
TEST_F(BatchFixture, EngineErrorsMarkTheItemAndTheRun)
{
    const QString clip = test::makeClip(QStringLiteral("err.mp4"), 2.0);
    addItem(clip, QStringLiteral("one.mp4"));
    addItem(clip, QStringLiteral("two.mp4"));
    addItem(clip, QStringLiteral("three.mp4"));
    const QString first = QStringLiteral("Encoder Error: the frame was refused\r\nmore details");
    const QString noLineEnd = QStringLiteral("Muxer failed without details");
    // The item's warnings, the coded one and this one, are sent before any real error on every
    // item and leave its cell alone.
    const int unknownCode = 9; // no engine code: only the text marks it as a warning
    int started = 0;
    // row counts from 1: row 1 is the first item (cell 0) and row 3 the last, which is why started
    // ends at 3.
    QObject::connect(&converter, &BatchConverter::itemStarted, [&](int row) {
        started = row;
        ConversionEngine &e = converter.engine();
        emit e.error(engine::CodeWarning,
                     QStringLiteral("A damaged packet was skipped.\r\nat 0.4 s"));
        emit e.error(unknownCode, QStringLiteral("x Audio encoding failed x"));
        if (row == 1)
            emit e.error(engine::CodeProcessing, first);
        if (row == 3)
            emit e.error(engine::CodeBadSettings, noLineEnd);
    });
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(started, 3);

    EXPECT_EQ(progressCell(0), QStringLiteral("Conversion Error (5)"));
    // Row 2 had no real error and still converts, but Success is not logged because the run has
    // already failed.
    EXPECT_EQ(progressCell(1), QStringLiteral("Done.")); // converted, but the run has failed
    EXPECT_EQ(progressCell(2), QStringLiteral("Conversion Error (7)"));
    const QStringList log = logEntries();
    EXPECT_TRUE(log.contains(QStringLiteral("Encoder : the frame was refused\r (5)")));
    EXPECT_TRUE(log.contains(QStringLiteral(" (7)")));
    EXPECT_FALSE(log.contains(kSuccess));
    EXPECT_FALSE(log.contains(kDone));
    EXPECT_TRUE(runFailed());
    // Rows 1 and 3 failed, so the count is 2.
    EXPECT_EQ(converter.failedCount(), 2);
    // last_error.txt holds the text of the latest real error, from row 3 here.
    EXPECT_EQ(readTextFile(lastErrorPath()), noLineEnd);
    // The box is shown once for the run, with the first real error.
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_EQ(prompt.texts[0],
              QStringLiteral("Erorr:Encoder : the frame was refused\r (5)\r\n\r\nFormat is not "
                             "supported!\r\n\r\nTry to set a different Codec, FPS, Rate or the "
                             "format himself.") +
                  QString(17, ' '));
    // A failed run plays the sound and opens the folder, but never counts down to turn off.
    EXPECT_EQ(recorder.count("sound:"), 1);
    EXPECT_EQ(recorder.count("open:"), 1);
    EXPECT_EQ(recorder.count("countdown:"), 0);
}

// A failure of the engine itself: the output name is taken by a folder, so nothing can be
// written there. The item has no output; the next one still converts.
TEST_F(BatchFixture, AnItemWithoutOutputShowsTheErrorLinkAndTheRunGoesOn)
{
    const QString clip = test::makeClip(QStringLiteral("blocked.mp4"), 1.0);
    addItem(clip);
    addItem(clip, QStringLiteral("free.mp4"));
    // A folder with the output's name means nothing can be written there, which makes the engine
    // itself fail.
    QDir().mkpath(dest + QStringLiteral("blocked.mp4"));
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(progressCell(0).startsWith(QStringLiteral("Conversion Error (")));
    EXPECT_EQ(progressCell(1), QStringLiteral("Done."));
    EXPECT_TRUE(converter.errorLinkShown());
    EXPECT_TRUE(logEntries().contains(QStringLiteral(
        "Cannot convert to selected format. Change the codec/rate/resolution etc..")));
    EXPECT_FALSE(readTextFile(lastErrorPath()).isEmpty());
    EXPECT_EQ(test::ffprobeSummary(dest + "free.mp4"), QStringLiteral("h264 320x240 aac"));
    EXPECT_FALSE(logEntries().contains(kDone));
}

// A source that cannot be opened (corrupt, or deleted after it was added) is reported and the
// run goes on with the next item instead of waiting for a Done that never comes.
TEST_F(BatchFixture, UnreadableSourcesAreReportedAndTheRunGoesOn)
{
    const QString corrupt = test::scratchDir() + QStringLiteral("/corrupt.mp4");
    // A file of 4096 'x' bytes that cannot be opened as media; gone.mp4 is never written at all.
    ASSERT_TRUE(test::putBytes(corrupt, QByteArray(4096, 'x')));
    const QString gone = test::scratchDir() + QStringLiteral("/gone.mp4");
    addItem(corrupt);
    addItem(gone);
    addItem(test::makeClip(QStringLiteral("fine.mp4"), 1.0));
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    // Unlike the once-a-run engine error box, each unreadable source gets its own message.
    EXPECT_EQ(prompt.texts,
              (QStringList{"Error opening the source file.", "Error opening the source file."}));
    EXPECT_EQ(progressCell(0), QStringLiteral("Error opening the source file."));
    EXPECT_EQ(progressCell(1), QStringLiteral("Error opening the source file."));
    EXPECT_EQ(progressCell(2), QStringLiteral("Done."));
    // The exact list shows that fine.mp4, converted after the failures, logs no Success, and the
    // run logs no Done.
    EXPECT_EQ(logEntries(), (QStringList{" - Opening corrupt.mp4", "Error opening the source file.",
                                         " - Opening gone.mp4", "Error opening the source file.",
                                         " - Opening fine.mp4", " - Start convert..."}));
    EXPECT_EQ(test::ffprobeSummary(dest + "fine.mp4"), QStringLiteral("h264 320x240 aac"));
    // The earlier failures make the run a failed one, so there is no countdown.
    EXPECT_EQ(recorder.count("countdown:"), 0);
}

// Converting a folder into itself must never write over a source.
TEST_F(BatchFixture, AnOutputThatIsTheSourceItselfIsRefused)
{
    // The source sits in the destination folder under the very name its output would take.
    const QString self = dest + QStringLiteral("clip.mp4");
    ASSERT_TRUE(QFile::copy(test::makeClip(QStringLiteral("clip.mp4"), 1.0), self));
    const QByteArray before = test::fileBytes(self);
    addItem(self);
    addItem(test::makeClip(QStringLiteral("other.mov"), 1.0));
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(test::fileBytes(self), before);
    EXPECT_EQ(progressCell(0), QStringLiteral("Not converted."));
    EXPECT_EQ(progressCell(1), QStringLiteral("Done."));
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith(QStringLiteral("The output file is the source file")));
    EXPECT_TRUE(logEntries().contains(
        QStringLiteral(" - Not converted: the output file is the source file ") + self));
    EXPECT_EQ(test::ffprobeSummary(dest + "other.mp4"), QStringLiteral("h264 320x240 aac"));
    // The second item converted, yet the refused first item still marks the run as failed.
    EXPECT_TRUE(runFailed());
}

// a.mp4 and a.avi in one folder, converted to AVI into that folder with every overwrite
// agreed: the first item's output would be the second item's source, which stays untouched.
TEST_F(BatchFixture, AnOutputThatIsAnotherItemsSourceIsRefused)
{
    const QString first = dest + QStringLiteral("a.mp4");
    const QString second = dest + QStringLiteral("a.avi");
    ASSERT_TRUE(QFile::copy(test::makeClip(QStringLiteral("a.mp4"), 1.0), first));
    ASSERT_TRUE(QFile::copy(test::makeClip(QStringLiteral("a.avi"), 1.0), second));
    // The second item names its source through a link: identity counts, not spelling.
    const QString link = test::scratchDir() + QStringLiteral("/link.avi");
    // The link gives the second item a different spelling of a.avi's path, so the refusal has to
    // compare file identity, not path text.
    ASSERT_TRUE(QFile::link(second, link));
    const QByteArray before = test::fileBytes(second);
    addItem(first);
    addItem(link, QStringLiteral("a.avi"));
    // The AVI Scenario turns the first item's a.mp4 into a.avi, which is the second item's source.
    converter.setScenarioName(QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"));
    prompt.answerYesToAll(); // any overwrite question would be agreed to
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(test::fileBytes(second), before);
    EXPECT_EQ(progressCell(0), QStringLiteral("Not converted."));
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts[0].startsWith(
        QStringLiteral("The output file is the source of another item:\r\n") + second));
    // The name a.avi went to the first item, so the second writes beside its source.
    EXPECT_EQ(progressCell(1), QStringLiteral("Done."));
    // The name a.avi was given to the refused first item, so the second item's own output is
    // numbered. mpeg4 and mp3 come from the AVI Scenario.
    EXPECT_EQ(test::ffprobeSummary(dest + "a (2).avi"), QStringLiteral("mpeg4 320x240 mp3"));
    EXPECT_TRUE(logEntries().contains(
        QStringLiteral(" - Not converted: the output file is the source of another item ") +
        second));
    EXPECT_TRUE(runFailed());
}

// Range numbers round halves to the even neighbour.
TEST_F(BatchFixture, RangeNumbersRoundHalvesToEven)
{
    const QString clip = test::makeClip(QStringLiteral("halves.mp4"), 3.0);
    const struct {
        const char *start, *length, *sizeMB;
        double expectedStart, expectedLength, expectedSize;
    } rows[] = {
        {"0.5", "2.5", "3.5", 0, 2, 4},
        {"1.5", "0.5", "2.5", 2, 0, 2},
    };
    for (const auto &r : rows) {
        // The row count before adding gives distinct outputs h0.mp4 and h1.mp4, so neither item
        // meets the other's name.
        const int row = addItem(clip, QStringLiteral("h%1.mp4").arg(items.rowCount()));
        items.setText(row, COL_RANGE_ALL, QStringLiteral("0"));
        items.setText(row, COL_RANGE_START_TIME, QString::fromUtf8(r.start));
        items.setText(row, COL_RANGE_LENGTH_TIME, QString::fromUtf8(r.length));
        items.setText(row, COL_RANGE_MB, QString::fromUtf8(r.sizeMB));
    }
    QList<QList<double>> seen;
    QObject::connect(&converter, &BatchConverter::itemStarted, [&] {
        const engine::Job &job = converter.engine().job();
        seen.append({job.startFrom, job.length, job.sizeLimitMB});
    });
    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(seen.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].start);
        EXPECT_EQ(seen[i], (QList<double>{rows[i].expectedStart, rows[i].expectedLength,
                                          rows[i].expectedSize}));
    }
}

// blockedByFile makes the path pass through a plain file, so it cannot be created. starts is the
// expected result of start(), and texts the prompt texts in order.
struct FolderCase {
    const char *name;
    bool blockedByFile;
    PromptAnswer answer;
    bool starts;
    QStringList texts;
};

TEST_F(BatchFixture, AMissingDestinationIsOfferedForCreation)
{
    const QString root = test::scratchDir();
    ASSERT_TRUE(test::putBytes(root + "/a-file", "x"));
    const QString missing = root + QStringLiteral("/new/out/");
    const QString blocked = root + QStringLiteral("/a-file/out/");
    const QString ask = QStringLiteral(" not exist.\r\nWould you like to create it?");
    // The order matters: "Yes" creates the missing folder, so "No" has to run first, while the
    // folder is still absent.
    const FolderCase cases[] = {
        {"No: nothing starts", false, PromptAnswer::No, false, {"The folder " + missing + ask}},
        {"Yes: made and used", false, PromptAnswer::Yes, true, {"The folder " + missing + ask}},
        {"cannot be made",
         true,
         PromptAnswer::Yes,
         false,
         {"The folder " + blocked + ask, "The path: " + blocked + " cannot be created."}},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.blockedByFile ? blocked : missing;
        // The folder is given without its slash; destination() must return it with one.
        converter.setDestination(folder.chopped(1)); // a trailing '/' is added
        prompt.texts.clear();
        prompt.answers = {c.answer};
        EXPECT_EQ(converter.start(), c.starts);
        // Waited on in every case, so that a started run is over before the next case changes the
        // destination.
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(prompt.texts, c.texts);
        // The folder exists exactly when start() went ahead, so No and the blocked path leave
        // nothing behind.
        EXPECT_EQ(QFileInfo(folder).isDir(), c.starts);
        EXPECT_EQ(converter.destination(), folder);
    }
}

TEST_F(BatchFixture, AScenarioDeletedSinceTheListWasFilledStopsTheStart)
{
    addItem(test::makeClip(QStringLiteral("any.mp4"), 1.0));
    // The Scenario is deleted after the converter was set up, so the lookup at start() is what
    // fails.
    ASSERT_TRUE(QFile::remove(scensFolder() + "/" + test::kMobile + ".xml"));
    EXPECT_FALSE(converter.start());
    EXPECT_EQ(prompt.texts, QStringList{"The Scenario '" + test::kMobile +
                                        "' cannot be found. Choose another Scenario."});
    EXPECT_FALSE(converter.isRunning());
    // The cell stays empty because no item began.
    EXPECT_EQ(progressCell(0), QString());
}

TEST_F(BatchFixture, ProgressDrivesBarsCaptionAndTimeLeft)
{
    const QString clip =
        test::makeClip(QStringLiteral("long.mp4"), 10.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    addItem(clip);
    addItem(clip, QStringLiteral("b.mp4"));
    ASSERT_TRUE(converter.start());
    // The engine is given a first item before progress is injected, so these hand-made events land
    // on a running item.
    ASSERT_TRUE(waitForItemStart());
    // Events as the engine sends them, before any real one can arrive.
    ConversionEngine &e = converter.engine();
    // The arguments are percent, position in seconds and fps; a 0 percent event changes nothing,
    // so the FPS text stays at 0.
    emit e.progress(0, 9.0, 25); // 0 % is ignored
    EXPECT_EQ(converter.fpsText(), QStringLiteral("FPS:0"));
    emit e.progress(90, 10.0, 24.5);
    EXPECT_EQ(converter.fpsText(), QStringLiteral("FPS:24.5"));
    EXPECT_EQ(converter.itemBarText(), QStringLiteral("90 %"));
    EXPECT_EQ(progressCell(0), QStringLiteral("90%"));
    EXPECT_EQ(converter.runBarValue(), 90);
    // 90 % of the first of two items makes 90 of the 200 run units, shown as 45 %.
    EXPECT_EQ(converter.runBarText(), QStringLiteral("45 %"));
    EXPECT_EQ(converter.caption(), QStringLiteral("(45 %) Quillmoor 1.0"));
    // elapsed 1 at the start, 2 after one tick: 2 / 4 * (10 - 4) = 3 seconds left
    emit e.progress(40, 4.0, 24.5);
    converter.tick();
    EXPECT_EQ(converter.timeLeftText(), QStringLiteral("Time Left: 0:00:03"));
    emit e.progress(99, 11.0, 25); // beyond the length: never below zero
    converter.tick();
    EXPECT_EQ(converter.timeLeftText(), QStringLiteral("Time Left: 0:00:00"));
    // Ending the run here lets waitForEnd return without the 10-second clip being converted twice,
    // and puts the caption back to the app title.
    converter.abortNow();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(converter.caption(), appTitle());
}

} // namespace
} // namespace qm
