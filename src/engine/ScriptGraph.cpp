/*
 * Turns one parsed script effect at a time into libavfilter filters. FilterGraphBuilder creates
 * each filter in its graph, sets every value as a filter option, initialises the filter and links
 * it. addEffect picks the filters for an effect, appends them after the current video and audio
 * chain ends and moves those ends on. A ClipShape travels with the chain and is updated whenever
 * an effect changes the picture size, so each later effect checks its values against the size it
 * will really receive. Every failure throws EngineFailure, naming the script line when there is
 * one.
 */
#include "engine/ScriptGraph.h"

#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"
#include "engine/EngineLog.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm::engine {

namespace {

[[noreturn]] void failAt(int line, const std::string &what)
{
    if (line > 0)
        throw EngineFailure(CodeSourceOpen, "The script cannot be run.",
                            "Line " + std::to_string(line) + ": " + what);
    throw EngineFailure(CodeProcessing, "The script's filters cannot be set up.", what);
}

// Fixed six decimals for float options, e.g. 1/4096 gives "0.000244".
std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// Rounds to the nearest whole number, halves away from zero: 17.5 gives "18".
std::string whole(double v) { return std::to_string(std::llround(v)); }

// Script files are 8-bit text: a subtitle that is not UTF-8 is taken as Latin-1.
std::string asUtf8(const std::string &s)
{
    std::size_t i = 0;
    bool valid = true;
    // The whole string is checked as UTF-8 first; only a string that fails the check is re-encoded
    // below.
    while (i < s.size() && valid) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Sequence length from the lead byte: 0xxxxxxx stands alone, 110xxxxx takes one more byte,
        // 1110xxxx two and 11110xxx three; any other lead (a stray continuation byte, or 0xF8 and
        // up) gives -1.
        const int more = c < 0x80         ? 0
                         : (c >> 5) == 6  ? 1
                         : (c >> 4) == 14 ? 2
                         : (c >> 3) == 30 ? 3
                                          : -1;
        // A bad lead, or a sequence that would run past the end, stops the scan as invalid; the
        // extra 1 added for a single byte keeps this test from ever firing on plain ASCII.
        if (more < 0 || i + more >= s.size() + (more == 0 ? 1 : 0)) {
            valid = more == 0;
            break;
        }
        // Each following byte must be a continuation byte, 10xxxxxx.
        for (int k = 1; k <= more && valid; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        i += more + 1;
    }
    if (valid)
        return s;
    // Latin-1 bytes 0x80 to 0xFF become two-byte sequences: 0xE9 becomes 0xC3 0xA9.
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Returns the number of the named argument, or fallback when the script did not give that name.
double numberOr(const ScriptEffect &e, const char *name, double fallback)
{
    const ScriptArgument *a = e.find(name);
    return a ? a->number : fallback;
}

// A 3x3 kernel as the outer product of (s, 64 - 2s, s): s = 16 x amount, so 1 gives
// (1/4, 1/2, 1/4) in each direction and a negative amount sharpens.
std::string blurMatrix(double amount)
{
    // The row always sums to s + (64 - 2s) + s = 64, so the nine products always sum to 4096,
    // which the 1/4096 divisor in Blur cancels. Example: amount -1 gives side -16 and the row
    // (-16, 96, -16).
    const long side = std::lround(amount * 16);
    const long centre = 64 - 2 * side;
    const long row[3] = {side, centre, side};
    std::string m;
    for (long a : row)
        for (long b : row)
            m += (m.empty() ? "" : " ") + std::to_string(a * b);
    return m;
}

} // namespace

// Rounds to a whole number and writes six hex digits: 16776960 gives "0xFFFF00" and 255 gives
// "0x0000FF".
std::string colourText(double colour)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06lX", static_cast<unsigned long>(std::llround(colour)));
    return buf;
}

