/*
 * Runs whole conversion jobs through runEngine and checks the written files with ffprobe and
 * ffmpeg. Parameterised suites go over every convertTo entry with its default streams, each codec
 * entry, and encoder limits that must move a setting to the nearest allowed value with a warning.
 * Single tests cover frame counts, stream copy, size, aspect and rate entries, ranges, size
 * limits, tags, abort, failure and damaged input. Each check writes into scratchDir(), and listing
 * that folder afterwards shows whether a temporary or partial file was left behind.
 */
#include "EngineTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/EngineCodes.h"
#include "engine/FormatTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace qm;
using namespace qm::test;

namespace {

// The video frames of a file that decode, as ffprobe counts them ("" when it cannot).
QString decodedVideoFrames(const QString &path)
{
    // "-count_frames" decodes the stream and counts the frames read; "csv=p=0" prints the bare
    // number. A failed run gives "", so a comparison with "50" fails visibly.
    QString frames;
    const int rc = runTool("ffprobe",
                           {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=nb_read_frames", "-of", "csv=p=0", path},
                           &frames);
    return rc == 0 ? frames.trimmed() : QString();
}

// Expected results of one default conversion, as ffprobe names them.
struct FormatCase {
    int convertTo;
    const char *format; // ffprobe format_name
    const char *video;  // "" = no video stream
    const char *audio;
};

// Readable names for the cases in test listings (and no pointers in them).
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << "entry " << c.convertTo << " " << c.video << " " << c.audio;
}

class ConvertToDefault : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ConvertToDefault, GivesTheFormatsDefaultStreams)
{
    const FormatCase c = GetParam();
    ASSERT_FALSE(clip().isEmpty());
    const QString dir = scratchDir();
    // The extension comes from the format table for the entry, so the output name matches what the
    // container expects.
    const QString out = dir + QStringLiteral("/out.") + extensionOf(c.convertTo);
    const JobRun run = runEngine(jobFor(clip(), out, c.convertTo));
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    EXPECT_FALSE(run.result.aborted);

    const QJsonObject p = probe(out);
    ASSERT_FALSE(p.isEmpty()) << "ffprobe refused " << out.toStdString();
    EXPECT_EQ(p["format"].toObject()["format_name"].toString().toStdString(), c.format);
    EXPECT_EQ(streamOf(p, "video")["codec_name"].toString().toStdString(), c.video);
    EXPECT_EQ(streamOf(p, "audio")["codec_name"].toString().toStdString(), c.audio);
    // An empty expected video codec means the output must have no video stream at all, not merely
    // an unnamed one.
    EXPECT_EQ(streamCount(p, "video"), *c.video ? 1 : 0);
    if (std::string(c.format) != "swf") { // SWF records no duration
        EXPECT_NEAR(durationOf(p), 2.0, 0.12);
    }
    // Only the output file may remain; any temporary file the engine used must be gone.
    EXPECT_EQ(folderEntries(dir), QStringList{QFileInfo(out).fileName()}) << "temporary file left";
    // Progress must end at exactly 100, not stop short of it.
    ASSERT_FALSE(run.observer.percents.empty());
    EXPECT_DOUBLE_EQ(run.observer.percents.back(), 100.0);
}

// ffprobe's format name for the MP4 family, shared by entries 4, 7, 9 and 10.
const char *kMp4 = "mov,mp4,m4a,3gp,3g2,mj2";

