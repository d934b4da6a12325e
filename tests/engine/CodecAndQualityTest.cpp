// The Matroska, WebM, M4A, FLAC and Opus destinations, the HEVC, VP9, AV1 and H.264 video
// entries, the Opus and FLAC audio entries and the constant-quality rates, judged by ffprobe.

#include "EngineTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/EngineCodes.h"
#include "engine/FormatTable.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

using namespace qm;
using namespace qm::test;

namespace {

// List positions.
enum Box {
    Avi = 1,
    Mov = 4,
    Flv = 5,
    Mp4 = 7,
    Ogm = 11,
    Ogg = 14,
    Mkv = 19,
    // WebM, M4a, Flac and Opus follow Mkv as positions 20 to 23.
    WebM,
    M4a,
    Flac,
    Opus
};
// Positions in the video codec list; Vp9, Av1 and H264 follow Hevc as 20 to 22.
enum Video { DefaultVideo = 1, NoVideo = 2, DivX = 4, Theora = 13, Hevc = 19, Vp9, Av1, H264 };
enum Audio { DefaultAudio = 1, NoAudio = 2, Vorbis = 12, OpusAudio = 19, FlacAudio = 20 };
// Positions in the video rate list; 20 to 22 are the constant-quality levels, ordered from high to
// small.
enum Rate { RateDefault = 1, CrfHigh = 20, CrfNormal = 21, CrfSmall = 22 };

// These are the format_name strings ffprobe reports; WebM output also reports the Matroska name,
// so the WebM cases expect kMatroska.
const char *kMatroska = "matroska,webm";
const char *kMp4Family = "mov,mp4,m4a,3gp,3g2,mj2";

// Cases that list only six fields leave videoTag as nullptr, which skips the codec tag check.
struct EntryCase {
    int convertTo, videoCodec, audioCodec;
    const char *format;             // ffprobe format_name
    const char *video;              // "" = no video stream
    const char *audio;              // "" = no audio stream
    const char *videoTag = nullptr; // codec_tag_string to check, nullptr = any
};

// Gives gtest a readable name for a case in failure output.
void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << "format " << c.convertTo << " video " << c.videoCodec << " audio " << c.audioCodec;
}

class EntryInFormat : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryInFormat, GivesTheContainerCodecAndLength)
{
    const EntryCase c = GetParam();
    // The shared source clip must exist; every expectation below, including the duration near 2 s,
    // is judged against it.
    ASSERT_FALSE(clip().isEmpty());
    const QString dir = scratchDir();
    const QString out = dir + "/out." + extensionOf(c.convertTo);
    engine::Job job = jobFor(clip(), out, c.convertTo);
    job.videoCodec = c.videoCodec;
    job.audioCodec = c.audioCodec;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    // Any warning fails the case, because these entries should fit their format as chosen.
    for (const auto &w : run.observer.warnings)
        ADD_FAILURE() << "unexpected warning: " << w.second;

    const QJsonObject p = probe(out);
    ASSERT_FALSE(p.isEmpty()) << "ffprobe refused " << out.toStdString();
    EXPECT_EQ(p["format"].toObject()["format_name"].toString().toStdString(), c.format);
    EXPECT_EQ(streamOf(p, "video")["codec_name"].toString().toStdString(), c.video);
    EXPECT_EQ(streamOf(p, "audio")["codec_name"].toString().toStdString(), c.audio);
    // The first character of the expected codec name decides the count, so an empty name requires
    // that no stream of that kind exists.
    EXPECT_EQ(streamCount(p, "video"), *c.video ? 1 : 0);
    EXPECT_EQ(streamCount(p, "audio"), *c.audio ? 1 : 0);
    EXPECT_NEAR(durationOf(p), 2.0, 0.15);
    if (c.videoTag) {
        EXPECT_EQ(streamOf(p, "video")["codec_tag_string"].toString().toStdString(), c.videoTag);
    }
    // The whole file decodes without complaint.
    QString log;
    // Decoding the whole file into the null muxer at error level must exit with 0 and print
    // nothing.
    EXPECT_EQ(runTool("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"}, &log), 0);
    EXPECT_TRUE(log.trimmed().isEmpty()) << log.toStdString();
}