// Creates the filter inside the builder's graph, sets each option on it, then initialises it; the
// returned context belongs to the graph and is freed with it.
AVFilterContext *FilterGraphBuilder::add(const char *filter, const Options &options, int line)
{
    const AVFilter *f = avfilter_get_by_name(filter);
    if (!f)
        failAt(line, std::string("the filter ") + filter + " is not in this FFmpeg build.");
    const std::string name = (line > 0 ? "line" + std::to_string(line) : std::string("join")) +
                             "_" + filter + "_" + std::to_string(++m_count);
    AVFilterContext *ctx = avfilter_graph_alloc_filter(m_graph, f, name.c_str());
    if (!ctx)
        throw EngineFailure(CodeProcessing, "Out of memory.", "Cannot add a filter.");
    for (const auto &[key, value] : options) {
        // AV_OPT_SEARCH_CHILDREN lets a key reach the filter's own private options as well as the
        // generic ones.
        const int rc = av_opt_set(ctx, key, value.c_str(), AV_OPT_SEARCH_CHILDREN);
        if (rc < 0)
            failAt(line, std::string("the value of ") + key + " does not suit " + filter + ": " +
                             ffmpegError(rc) + ".");
    }
    // Drains what was logged earlier, so that the text taken after init is only what this filter
    // logged.
    takeLoggedErrors();
    // All options are already set, so no argument string is passed.
    const int rc = avfilter_init_str(ctx, nullptr);
    if (rc < 0) {
        const std::string logged = takeLoggedErrors();
        // Prefers the text logged during init and falls back to the error code's text when nothing
        // was logged.
        failAt(line, std::string("the ") + filter + " filter refused its values: " +
                         (logged.empty() ? ffmpegError(rc) : logged) + ".");
    }
    return ctx;
}

void FilterGraphBuilder::link(AVFilterContext *from, unsigned fromPad, AVFilterContext *to,
                              unsigned toPad, int line)
{
    // Joins output pad fromPad of from to input pad toPad of to.
    const int rc = avfilter_link(from, fromPad, to, toPad);
    if (rc < 0)
        failAt(line, "filters cannot be linked: " + ffmpegError(rc) + ".");
}

