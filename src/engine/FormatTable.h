#pragma once

// The one table of the conversion lists: every entry text of the Scenario editor's lists, in list
// order, and what it means in FFmpeg terms. A list position is counted from 1, as the Scenario
// editor passes it (except the channel list, whose value is its index counted from 0).
//
// Units used throughout: video bit rates, minimum/maximum rates in kilobits per second
// (1 kb/s = 1000 bit/s), video buffer sizes in kilobits, audio bit rates in kb/s, sample rates in
// Hz. -1 means "automatic": the engine chooses (or keeps the source's value).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::engine {

enum class EngineList {
    ConvertTo,
    VideoCodec,
    VideoResolution,
    VideoRate,
    VideoAspect,
    VideoFPS,
    AudioCodec,
    AudioRate,
    AudioSample,
    AudioChannels,
    AudioProfile
};

// The entry texts of a list, in order (exact texts, blanks included).
const std::vector<std::string> &listEntries(EngineList list);
// Position of `text` in the list counted from 1; 0 when no entry matches exactly.
int listPosition(EngineList list, std::string_view text);

// How a codec list entry treats its stream.
enum class StreamChoice {
    Default, // the container's default encoder
    Empty,   // leave the stream out
    Copy,    // copy the source stream when the container accepts it
    Encode   // encode with `encoder`
};

struct ContainerEntry {
    std::string_view text;
    std::string_view extension;    // the entry's word before " -", lower case
    std::string_view muxer;        // FFmpeg output format
    std::string_view videoEncoder; // default video encoder; "" for an audio format
    std::string_view videoTag;     // fourcc the default video is written with; "" = muxer's own
    std::string_view audioEncoder; // default audio encoder
    bool audioOnly;
};

struct VideoCodecEntry {
    std::string_view text;
    StreamChoice choice;
    std::string_view encoder;   // FFmpeg encoder name
    std::string_view codecName; // FFmpeg codec name (to name a codec that has no encoder)
    std::string_view tag;       // fourcc, "" = muxer's own
    int profile;                // FFmpeg profile number, -1 = encoder default
};

enum class ResolutionKind { Default, Same, Size };

struct ResolutionEntry {
    std::string_view text;
    ResolutionKind kind;
    int width; // frame size
    int height;
    int pictureHeight; // letterbox: the picture's height inside the frame (bars above and below)
};

enum class VideoRateKind { Default, Same, Bitrate, Quality, ConstantQuality };

struct VideoRateEntry {
    std::string_view text;
    VideoRateKind kind;
    int bitrate;    // kb/s
    int minRate;    // kb/s
    int maxRate;    // kb/s
    int bufferSize; // kbit
    int qMin;
    int qMax;
    int crf = -1; // constant-quality level on x264's CRF scale (0..51), -1 = none
};

struct AspectEntry {
    std::string_view text;
    int num; // display aspect ratio; 0/0 = keep the source's
    int den;
};

struct FpsEntry {
    std::string_view text;
    int num; // frame rate num/den; 0/0 = the source's rate
    int den;
    bool manual; // the rate comes from the VideoFPSx setting
};

struct AudioCodecEntry {
    std::string_view text;
    StreamChoice choice;
    std::string_view encoder;
};

struct AudioRateEntry {
    std::string_view text;
    int bitrate; // kb/s, -1 = encoder default
};

struct AudioSampleEntry {
    std::string_view text;
    int sampleRate; // Hz, -1 = keep the source's (or the nearest the encoder allows)
};

struct AudioChannelsEntry {
    std::string_view text;
    int channels; // 0 = keep the source's (or the nearest the encoder allows)
};

struct AudioProfileEntry {
    std::string_view text;
    int profile; // FFmpeg AAC profile number, -1 = encoder default
};

std::span<const ContainerEntry> containerEntries();
std::span<const VideoCodecEntry> videoCodecEntries();
std::span<const ResolutionEntry> resolutionEntries();
std::span<const VideoRateEntry> videoRateEntries();
std::span<const AspectEntry> aspectEntries();
std::span<const FpsEntry> fpsEntries();
std::span<const AudioCodecEntry> audioCodecEntries();
std::span<const AudioRateEntry> audioRateEntries();
std::span<const AudioSampleEntry> audioSampleEntries();
std::span<const AudioChannelsEntry> audioChannelsEntries();
std::span<const AudioProfileEntry> audioProfileEntries();

// Entries appended to the lists since the first ones (stored Scenarios keep their positions):
// Matroska, WebM, M4A, FLAC and Opus destinations; HEVC, VP9, AV1 and H.264 video; Opus and FLAC
// audio; HD frame sizes; constant-quality video rates. An encoder name with alternatives
// (AV1) names the first choice; videoEncoderFor() gives the one this FFmpeg has.

// The entry at a position counted from 1 (channels: index from 0); nullptr when out of range.
template <typename T> const T *entryAt(std::span<const T> entries, int position)
{
    if (position < 1 || position > int(entries.size()))
        return nullptr;
    return &entries[size_t(position - 1)];
}

} // namespace qm::engine
