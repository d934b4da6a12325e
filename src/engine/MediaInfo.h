#pragma once

#include "engine/CancelToken.h"

#include <string>

struct AVFormatContext;

namespace qm::engine {

// What probing found in a media file. Values a file does not carry stay empty/0/-1.
struct MediaInfo {
    std::string formatName; // FFmpeg demuxer name, "avi", "mov,mp4,m4a,3gp,3g2,mj2" ...
    double durationSeconds = 0;
    long long bitRate = 0; // whole file, bit/s; 0 = unknown

    bool hasVideo = false;
    std::string videoCodec; // FFmpeg codec name, "h264"
    std::string videoCodecLong;
    int width = 0;
    int height = 0;
    int fpsNum = 0; // average frame rate, 0/0 unknown
    int fpsDen = 0;
    long long videoBitRate = 0; // bit/s; 0 = unknown

    bool hasAudio = false;
    std::string audioCodec;
    std::string audioCodecLong;
    int sampleRate = 0;
    int channels = 0;
    long long audioBitRate = 0; // bit/s; 0 = unknown
};

// Probes a file. Returns 0 and fills `info` when it is media with at least one audio or video
// stream; otherwise non-zero and, when `error` is given, a message (summary CR LF details).
// `cancel` stops the reading (a joined file is read through to measure it): the probe then
// fails with a message saying so.
int probeMedia(const std::string &path, MediaInfo &info, std::string *error = nullptr,
               const CancelToken *cancel = nullptr);

// The facts of an input that is open and whose stream info was found: the container's name,
// duration and rate, the main video and audio stream with their codecs, sizes and rates, and the
// durations and bit rates the container leaves out where the streams tell them. probeMedia reads
// them so (and then measures joined files through their path); media held in memory the same.
void readStreamFacts(AVFormatContext *fmt, MediaInfo &info);

} // namespace qm::engine
