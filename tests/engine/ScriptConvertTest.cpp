/*
 * Checks the engine's script input from end to end. Each test writes a short script to a scratch
 * folder, converts it to MP4 through runEngine, and judges the result by decoding it back with
 * ffmpeg into grey pixels or a tone level. The fixture clips come from lavfi graphs and are reused
 * once made. Parameterised suites cover each effect, the choice of sound, joining clips, probing a
 * script, and hostile or broken scripts. A broken script must either convert with its text kept
 * literal or fail with an error that names the script line and leaves no output. The last tests
 * drive the same scripts through cancellation and PlaybackDecoder.
 */
#include "EngineTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include "engine/EngineCodes.h"
#include "engine/MediaInfo.h"
#include "engine/PlaybackDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int kMp4 = 7; // MP4, H.264 + AAC

// A clip made from a lavfi video graph (and a tone of `hz`, 0 = none), cached per process.
QString lavfiClip(const QString &name, const QString &video, int hz = 440, double seconds = 2)
{
    // All fixtures share one folder under the test temp root, so a later call with the same name
    // finds the file already made.
    const QString dir = tempRoot() + "/script-fixtures";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    // A non-empty file is taken as already made and is returned without running ffmpeg.
    if (QFileInfo(path).size() > 0)
        return path;
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", video};
    // The tone is a second lavfi input of the same length as the clip.
    if (hz > 0)
        args << "-f"
             << "lavfi"
             << "-i" << QString("sine=frequency=%1:duration=%2").arg(hz).arg(seconds);
    // The color and testsrc sources never end, so -t cuts the output to the wanted length.
    args << "-t" << QString::number(seconds);
    // For a WAV the whole argument list is replaced: one lavfi input written as 16-bit PCM, with
    // no tone and no -t, so the graph itself must set the length.
    if (path.endsWith(".wav"))
        args = QStringList{"-hide_banner", "-loglevel", "error", "-y",   "-f",
                           "lavfi",        "-i",        video,   "-c:a", "pcm_s16le"};
    else
        args << "-c:v"
             << "libx264"
             << "-crf"
             << "5"
             << "-pix_fmt"
             << "yuv420p";
    // The AAC track is only wanted when a tone input exists and the output is not a WAV.
    if (hz > 0 && !path.endsWith(".wav"))
        args << "-c:a"
             << "aac";
    args << path;
    // An empty path means ffmpeg failed; callers test for this with isEmpty.
    return runTool("ffmpeg", args) == 0 ? path : QString();
}

// Grey 320x240 with a white 40x40 square in the top-left corner and a 440 Hz tone.
QString cornerClip()
{
    // A square drawn in white is far brighter than the grey background, which lets bright() find
    // where the corner went after a turn or flip.
    return lavfiClip("corner.mp4", "color=c=gray:s=320x240:r=25,drawbox=x=0:y=0:w=40:h=40:"
                                   "color=white:t=fill");
}

// Ten frames a second, each brighter than the one before (frame n has luma near 20 n).
QString numberedClip()
{
    // One second at 10 fps gives 10 frames whose luma runs 10, 30, …, 190, so each frame is
    // brighter than the one before it.
    return lavfiClip("numbered.mp4",
                     "color=c=black:s=320x240:r=10,format=gray,geq=lum='20*N+10',format=yuv420p",
                     440, 1);
}

QString wav880()
{
    // The graph gives 4 seconds at 880 Hz with no second tone, which is longer than the 2-second
    // clips; ScriptSound relies on this to see the sound cut short.
    return lavfiClip("song.wav", "sine=frequency=880:duration=4:sample_rate=44100", 0);
}

QString writeScript(const QString &dir, const QString &effects, const QStringList &clips,
                    const QString &ret = "return videoclip")
{
    QString text = "#The files:\r\n";
    QStringList names;
    for (int i = 0; i < clips.size(); ++i) {
        text += QString("File%1 = Directshowsource(\"%2\")\r\n").arg(i + 1).arg(clips[i]);
        names << QString("File%1").arg(i + 1);
    }
    text += "videoclip = " + names.join(" ++ ") + "\r\n\r\n#The effects:\r\n" + effects +
            "\r\n\r\n#Return the results:\r\n" + ret;
    const QString path = dir + "/effects.avs";
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros need a function that returns
    // void.
    EXPECT_TRUE(putBytes(path, text.toUtf8()));
    return path;
}

