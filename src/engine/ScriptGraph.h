#pragma once

#include "engine/ScriptReader.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <string>
#include <utility>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;

namespace qm::engine {

// Builds a filter graph one filter at a time through the API: every value (a subtitle, a path,
// a colour) is set as an option of its filter, never written into a filter-graph text, so no
// value can add a filter or name a file.
class FilterGraphBuilder {
public:
    using Options = std::vector<std::pair<const char *, std::string>>;

    explicit FilterGraphBuilder(AVFilterGraph *graph) : m_graph(graph) {}
    // Adds and initialises a filter; a failure names the script line (0 = none).
    AVFilterContext *add(const char *filter, const Options &options, int line);
    void link(AVFilterContext *from, unsigned fromPad, AVFilterContext *to, unsigned toPad,
              int line);

private:
    AVFilterGraph *m_graph;
    int m_count = 0;
};

// The open end of a chain: the filter whose output pad the next filter takes.
struct ChainEnd {
    AVFilterContext *filter = nullptr;
    unsigned pad = 0;
};

// What the joined clip looks like at a point of the effect chain (for checks and sizes that
// the effects need before the graph runs).
struct ClipShape {
    int width = 0;
    int height = 0;
    int pixelFormat = -1;
    AVRational rate{25, 1};
    double seconds = 0;
    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
};

// Most a Reverse may hold in memory (the clip from the effect on, pictures and sound).
constexpr long long kReverseBytesMost = 1024LL * 1024 * 1024;
// What a 720p conversion holds besides the reversed frames, counted against that limit.
constexpr long long kConversionBytes = 256LL * 1024 * 1024;

// Adds the filters of one effect after `video` (and `audio`, when the shape has sound) and
// moves both ends on. Throws EngineFailure naming the effect's line.
void addEffect(FilterGraphBuilder &graph, const ScriptEffect &effect, ChainEnd &video,
               ChainEnd &audio, ClipShape &shape);

// "0xRRGGBB" for a colour number.
std::string colourText(double colour);

} // namespace qm::engine