// With DefaultVideo the audio-only destinations M4A, FLAC and Opus still write no video stream.
INSTANTIATE_TEST_SUITE_P(
    DestinationsWithTheirDefaults, EntryInFormat,
    ::testing::Values(EntryCase{Mkv, DefaultVideo, DefaultAudio, kMatroska, "h264", "aac"},
                      EntryCase{WebM, DefaultVideo, DefaultAudio, kMatroska, "vp9", "opus"},
                      EntryCase{M4a, DefaultVideo, DefaultAudio, kMp4Family, "", "aac"},
                      EntryCase{Flac, DefaultVideo, DefaultAudio, "flac", "", "flac"},
                      EntryCase{Opus, DefaultVideo, DefaultAudio, "ogg", "", "opus"}));

INSTANTIATE_TEST_SUITE_P(
    VideoEntries, EntryInFormat,
    ::testing::Values(EntryCase{Mkv, Hevc, NoAudio, kMatroska, "hevc", ""},
                      EntryCase{Mp4, Hevc, NoAudio, kMp4Family, "hevc", "", "hvc1"},
                      EntryCase{Mov, Hevc, NoAudio, kMp4Family, "hevc", "", "hvc1"},
                      EntryCase{Mkv, Vp9, NoAudio, kMatroska, "vp9", ""},
                      EntryCase{WebM, Vp9, NoAudio, kMatroska, "vp9", ""},
                      EntryCase{Mp4, Vp9, NoAudio, kMp4Family, "vp9", ""},
                      EntryCase{Mkv, Av1, NoAudio, kMatroska, "av1", ""},
                      EntryCase{WebM, Av1, NoAudio, kMatroska, "av1", ""},
                      EntryCase{Mp4, Av1, NoAudio, kMp4Family, "av1", ""},
                      EntryCase{Mkv, H264, NoAudio, kMatroska, "h264", ""},
                      EntryCase{Mp4, H264, NoAudio, kMp4Family, "h264", ""},
                      EntryCase{Mov, H264, NoAudio, kMp4Family, "h264", ""}));

INSTANTIATE_TEST_SUITE_P(
    AudioEntries, EntryInFormat,
    ::testing::Values(EntryCase{Mkv, NoVideo, OpusAudio, kMatroska, "", "opus"},
                      EntryCase{WebM, NoVideo, OpusAudio, kMatroska, "", "opus"},
                      EntryCase{Mp4, NoVideo, OpusAudio, kMp4Family, "", "opus"},
                      EntryCase{Ogg, NoVideo, OpusAudio, "ogg", "", "opus"},
                      EntryCase{Opus, NoVideo, OpusAudio, "ogg", "", "opus"},
                      EntryCase{Mkv, NoVideo, FlacAudio, kMatroska, "", "flac"},
                      EntryCase{Ogg, NoVideo, FlacAudio, "ogg", "", "flac"},
                      EntryCase{Flac, NoVideo, FlacAudio, "flac", "", "flac"}));

// video and audio name what is actually written after the fallback; warned says whether one
// warning is expected.
struct FallbackCase {
    const char *name;
    int convertTo, videoCodec, audioCodec;
    const char *video; // what is written instead ("" = no video stream)
    const char *audio;
    bool warned;
};

void PrintTo(const FallbackCase &c, std::ostream *os) { *os << c.name; }