// Decoded frames as 8-bit luma, one byte per pixel, row after row, all of width × height.
struct Gray {
    int width = 0, height = 0;
    std::vector<QByteArray> frames;
    int at(std::size_t frame, int x, int y) const
    {
        // QByteArray::at gives a char that may be signed, so the cast keeps values above 127 from
        // turning negative.
        return static_cast<unsigned char>(frames.at(frame).at(y * width + x));
    }
    double mean(std::size_t frame, int x0, int y0, int x1, int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += at(frame, x, y);
        // The rectangle is half-open, [x0,x1) × [y0,y1); the max(1, …) keeps an empty rectangle
        // from dividing by zero.
        return sum / std::max(1, (x1 - x0) * (y1 - y0));
    }
    // Energy of the differences between neighbours: how sharp the picture is.
    double edges(std::size_t frame) const
    {
        // Only horizontal neighbours are compared; a blur lowers the sum and a sharpen raises it.
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 1; x < width; ++x) {
                const int d = at(frame, x, y) - at(frame, x - 1, y);
                sum += double(d) * d;
            }
        return sum;
    }
};

Gray grayFrames(const QString &path)
{
    Gray g;
    // Width and height come from the probe, because the raw gray output carries no header.
    const QJsonObject v = streamOf(probe(path), "video");
    g.width = v["width"].toInt();
    g.height = v["height"].toInt();
    const QString raw = path + ".gray";
    // The raw file is written next to the input as path + ".gray".
    if (runTool("ffmpeg", {"-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "gray",
                           raw}) != 0 ||
        g.width <= 0)
        return g;
    const QByteArray bytes = fileBytes(raw);
    const int size = g.width * g.height;
    // Any trailing bytes that do not make up a whole frame are dropped.
    for (int off = 0; off + size <= bytes.size(); off += size)
        g.frames.push_back(bytes.mid(off, size));
    return g;
}

// Strength of a tone in the sound (Goertzel over the mono 8 kHz samples), relative.
double toneLevel(const QString &path, double hz)
{
    const QString raw = path + ".pcm";
    // Resampling to 8 kHz mono 16-bit makes the tone's position per sample fixed, so one k serves
    // each call.
    if (runTool("ffmpeg", {"-v", "error", "-y", "-i", path, "-vn", "-ac", "1", "-ar", "8000", "-f",
                           "s16le", raw}) != 0)
        return -1;
    const QByteArray b = fileBytes(raw);
    // Two bytes per sample.
    const int n = int(b.size() / 2);
    // Goertzel coefficient 2cos(2πf/8000); for 440 Hz the tone advances 0.055 of a cycle per
    // sample.
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / 8000);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        // Samples are scaled to −1…1 so the level does not depend on the sample format.
        const double x = reinterpret_cast<const qint16 *>(b.constData())[i] / 32768.0;
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // The magnitude is divided by the sample count so the level does not grow with the clip's
    // length. An empty file gives 0 and a failed ffmpeg run gives −1; both fall below the 0.05
    // threshold.
    return n > 0 ? std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / n : 0;
}

struct Converted {
    JobRun run;
    QString output;
};

Converted convertScript(const QString &script, const QString &dir)
{
    Converted c;
    // The output name is fixed, so each call needs its own folder.
    c.output = dir + "/out.mp4";
    c.run = runEngine(jobFor(script, c.output, kMp4));
    return c;
}

// ------------------------------------------------------------------------------------------
// Each effect judged by what it must do to the picture or the sound.

struct EffectCase {
    // Test name, also printed by PrintTo.
    const char *name;
    QString line;
    // Judges the converted frames against the source frames.
    std::function<void(const Gray &out, const Gray &source)> check;
};

