/*
 * Drives ScenarioEditorModel as the Scenario dialog would, with ScriptedPrompt recording each
 * message box text and the buttons offered and handing back queued answers. The tests cover the
 * controls' starting state, and the reactions one choice sets off in other controls and in which
 * controls are enabled. They also cover which codec entries each format offers, and how loading,
 * saving, handing over, erasing, creating and accepting a Scenario act on files in the Scens
 * folder. Most tests begin from freshScensFolder, and each checks which actions ask, refuse or
 * warn.
 */
#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"

#include "core/common/AppPaths.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioLoad.h"
#include "core/scenarios/ScenarioStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace qm;
using namespace qm::test;
using F = ScenarioField;

namespace {

// Forty-three spaces that the editor's question texts end with; the expected prompts append them
// so the comparison is exact.
const QString k43(43, ' ');

// Every control away from its first entry / "-1", so a load that skips one shows.
void setEveryControl(ScenarioEditorModel &m)
{
    m.chooseListText(F::Prefix, "[123].[source_extension].[convert_extension]");
    m.chooseListText(F::ConvertTo, "MOV - Apple Quicktime Movie");
    m.chooseListText(F::VideoCodec, "Snow");
    m.chooseListText(F::VideoResolution, "128x96  - Sub-Quarter CIF (Mobile)");
    m.setManualRes(true);
    m.setNumberText(F::ManualResX, "130");
    m.chooseListText(F::VideoRate, "Medium Quality");
    m.chooseListText(F::VideoAspect, "11:9");
    m.chooseListText(F::VideoFPS, "Manual");
    for (const F f : {F::VideoBitrate, F::VideoMinRate, F::VideoMaxRate, F::VideoBufferSize,
                      F::VideoQMin, F::VideoQMax, F::VideoFPSx})
        m.setNumberText(f, QString::number(100 + int(f)));
    m.chooseListText(F::AudioCodec, "MP4-AAC");
    m.chooseListText(F::AudioRate, "336  kbps");
    m.setNumberText(F::AudioBitrate, "333");
    m.chooseListText(F::AudioSample, "24 KHz (PSP)");
    m.setNumberText(F::AudioSampleHz, "23999");
    m.chooseListText(F::AudioChannels, "Mono");
    m.chooseListText(F::AudioProfile, "AAC_MAIN");
}

} // namespace

TEST(ScenarioEditorModel, StartsOnTheFirstEntriesWithTheirReactions)
{
    // A new model: list fields sit on entry 0, text fields on "-1" and ManualRes on "0".
    ScenarioEditorModel m;
    for (const F f : allScenarioFields()) {
        if (scenarioFieldKindOf(f) == ScenarioFieldKind::List) {
            EXPECT_EQ(m.listIndex(f), 0) << scenarioElementName(f).toStdString();
            EXPECT_FALSE(ScenarioEditorModel::listEntries(f).isEmpty());
        } else if (scenarioFieldKindOf(f) == ScenarioFieldKind::Text) {
            EXPECT_EQ(m.text(f), "-1") << scenarioElementName(f).toStdString();
        }
    }
    EXPECT_EQ(m.text(F::ManualRes), "0");
    EXPECT_EQ(ScenarioEditorModel::listEntries(F::Prefix).size(), 6);
    EXPECT_EQ(ScenarioEditorModel::listEntries(F::AudioChannels),
              (QStringList{"As Default", "Mono", "Stereo"}));
    EXPECT_TRUE(m.videoControlsEnabled());
    EXPECT_FALSE(m.audioProfileEnabled());
    EXPECT_TRUE(m.scenarioNames().isEmpty());
    // With no Scenario chosen there is nothing to erase.
    EXPECT_FALSE(m.isEraseEnabled());
}