// Entries 12 and 17 both give an "mp3" format, but 17 carries mp2 audio. Entries 12 to 18 have no
// video.
INSTANTIATE_TEST_SUITE_P(
    EveryEntry, ConvertToDefault,
    ::testing::Values(FormatCase{1, "avi", "mpeg4", "mp3"},
                      FormatCase{2, "mpeg", "mpeg2video", "mp2"},
                      FormatCase{3, "asf", "wmv2", "wmav2"}, FormatCase{4, kMp4, "h264", "aac"},
                      FormatCase{5, "flv", "flv1", "mp3"}, FormatCase{6, "swf", "flv1", "mp3"},
                      FormatCase{7, kMp4, "h264", "aac"}, FormatCase{8, "asf", "wmv2", "wmav2"},
                      FormatCase{9, kMp4, "h263", "aac"}, FormatCase{10, kMp4, "h263", "aac"},
                      FormatCase{11, "ogg", "theora", "vorbis"}, FormatCase{12, "mp3", "", "mp3"},
                      FormatCase{13, "wav", "", "pcm_s16le"}, FormatCase{14, "ogg", "", "vorbis"},
                      FormatCase{15, "aac", "", "aac"}, FormatCase{16, "ac3", "", "ac3"},
                      FormatCase{17, "mp3", "", "mp2"}, FormatCase{18, "asf", "", "wmav2"}));

// videoTag is checked only when it is non-empty. fallsBack expects exactly one "does not fit the
// format" warning.
struct CodecCase {
    int convertTo;
    int videoCodec;
    int audioCodec;
    const char *video; // expected codec, "" = none; nullptr = the job must fail
    const char *audio;
    const char *videoTag = "";
    bool fallsBack = false; // the container cannot hold the entry: its own codec, a warning
};

void PrintTo(const CodecCase &c, std::ostream *os)
{
    *os << "entry " << c.convertTo << " video " << c.videoCodec << " audio " << c.audioCodec;
}

class CodecEntries : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecEntries, EncodeWithTheChosenCodecOrFailCleanly)
{
    const CodecCase c = GetParam();
    const QString dir = scratchDir();
    const QString out = dir + QStringLiteral("/out.") + extensionOf(c.convertTo);
    engine::Job job = jobFor(clip(), out, c.convertTo);
    job.videoCodec = c.videoCodec;
    job.audioCodec = c.audioCodec;
    const JobRun run = runEngine(job);
    // The expected failure must give CodeUnsupported, a non-empty summary before the first CR LF,
    // details after it, and an empty folder.
    if (!c.video) {
        EXPECT_EQ(run.result.code, engine::CodeUnsupported);
        // When no CR LF is present, find gives npos and the summary is the whole message; the next
        // check fails it.
        const std::string summary = run.result.message.substr(0, run.result.message.find("\r\n"));
        EXPECT_NE(run.result.message.find("\r\n"), std::string::npos) << "summary CR LF details";
        EXPECT_FALSE(summary.empty());
        EXPECT_TRUE(folderEntries(dir).isEmpty()) << "nothing may be left behind";
        return;
    }
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    int fallBacks = 0;
    // Only fall-back warnings are counted; other warnings may occur. Each fall-back warning must
    // be a CodeWarning with details after a CR LF.
    for (const auto &[code, text] : run.observer.warnings) {
        if (text.find("does not fit the format") != std::string::npos) {
            ++fallBacks;
            EXPECT_EQ(code, engine::CodeWarning);
            EXPECT_NE(text.find("\r\n"), std::string::npos);
        }
    }
    EXPECT_EQ(fallBacks, c.fallsBack ? 1 : 0);
    const QJsonObject p = probe(out);
    EXPECT_EQ(streamOf(p, "video")["codec_name"].toString().toStdString(), c.video);
    EXPECT_EQ(streamOf(p, "audio")["codec_name"].toString().toStdString(), c.audio);
    if (*c.videoTag) {
        EXPECT_EQ(streamOf(p, "video")["codec_tag_string"].toString().toStdString(), c.videoTag);
    }
}