// gtest calls this to print the parameter, so a failure shows the effect's name rather than raw
// bytes.
void PrintTo(const EffectCase &c, std::ostream *os) { *os << c.name; }

class ScriptEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ScriptEffect, DoesWhatItSays)
{
    const EffectCase &c = GetParam();
    // Making the fixture first lets an ffmpeg failure stop the test before any conversion.
    ASSERT_FALSE(cornerClip().isEmpty());
    const QString dir = scratchDir();
    // Reverse can only be judged on frames that differ from each other, so it alone uses the
    // numbered clip.
    const bool numbered = QString(c.name) == "Reverse";
    const QString clip = numbered ? numberedClip() : cornerClip();
    const Converted done = convertScript(writeScript(dir, c.line, {clip}), dir);
    ASSERT_EQ(done.run.result.code, engine::CodeOk) << done.run.result.message.c_str();
    const Gray out = grayFrames(done.output);
    const Gray source = grayFrames(clip);
    ASSERT_FALSE(out.frames.empty());
    ASSERT_FALSE(source.frames.empty());
    c.check(out, source);
}

// Only frame 0 is looked at; the white square is above 200 and the grey background is well below
// it.
bool bright(const Gray &g, int x, int y) { return g.at(0, x, y) > 200; }

INSTANTIATE_TEST_SUITE_P(
    EveryForm, ScriptEffect,
    ::testing::Values(
        EffectCase{"TurnLeft", "videoclip = TurnLeft (videoclip)",
                   [](const Gray &o, const Gray &) {
                       // Turning swaps the sides, so 320x240 becomes 240x320.
                       EXPECT_EQ(o.width, 240);
                       EXPECT_EQ(o.height, 320);
                       // A counter-clockwise turn moves the top-left corner to the bottom-left.
                       EXPECT_TRUE(bright(o, 10, 310)); // top-left went to bottom-left
                       EXPECT_FALSE(bright(o, 10, 10));
                   }},
        EffectCase{"TurnRight", "videoclip = TurnRight (videoclip)",
                   [](const Gray &o, const Gray &) {
                       EXPECT_EQ(o.width, 240);
                       // A clockwise turn moves the top-left corner to the top-right.
                       EXPECT_TRUE(bright(o, 230, 10));
                       EXPECT_FALSE(bright(o, 10, 10));
                   }},
        EffectCase{"Turn180", "videoclip = Turn180 (videoclip)",
                   [](const Gray &o, const Gray &) {
                       EXPECT_EQ(o.width, 320);
                       // Half a turn moves the top-left corner to the bottom-right of the 320x240
                       // picture.
                       EXPECT_TRUE(bright(o, 310, 230));
                       EXPECT_FALSE(bright(o, 10, 10));
                   }},
        EffectCase{"FlipHorizontal", "videoclip = FlipHorizontal (videoclip)",
                   [](const Gray &o, const Gray &) {
                       // A mirror left to right puts the square at the top-right.
                       EXPECT_TRUE(bright(o, 310, 10));
                       EXPECT_FALSE(bright(o, 10, 10));
                   }},
        EffectCase{"FlipVertical", "videoclip = FlipVertical (videoclip)",
                   [](const Gray &o, const Gray &) {
                       // A mirror top to bottom puts the square at the bottom-left.
                       EXPECT_TRUE(bright(o, 10, 230));
                       EXPECT_FALSE(bright(o, 10, 10));
                   }},
        EffectCase{"AddBorders", "videoclip = AddBorders (videoclip, 8, 4, 16, 6, color=16777215)",
                   [](const Gray &o, const Gray &) {
                       // Width is 8 + 320 + 16 = 344 and height is 4 + 240 + 6 = 250, so the
                       // arguments are read as left, top, right, bottom.
                       EXPECT_EQ(o.width, 344);
                       EXPECT_EQ(o.height, 250);
                       // The right border starts at x 328, so x 330 lies in it.
                       EXPECT_TRUE(bright(o, 330, 120)); // the white border on the right
                       // Shifted by 8 and 4, the square now covers x 8…48 and y 4…44, which holds
                       // (20, 20).
                       EXPECT_TRUE(bright(o, 20, 20));   // the square moved by the borders
                   }},
        EffectCase{"CropFromTheEdges", "videoclip = Crop (videoclip, 20, 10, -100, 0)",
                   [](const Gray &o, const Gray &) {
                       // A negative third argument trims from the right: 320 − 20 − 100 = 200, and
                       // 240 − 10 = 230.
                       EXPECT_EQ(o.width, 200);
                       EXPECT_EQ(o.height, 230);
                       // The square's remaining part, formerly x 20…40 and y 10…40, now starts at
                       // the origin.
                       EXPECT_TRUE(bright(o, 5, 5));
                   }},
        EffectCase{"CropToASize", "videoclip = Crop (videoclip, 0, 0, 100, 50)",
                   [](const Gray &o, const Gray &) {
                       // Positive third and fourth arguments are a size, not a trim.
                       EXPECT_EQ(o.width, 100);
                       EXPECT_EQ(o.height, 50);
                   }},
        EffectCase{"Letterbox", "videoclip = Letterbox (videoclip, 40, 30, x1=20, color=0)",
                   [](const Gray &o, const Gray &s) {
                       // Bars of 40 at the top, 30 at the bottom and 20 on the left must be near
                       // black, while the middle matches the source.
                       EXPECT_LT(o.mean(0, 100, 0, 300, 40), 25);    // top bar over the grey
                       EXPECT_LT(o.mean(0, 100, 210, 300, 240), 25); // bottom bar
                       EXPECT_LT(o.mean(0, 0, 100, 20, 200), 25);    // left bar
                       EXPECT_NEAR(o.mean(0, 100, 100, 300, 200), s.mean(0, 100, 100, 300, 200), 6);
                   }},
        EffectCase{"Blur", "videoclip = Blur (videoclip, 1.58)",
                   [](const Gray &o, const Gray &s) { EXPECT_LT(o.edges(0), s.edges(0) * 0.9); }},
        EffectCase{"BlurNegativeSharpens", "videoclip = Blur (videoclip, -1)",
                   [](const Gray &o, const Gray &s) { EXPECT_GT(o.edges(0), s.edges(0) * 1.1); }},
        EffectCase{"Sharpen", "videoclip = Sharpen (videoclip, 1)",
                   [](const Gray &o, const Gray &s) { EXPECT_GT(o.edges(0), s.edges(0) * 1.1); }},
        EffectCase{"FadeIn", "videoclip = FadeIn (videoclip, 10, color=0, fps=25)",
                   [](const Gray &o, const Gray &s) {
                       // Frame 0 of a 10-frame fade from black is dark; frame 20 is past the fade
                       // and matches the source.
                       EXPECT_LT(o.mean(0, 0, 0, 320, 240), 20);
                       EXPECT_NEAR(o.mean(20, 100, 100, 300, 200), s.mean(20, 100, 100, 300, 200),
                                   6);
                   }},
        EffectCase{"FadeOutToWhite", "videoclip = FadeOut (videoclip, 10, color=16777215, fps=25)",
                   [](const Gray &o, const Gray &s) {
                       // The last frame has faded nearly to white, while frame 0 is still
                       // untouched.
                       EXPECT_GT(o.mean(o.frames.size() - 1, 0, 0, 320, 240), 235);
                       EXPECT_NEAR(o.mean(0, 100, 100, 300, 200), s.mean(0, 100, 100, 300, 200), 6);
                   }},
        EffectCase{"Subtitle",
                   "videoclip = Subtitle (videoclip, \"HELLO\", x=100, y=120, size=40, "
                   "text_color=16777215)",
                   [](const Gray &o, const Gray &s) {
                       // The band y 85…125 lies above the baseline at y 120. Of its 4800 pixels,
                       // more than 200 must change by over 60 levels.
                       int changed = 0;
                       for (int y = 85; y < 125; ++y)
                           for (int x = 100; x < 220; ++x)
                               changed += std::abs(o.at(0, x, y) - s.at(0, x, y)) > 60;
                       EXPECT_GT(changed, 200); // the letters
                       EXPECT_NEAR(o.mean(0, 250, 180, 320, 240), s.mean(0, 250, 180, 320, 240),
                                   4); // nothing far away
                   }},
        EffectCase{"SubtitleOnlyInItsFrames",
                   "videoclip = Subtitle (videoclip, \"HELLO\", x=100, y=120, size=40, "
                   "text_color=16777215, first_frame=10, last_frame=20)",
                   [](const Gray &o, const Gray &s) {
                       // With first_frame 10 and last_frame 20, frames 0 and 30 match the source
                       // and frame 15 is brighter in the text area.
                       EXPECT_NEAR(o.mean(0, 100, 85, 220, 125), s.mean(0, 100, 85, 220, 125), 4);
                       EXPECT_GT(o.mean(15, 100, 85, 220, 125), s.mean(15, 100, 85, 220, 125) + 10);
                       EXPECT_NEAR(o.mean(30, 100, 85, 220, 125), s.mean(30, 100, 85, 220, 125), 4);
                   }},
        EffectCase{"Reverse", "videoclip = Reverse (videoclip)", [](const Gray &o, const Gray &s) {
                       // The conversion may end one frame early (the last frame's length
                       // is not known), so the output's last frame is the source's first
                       // or second.
                       ASSERT_GE(o.frames.size() + 1, s.frames.size());
                       // The numbered clip has luma 10…190, so the source's frame 1 is near 30.
                       const std::size_t last = s.frames.size() - 1;
                       const std::size_t outLast = o.frames.size() - 1;
                       EXPECT_NEAR(o.mean(0, 0, 0, 320, 240), s.mean(last, 0, 0, 320, 240), 6);
                       // The output's last frame is the source's first or second, and so is no
                       // brighter than source frame 1 plus the tolerance.
                       EXPECT_LT(o.mean(outLast, 0, 0, 320, 240), s.mean(1, 0, 0, 320, 240) + 6);
                       // Reversed, each frame must be darker than the one before it.
                       for (std::size_t i = 1; i < o.frames.size(); ++i)
                           EXPECT_LT(o.mean(i, 0, 0, 320, 240), o.mean(i - 1, 0, 0, 320, 240));
                   }}));