void addEffect(FilterGraphBuilder &graph, const ScriptEffect &e, ChainEnd &video, ChainEnd &audio,
               ClipShape &shape)
{
    const int line = e.line;
    const std::string &f = e.function;
    // then and thenAudio each add one filter after the current end and make it the new end, so
    // consecutive calls build a straight chain; thenAudio adds nothing when the clip has no sound
    // and leaves the audio end as it was.
    auto then = [&](const char *filter, const FilterGraphBuilder::Options &options) {
        AVFilterContext *ctx = graph.add(filter, options, line);
        graph.link(video.filter, video.pad, ctx, 0, line);
        video = {ctx, 0};
    };
    auto thenAudio = [&](const char *filter, const FilterGraphBuilder::Options &options) {
        if (!shape.hasAudio)
            return;
        AVFilterContext *ctx = graph.add(filter, options, line);
        graph.link(audio.filter, audio.pad, ctx, 0, line);
        audio = {ctx, 0};
    };
    auto at = [&](std::size_t i) { return e.positional[i].number; };
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(shape.pixelFormat));
    // Chroma subsampling steps, e.g. 2 and 2 for yuv420p, 1 and 1 for yuv444p; 1 when the format
    // is unknown.
    const int evenW = desc ? (1 << desc->log2_chroma_w) : 1;
    const int evenH = desc ? (1 << desc->log2_chroma_h) : 1;
    // A missing or zero frame rate counts as 25 fps in every frame and time sum below.
    const double fps = av_q2d(shape.rate) > 0 ? av_q2d(shape.rate) : 25.0;

    if (f == "TurnLeft" || f == "TurnRight") {
        then("transpose", {{"dir", f == "TurnLeft" ? "cclock" : "clock"}});
        // A quarter turn swaps the sides for the effects that follow.
        std::swap(shape.width, shape.height);
    } else if (f == "Turn180") {
        // A horizontal plus a vertical flip is a half turn, so the shape is unchanged.
        then("hflip", {});
        then("vflip", {});
    } else if (f == "FlipHorizontal") {
        then("hflip", {});
    } else if (f == "FlipVertical") {
        then("vflip", {});
    } else if (f == "Reverse") {
        // Estimates the memory held: every frame at its unpadded size plus 4 bytes per sample and
        // channel. Example: 10 s of 1280x720 yuv420p at 25 fps is 250 x 1,382,400 bytes, 48 kHz
        // stereo adds 3,840,000, and the 256 MiB on top makes about 589 MiB, under the 1024 MiB
        // limit.
        const double frames = std::ceil(shape.seconds * fps);
        const long long picture =
            std::max(0, av_image_get_buffer_size(AVPixelFormat(shape.pixelFormat), shape.width,
                                                 shape.height, 1));
        const long long sound =
            shape.hasAudio ? (long long)(shape.seconds * shape.sampleRate) * shape.channels * 4 : 0;
        // What the conversion itself holds (decoders, encoder, queues) comes on top.
        const long long need = (long long)frames * picture + sound + kConversionBytes;
        if (need > kReverseBytesMost)
            failAt(line, "Reverse keeps the whole clip in memory: this one needs about " +
                             std::to_string(need / (1024 * 1024)) + " MiB, more than the " +
                             std::to_string(kReverseBytesMost / (1024 * 1024)) +
                             " MiB allowed. Reverse a shorter or smaller clip.");
        then("reverse", {});
        thenAudio("areverse", {});
    } else if (f == "AddBorders") {
        const int l = int(at(0)), t = int(at(1)), r = int(at(2)), b = int(at(3));
        // The new size is rounded down to the chroma step: at 1920 wide in yuv420p, borders 3 and
        // 4 give 1927, rounded to 1926, so the right border becomes 3; borders 1 and 0 give 1921,
        // rounded to 1920, which no longer holds picture plus left border, so the check below
        // fails.
        const int w = (shape.width + l + r) / evenW * evenW;
        const int h = (shape.height + t + b) / evenH * evenH;
        if (w > 16384 || h > 16384)
            failAt(line, "AddBorders makes the picture larger than 16384 pixels.");
        if (w < shape.width + l || h < shape.height + t)
            failAt(line, "AddBorders: the borders must add up to an even number of pixels in "
                         "each direction.");
        const ScriptArgument *c = e.find("color");
        // pad places the old picture at (l, t) inside the new size; colour 0 is used when none is
        // given.
        then("pad", {{"width", std::to_string(w)},
                     {"height", std::to_string(h)},
                     {"x", std::to_string(l)},
                     {"y", std::to_string(t)},
                     {"color", colourText(c ? c->number : 0)}});
        shape.width = w;
        shape.height = h;
    } else if (f == "Crop") {
        const int l = int(at(0)), t = int(at(1));
        // A width or height of 0 or less is measured back from the right or bottom edge: in a
        // 1920-wide picture, left 10 and width -10 give 1920 - 10 - 10 = 1900.
        const int w = at(2) > 0 ? int(at(2)) : shape.width - l + int(at(2));
        const int h = at(3) > 0 ? int(at(3)) : shape.height - t + int(at(3));
        // The rectangle must lie wholly inside the current picture.
        if (w <= 0 || h <= 0 || l + w > shape.width || t + h > shape.height)
            failAt(line, "Crop asks for " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                             std::to_string(l) + "," + std::to_string(t) + ", outside the " +
                             std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                             " picture.");
        // exact=1 keeps crop from rounding odd offsets and sizes to the chroma step, so the shape
        // recorded below matches what crop puts out.
        then("crop", {{"out_w", std::to_string(w)},
                      {"out_h", std::to_string(h)},
                      {"x", std::to_string(l)},
                      {"y", std::to_string(t)},
                      {"exact", "1"}});
        shape.width = w;
        shape.height = h;
    } else if (f == "Letterbox") {
        const int top = int(at(0)), bottom = int(at(1));
        const int x1 = int(numberOr(e, "x1", 0)), x2 = int(numberOr(e, "x2", 0));
        if (top + bottom > shape.height || x1 + x2 > shape.width)
            failAt(line, "Letterbox: the bars are larger than the picture.");
        const std::string colour = colourText(numberOr(e, "color", 0));
        // Each bar is a filled drawbox painted over the picture, so the shape keeps its size; a
        // bar of zero width or height adds no filter.
        auto bar = [&](int x, int y, int w, int h) {
            if (w > 0 && h > 0)
                then("drawbox", {{"x", std::to_string(x)},
                                 {"y", std::to_string(y)},
                                 {"w", std::to_string(w)},
                                 {"h", std::to_string(h)},
                                 {"color", colour},
                                 {"t", "fill"}});
        };
        // Top, bottom, left (x1 wide) and right (x2 wide) bars, in that order; where bars overlap
        // the same colour is painted twice.
        bar(0, 0, shape.width, top);
        bar(0, shape.height - bottom, shape.width, bottom);
        bar(0, 0, x1, shape.height);
        bar(shape.width - x2, 0, x2, shape.height);
    } else if (f == "Blur") {
        const std::string m = blurMatrix(at(0));
        FilterGraphBuilder::Options o;
        static const char *keys[3][3] = {
            {"0m", "0rdiv", "0bias"}, {"1m", "1rdiv", "1bias"}, {"2m", "2rdiv", "2bias"}};
        // The same kernel and 1/4096 divisor go to planes 0 to 2, so luma and chroma are blurred
        // alike.
        for (int p = 0; p < 3; ++p) {
            o.push_back({keys[p][0], m});
            o.push_back({keys[p][1], num(1.0 / 4096.0)});
        }
        then("convolution", o);
    } else if (f == "Sharpen") {
        // Unsharp over 3x3: in + k (in - mean3) matches a (-a/4, 1 + a/2, -a/4) kernel at
        // k = 3a/4.
        const std::string k = num(std::clamp(0.75 * at(0), -2.0, 5.0));
        // Amount 1 gives k = 0.75, used for luma and chroma alike.
        then("unsharp", {{"luma_msize_x", "3"},
                         {"luma_msize_y", "3"},
                         {"luma_amount", k},
                         {"chroma_msize_x", "3"},
                         {"chroma_msize_y", "3"},
                         {"chroma_amount", k}});
    } else if (f == "FadeIn" || f == "FadeOut") {
        // Fewer than one frame adds no filter, so FadeIn(videoclip, 0) leaves the clip unchanged.
        const double frames = at(0);
        if (frames < 1)
            return;
        const std::string colour = colourText(numberOr(e, "color", 0));
        // The sound fades over the same time as the picture: 25 frames at 25 fps give 1 second.
        const double length = frames / fps;
        if (f == "FadeIn") {
            // The picture fade counts frames from the first one; the sound fade uses seconds.
            then("fade", {{"type", "in"},
                          {"start_frame", "0"},
                          {"nb_frames", whole(frames)},
                          {"color", colour}});
            thenAudio("afade", {{"type", "in"}, {"start_time", "0"}, {"duration", num(length)}});
        } else {
            // Fully faded by the last frame: the fade ends one frame before the clip does.
            const double start = std::max(0.0, shape.seconds - (frames + 1) / fps);
            // Example: a 10 s clip with 25 frames at 25 fps starts at 10 - 26/25 = 8.96 s and ends
            // at 9.96 s; a clip shorter than the fade starts it at 0.
            then("fade", {{"type", "out"},
                          {"start_time", num(start)},
                          {"duration", num(length)},
                          {"color", colour}});
            thenAudio("afade",
                      {{"type", "out"}, {"start_time", num(start)}, {"duration", num(length)}});
        }
    } else if (f == "Subtitle") {
        // Defaults: size 18, x 8, and y equal to the size, which puts the baseline one font size
        // down.
        const double size = numberOr(e, "size", 18);
        const double x = numberOr(e, "x", 8);
        const double y = numberOr(e, "y", size); // the baseline, as the script language has it
        const ScriptArgument *font = e.find("font");
        FilterGraphBuilder::Options o = {
            {"text", asUtf8(e.positional[0].text)},
            {"expansion", "none"},
            {"font", font ? asUtf8(font->text) : std::string("Arial")},
            {"fontsize", whole(size)},
            {"fontcolor", colourText(numberOr(e, "text_color", 0xFFFF00))},
            {"x", whole(x)},
            {"y", whole(y) + "-ascent"},
        };
        // n counts frames from 0: last_frame gives an inclusive range such as between(n,10,50),
        // first_frame alone gives gte(n,10), and neither shows the text on every frame.
        const long long first = std::llround(numberOr(e, "first_frame", 0));
        const ScriptArgument *last = e.find("last_frame");
        if (last)
            o.push_back({"enable", "between(n," + std::to_string(first) + "," +
                                       std::to_string(std::llround(last->number)) + ")"});
        else if (first > 0)
            o.push_back({"enable", "gte(n," + std::to_string(first) + ")"});
        then("drawtext", o);
    } else {
        // Any other function name throws, naming the effect's line.
        failAt(line, "the function " + f + " is not understood.");
    }
}

} // namespace qm::engine
