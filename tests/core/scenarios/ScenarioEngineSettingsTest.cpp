/*
 * Tests how effectiveSettings turns a Scenario record into an engine Job. It checks that a manual
 * size is used only when ticked with two usable numbers, that the AAC profile text maps to its
 * engine list position, that rate and sample entries map to fixed numbers, and that stored numbers
 * override those entries. One test runs real conversions through convertWithScenario and probes
 * the output with ffprobe, so the size and profile are checked in the written file and not only in
 * the Job. The helpers build a baseline MP4/AAC record and variations of it.
 */
#include "MediaFixtures.h"
#include "ScenarioTestSupport.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "engine/EngineCodes.h"
#include "engine/FormatTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Baseline record for every test here; fields it does not set keep ScenarioRecord's defaults.
ScenarioRecord mp4Aac()
{
    ScenarioRecord s;
    s.convertTo = "MP4 - MPEG4 Container";
    s.videoCodec = "As Default";
    s.audioCodec = "MP4-AAC";
    s.audioProfile = "As Default";
    return s;
}

// The manual width and height stay text so cases can pass blanks, negative numbers or words
// exactly as a number box would hold them.
ScenarioRecord manual(int on, const QString &x, const QString &y)
{
    ScenarioRecord s = mp4Aac();
    s.manualRes = on;
    s.manualResX = x;
    s.manualResY = y;
    return s;
}

// Expected profile values come from the engine's own list, so the tests do not depend on where an
// entry sits in it.
int profilePosition(const char *text)
{
    return engine::listPosition(engine::EngineList::AudioProfile, text);
}

// Runs ffprobe's JSON on the file and returns the first stream whose codec_type matches, such as
// "video" or "audio". If nothing matches or the output does not parse, it returns an empty object,
// so value() gives 0 or "" and the comparison fails instead of crashing.
QJsonObject stream(const QString &path, const QString &type)
{
    const QJsonObject probe = QJsonDocument::fromJson(ffprobeJson(path).toUtf8()).object();
    for (const auto &st : probe.value("streams").toArray()) {
        if (st.toObject().value("codec_type").toString() == type)
            return st.toObject();
    }
    return {};
}

} // namespace