TEST(ScenarioEditorModel, Reactions)
{
    struct Expect {
        F field;
        QString text;
    };
    // One choice made in a prepared model. texts lists fields whose text the choice must set;
    // video, audio and profile, when set, say whether those groups of controls end up enabled.
    struct Case {
        F chosen;
        QString entry;
        std::vector<Expect> texts;
        std::optional<bool> video, audio, profile;
    };
    // the reference for the derived numbers: the format table's entries
    const QString avgBitrate = QString::number(videoRateNumbers(8).bitrate);
    const QString avgMax = QString::number(videoRateNumbers(8).maxRate);
    const QString audio288 = QString::number(audioRateBitrate(8));
    const QString sample22 = QString::number(audioSampleRate(4));
    // Only the sample rate is pinned to a literal: 22050 Hz for the 22.05 kHz entry.
    ASSERT_EQ(sample22, "22050");

    // Audio-only formats move the video codec to "Empty" and turn the video controls off, while
    // video formats move it to "As Default". FLAC and Opus also move the audio codec to "As
    // Default", whereas M4A keeps MP4-AAC and its profile.
    const Case cases[] = {
        {F::ConvertTo, "MP3 - MPEG-1 Audio Layer 3", {{F::VideoCodec, "Empty"}}, false, {}, {}},
        {F::ConvertTo, "WAV - Waveform Audio Format", {{F::VideoCodec, "Empty"}}, false, {}, {}},
        {F::ConvertTo,
         "OGG - Ogg Vorbis Audio Streaming",
         {{F::VideoCodec, "Empty"}},
         false,
         {},
         {}},
        {F::ConvertTo,
         "AAC - Advanced Audio Coding",
         {{F::VideoCodec, "As Default"}, {F::AudioCodec, "MP4-AAC"}},
         true,
         {},
         {}},
        // A format without a picture, and an AAC the format cannot hold goes to its default.
        {F::ConvertTo,
         "FLAC - Free Lossless Audio Codec",
         {{F::VideoCodec, "Empty"}, {F::AudioCodec, "As Default"}},
         false,
         {},
         {}},
        {F::ConvertTo,
         "Opus - Opus Audio",
         {{F::VideoCodec, "Empty"}, {F::AudioCodec, "As Default"}},
         false,
         {},
         {}},
        {F::ConvertTo,
         "M4A - MPEG-4 Audio",
         {{F::VideoCodec, "Empty"}, {F::AudioCodec, "MP4-AAC"}, {F::AudioProfile, "AAC_MAIN"}},
         false,
         {},
         {}},
        {F::ConvertTo,
         "WebM - Web Media Video",
         {{F::VideoCodec, "As Default"}, {F::AudioCodec, "As Default"}},
         true,
         {},
         {}},
        {F::ConvertTo,
         "MKV - Matroska Video",
         {{F::VideoCodec, "As Default"}, {F::AudioCodec, "MP4-AAC"}},
         true,
         {},
         {}},
        {F::ConvertTo,
         "OGM - Ogg Vorbis Video Streaming",
         {{F::VideoCodec, "As Default"}},
         true,
         {},
         {}},
        {F::VideoCodec, "Empty", {}, false, true, {}},
        {F::VideoCodec, "Same Video Codec", {}, true, {}, {}},
        {F::VideoResolution,
         "Same Video Resolution",
         {{F::ManualResX, "-1"}, {F::ManualResY, "-1"}},
         {},
         {},
         {}},
        {F::VideoResolution,
         "320x240 - FullScreen 4:3 (Mobile/PC)",
         {{F::ManualResX, "320"}, {F::ManualResY, "240"}},
         {},
         {},
         {}},
        {F::VideoResolution,
         "128x96  - Sub-Quarter CIF (Mobile)",
         {{F::ManualResX, "128"}, {F::ManualResY, "96"}},
         {},
         {},
         {}},
        {F::VideoResolution,
         "As Default",
         {{F::ManualResX, "5"}, {F::ManualResY, "6"}},
         {},
         {},
         {}},
        {F::VideoFPS, "Manual", {{F::VideoFPSx, "-1"}}, {}, {}, {}},
        {F::VideoFPS, "25 fps PAL", {{F::VideoFPSx, "-1"}}, {}, {}, {}},
        {F::VideoRate,
         "Avg/Max 200/400 kbps (Mobile)",
         {{F::VideoBitrate, avgBitrate}, {F::VideoMaxRate, avgMax}, {F::VideoQMin, "-1"}},
         {},
         {},
         {}},
        {F::AudioCodec, "MP4-AAC", {{F::AudioProfile, "AAC_MAIN"}}, {}, true, true},
        {F::AudioCodec, "MP3 (LAME)", {{F::AudioProfile, "As Default"}}, {}, true, false},
        {F::AudioCodec, "Empty", {{F::AudioProfile, "As Default"}}, {}, false, false},
        {F::AudioRate, "288  kbps", {{F::AudioBitrate, audio288}}, {}, {}, {}},
        {F::AudioSample, "22.05 KHz (Radio/Voice)", {{F::AudioSampleHz, sample22}}, {}, {}, {}},
    };
    // Each case gets a new model, so no reaction carries over from an earlier case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        ScenarioEditorModel m;
        // Non-default numbers go in first, so resets show. "As Default" resolution keeps 5 and 6,
        // and both FPS entries put 30 back to "-1".
        m.setNumberText(F::ManualResX, "5");
        m.setNumberText(F::ManualResY, "6");
        m.setNumberText(F::VideoFPSx, "30");
        m.chooseListText(F::AudioCodec, "MP4-AAC");
        m.chooseListText(F::AudioProfile, "AAC_MAIN");
        m.chooseListText(F::AudioCodec, "As Default"); // resets the profile...
        m.chooseListText(F::AudioCodec, "MP4-AAC");
        m.chooseListText(F::AudioProfile, "AAC_MAIN"); // ...so set it again for the cases
        // The choice must succeed; otherwise the expectations would be testing the unchanged
        // model.
        ASSERT_TRUE(m.chooseListText(c.chosen, c.entry));
        for (const Expect &e : c.texts)
            EXPECT_EQ(m.text(e.field), e.text) << scenarioElementName(e.field).toStdString();
        // The video group is checked only when the case sets it. The codec control stays enabled
        // either way, so the user can choose a codec again.
        if (c.video) {
            EXPECT_EQ(m.videoControlsEnabled(), *c.video);
            for (const F f :
                 {F::VideoResolution, F::VideoRate, F::VideoAspect, F::VideoFPS, F::VideoBitrate,
                  F::VideoQMax, F::ManualRes, F::ManualResX, F::VideoFPSx})
                EXPECT_EQ(m.isEnabled(f), *c.video) << scenarioElementName(f).toStdString();
            EXPECT_TRUE(m.isEnabled(F::VideoCodec));
        }
        // Choosing "Empty" for audio turns the audio group off, and other codecs leave it on; the
        // audio codec control itself stays enabled.
        if (c.audio) {
            for (const F f : {F::AudioRate, F::AudioBitrate, F::AudioSample, F::AudioSampleHz,
                              F::AudioChannels})
                EXPECT_EQ(m.isEnabled(f), *c.audio) << scenarioElementName(f).toStdString();
            EXPECT_TRUE(m.isEnabled(F::AudioCodec));
        }
        // Only AAC enables the profile control; MP3 and "Empty" turn it off and put the profile
        // back to "As Default".
        if (c.profile) {
            EXPECT_EQ(m.isEnabled(F::AudioProfile), *c.profile);
        }
    }
}