// videoCodec 2 and audioCodec 2 are the "Empty" entries, so the audio list runs with video left
// out. Entry 14 has no encoder, so that case expects failure.
INSTANTIATE_TEST_SUITE_P(
    VideoAndAudio, CodecEntries,
    ::testing::Values(
        // Video codec list into AVI.
        CodecCase{1, 4, 1, "mpeg4", "mp3", "DIVX"}, CodecCase{1, 5, 1, "mpeg4", "mp3", "XVID"},
        CodecCase{1, 6, 1, "mpeg1video", "mp3"}, CodecCase{1, 7, 1, "mpeg2video", "mp3"},
        CodecCase{1, 8, 1, "h263", "mp3"}, CodecCase{1, 9, 1, "h263", "mp3"},
        CodecCase{1, 10, 1, "svq1", "mp3"}, CodecCase{1, 11, 1, "flv1", "mp3"},
        CodecCase{1, 12, 1, "mpeg4", "mp3"}, CodecCase{1, 13, 1, "theora", "mp3"},
        CodecCase{1, 14, 1, nullptr, nullptr}, // no msmpeg4v1 encoder in FFmpeg
        CodecCase{1, 15, 1, "msmpeg4v2", "mp3"}, CodecCase{1, 16, 1, "wmv1", "mp3"},
        CodecCase{1, 17, 1, "wmv2", "mp3"}, CodecCase{1, 18, 1, "snow", "mp3"},
        // "Empty" leaves a stream out.
        CodecCase{1, 2, 1, "", "mp3"}, CodecCase{7, 1, 2, "h264", ""},
        // Audio codec list, each into a container that holds it.
        CodecCase{13, 2, 4, "", "pcm_alaw"}, CodecCase{13, 2, 5, "", "pcm_mulaw"},
        CodecCase{1, 2, 6, "", "ac3"}, CodecCase{1, 2, 7, "", "mp2"}, CodecCase{1, 2, 8, "", "mp3"},
        CodecCase{7, 2, 9, "", "aac"}, CodecCase{18, 2, 10, "", "wmav1"},
        CodecCase{18, 2, 11, "", "wmav2"}, CodecCase{14, 2, 12, "", "vorbis"},
        CodecCase{4, 2, 13, "", "pcm_s8"}, CodecCase{4, 2, 14, "", "pcm_s16be"},
        CodecCase{13, 2, 15, "", "pcm_s16le"}, CodecCase{13, 2, 16, "", "pcm_u8"},
        // Entries the container cannot hold: the format's own codec instead, with a warning.
        CodecCase{13, 2, 17, "", "pcm_s16le", "", true},
        CodecCase{14, 2, 8, "", "vorbis", "", true}, CodecCase{7, 16, 1, "h264", "aac", "", true}));

TEST(Transcoder, NothingLeftToWriteIsABadSettingsErrorNotUnsupported)
{
    const QString dir = scratchDir();
    engine::Job job = jobFor(clip(), dir + "/x.mp3", 12);
    // Entry 12 has no video, so with audio also empty nothing is left to write.
    job.audioCodec = 2;
    EXPECT_EQ(runEngine(job).result.code, engine::CodeBadSettings);
}

TEST(Transcoder, EncodingKeepsEveryFrameUpToTheLast)
{
    // The frame-rate filter used to stop at the last frame's start time and drop that frame.
    const QString dir = scratchDir();
    // The clip is checked against 50 decoded frames in each container, so a missing last frame
    // shows as 49.
    for (int convertTo : {1, 7, 19, 20}) { // AVI, MP4, MKV, WebM
        const QString out = dir + "/all." + extensionOf(convertTo);
        const JobRun run = runEngine(jobFor(clip(), out, convertTo));
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        EXPECT_EQ(decodedVideoFrames(out), "50") << extensionOf(convertTo).toStdString();
    }
}

TEST(Transcoder, SameCodecCopiesTheStreamsWhereTheContainerTakesThem)
{
    const QString dir = scratchDir();
    // Codec entry 3 copies the source's H.264 and AAC into both containers.
    for (int convertTo : {1, 7}) { // AVI needs the H.264 start-code form, MP4 keeps it
        const QString out = dir + "/copy." + extensionOf(convertTo);
        engine::Job job = jobFor(clip(), out, convertTo);
        job.videoCodec = 3;
        job.audioCodec = 3;
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        const QJsonObject p = probe(out);
        EXPECT_EQ(streamOf(p, "video")["codec_name"].toString(), "h264");
        EXPECT_EQ(streamOf(p, "audio")["codec_name"].toString(), "aac");
        EXPECT_NEAR(durationOf(p), 2.0, 0.15);
        // Every frame decodes.
        EXPECT_EQ(decodedVideoFrames(out), "50") << convertTo;
    }
    // A container that cannot take the source codec converts instead, with a warning.
    const QString ogg = dir + "/copy.ogm";
    // Only video is set to copy; entry 11 cannot take H.264, so it is encoded as Theora with a
    // warning.
    engine::Job job = jobFor(clip(), ogg, 11);
    job.videoCodec = 3;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    EXPECT_EQ(streamOf(probe(ogg), "video")["codec_name"].toString(), "theora");
    ASSERT_FALSE(run.observer.warnings.empty());
    EXPECT_EQ(run.observer.warnings[0].first, engine::CodeWarning);
}