TEST(ScenarioEngineSettings, ManualSizeOnlyWhenTickedWithBothNumbersAboveZero)
{
    struct Case {
        const char *what;
        ScenarioRecord scenario;
        int width, height;
    };
    // -1 means no manual size. Blanks around the numbers are allowed, but one number that is -1,
    // zero or not a number drops both, as in "automatic width", where the valid 176 is lost too.
    const Case cases[] = {
        {"ticked", manual(1, "320", "176"), 320, 176},
        {"ticked, blanks around", manual(1, " 640 ", "360 "), 640, 360},
        {"not ticked", manual(0, "320", "176"), -1, -1},
        {"automatic width", manual(1, "-1", "176"), -1, -1},
        {"zero height", manual(1, "320", "0"), -1, -1},
        {"no number", manual(1, "wide", "176"), -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Job job = effectiveSettings(c.scenario);
        EXPECT_EQ(job.videoWidth, c.width);
        EXPECT_EQ(job.videoHeight, c.height);
    }
}

TEST(ScenarioEngineSettings, AacProfileIsPassed)
{
    // "As Default" is looked up like any other profile. An unknown text below falls back to the
    // position of "As Default".
    for (const char *profile : {"AAC_MAIN", "AAC_LOW", "As Default"}) {
        ScenarioRecord s = mp4Aac();
        s.audioProfile = profile;
        EXPECT_EQ(effectiveSettings(s).audioProfile, profilePosition(profile)) << profile;
    }
    ScenarioRecord unknown = mp4Aac();
    unknown.audioProfile = "no such profile";
    EXPECT_EQ(effectiveSettings(unknown).audioProfile, profilePosition("As Default"));
}

TEST(ScenarioEngineSettings, OutputsHaveTheManualSizeAndTheAacProfile)
{
    // makeClip returns an empty path when it cannot make the one-second source, so the test stops
    // there.
    const QString clip = makeClip("manual-source.mp4", 1.0);
    ASSERT_FALSE(clip.isEmpty());
    const QString out = scratchDir();

    ScenarioRecord s = manual(1, "320", "176");
    s.audioProfile = "AAC_MAIN";
    QStringList warnings;
    // 320x176 is a size the encoder takes as given, so no warning may be reported.
    ASSERT_TRUE(convertWithScenario(s, clip, out + "/main.mp4", &warnings));
    EXPECT_EQ(stream(out + "/main.mp4", "video").value("width").toInt(), 320);
    EXPECT_EQ(stream(out + "/main.mp4", "video").value("height").toInt(), 176);
    // ffprobe names the AAC_MAIN profile "Main" and AAC_LOW "LC".
    EXPECT_EQ(stream(out + "/main.mp4", "audio").value("profile").toString(), "Main");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();

    s.audioProfile = "AAC_LOW";
    ASSERT_TRUE(convertWithScenario(s, clip, out + "/low.mp4", &warnings));
    EXPECT_EQ(stream(out + "/low.mp4", "audio").value("profile").toString(), "LC");

    // A size the encoder cannot make is adjusted, with the warning saying so.
    warnings.clear();
    // warnings was cleared above because convertWithScenario only appends. The odd 321x177 may be
    // rounded by up to 2 pixels each way, and exactly one warning must explain it.
    ASSERT_TRUE(convertWithScenario(manual(1, "321", "177"), clip, out + "/odd.mp4", &warnings));
    const QJsonObject odd = stream(out + "/odd.mp4", "video");
    EXPECT_NEAR(odd.value("width").toInt(), 321, 2);
    EXPECT_NEAR(odd.value("height").toInt(), 177, 2);
    EXPECT_EQ(warnings.size(), 1);
}

TEST(ScenarioEngineSettings, EntriesStandForTheirNumbers)
{
    // Each position is an entry of the video rate list, and -1 means that entry leaves the number
    // unset. For example, position 11 gives bitrate 600 with max rate and buffer 1200, while 17
    // sets only qMin 1 and qMax 2. Position 99 lies past the list and gives all -1.
    struct VideoCase {
        int position;
        int bitrate, minRate, maxRate, buffer, qMin, qMax;
    } video[] = {
        {1, -1, -1, -1, -1, -1, -1},        {2, -1, -1, -1, -1, -1, -1},
        {6, 1500, -1, -1, -1, -1, -1},      {11, 600, -1, 1200, 1200, -1, -1},
        {16, 3000, -1, 6000, 6000, -1, -1}, {17, -1, -1, -1, -1, 1, 2},
        {19, -1, -1, -1, -1, 2, 4},         {99, -1, -1, -1, -1, -1, -1},
    };
    for (const VideoCase &c : video) {
        const VideoRateNumbers n = videoRateNumbers(c.position);
        EXPECT_EQ(n.bitrate, c.bitrate) << c.position;
        EXPECT_EQ(n.minRate, c.minRate) << c.position;
        EXPECT_EQ(n.maxRate, c.maxRate) << c.position;
        EXPECT_EQ(n.bufferSize, c.buffer) << c.position;
        EXPECT_EQ(n.qMin, c.qMin) << c.position;
        EXPECT_EQ(n.qMax, c.qMax) << c.position;
    }
    // Pairs of (audio rate position, kbps): the first entry and position 14 stand for no number,
    // and position 2 means 64.
    const int audioRates[][2] = {{1, -1}, {2, 64}, {8, 288}, {13, 528}, {14, -1}};
    for (const auto &c : audioRates)
        EXPECT_EQ(audioRateBitrate(c[0]), c[1]) << c[0];
    // Pairs of (sample position, Hz): positions 2 to 7 are fixed rates, while 1 and the
    // out-of-range 0 give -1.
    const int samples[][2] = {{1, -1},    {2, 8000},  {3, 11025}, {4, 22050},
                              {5, 24000}, {6, 44100}, {7, 48000}, {0, -1}};
    for (const auto &c : samples)
        EXPECT_EQ(audioSampleRate(c[0]), c[1]) << c[0];
}

// The entries give the numbers; a number of the Scenario other than "-1" overrides them.
TEST(ScenarioEngineSettings, StoredNumbersOverrideWhatTheEntriesStandFor)
{
    ScenarioRecord s = mp4Aac();
    // Entries are indexed from 0 but positions from 1. Index 5 is position 6, which the table
    // above maps to 1500, and audio index 7 is position 8, which maps to 288.
    s.videoRate = QString::fromStdString(engine::listEntries(engine::EngineList::VideoRate)[5]);
    s.audioRate = QString::fromStdString(engine::listEntries(engine::EngineList::AudioRate)[7]);
    // With every stored number at "-1", the entries supply the rates. audioSampleHz still
    // overrides, giving 22050 although no sample entry is chosen.
    s.videoBitrate = s.videoMaxRate = s.audioBitrate = s.videoFPSx = "-1";
    s.audioSampleHz = "22050";
    engine::Job job = effectiveSettings(s);
    EXPECT_EQ(job.videoRate, 6);
    EXPECT_EQ(job.videoBitrate, 1500);
    EXPECT_EQ(job.audioBitrate, 288);
    EXPECT_EQ(job.audioSample, 22050);
    EXPECT_EQ(job.videoFpsX, -1.0);
    // Stored texts now win over the entries: blanks around " 96 " are ignored and "12.5" is read
    // as a decimal frame rate.
    s.videoBitrate = "900";
    s.audioBitrate = " 96 ";
    s.videoFPSx = "12.5";
    job = effectiveSettings(s);
    EXPECT_EQ(job.videoBitrate, 900);
    EXPECT_EQ(job.audioBitrate, 96);
    EXPECT_EQ(job.videoFpsX, 12.5);
}