// Each format offers only the codecs it can hold; the choices that leave the codec to the
// format, leave the stream out or copy it are offered everywhere.
TEST(ScenarioEditorModel, FormatsOfferOnlyTheCodecsTheyHold)
{
    // Each case lists, for one format, the codec entries that must be enabled and those that must
    // be greyed.
    struct Case {
        QString format;
        QStringList videoOffered, videoGreyed, audioOffered, audioGreyed;
    };
    // "As Default" and "Empty" must be enabled for every format, so they are added to each offered
    // list.
    const QStringList always = {"As Default", "Empty"};
    const Case cases[] = {
        {"MKV - Matroska Video",
         {"H.265/HEVC", "VP9", "AV1", "H.264/AVC", "Same Video Codec"},
         {},
         {"Opus", "FLAC (lossless)", "MP4-AAC", "MP3 (LAME)", "Same Audio Codec"},
         {}},
        {"WebM - Web Media Video",
         {"VP9", "AV1", "Same Video Codec"},
         {"H.265/HEVC", "H.264/AVC", "DivX Codec", "Microsoft MPEG-4 v1"},
         {"Opus", "OGG Vorbis", "Same Audio Codec"},
         {"MP4-AAC", "MP3 (LAME)", "FLAC (lossless)"}},
        {"MP4 - MPEG4 Container",
         {"H.265/HEVC", "AV1", "H.264/AVC"},
         {"Windows Media Video v2", "Microsoft MPEG-4 v1"}, // no encoder for the latter
         {"Opus", "MP4-AAC"},
         {"Windows Media Audio v2"}},
        {"FLAC - Free Lossless Audio Codec",
         {"Same Video Codec"},
         {"H.264/AVC", "VP9"},
         {"FLAC (lossless)", "Same Audio Codec"},
         {"MP4-AAC", "Opus"}},
        {"Opus - Opus Audio", {}, {"AV1"}, {"Opus"}, {"OGG Vorbis", "MP3 (LAME)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        ScenarioEditorModel m;
        ASSERT_TRUE(m.chooseListText(F::ConvertTo, c.format));
        // Finds the entry by its text, fails the test if it is not there (index -1), and returns
        // whether the model has that entry enabled.
        const auto offered = [&m](F field, const QString &entry) {
            const int index = ScenarioEditorModel::listEntries(field).indexOf(entry);
            EXPECT_GE(index, 0) << entry.toStdString();
            return m.isListEntryEnabled(field, index);
        };
        for (const QString &e : always + c.videoOffered)
            EXPECT_TRUE(offered(F::VideoCodec, e)) << e.toStdString();
        for (const QString &e : c.videoGreyed)
            EXPECT_FALSE(offered(F::VideoCodec, e)) << e.toStdString();
        for (const QString &e : always + c.audioOffered)
            EXPECT_TRUE(offered(F::AudioCodec, e)) << e.toStdString();
        for (const QString &e : c.audioGreyed)
            EXPECT_FALSE(offered(F::AudioCodec, e)) << e.toStdString();
    }
}

// A Scenario being loaded keeps its codecs even where its format cannot hold them (the run falls
// back with a warning); only the user's choice of a format moves them.
TEST(ScenarioEditorModel, LoadKeepsAStoredCodecTheFormatCannotHold)
{
    ScriptedPrompt p;
    freshScensFolder();
    // A default record changed to hold codecs that WebM greys out, then written as a file.
    ScenarioRecord odd = defaultScenarioRecord();
    odd.convertTo = "WebM - Web Media Video";
    odd.videoCodec = "H.265/HEVC";
    odd.audioCodec = "MP4-AAC";
    ASSERT_TRUE(writeScenarioFile("Odd", odd));
    ScenarioEditorModel m;
    // Listing selects entry 0, here the only Scenario, and its stored codecs reach the controls
    // unchanged.
    m.listScenarios(0);
    ASSERT_EQ(m.currentScenario(), "Odd");
    EXPECT_EQ(m.text(F::VideoCodec), "H.265/HEVC");
    EXPECT_EQ(m.text(F::AudioCodec), "MP4-AAC");
    // The stored AAC stays chosen even though its entry is greyed for WebM.
    EXPECT_FALSE(m.isListEntryEnabled(F::AudioCodec, m.listIndex(F::AudioCodec)));
    EXPECT_FALSE(m.isScenarioModified());
    // A run loads it the same way.
    const ScenarioLoadResult run = loadScenario("Odd");
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.record, odd);

    // Only a user's choice of format triggers the reaction. Matroska holds AAC, so the codec
    // stays; choosing WebM afterwards moves both codecs to "As Default".
    m.chooseListText(F::ConvertTo, "MKV - Matroska Video");
    EXPECT_EQ(m.text(F::AudioCodec), "MP4-AAC"); // Matroska holds it
    m.chooseListText(F::ConvertTo, "WebM - Web Media Video");
    EXPECT_EQ(m.text(F::VideoCodec), "As Default");
    EXPECT_EQ(m.text(F::AudioCodec), "As Default");
}

TEST(ScenarioEditorModel, SaveThenLoadGivesBackEveryControl)
{
    freshScensFolder();
    ScriptedPrompt p;
    ScenarioEditorModel editor;
    setEveryControl(editor);
    const ScenarioRecord saved = editor.record();
    ASSERT_TRUE(editor.createScenario("Everything"));
    EXPECT_EQ(editor.currentScenario(), "Everything");

    ScenarioEditorModel other; // a fresh editor, as after a restart
    // A second model reads the Scenario from disk by name.
    ASSERT_TRUE(other.handOver("Everything"));
    // Every control set by setEveryControl, manual resolution included, comes back from the file.
    EXPECT_EQ(other.record(), saved);
    EXPECT_TRUE(other.isManualRes());
    EXPECT_FALSE(other.isScenarioModified());
    // Creating a new name and handing it over raise no message box.
    EXPECT_TRUE(p.texts.isEmpty()) << p.texts.join('|').toStdString();
}

TEST(ScenarioEditorModel, LoadKeepsControlsTheFileDoesNotSet)
{
    freshScensFolder();
    ScriptedPrompt p;
    // The partial file sets five elements, among them a codec the list does not hold and an
    // AudioRate entry the list does not hold.
    writeRawScenario("Partial", scenarioWith("\t\t<ConvertTo>FLV - Flash Video</ConvertTo>\r\n"
                                             "\t\t<VideoCodec>No Such Codec</VideoCodec>\r\n"
                                             "\t\t<ManualRes>7</ManualRes>\r\n"
                                             "\t\t<VideoBitrate>4321</VideoBitrate>\r\n"
                                             "\t\t<AudioRate>999 kbps</AudioRate>\r\n"));
    // The file ends after its opening tags, so it does not parse.
    writeRawScenario("Broken", "<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO>");
    ScenarioEditorModel m;
    // Loading stays set for the rest of the test; each Scenario is loaded by an explicit
    // loadScenario after it is chosen.
    m.setLoading(true);
    m.listScenarios(0);
    setEveryControl(m);
    const ScenarioRecord before = m.record();

    m.chooseScenario(m.scenarioNames().indexOf("Broken"));
    m.loadScenario();
    EXPECT_EQ(m.record(), before) << "a file that does not parse changes no control";
    ASSERT_EQ(p.texts.size(), 1);
    EXPECT_TRUE(p.texts[0].startsWith("3\r\n"));

    p.texts.clear();
    m.chooseScenario(m.scenarioNames().indexOf("Partial"));
    m.loadScenario();
    // Of the five stored elements, only ConvertTo and VideoBitrate change the record; the video
    // codec changes through ConvertTo's reaction. ManualRes 7 and "999 kbps" leave those controls
    // as setEveryControl set them.
    ScenarioRecord expected = before;
    expected.convertTo = "FLV - Flash Video";
    expected.videoCodec = "As Default"; // the reaction of ConvertTo; the stored codec is unknown
    expected.videoBitrate = "4321";
    EXPECT_EQ(m.record(), expected);
    // The unknown entries in Partial raise no message box.
    EXPECT_TRUE(p.texts.isEmpty());
}

TEST(ScenarioEditorModel, isScenarioModified)
{
    freshScensFolder();
    ScriptedPrompt p;
    ScenarioEditorModel m;
    // The Scenario is created from the "300 kbps" entry with a typed bitrate of 999, and the file
    // stores the 999.
    m.chooseListText(F::VideoRate, "300 kbps");
    m.setNumberText(F::VideoBitrate, "999"); // differs from the engine's value for the entry
    ASSERT_TRUE(m.createScenario("Custom"));
    // Choosing a Scenario in the editor's own list puts the engine's numbers in the boxes...
    EXPECT_NE(m.text(F::VideoBitrate), "999");
    EXPECT_TRUE(m.isScenarioModified());
    // ...while a hand-over shows the stored ones.
    ASSERT_TRUE(m.handOver("Custom"));
    EXPECT_EQ(m.text(F::VideoBitrate), "999");
    EXPECT_FALSE(m.isScenarioModified());

    m.setNumberText(F::VideoBitrate, " 999 "); // compared with blanks trimmed
    EXPECT_FALSE(m.isScenarioModified());
    // Manual resolution alone counts as a change. It is turned back off so that the next check
    // sees only the channel choice.
    m.setManualRes(true);
    EXPECT_TRUE(m.isScenarioModified());
    m.setManualRes(false);
    m.chooseListText(F::AudioChannels, "Stereo");
    EXPECT_TRUE(m.isScenarioModified());
    EXPECT_TRUE(p.texts.isEmpty());

    // An unreadable file counts as changed, with one box rather than one per field.
    writeRawScenario("Custom", "garbage");
    EXPECT_TRUE(m.isScenarioModified());
    EXPECT_EQ(p.texts.size(), 1);
}

TEST(ScenarioEditorModel, SaveAsksAndWritesOnlyOnYes)
{
    freshScensFolder();
    ScriptedPrompt p;
    // ScenarioRecord{} leaves AudioChannels empty in the file, so it reads back as "" until a save
    // writes "Mono".
    ASSERT_TRUE(writeScenarioFile("Mine", ScenarioRecord{}));
    ScenarioEditorModel m;
    ASSERT_TRUE(m.handOver("Mine"));
    m.chooseListText(F::AudioChannels, "Mono");

    // No and Cancel are both returned as given, and the file keeps its old value.
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Cancel}) {
        p.answers = {answer};
        EXPECT_EQ(m.saveScenario(), answer);
        EXPECT_EQ(readScenarioValue("AudioChannels", "Mine"), "");
    }
    p.answers = {PromptAnswer::Yes};
    EXPECT_EQ(m.saveScenario(), PromptAnswer::Yes);
    EXPECT_EQ(readScenarioValue("AudioChannels", "Mine"), "Mono");
    // texts keeps every prompt, so entry 0 is the question from the No round.
    EXPECT_EQ(p.texts[0], "Save current values to the 'Mine' scenario?" + k43);
    EXPECT_EQ(p.buttonsAsked[0], PromptButtons::YesNoCancel);

    // A save that cannot be written says so and answers Cancel, so OK keeps the editor open.
    p.texts.clear();
    // A plain file at the Scens folder's path makes the write fail.
    QDir(scensFolder()).removeRecursively();
    QFile blocker(scensFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.answers = {PromptAnswer::Yes};
    EXPECT_EQ(m.saveScenario(), PromptAnswer::Cancel);
    // Two messages: the question, then the notice that the save failed.
    ASSERT_EQ(p.texts.size(), 2);
    EXPECT_TRUE(p.texts[1].startsWith("The scenario 'Mine' was not saved."));
}

