#pragma once

#include "engine/CaptureSettings.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct AVFrame;

namespace qm::engine {

// The AVI file of a capture: MJPEG or MPEG-4 Part 2 video and 16-bit PCM sound, muxed by
// libavformat. Frames are given in the capture's own size as YUV 4:2:0 (full range for
// MJPEG) with the time since the capture began.
//
// A full disk does not lose the file: a reserve file beside it, made at open, is removed when
// a write finds no room, the write is retried, and the file can then be closed with its index.
// diskFull() tells the caller to stop. Safe to call from the video and audio threads at once.
class CaptureWriter {
public:
    CaptureWriter();
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // Creates the file. False with errorText() set when the file or an encoder cannot be set up.
    bool open(const CaptureSettings &settings, const std::string &path);
    // Pixel format the video frames must have (an AVPixelFormat).
    int videoPixelFormat() const;
    // True when the video frames must be full-range (MJPEG).
    bool videoFullRange() const;
    // A frame for the video time `ms`; frames whose time falls on the previous one are dropped.
    bool writeVideo(AVFrame *frame, int64_t ms);
    // Interleaved signed 16-bit samples in the capture's rate and channels.
    bool writeAudio(const int16_t *samples, int count);
    // Flushes the encoders and writes the index. False when that failed.
    bool close();

    bool diskFull() const;
    const std::string &errorText() const { return m_error; }
    int64_t videoFrames() const { return m_videoFrames; }
    int64_t audioSamples() const { return m_audioSamples; }

private:
    struct State;
    bool writePacketsLocked(int streamIndex);
    bool failLocked(const std::string &what, int err);

    std::unique_ptr<State> m_state;
    std::mutex m_mutex;
    std::string m_error;
    int64_t m_videoFrames = 0;
    int64_t m_audioSamples = 0;
};

} // namespace qm::engine
