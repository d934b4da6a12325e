#include "engine/TimelineMender.h"

#include "engine/SourcePath.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

namespace qm::engine {

namespace {

constexpr int64_t kBackwardTolerance = AV_TIME_BASE / 10;  // 0.1 s
constexpr int64_t kForwardThreshold = 10LL * AV_TIME_BASE; // 10 s
// How far apart in time a muxer places the packets of different streams at one spot of the file.
constexpr int64_t kInterleave = AV_TIME_BASE; // 1 s

int64_t toMicro(int64_t ts, AVRational tb) { return av_rescale_q(ts, tb, AV_TIME_BASE_Q); }

struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

int interruptCallback(void *opaque)
{
    const auto *cancel = static_cast<const CancelToken *>(opaque);
    return cancel && cancel->isCancelled() ? 1 : 0;
}

InputPtr openInput(const std::string &path, const CancelToken *cancel)
{
    AVFormatContext *fmt = avformat_alloc_context();
    if (!fmt)
        return nullptr;
    fmt->interrupt_callback = {interruptCallback, const_cast<CancelToken *>(cancel)};
    if (avformat_open_input(&fmt, ffmpegUrl(path).c_str(), nullptr, nullptr) < 0)
        return nullptr;
    InputPtr in(fmt);
    if (avformat_find_stream_info(fmt, nullptr) < 0)
        return nullptr;
    return in;
}

// The stream the quick look follows: the main video stream, else the first audio stream.
int followedStream(AVFormatContext *in)
{
    const int v = bestVideoStream(in);
    return v >= 0 ? v : av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

// Reads the first decoding time stamp of `stream` at a few byte positions spread over the file:
// a drop from one position to the next means the time stamps start again somewhere between.
bool seemsToJump(AVFormatContext *in, int stream)
{
    constexpr int kPositions = 24;
    constexpr int kPacketsPerLook = 400;
    const int64_t size = in->pb ? avio_size(in->pb) : -1;
    if (size <= 0 || stream < 0)
        return false;
    const AVRational tb = in->streams[stream]->time_base;
    AVPacket *pkt = av_packet_alloc();
    int64_t previous = AV_NOPTS_VALUE;
    bool jumps = false;
    for (int i = 0; i < kPositions && !jumps; ++i) {
        if (av_seek_frame(in, -1, size * i / kPositions, AVSEEK_FLAG_BYTE) < 0)
            break;
        int64_t ts = AV_NOPTS_VALUE;
        for (int n = 0; n < kPacketsPerLook && ts == AV_NOPTS_VALUE; ++n) {
            if (av_read_frame(in, pkt) < 0)
                break;
            if (pkt->stream_index == stream)
                ts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
            av_packet_unref(pkt);
        }
        if (ts == AV_NOPTS_VALUE)
            continue;
        const int64_t t = toMicro(ts, tb);
        if (previous != AV_NOPTS_VALUE &&
            (t + kBackwardTolerance < previous || t > previous + kForwardThreshold))
            jumps = true;
        previous = t;
    }
    av_packet_free(&pkt);
    return jumps;
}

} // namespace

bool allowsDiscontinuities(const AVFormatContext *in)
{
    return in && in->iformat && (in->iformat->flags & AVFMT_TS_DISCONT);
}

TimelineMender::TimelineMender(const AVFormatContext *in)
    : m_in(in), m_active(allowsDiscontinuities(in))
{}

void TimelineMender::mend(AVPacket *pkt)
{
    if (!m_active || pkt->stream_index < 0 || unsigned(pkt->stream_index) >= m_in->nb_streams)
        return;
    if (m_tracks.size() < m_in->nb_streams)
        m_tracks.resize(m_in->nb_streams);
    Track &track = m_tracks[size_t(pkt->stream_index)];
    const AVRational tb = m_in->streams[pkt->stream_index]->time_base;
    const int64_t raw = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
    if (raw != AV_NOPTS_VALUE && !track.seen) {
        // A stream that begins late begins in the piece being read, or in a new one when the
        // others are already well past its time there.
        track.seen = true;
        track.piece = placeIn(toMicro(raw, tb), pkt, tb);
    } else if (raw != AV_NOPTS_VALUE && track.lastDts != INT64_MIN) {
        const int64_t t = toMicro(raw, tb) + m_offsets[track.piece];
        const bool jumped =
            t + kBackwardTolerance < track.lastDts ||
            t > track.lastDts + std::max(track.step, int64_t(0)) + kForwardThreshold;
        if (jumped) {
            track.piece = track.piece + 1 < m_offsets.size() ? placeIn(toMicro(raw, tb), pkt, tb)
                                                             : openPiece(pkt, tb);
        }
    }
    const int64_t offset = m_offsets[track.piece];
    if (offset != 0) {
        const int64_t shift = av_rescale_q(offset, AV_TIME_BASE_Q, tb);
        if (pkt->pts != AV_NOPTS_VALUE)
            pkt->pts += shift;
        if (pkt->dts != AV_NOPTS_VALUE)
            pkt->dts += shift;
    }
    if (pkt->duration > 0)
        track.step = toMicro(pkt->duration, tb);
    if (pkt->dts != AV_NOPTS_VALUE)
        track.lastDts = toMicro(pkt->dts, tb);
    else if (pkt->pts != AV_NOPTS_VALUE && track.lastDts == INT64_MIN)
        track.lastDts = toMicro(pkt->pts, tb);
    if (track.lastDts != INT64_MIN && track.piece + 1 == m_offsets.size())
        m_reach = std::max(m_reach, track.lastDts);
    if (pkt->pts != AV_NOPTS_VALUE && pkt->dts != AV_NOPTS_VALUE && pkt->pts >= pkt->dts)
        track.delay = std::min(track.delay, toMicro(pkt->pts - pkt->dts, tb));
    // A packet without a presentation time stamp (MPEG video stamps only some of its frames) is
    // shown at least the stream's delay after it is decoded: its decoding time alone would end
    // the piece one frame early, and the next piece would cover that frame.
    int64_t shown = INT64_MIN;
    if (pkt->pts != AV_NOPTS_VALUE)
        shown = toMicro(pkt->pts, tb);
    else if (pkt->dts != AV_NOPTS_VALUE)
        shown = toMicro(pkt->dts, tb) + (track.delay == INT64_MAX ? 0 : track.delay);
    if (shown != INT64_MIN) {
        m_start = std::min(m_start, shown);
        track.end = std::max(track.end, shown + std::max(track.step, int64_t(0)));
    }
}

// Pieces follow one another in the file, so a stream that jumps (or appears) enters the piece
// whose data is being read now: the latest one opened. Unless the streams already there have
// read well past the time it arrives with: the muxer interleaves the streams by time, so its
// packet belongs to a piece that starts here, one the others have not reached yet (the piece
// before had none of its packets, an item without sound).
std::size_t TimelineMender::placeIn(int64_t raw, const AVPacket *pkt, AVRational tb)
{
    const std::size_t latest = m_offsets.size() - 1;
    if (m_reach == INT64_MIN || raw + m_offsets[latest] + kInterleave >= m_reach)
        return latest;
    return openPiece(pkt, tb);
}

// Opens a piece at the end of the time line so far (the later of the streams' ends).
std::size_t TimelineMender::openPiece(const AVPacket *pkt, AVRational tb)
{
    int64_t end = INT64_MIN;
    for (const Track &other : m_tracks)
        end = std::max(end, other.end);
    const int64_t start = toMicro(pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts, tb);
    m_offsets.push_back(end == INT64_MIN ? 0 : end - start);
    m_reach = INT64_MIN;
    return m_offsets.size() - 1;
}

double TimelineMender::startSeconds() const
{
    return m_start == INT64_MAX ? 0.0 : double(m_start) / AV_TIME_BASE;
}

double TimelineMender::endSeconds() const
{
    int64_t end = INT64_MIN;
    for (const Track &t : m_tracks)
        end = std::max(end, t.end);
    return end == INT64_MIN ? 0.0 : double(end) / AV_TIME_BASE;
}

double continuousDuration(const std::string &path, const CancelToken *cancel)
{
    InputPtr in = openInput(path, cancel);
    if (!in || !allowsDiscontinuities(in.get()) || !seemsToJump(in.get(), followedStream(in.get())))
        return -1;
    // Read again from the start with a fresh demuxer: its parsers hold no state of the looks.
    in = openInput(path, cancel);
    if (!in)
        return -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVMediaType type = in->streams[i]->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
            in->streams[i]->discard = AVDISCARD_ALL;
    }
    TimelineMender mender(in.get());
    AVPacket *pkt = av_packet_alloc();
    while (!(cancel && cancel->isCancelled()) && av_read_frame(in.get(), pkt) >= 0) {
        mender.mend(pkt);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    if (cancel && cancel->isCancelled())
        return 0;
    if (mender.seams() == 0)
        return -1;
    return std::max(0.0, mender.endSeconds() - mender.startSeconds());
}

} // namespace qm::engine