// resolution, fps and audioSample are entry numbers. key, type and value name the ffprobe stream
// field that must show the adjusted value.
struct AdjustCase {
    const char *name;
    int convertTo, videoCodec, audioCodec, resolution, fps, audioSample;
    const char *key; // stream field ffprobe must report as `value`
    const char *type;
    const char *value;
};

void PrintTo(const AdjustCase &c, std::ostream *os) { *os << c.name; }

class ConstraintWarnings : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(ConstraintWarnings, NearestAllowedValueWithAWarning)
{
    const AdjustCase c = GetParam();
    const QString dir = scratchDir();
    const QString out = dir + "/adj." + extensionOf(c.convertTo);
    engine::Job job = jobFor(clip(), out, c.convertTo);
    job.videoCodec = c.videoCodec;
    job.audioCodec = c.audioCodec;
    job.videoResolution = c.resolution;
    job.videoFps = c.fps;
    job.audioSample = c.audioSample;
    const JobRun run = runEngine(job);
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    ASSERT_FALSE(run.observer.warnings.empty()) << c.name;
    EXPECT_EQ(run.observer.warnings[0].first, engine::CodeWarning);
    EXPECT_NE(run.observer.warnings[0].second.find("\r\n"), std::string::npos);
    const QJsonObject s = streamOf(probe(out), c.type);
    // Going through a variant turns both JSON numbers (width) and JSON strings (sample_rate) into
    // text for one comparison.
    EXPECT_EQ(s[c.key].toVariant().toString().toStdString(), c.value) << c.name;
}

// Resolution 11 is 320x240 and fps 3 is 15 fps, as the resolution test below confirms. H.263 must
// widen to 352 and MPEG-1 must move to 24000/1001.
INSTANTIATE_TEST_SUITE_P(
    Encoders, ConstraintWarnings,
    ::testing::Values(
        // H.263 takes only its standard sizes: 320x240 -> CIF.
        AdjustCase{"h263 size", 9, 1, 1, 11, 1, -1, "width", "video", "352"},
        // MPEG-1 takes only standard rates: 15 fps -> 23.976.
        AdjustCase{"mpeg1 rate", 2, 6, 1, 1, 3, -1, "r_frame_rate", "video", "24000/1001"},
        // MP2 has no 11.025 kHz, AC3 no 8 kHz, MP3 in FLV no 24 kHz.
        AdjustCase{"mp2 rate", 17, 1, 1, 1, 1, 11025, "sample_rate", "audio", "16000"},
        AdjustCase{"ac3 rate", 16, 1, 1, 1, 1, 8000, "sample_rate", "audio", "32000"},
        AdjustCase{"flv rate", 5, 1, 1, 1, 1, 24000, "sample_rate", "audio", "22050"}));

TEST(Transcoder, OddSourceSizeIsEvenedWithAWarning)
{
    // A 321x241 yuv444p source gives odd width and height in a pixel format that allows them.
    const QString src =
        makeClip("odd.mp4", 1.0, ClipStreams::VideoAndAudio, "320x240",
                 {"-vf", "scale=321:241", "-c:v", "libx264", "-pix_fmt", "yuv444p"});
    ASSERT_FALSE(src.isEmpty());
    const QString out = scratchDir() + "/odd.avi";
    const JobRun run = runEngine(jobFor(src, out, 1));
    ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
    ASSERT_FALSE(run.observer.warnings.empty());
    const QJsonObject v = streamOf(probe(out), "video");
    // Both dimensions must come out even, and at least one warning must report the change.
    EXPECT_EQ(v["width"].toInt() % 2, 0);
    EXPECT_EQ(v["height"].toInt() % 2, 0);
}