TEST(ScenarioEditorModel, WithoutAScensFolderNothingIsLostSilently)
{
    // Both a file and a folder at that path are removed, so neither exists.
    QFile::remove(scensFolder());
    QDir(scensFolder()).removeRecursively();
    ScriptedPrompt p;
    ScenarioEditorModel m;
    m.listScenarios(0);
    EXPECT_TRUE(m.scenarioNames().isEmpty());
    EXPECT_FALSE(m.isScenarioModified());
    // With no folder and no Scenario, accepting succeeds and asks nothing.
    EXPECT_TRUE(m.accept());
    EXPECT_TRUE(p.texts.isEmpty());

    EXPECT_EQ(m.saveScenario(), PromptAnswer::Cancel);
    EXPECT_EQ(p.texts.size(), 1) << "saving with no Scenario chosen says so";
    // The refused save does not create the folder.
    EXPECT_FALSE(QFileInfo::exists(scensFolder()));

    ASSERT_TRUE(m.createScenario("Rescued")); // the folder is made again
    EXPECT_EQ(listScenarioNames(), QStringList{"Rescued"});
    EXPECT_EQ(m.currentScenario(), "Rescued");
}

TEST(ScenarioEditorModel, EraseProtection)
{
    freshScensFolder();
    ScriptedPrompt p;
    // All five are written with default values; the expected table below marks the first three as
    // not erasable.
    for (const char *name : {"A General", "A Second", "Video MPEG - Moving Picture Experts Group",
                             "Video WMV - Windows Media Video", "Mine"})
        ASSERT_TRUE(writeScenarioFile(name, ScenarioRecord{}));
    ScenarioEditorModel m;
    const std::pair<const char *, bool> enabled[] = {
        {"A General", false},
        {"A Second", false},
        {"Video MPEG - Moving Picture Experts Group", false},
        {"Video WMV - Windows Media Video", true},
        {"Mine", true}};
    // Each hand-over makes that Scenario current, so isEraseEnabled reports on that Scenario.
    for (const auto &[name, on] : enabled) {
        ASSERT_TRUE(m.handOver(name));
        EXPECT_EQ(m.isEraseEnabled(), on) << name;
    }

    ASSERT_TRUE(m.handOver("A General"));
    m.eraseScenario();
    // A protected Scenario is refused with one message, without a question, and its file stays.
    EXPECT_EQ(p.texts, QStringList{"Cannot erase default scenario." + QString(11, ' ')});
    EXPECT_TRUE(scenarioExists("A General"));

    p.texts.clear();
    ASSERT_TRUE(m.handOver("Mine"));
    // Answering No keeps the file; the question offered only Yes and No.
    p.answers = {PromptAnswer::No};
    m.eraseScenario();
    EXPECT_TRUE(scenarioExists("Mine"));
    EXPECT_EQ(p.texts, QStringList{"Erase the 'Mine' converting scenario?" + k43});
    EXPECT_EQ(p.buttonsAsked.last(), PromptButtons::YesNo);

    p.answers = {PromptAnswer::Yes};
    m.eraseScenario();
    EXPECT_FALSE(scenarioExists("Mine"));
    EXPECT_FALSE(m.scenarioNames().contains("Mine"));
    // After the erase the name leaves the list and the selection moves to entry 0.
    EXPECT_EQ(m.scenarioIndex(), 0);
}