// ------------------------------------------------------------------------------------------

struct DubCase {
    const char *name;
    // The script's return line, which chooses the sound.
    QString ret;
    bool clipTone; // 440 Hz of the clip heard
    bool wavTone;  // 880 Hz of the WAV heard
};

void PrintTo(const DubCase &c, std::ostream *os) { *os << c.name; }

class ScriptSound : public ::testing::TestWithParam<DubCase> {};

// The effects line only loads the WAV into `audio`; the return line decides what is heard.
TEST_P(ScriptSound, TakesTheRightSound)
{
    const DubCase &c = GetParam();
    ASSERT_FALSE(wav880().isEmpty());
    const QString dir = scratchDir();
    const QString script =
        writeScript(dir, "audio = WavSource (\"" + wav880() + "\")", {cornerClip()}, c.ret);
    const Converted done = convertScript(script, dir);
    ASSERT_EQ(done.run.result.code, engine::CodeOk) << done.run.result.message.c_str();
    // 0.05 separates a heard tone from an absent one in both directions.
    const double low = toneLevel(done.output, 440), high = toneLevel(done.output, 880);
    EXPECT_EQ(low > 0.05, c.clipTone) << low;
    EXPECT_EQ(high > 0.05, c.wavTone) << high;
    // The sound track is cut to the clip's length.
    EXPECT_NEAR(durationOf(probe(done.output)), 2.0, 0.15);
}