TEST(Transcoder, ResolutionAspectAndFrameRateEntries)
{
    const QString dir = scratchDir();
    struct Case {
        int resolution, aspect, fps;
        int width, height;
        const char *dar, *rate;
    } cases[] = {
        {4, 1, 1, 176, 144, "11:9", "25/1"},        // QCIF, square pixels
        {5, 1, 3, 176, 144, "11:9", "15/1"},        // letterbox inside QCIF, 15 fps
        {10, 8, 9, 320, 180, "16:9", "30000/1001"}, // 16:9 size, 16:9 aspect, NTSC
        {11, 4, 7, 320, 240, "4:3", "25/1"},
    };
    for (const Case &c : cases) {
        const QString out = dir + QStringLiteral("/r%1.mp4").arg(c.resolution);
        engine::Job job = jobFor(clip(), out, 7);
        job.videoResolution = c.resolution;
        job.videoAspect = c.aspect;
        job.videoFps = c.fps;
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        const QJsonObject v = streamOf(probe(out), "video");
        EXPECT_EQ(v["width"].toInt(), c.width);
        EXPECT_EQ(v["height"].toInt(), c.height);
        EXPECT_EQ(v["display_aspect_ratio"].toString().toStdString(), c.dar) << c.resolution;
        EXPECT_EQ(v["r_frame_rate"].toString().toStdString(), c.rate) << c.resolution;
    }
    // Letterbox: the top rows are black bars, the middle is picture.
    const QString box = dir + "/r5.mp4";
    QString out;
    // Only the top 4 rows of the first frame are cropped, and signalstats prints their mean luma.
    runTool("ffmpeg",
            {"-v", "info", "-i", box, "-vf", "crop=176:4:0:0,signalstats,metadata=print",
             "-frames:v", "1", "-f", "null", "-"},
            &out);
    const int at = out.indexOf("lavfi.signalstats.YAVG=");
    ASSERT_GE(at, 0) << out.toStdString();
    // 23 is the length of "lavfi.signalstats.YAVG=". The 8 characters after it are parsed as the
    // mean, which must be dark (below 20) in a black bar.
    EXPECT_LT(out.mid(at + 23, 8).toDouble(), 20.0);
}

TEST(Transcoder, ManualFrameRateAndBitrateOverrideTheEntries)
{
    const QString dir = scratchDir();
    const QString src = makeClip("long6.mp4", 6.0);
    auto convert = [&](const QString &name, int videoBitrate) {
        engine::Job job = jobFor(src, dir + "/" + name, 1);
        // Manual fps uses videoFpsX, so 12.5 must come out as "25/2". The rate entries apply only
        // while the manual bitrates are -1.
        job.videoFps = 2; // Manual
        job.videoFpsX = 12.5;
        job.videoRate = 3; // "300 kbps"
        job.videoBitrate = videoBitrate;
        job.audioRate = 4; // "128 kbps"
        job.audioBitrate = videoBitrate > 0 ? 64 : -1;
        const JobRun run = runEngine(job);
        EXPECT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        return probe(dir + "/" + name);
    };
    const QJsonObject entry = convert("entry.avi", -1);
    const QJsonObject manual = convert("manual.avi", 1500);
    EXPECT_EQ(streamOf(entry, "video")["r_frame_rate"].toString(), "25/2");
    EXPECT_EQ(streamOf(entry, "audio")["bit_rate"].toString(), "128000");
    EXPECT_EQ(streamOf(manual, "audio")["bit_rate"].toString(), "64000");
    // Manual video at 1500 kbps against the 300 kbps entry must make the file more than 1.5 times
    // larger. The arithmetic is integer: 100000 * 3 / 2 = 150000.
    EXPECT_GT(QFileInfo(dir + "/manual.avi").size(), QFileInfo(dir + "/entry.avi").size() * 3 / 2);
}

