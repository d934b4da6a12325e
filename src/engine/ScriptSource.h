#pragma once

#include "engine/CancelToken.h"
#include "engine/ScriptReader.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <memory>
#include <string>

struct AVFrame;

namespace qm::engine {

// What a script's result looks like, known once it is open (before any frame is decoded).
struct ScriptFacts {
    bool hasVideo = false;
    int width = 0;
    int height = 0;
    AVRational sar{1, 1};
    AVRational frameRate{25, 1};
    AVRational videoTimeBase{1, 25};
    int pixelFormat = -1; // AVPixelFormat

    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
    int sampleFormat = -1; // AVSampleFormat
    AVRational audioTimeBase{1, 44100};

    double durationSeconds = 0;
};

// Decoded frames of a script: each clip is demuxed and decoded here and fed into one filter
// graph that joins the clips and applies the effects; frames come out in time order.
class ScriptSource {
public:
    enum class Frame { None, Video, Audio };

    ScriptSource();
    ~ScriptSource();
    ScriptSource(const ScriptSource &) = delete;
    ScriptSource &operator=(const ScriptSource &) = delete;

    // Reads the script, opens its clips and sets the graph up. Throws EngineFailure (a script
    // error names the line); `cancel` must outlive the source.
    void open(const std::string &path, const CancelToken &cancel);
    const ScriptFacts &facts() const;
    // The next frame in time order (timestamps in the facts' time bases, from 0), or None at
    // the end. Throws EngineFailure, also when cancelled.
    Frame next(AVFrame *frame);
    // Runs the script again from its start and skips what lies before `seconds`.
    void restart(double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qm::engine