TEST(ScenarioEditorModel, CreateRefusesNamesThatAreNotPlainFileNames)
{
    freshScensFolder();
    ScriptedPrompt p;
    ScenarioEditorModel m;
    // Empty, blank, containing a slash, climbing with "..", starting with a dot, or holding a NUL
    // character: each gets the same message and creates nothing.
    const QString refused[] = {"", " \t ", "a/b", "../up", ".hidden", QString("a") + QChar(0)};
    for (const QString &name : refused) {
        p.texts.clear();
        EXPECT_FALSE(m.createScenario(name)) << name.toStdString();
        EXPECT_EQ(p.texts, QStringList{ScenarioEditorModel::illegalNameMessage()});
    }
    EXPECT_TRUE(listScenarioNames().isEmpty());
    // The "../up" name must not have produced up.xml at the application path.
    EXPECT_FALSE(QFileInfo::exists(appDirPath("up.xml")));

    // Characters only other systems forbid are fine in a file name here.
    for (const char *name : {"x:y", "q?", "back\\slash", "quote\"", "<a|b*>", "mid.dot."}) {
        p.texts.clear();
        // Each name is created and made current without a message, and its file exists.
        EXPECT_TRUE(m.createScenario(name)) << name;
        EXPECT_TRUE(p.texts.isEmpty());
        EXPECT_TRUE(scenarioExists(name)) << name;
    }

    ASSERT_TRUE(m.createScenario("Case"));
    EXPECT_FALSE(scenarioExists("case")); // a name differing only in case is a new name
    ASSERT_TRUE(m.createScenario("case"));
    // "Case" and "case" are two Scenarios, and the later one becomes current.
    EXPECT_EQ(m.currentScenario(), "case");
}