TEST(Transcoder, RangeStartsAtTheChosenPointAndLastsTheLength)
{
    // A clip whose frames carry their number in the picture would be ideal; here the timing of
    // the decoded output against the source's shows the start.
    const QString src = makeClip("long6.mp4", 6.0);
    const QString dir = scratchDir();
    // AVI, MP4 and MP3 each get 3 s starting at 2 s of the 6 s clip.
    for (int convertTo : {1, 7, 12}) {
        const QString out = dir + "/range." + extensionOf(convertTo);
        engine::Job job = jobFor(src, out, convertTo);
        job.startFrom = 2;
        job.length = 3;
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        EXPECT_NEAR(durationOf(probe(out)), 3.0, 0.1) << convertTo;
    }
    // The first output frame equals the source frame at 2 s.
    const QString out = dir + "/range.mp4";
    QString psnr;
    // The output's first frame is compared with the source's frame at 2 s by PSNR. ffmpeg prints
    // "average:" followed by the value.
    runTool("ffmpeg",
            {"-v", "info", "-i", out, "-ss", "2", "-i", src, "-frames:v", "1", "-lavfi",
             "[0:v][1:v]psnr", "-f", "null", "-"},
            &psnr);
    const int at = psnr.indexOf("average:");
    ASSERT_GE(at, 0) << psnr.toStdString();
    // 8 is the length of "average:". The next space-separated word is "inf" for identical frames,
    // or a number in dB.
    const QString avg = psnr.mid(at + 8).section(' ', 0, 0);
    EXPECT_TRUE(avg == "inf" || avg.toDouble() > 30.0) << psnr.toStdString();

    // A range past the end of the source is an error, with nothing written.
    engine::Job late = jobFor(src, dir + "/late.avi", 1);
    late.startFrom = 60;
    // A start of 60 s on a 6 s source is refused before any output exists.
    EXPECT_EQ(runEngine(late).result.code, engine::CodeBadSettings);
    EXPECT_FALSE(QFile::exists(dir + "/late.avi"));
    // A length beyond the end stops at the end.
    engine::Job tail = jobFor(src, dir + "/tail.avi", 1);
    // Starting at 4 s with a 10 s length leaves only the 2 s up to the end.
    tail.startFrom = 4;
    tail.length = 10;
    ASSERT_EQ(runEngine(tail).result.code, engine::CodeOk);
    EXPECT_NEAR(durationOf(probe(dir + "/tail.avi")), 2.0, 0.12);
}

TEST(Transcoder, SizeLimitStopsAtTheLimitWithAPlayableFile)
{
    const QString src = makeClip("busy.mp4", 8.0, ClipStreams::VideoAndAudio, "640x480");
    const QString dir = scratchDir();
    for (int convertTo : {1, 2, 7, 12}) {
        const QString out = dir + "/limit." + extensionOf(convertTo);
        engine::Job job = jobFor(src, out, convertTo);
        job.videoBitrate = 3000;
        job.audioBitrate = 320;
        // 0.25 MB is 0.25 * 1048576 = 262144 bytes. High bitrates make the 8 s clip reach the
        // limit well before its end.
        job.sizeLimitMB = 0.25; // 262,144 bytes
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        const qint64 size = QFileInfo(out).size();
        EXPECT_LE(size, 262144) << convertTo;
        // More than half the limit shows the engine wrote up to it and did not stop far short of
        // it.
        EXPECT_GT(size, 262144 / 2) << convertTo;
        const QJsonObject p = probe(out);
        ASSERT_FALSE(p.isEmpty());
        EXPECT_LT(durationOf(p), 7.0);
        QString log;
        // ffmpeg decoding the whole file without error shows it was finished properly despite the
        // early stop.
        EXPECT_EQ(runTool("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"}, &log), 0);
    }
}