class EntryTheFormatCannotHold : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(EntryTheFormatCannotHold, FallsBackToTheFormatsOwnCodecWithAWarning)
{
    const FallbackCase c = GetParam();
    const QString dir = scratchDir();
    const QString out = dir + "/out." + extensionOf(c.convertTo);
    engine::Job job = jobFor(clip(), out, c.convertTo);
    job.videoCodec = c.videoCodec;
    job.audioCodec = c.audioCodec;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    const QJsonObject p = probe(out);
    EXPECT_EQ(streamOf(p, "video")["codec_name"].toString().toStdString(), c.video);
    EXPECT_EQ(streamOf(p, "audio")["codec_name"].toString().toStdString(), c.audio);
    // A case without a warning must produce none, and then there is nothing more to check.
    if (!c.warned) {
        EXPECT_TRUE(run.observer.warnings.empty());
        return;
    }
    ASSERT_EQ(run.observer.warnings.size(), 1u);
    EXPECT_EQ(run.observer.warnings[0].first, engine::CodeWarning);
    const std::string &w = run.observer.warnings[0].second;
    // The warning has a headline and details separated by CRLF; only the headline is searched for
    // the fixed phrase.
    const size_t crlf = w.find("\r\n");
    ASSERT_NE(crlf, std::string::npos) << w;
    EXPECT_NE(w.substr(0, crlf).find("does not fit the format"), std::string::npos) << w;
    // The details name the chosen codec and the one used.
    EXPECT_NE(w.find(c.videoCodec != DefaultVideo && c.videoCodec != NoVideo ? "video" : "udio"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EntryTheFormatCannotHold,
    ::testing::Values(FallbackCase{"HEVC in WebM", WebM, Hevc, DefaultAudio, "vp9", "opus", true},
                      FallbackCase{"H.264 in WebM", WebM, H264, DefaultAudio, "vp9", "opus", true},
                      FallbackCase{"VP9 in MOV", Mov, Vp9, NoAudio, "h264", "", true},
                      FallbackCase{"AV1 in FLV", Flv, Av1, NoAudio, "flv1", "", true},
                      FallbackCase{"Vorbis in MP4", Mp4, NoVideo, Vorbis, "", "aac", true},
                      FallbackCase{"FLAC in MP4", Mp4, NoVideo, FlacAudio, "", "aac", true},
                      FallbackCase{"Opus in MOV", Mov, NoVideo, OpusAudio, "", "aac", true},
                      FallbackCase{"Opus in M4A", M4a, DefaultVideo, OpusAudio, "", "aac", true},
                      FallbackCase{"FLAC in WebM", WebM, NoVideo, FlacAudio, "", "opus", true},
                      FallbackCase{"Opus in FLAC", Flac, DefaultVideo, OpusAudio, "", "flac", true},
                      // An audio-only format has no video to fall back to: the entry is left out.
                      FallbackCase{"HEVC in Opus", Opus, Hevc, DefaultAudio, "", "opus", false}));

struct QualityCase {
    const char *name;
    int convertTo, videoCodec;
};

void PrintTo(const QualityCase &c, std::ostream *os) { *os << c.name; }

class ConstantQuality : public ::testing::TestWithParam<QualityCase> {};

// High, normal and small quality give sizes in that order; "As Default" on the encoders whose
// own default is a tiny bit rate gives the normal level, not a smeared picture.
TEST_P(ConstantQuality, HighNormalSmallGiveDecreasingSizes)
{
    const QualityCase c = GetParam();
    const QString dir = scratchDir();
    // typedKbps of -1 leaves the bit rate empty. The file name carries both the rate and the bit
    // rate, so each call writes its own file.
    auto sizeFor = [&](int rate, int typedKbps = -1) {
        const QString out =
            dir + QStringLiteral("/q%1-%2.").arg(rate).arg(typedKbps) + extensionOf(c.convertTo);
        engine::Job job = jobFor(clip(), out, c.convertTo);
        job.videoCodec = c.videoCodec;
        job.audioCodec = NoAudio;
        job.videoRate = rate;
        job.videoBitrate = typedKbps;
        const JobRun run = runEngine(job);
        EXPECT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        EXPECT_TRUE(run.observer.warnings.empty()) << c.name;
        return QFileInfo(out).size();
    };
    // The three levels encode the same clip with no audio, so their sizes differ only through
    // video quality.
    const qint64 high = sizeFor(CrfHigh), normal = sizeFor(CrfNormal), small = sizeFor(CrfSmall);
    EXPECT_GT(high, normal) << c.name;
    EXPECT_GT(normal, small) << c.name;
    // A floor on the smallest file, so the ordering is not satisfied by near-empty output.
    EXPECT_GT(small, 2000) << c.name;
    // Only these three encoders get the check that As Default lands between small and high
    // quality.
    if (c.videoCodec == Vp9 || c.videoCodec == Av1 || c.videoCodec == Hevc) {
        const qint64 byDefault = sizeFor(RateDefault);
        EXPECT_GT(byDefault, small) << c.name;
        EXPECT_LT(byDefault, high) << c.name;
    }
    // A bit rate typed into the Scenario wins over the quality level.
    const qint64 typed = sizeFor(CrfSmall, 2000);
    // 2000 kb/s over the 2-second clip is 4000 kb, about 500 kB, well above twice the
    // small-quality file.
    EXPECT_GT(typed, small * 2) << c.name << ": 2000 kb/s for 2 s is about 500 kB";
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, ConstantQuality,
    ::testing::Values(QualityCase{"x264", Mkv, H264}, QualityCase{"x265", Mkv, Hevc},
                      QualityCase{"VP9", WebM, Vp9}, QualityCase{"AV1", Mkv, Av1},
                      QualityCase{"MPEG-4", Avi, DivX}, QualityCase{"Theora", Ogm, Theora}));

TEST(NewEncoderLimits, SvtAv1GetsAtLeast64PixelsASideWithAWarning)
{
    // A 1-second, 48x32, video-only source, smaller than the 64-pixel side SVT-AV1 is held to.
    const QString src = makeClip("tiny.mp4", 1.0, ClipStreams::VideoOnly, "48x32");
    ASSERT_FALSE(src.isEmpty());
    const QString out = scratchDir() + "/tiny.mkv";
    engine::Job job = jobFor(src, out, Mkv);
    job.videoCodec = Av1;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    ASSERT_EQ(run.observer.warnings.size(), 1u);
    // The single warning must give the old and new size in the form "48x32 -> 64x64".
    EXPECT_NE(run.observer.warnings[0].second.find("48x32 -> 64x64"), std::string::npos)
        << run.observer.warnings[0].second;
    const QJsonObject v = streamOf(probe(out), "video");
    EXPECT_EQ(v["codec_name"].toString(), "av1");
    EXPECT_GE(v["width"].toInt(), 64);
    EXPECT_GE(v["height"].toInt(), 64);
}

TEST(NewAudioEntries, OpusAndFlacKeepWhatTheSourceCarries)
{
    const QString dir = scratchDir();
    // Six-channel FLAC audio in Matroska, to check that Opus keeps 5.1.
    const QString surround = makeClip("surround.mkv", 1.0, ClipStreams::AudioOnly, "320x240",
                                      {"-ac", "6", "-c:a", "flac"});
    // 24-bit PCM in WAV, to check that FLAC keeps the depth and that Opus caps a bit rate for
    // mono.
    const QString deep =
        makeClip("deep.wav", 1.0, ClipStreams::AudioOnly, "320x240", {"-c:a", "pcm_s24le"});
    ASSERT_FALSE(surround.isEmpty());
    ASSERT_FALSE(deep.isEmpty());
    struct Case {
        const char *name;
        QString source;
        int convertTo, audioRate, audioBitrate;
        // The ffprobe audio field to read and the text it must show.
        const char *key, *value; // audio stream field ffprobe reports
        int warnings;
    } cases[] = {
        // Opus takes 48 kHz; the source's 44.1 kHz moves there without a warning.
        {"opus rate", clip(), Opus, 1, -1, "sample_rate", "48000", 0},
        {"opus 5.1", surround, Opus, 1, -1, "channels", "6", 0},
        {"opus 5.1 in mkv", surround, Mkv, 1, -1, "channels", "6", 0},
        // 528 kb/s for mono is beyond libopus' 256 kb/s a channel: nearest it takes.
        {"opus rate cap", deep, Opus, 1, 528, "codec_name", "opus", 1},
        {"flac 24 bit", deep, Flac, 1, -1, "bits_per_raw_sample", "24", 0},
        {"flac 16 bit", clip(), Flac, 1, -1, "sample_fmt", "s16", 0},
        // A bit rate means nothing to a lossless codec: no warning, no rate.
        {"flac no rate", clip(), Flac, 4, -1, "sample_fmt", "s16", 0},
    };
    for (const Case &c : cases) {
        const QString out = dir + "/" + c.name + "." + extensionOf(c.convertTo);
        engine::Job job = jobFor(c.source, out, c.convertTo);
        job.videoCodec = NoVideo;
        // Matroska's default audio is AAC, per the destination cases above, so Opus is chosen
        // explicitly there; the other destinations default to the codec under test.
        job.audioCodec = c.convertTo == Mkv ? OpusAudio : DefaultAudio;
        job.audioRate = c.audioRate;
        job.audioBitrate = c.audioBitrate;
        // The deep source is mixed to one channel, which the 528 kb/s cap case depends on; 0 keeps
        // the source's channels, six in the 5.1 cases.
        job.audioChannels = c.source == deep ? 1 : 0;
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << c.name << ": " << run.result.message;
        EXPECT_EQ(int(run.observer.warnings.size()), c.warnings) << c.name;
        // Only the cap case expects a warning, and it must name the reduction 528 -> 256.
        if (c.warnings) {
            EXPECT_NE(run.observer.warnings[0].second.find("528 -> 256"), std::string::npos)
                << run.observer.warnings[0].second;
        }
        const QJsonObject a = streamOf(probe(out), "audio");
        // ffprobe reports some fields as strings (sample_rate) and others as numbers (channels);
        // going through QVariant turns both into text for one comparison.
        EXPECT_EQ(a[c.key].toVariant().toString().toStdString(), c.value) << c.name;
    }
}

} // namespace