TEST(ScenarioEditorModel, HandOverIgnoresSelectionsOnlyWhenAsked)
{
    freshScensFolder();
    ScriptedPrompt p;
    // "A Broken" sorts before "Good", so it is the first entry of the list.
    writeRawScenario("A Broken", "not xml");
    ASSERT_TRUE(writeScenarioFile("Good", ScenarioRecord{}));
    ScenarioEditorModel m;
    // The broken file is listed first; with selections ignored it is never read.
    ASSERT_TRUE(m.handOver("Good", ScenarioEditorModel::SelectionEvents::Ignored));
    EXPECT_TRUE(p.texts.isEmpty());
    EXPECT_EQ(m.currentScenario(), "Good");
    // A converting window's hand-over lets the selection of the first entry load it.
    ASSERT_TRUE(m.handOver("Good", ScenarioEditorModel::SelectionEvents::Handled));
    // The selection of the first entry reads "A Broken", which raises the one message.
    EXPECT_EQ(p.texts.size(), 1);
    // A name that has no file fails and leaves no Scenario current, so erase is off.
    EXPECT_FALSE(m.handOver("Gone"));
    EXPECT_EQ(m.currentScenario(), "") << "no other Scenario stands in for a missing one";
    EXPECT_FALSE(m.isEraseEnabled());
}