TEST(Transcoder, TagsReadBackWhereTheContainerHoldsThem)
{
    const QString dir = scratchDir();
    // Containers with title/artist/comment fields; MPEG-PS, SWF, AC3 and MP2 have none.
    for (int convertTo : {1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 18}) {
        const QString out = dir + "/tags." + extensionOf(convertTo);
        engine::Job job = jobFor(clip(), out, convertTo);
        job.writeTags = true;
        // The accented title checks that non-ASCII text keeps its UTF-8 bytes.
        job.tagTitle = "Título 1";
        job.tagAuthor = "An Author";
        job.tagComment = "Some comment";
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        if (convertTo == 9) {
            // FFmpeg reads no 3GP text boxes back; the title is in the file.
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The title's UTF-8 bytes are searched for in the raw file.
            EXPECT_TRUE(f.readAll().contains(QStringLiteral("Título 1").toUtf8()));
            continue;
        }
        const QJsonObject p = probe(out);
        EXPECT_EQ(tagOf(p, "title"), QStringLiteral("Título 1")) << convertTo;
        EXPECT_EQ(tagOf(p, "artist"), "An Author") << convertTo;
        EXPECT_EQ(tagOf(p, "comment"), "Some comment") << convertTo;
    }
    // Without writeTags nothing is written.
    const QString plain = dir + "/plain.mp3";
    engine::Job job = jobFor(clip(), plain, 12);
    // tagTitle is set but writeTags is not, so the title must not appear.
    job.tagTitle = "Nope";
    ASSERT_EQ(runEngine(job).result.code, engine::CodeOk);
    EXPECT_TRUE(tagOf(probe(plain), "title").isEmpty());
}

TEST(Transcoder, AbortMidwayLeavesNothingAndKeepsAnOldDestination)
{
    const QString src = makeClip("long6.mp4", 6.0);
    const QString dir = scratchDir();
    const QString out = dir + "/abort.avi";
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // An existing destination whose content must survive the abort.
        old.write("previous content");
    }
    engine::CancelToken token;
    const JobRun run = runEngine(
        jobFor(src, out, 1),
        [&](double percent) {
            // Cancelling from the progress callback at 20 percent stops the job midway.
            if (percent >= 20)
                token.cancel();
        },
        &token);
    // An abort is not an error: aborted is set and the code stays CodeOk.
    EXPECT_TRUE(run.result.aborted);
    EXPECT_EQ(run.result.code, engine::CodeOk);
    // Progress must stop well before the end, showing the cancel took effect soon after it was
    // requested.
    EXPECT_LT(run.observer.percents.back(), 60.0);
    EXPECT_EQ(folderEntries(dir), QStringList{"abort.avi"});
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous content"));
}

TEST(Transcoder, FailureKeepsAnExistingDestinationAndLeavesNoTemporaryFile)
{
    const QString dir = scratchDir();
    const QString out = dir + "/keep.avi";
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    engine::Job job = jobFor(clip(), out, 1);
    // Entry 14 has no encoder, so the job fails after setup; the old 3-byte file must stay
    // untouched.
    job.videoCodec = 14; // no encoder
    EXPECT_EQ(runEngine(job).result.code, engine::CodeUnsupported);
    EXPECT_EQ(QFileInfo(out).size(), 3);
    EXPECT_EQ(folderEntries(dir), QStringList{"keep.avi"});
}