// The clip alone gives 440 Hz, AudioDub swaps in the WAV's 880 Hz, and AudioDubEx must carry both
// tones.
INSTANTIATE_TEST_SUITE_P(
    Returns, ScriptSound,
    ::testing::Values(DubCase{"ClipSound", "return videoclip", true, false},
                      DubCase{"AudioDub", "return AudioDub(videoclip, audio)", false, true},
                      DubCase{"AudioDubEx", "return AudioDubEx(videoclip, audio)", true, true}));

TEST(ScriptJoin, BringsClipsToTheFirstClipsSizeAndSumsTheirLength)
{
    // One second at 160x120 and 30 fps with no tone, so the size, the rate and the sound all
    // differ from the corner clip.
    const QString small =
        lavfiClip("small.mkv", "testsrc2=s=160x120:r=30", 0, 1); // other size, rate, no sound
    ASSERT_FALSE(small.isEmpty());
    const QString dir = scratchDir();
    const Converted done = convertScript(writeScript(dir, "", {cornerClip(), small}), dir);
    ASSERT_EQ(done.run.result.code, engine::CodeOk) << done.run.result.message.c_str();
    // The output takes the first clip's 320x240 at 25 fps, and its length is 2 + 1 = 3 seconds.
    const QJsonObject p = probe(done.output);
    EXPECT_EQ(streamOf(p, "video")["width"].toInt(), 320);
    EXPECT_EQ(streamOf(p, "video")["height"].toInt(), 240);
    EXPECT_EQ(streamOf(p, "video")["r_frame_rate"].toString(), "25/1");
    EXPECT_NEAR(durationOf(p), 3.0, 0.15);
    // The silent clip's second must be filled with silence, so the single audio track also lasts 3
    // seconds.
    EXPECT_EQ(streamCount(p, "audio"), 1); // the silent clip got silence
    EXPECT_NEAR(streamOf(p, "audio")["duration"].toString().toDouble(), 3.0, 0.15);
}