TEST(ScenarioEditorModel, AcceptSavesWhenAskedAndAnnouncesUnprotectedChoices)
{
    freshScensFolder();
    ScriptedPrompt p;
    ASSERT_TRUE(writeScenarioFile("A General", ScenarioRecord{}));
    ASSERT_TRUE(writeScenarioFile("Mine", ScenarioRecord{}));
    ScenarioEditorModel m;
    QStringList accepted;
    // Records each name the model announces through scenarioAccepted.
    QObject::connect(&m, &ScenarioEditorModel::scenarioAccepted,
                     [&](const QString &name) { accepted.append(name); });

    ASSERT_TRUE(m.handOver("Mine"));
    m.chooseListText(F::AudioChannels, "Mono");
    // Cancel on the save question keeps the dialog open: accept returns false and nothing is
    // announced.
    p.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(m.accept());
    EXPECT_TRUE(accepted.isEmpty());
    // No closes the dialog without saving: the name is announced and the file keeps its empty
    // channel value.
    p.answers = {PromptAnswer::No};
    EXPECT_TRUE(m.accept());
    EXPECT_EQ(accepted, QStringList{"Mine"});
    EXPECT_EQ(readScenarioValue("AudioChannels", "Mine"), "");

    ASSERT_TRUE(m.handOver("A General"));
    // Accepting a protected Scenario returns true but announces nothing, so the count stays at
    // one.
    p.answers = {PromptAnswer::No};
    EXPECT_TRUE(m.accept());
    EXPECT_EQ(accepted.size(), 1) << "a protected Scenario leaves the other windows' choice";
}