TEST(Transcoder, BadInputsAndDestinationsGiveClearErrors)
{
    const QString dir = scratchDir();
    // Writes a test input into the scratch folder and returns its path, so each case names its own
    // file.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QFile whole(clip());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QByteArray noise(200000, '\0');
    // Fills the buffer with a fixed byte pattern, the same on every run.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 3));
    struct Case {
        QString source, destination;
        int code;
        // -1 means only `code` is accepted. The noise case may also fail later, while processing.
        int alsoAccepted = -1;
    } cases[] = {
        {dir + "/missing.mp4", dir + "/o1.avi", engine::CodeSourceOpen},
        {write("empty.avi", {}), dir + "/o2.avi", engine::CodeSourceOpen},
        {write("text.avi", "this is not a media file\n"), dir + "/o3.avi", engine::CodeSourceOpen},
        {write("noise.mpg", noise), dir + "/o4.avi", engine::CodeSourceOpen,
         engine::CodeProcessing},
        {write("head.mp4", bytes.left(bytes.size() / 3)), dir + "/o5.avi", engine::CodeSourceOpen},
        {dir, dir + "/o6.avi", engine::CodeSourceOpen}, // a folder
        {clip(), dir + "/no/such/folder/o7.avi", engine::CodeOutputWrite},
        {clip(), dir, engine::CodeOutputWrite}, // destination is a folder
        {clip(), "", engine::CodeBadSettings},
        {"", dir + "/o8.avi", engine::CodeBadSettings},
    };
    for (const Case &c : cases) {
        const JobRun run = runEngine(jobFor(c.source, c.destination, 1));
        EXPECT_TRUE(run.result.code == c.code || run.result.code == c.alsoAccepted)
            << run.result.code << ": " << c.source.toStdString() << " -> "
            << c.destination.toStdString();
        // Every message must have a non-empty summary before a CR LF, with details after it.
        const size_t crlf = run.result.message.find("\r\n");
        EXPECT_NE(crlf, std::string::npos) << run.result.message;
        EXPECT_GT(crlf, 0u);
    }
    QStringList left = folderEntries(dir);
    // Inputs written by the cases are dropped from the list; what remains must hold no output
    // named o* and no hidden temporary file.
    left.removeIf([](const QString &n) { return !n.startsWith("o") && !n.startsWith("."); });
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST(Transcoder, DamagedDataInsideAStreamIsSkippedWithAWarning)
{
    // MPEG-TS survives damage in the middle; the engine converts around it like FFmpeg's tool.
    const QString src = makeClip("damaged-base.ts", 4.0, ClipStreams::VideoAndAudio, "320x240",
                                 {"-c:v", "mpeg2video", "-c:a", "mp2"});
    ASSERT_FALSE(src.isEmpty());
    const QString dir = scratchDir();
    QFile in(src);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Flips bits in every seventh byte across 20000 bytes starting a third of the way in, within
    // the file's end.
    for (int i = bytes.size() / 3; i < bytes.size() / 3 + 20000 && i < bytes.size(); i += 7)
        bytes[i] = char(bytes[i] ^ 0x5a);
    const QString damaged = dir + "/damaged.ts";
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // A truncated stream converts what is there.
    QFile cut(dir + "/cut.ts");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Cutting at half plus 1234 bytes leaves a stream that ends mid-packet.
    cut.write(bytes.left(bytes.size() / 2 + 1234));
    cut.close();

    for (const QString &source : {damaged, cut.fileName()}) {
        const QString dest = dir + "/" + QFileInfo(source).baseName() + ".avi";
        const JobRun run = runEngine(jobFor(source, dest, 1));
        ASSERT_EQ(run.result.code, engine::CodeOk) << run.result.message;
        EXPECT_FALSE(probe(dest).isEmpty());
        // Only the damaged file must warn; the truncated one needs only to convert.
        if (source == damaged) {
            ASSERT_FALSE(run.observer.warnings.empty());
            EXPECT_EQ(run.observer.warnings[0].first, engine::CodeWarning);
        }
    }
}

} // namespace

namespace {

// A frame rate so low that no frame falls in the source's length leaves the output without the
// video the job asked for: an error, never a "good" file of sound alone.
TEST(Transcoder, AStreamThatGotNothingIsAnError)
{
    const QString dir = scratchDir();
    const QString out = dir + "/nofps.avi";
    engine::Job job = jobFor(clip(), out, 1);
    // 0.01 fps leaves no frame inside the 2 s clip.
    job.videoFpsX = 0.01;
    const JobRun run = runEngine(job);
    EXPECT_EQ(run.result.code, engine::CodeProcessing) << run.result.message;
    EXPECT_NE(run.result.message.find("no video"), std::string::npos) << run.result.message;
    // The failed job must leave no output file, not even a partial one.
    EXPECT_TRUE(folderEntries(dir).isEmpty());
}

} // namespace
