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
//   temporary-name-and-rename. Until the mux has its own thread, stages write through one lock
//   (MuxGate in Transcoder.cpp): packets of each stream arrive in order, and the interleaver
//   orders the streams.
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
// Size limit: the mux's byte count is checked after each write; once the limit (less the room
// for the trailer) is reached, the stages stop taking input, queued frames are dropped, no
// stage is flushed, and the trailer is written, as in the single loop.
//
// Range: the trim filters stay in the filter stage; the demux stage's "well past the end" test
// stays where it is. Stream copy stays on the demux thread. Scripts: the script source takes
// the place of demux + decode (it hands decoded frames to the filter stage).
//
// What is built so far: the queue, and two splits behind the QUILLMOOR_PIPELINE=1 environment
// switch (off by default), each a StageThread (StageThread.h): video encoding, fed with filtered
// frames, and the audio stage, fed with packets; demux, video decode and the filters still run
// in the single loop.

#include <cstdlib>
#include <cstring>

namespace qm::engine {

// Whether jobs run pipelined: QUILLMOOR_PIPELINE=1 in the environment. Off by default.
inline bool pipelineEnabled()
{
    const char *v = std::getenv("QUILLMOOR_PIPELINE");
    return v && std::strcmp(v, "1") == 0;
}

} // namespace qm::engine
