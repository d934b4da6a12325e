#pragma once

// How one job runs on several threads (the pipelined run).
//
// The single loop (Transcoder.cpp) reads a packet, decodes it, filters the frames, encodes them
// and hands the packets to the muxer, all on one thread; only the codecs run threads of their
// own. The pipelined run cuts that loop into stages joined by bounded queues:
//
//   demux ──packets──> video decode ──frames──> video filter/scale ──frames──> video encode ─┐
//     │                                                                                       ├─>
//     mux └────packets──> audio decode + filter + encode (cheap: one stage) ─────────packets─────┘
//
// - demux: av_read_frame, the timeline mender for joined MPEG, the range end test on packet
//   times (a stream is done 2 s past the end), stream copy (copied packets go straight to the
//   mux: copying costs nothing worth a thread).
// - video decode: the decoder, its damaged-data count (the warning is given once, by the stage
//   that owns the job's observer).
// - video filter/scale: the filter graph (trim, scale, pad, setsar, fps, format); it is rebuilt
//   when the decoded frames change size, as today. Progress is reported here: a frame's output
//   time is known once it leaves the filters, so progress stays what the single loop reports.
// - video encode: the encoder; its packets go to the mux.
// - audio: decode, filters and encoder together (a few percent of a core).
// - mux: av_interleaved_write_frame, the byte count for the size limit, the output file's
//   temporary-name-and-rename. It has no thread of its own: the stage that has a packet writes
//   it under one lock (m_muxLock in Transcoder.cpp); packets of each stream arrive in order,
//   and the interleaver orders the streams. Writing costs a few percent of one stage's time
//   (the "mux" figure below), less than a hand-over to another thread would save.
//
// Queues (BoundedQueue.h) hold a few items, bounded by count and by bytes (a frame's size is
// the sum of its buffers), so a 4K frame queue holds fewer frames than a 720p one and memory
// stays flat: a slow stage makes the stages before it wait (back-pressure), nothing grows.
// push blocks while full, pop blocks while empty; close() lets the consumer drain what is
// queued and then ends it (end of input); cancel() ends both sides at once and drops what is
// queued. Waits also look at the job's CancelToken every few milliseconds, so an abort from any
// thread wakes every stage promptly.
//
// Errors: a stage catches its EngineFailure, keeps it and cancels its queues; the stage before
// it sees its push refused and the job ends with the kept failure, the same message as the
// single loop gives. Cleaning up stops every stage thread before any codec is freed.
//
// Size limit: the mux's byte count is checked before each write; a packet that would pass the
// limit (less the room for the trailer) is not written, the stages stop taking input, queued
// frames are dropped, no stage is flushed, and the trailer is written, as in the single loop.
//
// Range: the trim filters stay in the filter stage; the demux stage's "well past the end" test
// stays where it is. Stream copy stays on the demux thread. Scripts: the script source takes
// the place of demux + decode (it hands decoded frames to the filter stage).
//
// Which stages get a thread is chosen per job (planStages below): the threads pay only where
// a video is encoded and the job has at least two cores to itself. A sound-only job stays in
// the single loop (demuxing costs next to nothing, so a thread would only add hand-overs), and
// so does a job that shares the machine with other conversions at one core each: its codecs
// and the other jobs already fill the cores.
//
// Codec threads: with the decoder on a thread of its own, decoding overlaps the encoder
// anyway, so the decoder takes half the job's cores (frame threads cost memory and delay).
// The encoder keeps the job's share, and so do the filters' slice threads.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qm::engine {

enum class PipelineSwitch {
    Auto, // the choice below
    Off,  // QUILLMOOR_PIPELINE=0: the single loop (benchmarks, comparisons)
    On,   // QUILLMOOR_PIPELINE=1: every stage that exists in the job gets its thread (tests)
};

inline PipelineSwitch pipelineSwitch()
{
    const char *v = std::getenv("QUILLMOOR_PIPELINE");
    if (v && std::strcmp(v, "0") == 0)
        return PipelineSwitch::Off;
    if (v && std::strcmp(v, "1") == 0)
        return PipelineSwitch::On;
    return PipelineSwitch::Auto;
}

struct StagePlan {
    bool videoDecode = false; // the video decoder on its own thread (a file, not a script)
    bool videoFilter = false; // the video filters on their own thread
    bool videoEncode = false; // the video encoder on its own thread
    bool audio = false;       // the sound's decoder, filters and encoder on their own thread
    int decodeThreads = -1;   // the video decoder's codec threads (-1: the job's)

    bool any() const { return videoDecode || videoFilter || videoEncode || audio; }
};

struct StageInputs {
    bool videoEncoded = false; // the job decodes and encodes a video stream
    bool audioEncoded = false; // ... a sound stream
    bool fromScript = false;   // frames come decoded from a script, not from a demuxer
    int jobThreads = 0;        // the job's codec threads (0: every core)
    unsigned cores = 1;        // the machine's cores
};

// What each stage of a finished job did: the most its queue held against its bounds, and the
// CPU time of the stage's own thread (codec threads not counted). "demux" is the job's own
// thread: in the single loop, all of the work outside the codecs' threads. "mux" is the time
// spent in the muxer, on whichever thread wrote (so it is also in that thread's figure).
struct StageFigures {
    std::string name;
    std::size_t boundCount = 0, boundBytes = 0; // 0 for the demux loop (no queue)
    std::size_t highCount = 0, highBytes = 0;
    double cpuSeconds = 0;
};
using StageReportSink = std::function<void(const std::vector<StageFigures> &)>;
// Tests and benchmarks: called at the end of every job, from the job's thread. Empty: none.
void setStageReportSink(StageReportSink sink);
void reportStages(const std::vector<StageFigures> &figures);
// Whether a sink is set: the figures that cost time per packet are measured only then.
bool stageReportWanted();
// The CPU time the calling thread has used, in seconds.
double threadCpuSeconds();

inline StagePlan planStages(const StageInputs &in, PipelineSwitch sw)
{
    StagePlan plan;
    if (sw == PipelineSwitch::Off)
        return plan;
    const int share = in.jobThreads > 0 ? in.jobThreads : int(in.cores);
    if (sw == PipelineSwitch::Auto && (!in.videoEncoded || share < 2))
        return plan;
    plan.videoDecode = in.videoEncoded && !in.fromScript;
    plan.videoFilter = in.videoEncoded;
    plan.videoEncode = in.videoEncoded;
    plan.audio = in.audioEncoded && !in.fromScript;
    if (plan.videoDecode)
        plan.decodeThreads = std::max(1, share / 2);
    return plan;
}

} // namespace qm::engine