TEST(ScriptProbe, GivesTheScriptsOwnFacts)
{
    const QString dir = scratchDir();
    // Two 2-second clips give 4 seconds; the turn makes 240x320 and a right border of 10 makes
    // 250x320.
    const QString script = writeScript(
        dir, "videoclip = TurnLeft (videoclip)\r\nvideoclip = AddBorders (videoclip, 0, 0, 10, 0)",
        {cornerClip(), cornerClip()});
    engine::MediaInfo info;
    std::string error;
    // The probe runs on the script itself, so the facts come from the script's result and not from
    // its source files.
    ASSERT_EQ(engine::probeMedia(script.toStdString(), info, &error), 0) << error;
    EXPECT_EQ(info.width, 250);
    EXPECT_EQ(info.height, 320);
    EXPECT_NEAR(info.durationSeconds, 4.0, 0.1);
    // max(1, …) keeps a zero denominator from dividing by zero.
    EXPECT_EQ(info.fpsNum / std::max(1, info.fpsDen), 25);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.sampleRate, 44100);
}

// ------------------------------------------------------------------------------------------
// Hostile or broken scripts: the literal text, or a clear error naming the line; never another
// filter, never a crash, nothing left behind.

struct HostileCase {
    // Test name, also printed by PrintTo.
    const char *name;
    std::function<QString(const QString &dir)> script; // writes the script, returns its path
    const char *fragment;                              // "" = converts; else the error names this
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

class ScriptHostile : public ::testing::TestWithParam<HostileCase> {};

// An empty fragment means the script must convert; otherwise it must be refused with that fragment
// in the message.
TEST_P(ScriptHostile, IsDrawnLiterallyOrRefusedClearly)
{
    const HostileCase &c = GetParam();
    ASSERT_FALSE(cornerClip().isEmpty());
    const QString dir = scratchDir();
    // Output goes to its own subfolder, apart from the script, so a refusal can be shown to leave
    // it empty.
    const QString outDir = dir + "/out";
    QDir().mkpath(outDir);
    const QString script = c.script(dir);
    const Converted done = convertScript(script, outDir);
    if (QString(c.fragment).isEmpty()) {
        ASSERT_EQ(done.run.result.code, engine::CodeOk) << done.run.result.message.c_str();
        // No filter was added by the text: the picture keeps its size.
        const QJsonObject p = probe(done.output);
        // An unchanged 320x240 shows that no text in the script acted as a scale filter.
        EXPECT_EQ(streamOf(p, "video")["width"].toInt(), 320);
        EXPECT_EQ(streamOf(p, "video")["height"].toInt(), 240);
    } else {
        // Each refusal is reported as a source that could not be opened.
        EXPECT_EQ(done.run.result.code, engine::CodeSourceOpen);
        EXPECT_NE(done.run.result.message.find(c.fragment), std::string::npos)
            << done.run.result.message;
        // Nothing may be left in the output folder after a refusal, not even a partial file.
        EXPECT_TRUE(folderEntries(outDir).isEmpty())
            << folderEntries(outDir).join(",").toStdString();
    }
}

QString withEffect(const QString &dir, const QString &effect)
{
    return writeScript(dir, effect, {cornerClip()});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptHostile,
    ::testing::Values(
        HostileCase{"SubtitleWithFilterSyntax",
                    [](const QString &d) {
                        // Tripled quotes stand for a quote inside the text; the filter-graph
                        // syntax that follows must be drawn as letters.
                        return withEffect(
                            d, "videoclip = Subtitle (videoclip, \"\"\"a \"b\", c: d; [e] "
                               "'),scale=16:16,drawtext=textfile=/etc/passwd:text=('\"\"\")");
                    },
                    ""},
        HostileCase{"SubtitleWithExpansion",
                    [](const QString &d) {
                        // Expansion sequences in the percent-and-brace form, and the backslash and
                        // percent escapes, must be drawn as written.
                        return withEffect(d, "videoclip = Subtitle (videoclip, \"%{pts} "
                                             "%{eif:1/0:d} %{metadata:x} \\\\ %%\")");
                    },
                    ""},
        HostileCase{"FontWithFilterSyntax",
                    [](const QString &d) {
                        // Filter-graph syntax in the font name must not leak into the graph
                        // either.
                        return withEffect(d, "videoclip = Subtitle (videoclip, \"x\", "
                                             "font=\"Sans:style=Bold',scale=16:16\")");
                    },
                    ""},
        HostileCase{"PathWithQuotes",
                    [](const QString &d) {
                        // The file name holds an apostrophe, double quotes, a comma and brackets.
                        const QString odd = d + "/it's \"odd\", [1].mp4";
                        EXPECT_TRUE(QFile::copy(cornerClip(), odd));
                        const QString text = "File1 = Directshowsource(\"\"\"" + odd +
                                             "\"\"\")\r\nvideoclip = File1\r\nreturn videoclip";
                        EXPECT_TRUE(putBytes(d + "/q.avs", text.toUtf8()));
                        return d + "/q.avs";
                    },
                    ""},
        HostileCase{"OneMegabyteCommentLine",
                    [](const QString &d) { return withEffect(d, "#" + QString(1 << 20, 'x')); },
                    ""},
        HostileCase{
            "OneMegabyteGarbageLine",
            [](const QString &d) { return withEffect(d, "videoclip = " + QString(1 << 20, 'x')); },
            "Line 6:"},
        HostileCase{"UnknownFunction",
                    [](const QString &d) {
                        // An unknown function must be refused by name rather than passed on.
                        return withEffect(d, "videoclip = ImageSource (\"/etc/passwd\")");
                    },
                    "Line 6: the function \"ImageSource\" is not understood"},
        HostileCase{"UnbalancedQuotes",
                    [](const QString &d) {
                        // The missing closing quote must be reported and not read on into later
                        // lines.
                        return withEffect(d, "videoclip = Subtitle (videoclip, \"Hello)");
                    },
                    "Line 6: a quoted text is not closed"},
        HostileCase{"MissingClip",
                    [](const QString &d) {
                        return writeScript(d, "", {cornerClip(), d + "/gone.mp4"});
                    },
                    "Line 3: the file cannot be opened"},
        HostileCase{"MissingWav",
                    [](const QString &d) {
                        return writeScript(d, "audio = WavSource (\"" + d + "/gone.wav\")",
                                           {cornerClip()}, "return AudioDub(videoclip, audio)");
                    },
                    "Line 6: the file cannot be opened"},
        HostileCase{"CropOutsideThePicture",
                    [](const QString &d) {
                        // Starting at x 300, a width of 100 runs past the 320-pixel picture.
                        return withEffect(d, "videoclip = Crop (videoclip, 300, 0, 100, 10)");
                    },
                    "Line 6: Crop asks for 100x10"},
        HostileCase{"ReverseTooLargeForMemory",
                    [](const QString &d) {
                        // The borders make each frame 8000x8000, and Reverse must hold every frame
                        // at once, which goes over the memory limit.
                        return withEffect(d, "videoclip = AddBorders (videoclip, 0, 0, 7680, "
                                             "7760)\r\nvideoclip = Reverse (videoclip)");
                    },
                    "more than the 1024 MiB allowed"}));

TEST(ScriptHostile, ConversionStopsWhenCancelledAndLeavesNothing)
{
    const QString dir = scratchDir();
    const QString script = writeScript(dir, "videoclip = Blur (videoclip, 1)", {cornerClip()});
    engine::CancelToken cancel;
    // The progress callback cancels on its first report, so the run stops early.
    const JobRun run = runEngine(
        jobFor(script, dir + "/out.mp4", kMp4), [&](double) { cancel.cancel(); }, &cancel);
    EXPECT_TRUE(run.result.aborted);
    // A cancelled run must leave no output file behind.
    EXPECT_FALSE(QFileInfo::exists(dir + "/out.mp4"));
}

// ------------------------------------------------------------------------------------------

TEST(ScriptPlayback, PlaysAndJumps)
{
    const QString dir = scratchDir();
    const QString script =
        writeScript(dir, "videoclip = TurnLeft (videoclip)", {cornerClip(), cornerClip()});
    // Two 2-second clips turned left give 240x320 frames lasting 4 seconds.
    engine::PlaybackDecoder decoder;
    decoder.start(script.toStdString(), {0, 0, 0, 0});
    // Opening runs in the background; waitUntil polls until the status leaves Opening.
    ASSERT_TRUE(
        waitUntil([&] { return decoder.status() != engine::PlaybackDecoder::Status::Opening; }));
    ASSERT_EQ(decoder.status(), engine::PlaybackDecoder::Status::Ready) << decoder.errorMessage();
    EXPECT_TRUE(decoder.facts().hasVideo);
    EXPECT_TRUE(decoder.facts().hasAudio);
    EXPECT_NEAR(double(decoder.facts().durationMs), 4000, 100);
    // A non-negative timestamp means a video frame is queued.
    ASSERT_TRUE(waitUntil([&] { return decoder.nextVideoPtsMs() >= 0; }));
    // The frame asked for is the one at 0 ms.
    auto frame = decoder.takeVideoFrame(0);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 240);
    EXPECT_EQ(frame->height, 320);

