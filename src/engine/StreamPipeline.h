#pragma once

#include "engine/EngineFailure.h"
#include "engine/TranscodePlan.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct AVBSFContext;
struct AVCodec;
struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace qm::engine {

struct PipelineSettings {
    int threads = 0;         // codec threads, 0 = one per core
    int decodeThreads = -1;  // the decoder's threads when not `threads` (-1: `threads`)
    double startSeconds = 0; // range in source timestamps (seconds)
    double endSeconds = 0;   // +inf = to the end
    bool globalHeader = false;
    // The sound's time stamps may leave small gaps or overlaps (pieces of a joined file): fill
    // them with silence or drop the overlap, so the sound stays continuous and in step.
    bool continuousAudio = false;
    // With continuousAudio, the output's length in seconds when known (0 = unknown): the sound
    // starts at 0 and lasts that long, silent where the source had none (pieces without sound
    // at the start or end of a joined file).
    double continuousLength = 0;
};

// One source stream on its way to the output: copied packet by packet, or decoded, filtered
// (range trim, size, aspect, frame rate, sample rate, channels, sample format) and encoded.
class StreamPipeline {
public:
    using PacketSink = std::function<void(AVPacket *)>;
    using FrameTime = std::function<void(double outSeconds)>;
    // Takes a filtered frame (its data may be moved out) instead of the encoder; nullptr ends
    // the input where the encoder would be drained.
    using FrameHandoff = std::function<void(AVFrame *)>;

    explicit StreamPipeline(AVMediaType type) : m_type(type) {}
    ~StreamPipeline() { close(); }
    StreamPipeline(const StreamPipeline &) = delete;
    StreamPipeline &operator=(const StreamPipeline &) = delete;

    void attachInput(AVFormatContext *in, int streamIndex);
    // Frames that come decoded (a script's output) instead of a demuxed stream: their time
    // base and pixel or sample format. Such a stream is always encoded.
    void attachFrames(AVRational timeBase, int format);
    // Passes one decoded frame (pts in the attached time base) to the filters and encoder.
    void pushFrame(AVFrame *frame, const PacketSink &sink, const FrameTime &onFrame)
    {
        filterFrame(frame, sink, onFrame);
    }
    // Adds the output stream to `out` and opens the decoder, filters and encoder the plan asks
    // for. Throws EngineFailure.
    void openOutput(AVFormatContext *out, const TranscodePlan &plan,
                    const PipelineSettings &settings);
    std::vector<std::string> takeWarnings() { return std::exchange(m_warnings, {}); }

    AVMediaType mediaType() const { return m_type; }
    bool active() const { return m_outStream != nullptr; }
    bool isCopy() const { return m_copy; }
    int inputIndex() const { return m_inIndex; }
    AVStream *outputStream() const { return m_outStream; }
    bool done() const { return m_done; }
    void markDone() { m_done = true; }
    bool copyStarted() const { return m_copyStarted; }
    void setCopyStarted() { m_copyStarted = true; }
    long long framesOut() const { return m_framesOut; }

    // Decodes one packet and passes the frames on; returns the number of decode errors met
    // (damaged data is skipped). Encoded packets go to `sink`.
    int decode(AVPacket *pkt, const PacketSink &sink, const FrameTime &onFrame);
    // Passes a copied packet (timestamps in the source stream's time base) to `sink`, through
    // the bitstream filter the output container needs, in the output time base.
    void copyPacket(AVPacket *pkt, const PacketSink &sink);
    // With a hand-off set, filtered frames go to it and not to the encoder: an encoder on its
    // own thread takes them and calls encodeFrame there.
    void setEncodeHandoff(FrameHandoff handoff) { m_handoff = std::move(handoff); }
    // With a decode hand-off set, decoded frames go to it and not to the filters: a filter
    // stage on its own thread takes them and calls pushFrame there, and endFilters at the end
    // (flush then drains only the decoder and hands over nullptr).
    void setDecodeHandoff(FrameHandoff handoff) { m_decodeHandoff = std::move(handoff); }
    // The filters' and the encoder's part of flush, for a filter stage on its own thread.
    void endFilters(const PacketSink &sink, const FrameTime &onFrame);
    // Encodes one filtered frame (nullptr drains the encoder); packets go to `sink`.
    void encodeFrame(AVFrame *frame, const PacketSink &sink) { encode(frame, sink); }
    const std::string &lastDecodeError() const { return m_lastDecodeError; }
    // Drains decoder, filters and encoder at the end of the input.
    void flush(const PacketSink &sink, const FrameTime &onFrame);
    void close();

private:
    void openCopyFilter(AVFormatContext *out);
    void openDecoder(const PipelineSettings &settings);
    void tagHevcForApple(AVFormatContext *out);
    void openEncoder(const AVCodec *enc,
                     const std::function<void(AVCodecContext *, bool)> &configure,
                     const char *refused, const std::string &what, const char *fallbackWarning);
    void openVideoEncoder(const TranscodePlan &plan, const PipelineSettings &settings);
    void openAudioEncoder(const TranscodePlan &plan, const PipelineSettings &settings);
    void buildGraph(const AVFrame *frame);
    bool graphMatches(const AVFrame *frame) const;
    void filterFrame(AVFrame *frame, const PacketSink &sink, const FrameTime &onFrame);
    void passDecoded(AVFrame *frame, const PacketSink &sink, const FrameTime &onFrame);
    void drainFilters(const PacketSink &sink, const FrameTime &onFrame);
    void encode(AVFrame *frame, const PacketSink &sink);

    AVMediaType m_type;
    AVFormatContext *m_in = nullptr;
    int m_inIndex = -1;
    AVStream *m_inStream = nullptr;
    bool m_frameInput = false;
    AVRational m_inTimeBase{1, 1};
    int m_inFormat = -1;
    AVStream *m_outStream = nullptr;
    bool m_copy = false;
    // Set by the stage that filters this stream, read by the demux loop.
    std::atomic<bool> m_done{false};
    bool m_copyStarted = false;
    bool m_filterEof = false;
    // Where the video ends, in the filter input's time base: the last frame's time plus its
    // length, so the frame-rate filter keeps the last frame when the input closes.
    int64_t m_lastPts = AV_NOPTS_VALUE;
    int64_t m_frameStep = 0;

    AVBSFContext *m_bsf = nullptr;
    AVCodecContext *m_dec = nullptr;
    AVCodecContext *m_enc = nullptr;
    AVFilterGraph *m_graph = nullptr;
    AVFilterContext *m_src = nullptr;
    AVFilterContext *m_sink = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_filtered = nullptr;
    AVPacket *m_packet = nullptr;

    // What the graph was built for, to rebuild it when the decoded frames change.
    int m_graphWidth = 0, m_graphHeight = 0, m_graphFormat = -1;
    int m_graphRate = 0, m_graphChannels = 0;

    PipelineSettings m_settings;
    FrameHandoff m_handoff;
    FrameHandoff m_decodeHandoff;
    int m_pictureHeight = 0;
    std::atomic<long long> m_framesOut{0};
    std::string m_lastDecodeError;
    std::vector<std::string> m_warnings;
};

} // namespace qm::engine
