#pragma once

#include "engine/CancelToken.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace qm::engine {

// Whether the demuxer's format allows time stamps to jump (MPEG program and transport streams):
// files of such a format may be several files joined byte by byte, each starting its time
// stamps again.
bool allowsDiscontinuities(const AVFormatContext *in);

// Makes the time stamps of a file whose format allows discontinuities continuous. A stream
// whose decoding time stamp jumps backwards, or forwards by more than ten seconds, starts a new
// piece; the first stream to reach a piece places it at the end of the previous one (the later
// of the streams' ends), and every other stream follows with the same offset when it gets there,
// so the streams stay in step. A stream missing from some pieces (an item without sound) goes on
// in the piece being read when its packets come back, so its gap stays where those pieces were.
// Packets of a file without jumps pass untouched.
class TimelineMender {
public:
    explicit TimelineMender(const AVFormatContext *in);

    bool active() const { return m_active; }
    // Shifts `pkt`'s pts and dts (in its stream's time base) onto the continuous time line.
    void mend(AVPacket *pkt);
    int seams() const { return int(m_offsets.size()) - 1; }
    // The time line so far in seconds: its first time stamp and the latest end of any stream
    // (time stamp plus duration); both 0 before the first packet with a time stamp.
    double startSeconds() const;
    double endSeconds() const;

private:
    struct Track {
        int64_t lastDts = INT64_MIN; // microseconds, on the mended time line
        int64_t end = INT64_MIN;     // microseconds: latest time stamp + duration
        int64_t step = 0;            // the latest packet duration, microseconds
        int64_t delay = INT64_MAX;   // the least presentation minus decoding time, microseconds
        std::size_t piece = 0;       // index into m_offsets
        bool seen = false;
    };

    std::size_t placeIn(int64_t raw, const AVPacket *pkt, AVRational tb);
    std::size_t openPiece(const AVPacket *pkt, AVRational tb);

    const AVFormatContext *m_in;
    bool m_active = false;
    std::vector<int64_t> m_offsets{0}; // microseconds, one per piece
    std::vector<Track> m_tracks;
    int64_t m_start = INT64_MAX;
    int64_t m_reach = INT64_MIN; // microseconds: the latest time stamp read in the latest piece
};

// The duration of a file whose format allows discontinuities and whose time stamps do jump,
// read through its packets (nothing is decoded) with the time line made continuous. A few
// reads spread over the file decide first whether it jumps at all, so a file that does not
// costs little. Returns a value < 0 when the format does not allow discontinuities, no jump
// was found, or the file cannot be read; 0 when `cancel` stopped it.
double continuousDuration(const std::string &path, const CancelToken *cancel = nullptr);

} // namespace qm::engine