    // 3000 ms lies within the second clip, so the seek crosses the join.
    decoder.seek(3000);
    ASSERT_TRUE(waitUntil([&] { return decoder.nextVideoPtsMs() >= 0; }));
    // The range allows a frame up to one 25 fps frame (40 ms) before the target, or up to 100 ms
    // after it.
    EXPECT_GE(decoder.nextVideoPtsMs(), 2960);
    EXPECT_LE(decoder.nextVideoPtsMs(), 3100);
    // Stops the background decoding before the decoder goes out of scope.
    decoder.stop();
}

TEST(ScriptPlayback, ReportsAScriptError)
{
    const QString dir = scratchDir();
    // Levels must be refused while the script is opened.
    const QString script = withEffect(dir, "videoclip = Levels (videoclip)");
    engine::PlaybackDecoder decoder;
    decoder.start(script.toStdString(), {});
    ASSERT_TRUE(
        waitUntil([&] { return decoder.status() != engine::PlaybackDecoder::Status::Opening; }));
    EXPECT_EQ(decoder.status(), engine::PlaybackDecoder::Status::Failed);
    // The decoder's error names the script line, just as a conversion error does.
    EXPECT_NE(decoder.errorMessage().find("Line 6"), std::string::npos) << decoder.errorMessage();
}

} // namespace
