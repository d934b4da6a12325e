/*
 * Checks the engine's format tables, its encoder-constraint helpers and media probing. The table
 * test pins each list's size, its two ends and the stored position of a fixed entry. The encoder
 * test asks libavcodec whether each encoder named in the tables can be found. The constraint test
 * traces small worked cases through the nearest, aligned and intersect helpers. The probe tests
 * build short clips with the fixture helpers and read back the MediaInfo facts, then give paths
 * that are not media and expect a non-zero return with an error text.
 */
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include "engine/EncoderConstraints.h"
#include "engine/FormatTable.h"
#include "engine/MediaInfo.h"

#include <QFile>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace qm;
using namespace qm::engine;

namespace {

TEST(FormatTable, ListsHaveTheirEntriesInOrder)
{
    // Entries added later are appended, so stored positions keep their meaning: the last of the
    // first lists stays where it was.
    struct Case {
        // The list under test.
        EngineList list;
        // Number of entries the list must hold.
        size_t count;
        const char *first, *last;
        // Position listPosition must report for firstListLast; for AudioRate the 13th and last
        // entry is at 13, so positions count from 1.
        int firstListEnd;
        const char *firstListLast;
    } cases[] = {
        {EngineList::ConvertTo, 23, "AVI - Audio-Video Interleave", "Opus - Opus Audio", 18,
         "WMA - Windows Media Audio"},
        {EngineList::VideoCodec, 22, "As Default", "H.264/AVC", 18, "Snow"},
        {EngineList::VideoResolution, 24, "As Default", "3840x2160 - 4K UHD 2160p", 20,
         "720x480  - WideScreen 16:9 (DVD)"},
        {EngineList::VideoRate, 22, "As Default", "Quality: small (CRF 28)", 19, "High Quality"},
        {EngineList::VideoAspect, 8, "As Default", "16:9", 8, "16:9"},
        {EngineList::VideoFPS, 10, "As Default", "High Quality MP4", 10, "High Quality MP4"},
        {EngineList::AudioCodec, 20, "As Default", "FLAC (lossless)", 18,
         "pcm unsigned 16 bit little endian format"},
        {EngineList::AudioRate, 13, "As Default", "528 kbps", 13, "528 kbps"},
        {EngineList::AudioSample, 7, "As Default", "48 KHz (DVD)", 7, "48 KHz (DVD)"},
        {EngineList::AudioChannels, 3, "As Default", "Stereo", 3, "Stereo"},
        {EngineList::AudioProfile, 3, "As Default", "AAC_MAIN", 3, "AAC_MAIN"},
    };
    for (const Case &c : cases) {
        const auto &entries = listEntries(c.list);
        ASSERT_EQ(entries.size(), c.count) << c.first;
        EXPECT_EQ(entries.front(), c.first);
        EXPECT_EQ(entries.back(), c.last);
        // Pinning this entry's position shows that later entries were appended after it rather
        // than inserted before it.
        EXPECT_EQ(listPosition(c.list, c.firstListLast), c.firstListEnd) << c.firstListLast;
    }
    // Doubled blanks are part of the texts.
    EXPECT_EQ(listPosition(EngineList::AudioRate, "288  kbps"), 8);
    // With one blank the text matches no entry, and 0 is what listPosition gives for no match,
    // since positions start at 1.
    EXPECT_EQ(listPosition(EngineList::AudioRate, "288 kbps"), 0);
    EXPECT_EQ(listPosition(EngineList::VideoResolution, "128x96  - Sub-Quarter CIF (Mobile)"), 3);
}

// The lookup goes through libavcodec at run time, so the result depends on the encoders in the
// linked build.
TEST(FormatTable, EveryEncoderNamedExistsExceptMicrosoftMpeg4V1)
{
    auto exists = [](std::string_view name) {
        return avcodec_find_encoder_by_name(std::string(name).c_str()) != nullptr;
    };
    for (const ContainerEntry &c : containerEntries()) {
        EXPECT_TRUE(c.videoEncoder.empty() || exists(c.videoEncoder)) << c.text;
        EXPECT_TRUE(exists(c.audioEncoder)) << c.text;
        EXPECT_EQ(c.audioOnly, c.videoEncoder.empty()) << c.text;
    }
    for (const VideoCodecEntry &v : videoCodecEntries()) {
        // Only entries that encode carry an encoder name worth looking up.
        if (v.choice == StreamChoice::Encode) {
            // The one entry expected to have no encoder in libavcodec is "Microsoft MPEG-4 v1";
            // every other encoding entry must have one.
            EXPECT_EQ(exists(v.encoder), v.text != "Microsoft MPEG-4 v1") << v.text;
        }
    }
    for (const AudioCodecEntry &a : audioCodecEntries()) {
        if (a.choice == StreamChoice::Encode) {
            EXPECT_TRUE(exists(a.encoder)) << a.text;
        }
    }
}

TEST(EncoderConstraints, NearestAllowedValues)
{
    // 16000 is 4975 away from 11025 and 22050 is 11025 away, so 16000 wins even though it is not
    // first in the list.
    EXPECT_EQ(nearestValue(11025, {44100, 48000, 32000, 22050, 24000, 16000}), 16000);
    // 46050 is 1950 from both 44100 and 48000.
    EXPECT_EQ(nearestValue(46050, {44100, 48000}), 48000); // a tie goes up
    // With no allowed values the input comes back unchanged.
    EXPECT_EQ(nearestValue(123, {}), 123);
    EXPECT_EQ(nearestSize({320, 240}, h263Sizes()), (FrameSize{352, 288}));
    EXPECT_EQ(nearestSize({100, 80}, h263Sizes()), (FrameSize{128, 96}));
    // Each side is rounded up to the next multiple of 2: 321 to 322 and 241 to 242.
    EXPECT_EQ(alignedSize({321, 241}, 2), (FrameSize{322, 242}));
    EXPECT_EQ(alignedSize({1, 1}, 2), (FrameSize{2, 2}));
    // 3000 is capped at 2048 and 10 is rounded up to the next multiple of 4, which is 12.
    EXPECT_EQ(alignedSize({3000, 10}, 4, 2048), (FrameSize{2048, 12}));
    EXPECT_EQ(intersectAllowed({1, 2, 3}, {2, 3, 4}), (std::vector<int>{2, 3}));
    // An empty first list restricts nothing, so the second list comes back whole.
    EXPECT_EQ(intersectAllowed({}, {5}), (std::vector<int>{5}));
}

TEST(Probe, DescribesVideoOnlyAudioOnlyAndBothKinds)
{
    struct Case {
        QString path;
        bool video, audio;
    } cases[] = {
        {test::makeClip("both.avi", 2.0, test::ClipStreams::VideoAndAudio, "320x240",
                        {"-c:v", "mpeg4", "-c:a", "mp3"}),
         true, true},
        {test::makeClip("video-only.mp4", 2.0, test::ClipStreams::VideoOnly), true, false},
        {test::makeClip("audio-only.wav", 2.0, test::ClipStreams::AudioOnly), false, true},
        {test::makeClip("tone.mp3", 2.0, test::ClipStreams::AudioOnly), false, true},
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.path.isEmpty());
        MediaInfo info;
        std::string error;
        // probeMedia returns 0 on success and fills the error text otherwise.
        ASSERT_EQ(probeMedia(c.path.toStdString(), info, &error), 0) << error;
        EXPECT_EQ(info.hasVideo, c.video) << c.path.toStdString();
        EXPECT_EQ(info.hasAudio, c.audio) << c.path.toStdString();
        EXPECT_NEAR(info.durationSeconds, 2.0, 0.1) << c.path.toStdString();
        if (c.video) {
            EXPECT_EQ(info.width, 320);
            EXPECT_EQ(info.height, 240);
            // 25 frames a second is expected from each clip that has video.
            EXPECT_EQ(double(info.fpsNum) / info.fpsDen, 25.0);
            EXPECT_FALSE(info.videoCodec.empty());
        } else {
            EXPECT_TRUE(info.videoCodec.empty());
        }
        if (c.audio) {
            // Each clip that has sound is expected to be mono at 44100 Hz.
            EXPECT_EQ(info.sampleRate, 44100);
            EXPECT_EQ(info.channels, 1);
            EXPECT_GT(info.audioBitRate, 0);
        }
    }
}

// Four paths that are not media: a text file, an empty file, a path that does not exist and a
// folder.
TEST(Probe, RefusesWhatIsNotMedia)
{
    const QString dir = test::scratchDir();
    QFile text(dir + "/notes.mp4");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words\n");
    text.close();
    QFile empty(dir + "/empty.mp4");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString &path :
         {dir + "/notes.mp4", dir + "/empty.mp4", dir + "/missing.mp4", dir}) {
        MediaInfo info;
        std::string error;
        EXPECT_NE(probeMedia(path.toStdString(), info, &error), 0) << path.toStdString();
        // Each error text is expected to contain a CRLF line break.
        EXPECT_NE(error.find("\r\n"), std::string::npos);
        // A failed probe must leave both stream flags false.
        EXPECT_FALSE(info.hasVideo || info.hasAudio);
    }
}

} // namespace
