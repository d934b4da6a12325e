/*
 * Holds the engine's fixed choice lists as one constant array per list: containers, video codecs,
 * resolutions, video rates, aspects, frame rates, audio codecs, audio rates, sample rates,
 * channels and AAC profiles. Each row begins with the text shown to the user. listEntries builds
 * the texts of each list once, listPosition turns a text back into its place in that list, and the
 * *Entries functions hand out the rows themselves as spans over the same arrays. Because texts and
 * rows come from the same arrays in the same order, a position minus one indexes the matching row.
 */
#include "engine/FormatTable.h"

#include <array>

namespace qm::engine {

namespace {

using SC = StreamChoice;
using RK = ResolutionKind;
using VK = VideoRateKind;

// text, extension, muxer, video encoder, video fourcc, audio encoder, audio only
constexpr ContainerEntry kContainers[] = {
    {"AVI - Audio-Video Interleave", "avi", "avi", "mpeg4", "XVID", "libmp3lame", false},
    {"MPEG - Moving Picture Experts Group", "mpeg", "mpeg", "mpeg2video", "", "mp2", false},
    {"WMV - Windows Media Video", "wmv", "asf", "wmv2", "", "wmav2", false},
    {"MOV - Apple Quicktime Movie", "mov", "mov", "libx264", "", "aac", false},
    {"FLV - Flash Video", "flv", "flv", "flv", "", "libmp3lame", false},
    {"SWF - Shockwave Flash Multimedia", "swf", "swf", "flv", "", "libmp3lame", false},
    {"MP4 - MPEG4 Container", "mp4", "mp4", "libx264", "", "aac", false},
    {"ASF - Advanced Systems Format", "asf", "asf", "wmv2", "", "wmav2", false},
    {"3GP - 3rd Generation Portables", "3gp", "3gp", "h263", "", "aac", false},
    {"3GP2 - 3rd Generation Portables", "3gp2", "3g2", "h263", "", "aac", false},
    {"OGM - Ogg Vorbis Video Streaming", "ogm", "ogg", "libtheora", "", "libvorbis", false},
    {"MP3 - MPEG-1 Audio Layer 3", "mp3", "mp3", "", "", "libmp3lame", true},
    {"WAV - Waveform Audio Format", "wav", "wav", "", "", "pcm_s16le", true},
    {"OGG - Ogg Vorbis Audio Streaming", "ogg", "ogg", "", "", "libvorbis", true},
    {"AAC - Advanced Audio Coding", "aac", "adts", "", "", "aac", true},
    {"AC3 - Dolby Digital", "ac3", "ac3", "", "", "ac3", true},
    {"MP2 - MPEG-1 Audio Layer II", "mp2", "mp2", "", "", "mp2", true},
    {"WMA - Windows Media Audio", "wma", "asf", "", "", "wmav2", true},
    {"MKV - Matroska Video", "mkv", "matroska", "libx264", "", "aac", false},
    {"WebM - Web Media Video", "webm", "webm", "libvpx-vp9", "", "libopus", false},
    {"M4A - MPEG-4 Audio", "m4a", "ipod", "", "", "aac", true},
    {"FLAC - Free Lossless Audio Codec", "flac", "flac", "", "", "flac", true},
    {"Opus - Opus Audio", "opus", "opus", "", "", "libopus", true},
};

// text, choice, encoder, codec, fourcc, profile
constexpr VideoCodecEntry kVideoCodecs[] = {
    {"As Default", SC::Default, "", "", "", -1},
    {"Empty", SC::Empty, "", "", "", -1},
    {"Same Video Codec", SC::Copy, "", "", "", -1},
    {"DivX Codec", SC::Encode, "mpeg4", "mpeg4", "DIVX", -1},
    {"XviD MPEG4 Codec", SC::Encode, "libxvid", "mpeg4", "XVID", -1},
    {"MPEG-1 (VCD)", SC::Encode, "mpeg1video", "mpeg1video", "", -1},
    {"MPEG-2 (DVD)", SC::Encode, "mpeg2video", "mpeg2video", "", -1},
    {"H.263 Profile 0", SC::Encode, "h263", "h263", "", -1},
    {"H.263+ Profile 3", SC::Encode, "h263p", "h263p", "", -1},
    {"Sorenson Video 1", SC::Encode, "svq1", "svq1", "", -1},
    {"Flash Video", SC::Encode, "flv", "flv1", "", -1},
    {"MPEG-4 Simple Profile", SC::Encode, "mpeg4", "mpeg4", "", 0},
    {"OGG Theora", SC::Encode, "libtheora", "theora", "", -1},
    {"Microsoft MPEG-4 v1", SC::Encode, "msmpeg4v1", "msmpeg4v1", "", -1},
    {"Microsoft MPEG-4 v2", SC::Encode, "msmpeg4v2", "msmpeg4v2", "", -1},
    {"Windows Media Video v1", SC::Encode, "wmv1", "wmv1", "", -1},
    {"Windows Media Video v2", SC::Encode, "wmv2", "wmv2", "", -1},
    {"Snow", SC::Encode, "snow", "snow", "", -1},
    {"H.265/HEVC", SC::Encode, "libx265", "hevc", "", -1},
    {"VP9", SC::Encode, "libvpx-vp9", "vp9", "", -1},
    {"AV1", SC::Encode, "libsvtav1", "av1", "", -1},
    {"H.264/AVC", SC::Encode, "libx264", "h264", "", -1},
};

// text, kind, frame width, frame height, picture height
constexpr ResolutionEntry kResolutions[] = {
    {"As Default", RK::Default, 0, 0, 0},
    {"Same Video Resolution", RK::Same, 0, 0, 0},
    {"128x96  - Sub-Quarter CIF (Mobile)", RK::Size, 128, 96, 96},
    {"176x144 - Quarter CIF (Mobile)", RK::Size, 176, 144, 144},
    {"176x144 - letterbox 176x132 (Mobile)", RK::Size, 176, 144, 132},
    {"240x104 - Cinema 2.35:1 (Mobile)", RK::Size, 240, 104, 104},
    {"240x136 - WideScreen 16:9 (Mobile)", RK::Size, 240, 136, 136},
    {"240x160 - FullScreen 4:3 (Mobile/PC)", RK::Size, 240, 160, 160},
    {"320x136 - Cinema 2.35:1 (Mobile)", RK::Size, 320, 136, 136},
    {"320x180 - WideScreen 16:9 (Mobile)", RK::Size, 320, 180, 180},
    {"320x240 - FullScreen 4:3 (Mobile/PC)", RK::Size, 320, 240, 240},
    {"352x288 - Common Intermediate Format", RK::Size, 352, 288, 288},
    {"352x288 - Letterbox 352x262", RK::Size, 352, 288, 262},
    {"480x272 - WideScreen 16:9 (iPhone/PSP 3.3)", RK::Size, 480, 272, 272},
    {"432x320 - FullScreen 4:3 (iPhone/PSP 3.3)", RK::Size, 432, 320, 320},
    {"640x480 - FullScreen (PC)", RK::Size, 640, 480, 480},
    {"704x576 - Quad CIF (VCD)", RK::Size, 704, 576, 576},
    {"704x576 - Letterbox 704x528 (VCD)", RK::Size, 704, 576, 528},
    {"720x340 - Cinema 2.35:1 (SVCD/DVD)", RK::Size, 720, 340, 340},
    {"720x480  - WideScreen 16:9 (DVD)", RK::Size, 720, 480, 480},
    {"1280x720 - HD 720p", RK::Size, 1280, 720, 720},
    {"1920x1080 - Full HD 1080p", RK::Size, 1920, 1080, 1080},
    {"2560x1440 - QHD 1440p", RK::Size, 2560, 1440, 1440},
    {"3840x2160 - 4K UHD 2160p", RK::Size, 3840, 2160, 2160},
};

// text, kind, bitrate, min rate, max rate, buffer, qmin, qmax, crf
// Avg/Max entries cap the rate with a one-second buffer at the maximum rate. Quality entries
// encode at a constant quantiser between qMin and qMax (lower is better). Constant-quality
// entries give a level on x264's CRF scale; each encoder maps it to its own scale.
constexpr VideoRateEntry kVideoRates[] = {
    {"As Default", VK::Default, -1, -1, -1, -1, -1, -1},
    {"Same Video Rate", VK::Same, -1, -1, -1, -1, -1, -1},
    {"300 kbps", VK::Bitrate, 300, -1, -1, -1, -1, -1},
    {"400 kbps", VK::Bitrate, 400, -1, -1, -1, -1, -1},
    {"700 kbps", VK::Bitrate, 700, -1, -1, -1, -1, -1},
    {"1500 kbps", VK::Bitrate, 1500, -1, -1, -1, -1, -1},
    {"3000 kbps", VK::Bitrate, 3000, -1, -1, -1, -1, -1},
    {"Avg/Max 200/400 kbps (Mobile)", VK::Bitrate, 200, -1, 400, 400, -1, -1},
    {"Avg/Max 300/600 kbps (240x180 Mobile)", VK::Bitrate, 300, -1, 600, 600, -1, -1},
    {"Avg/Max 400/800 kbps (320x240 Mobile)", VK::Bitrate, 400, -1, 800, 800, -1, -1},
    {"Avg/Max 600/1200 kbps (480x360 Mobile)", VK::Bitrate, 600, -1, 1200, 1200, -1, -1},
    {"Avg/Max 700/1400 kbps (VCD Compliant)", VK::Bitrate, 700, -1, 1400, 1400, -1, -1},
    {"Avg/Max 900/1800 kbps (SVCD/DVD Compliant)", VK::Bitrate, 900, -1, 1800, 1800, -1, -1},
    {"Avg/Max 1200/2400 kbps (DVD Compliant)", VK::Bitrate, 1200, -1, 2400, 2400, -1, -1},
    {"Avg/Max 1500/3000 kbps (HDTV Compliant)", VK::Bitrate, 1500, -1, 3000, 3000, -1, -1},
    {"Avg/Max 3000/6000 kbps (HDTV Compliant)", VK::Bitrate, 3000, -1, 6000, 6000, -1, -1},
    {"Insane Quality", VK::Quality, -1, -1, -1, -1, 1, 2},
    {"Medium Quality", VK::Quality, -1, -1, -1, -1, 4, 8},
    {"High Quality", VK::Quality, -1, -1, -1, -1, 2, 4},
    {"Quality: high (CRF 20)", VK::ConstantQuality, -1, -1, -1, -1, -1, -1, 20},
    {"Quality: normal (CRF 23)", VK::ConstantQuality, -1, -1, -1, -1, -1, -1, 23},
    {"Quality: small (CRF 28)", VK::ConstantQuality, -1, -1, -1, -1, -1, -1, 28},
};

// Numerator and denominator of the aspect ratio; {0, 0} marks the default row.
constexpr AspectEntry kAspects[] = {
    {"As Default", 0, 0}, {"1:1", 1, 1},   {"3:2", 3, 2},   {"4:3", 4, 3},
    {"5:4", 5, 4},        {"11:9", 11, 9}, {"12:5", 12, 5}, {"16:9", 16, 9},
};

// text, num, den, manual. NTSC film and TV rates are the exact 24000/1001 and 30000/1001.
constexpr FpsEntry kFps[] = {
    {"As Default", 0, 0, false},
    {"Manual", 0, 0, true},
    {"15 fps Mobile", 15, 1, false},
    {"15 fps Mobile (MP4)", 15, 1, false},
    {"24 fps NTSC TV", 24000, 1001, false},
    {"24 fps NTSC TV (MP4)", 24000, 1001, false},
    {"25 fps PAL", 25, 1, false},
    {"25 fps PAL (MP4)", 25, 1, false},
    {"29.97 fps (NTSC TV)", 30000, 1001, false},
    {"High Quality MP4", 30, 1, false},
};

// Only the encoder name is given. The Default, Empty and Copy rows carry an empty one and are told
// apart by their choice value.
constexpr AudioCodecEntry kAudioCodecs[] = {
    {"As Default", SC::Default, ""},
    {"Empty", SC::Empty, ""},
    {"Same Audio Codec", SC::Copy, ""},
    {"PCM A law format", SC::Encode, "pcm_alaw"},
    {"PCM mu law format", SC::Encode, "pcm_mulaw"},
    {"AC3 (Dolby)", SC::Encode, "ac3"},
    {"MP2", SC::Encode, "mp2"},
    {"MP3 (LAME)", SC::Encode, "libmp3lame"},
    {"MP4-AAC", SC::Encode, "aac"},
    {"Windows Media Audio v1", SC::Encode, "wmav1"},
    {"Windows Media Audio v2", SC::Encode, "wmav2"},
    {"OGG Vorbis", SC::Encode, "libvorbis"},
    {"pcm signed 8 bit format", SC::Encode, "pcm_s8"},
    {"pcm signed 16 bit big endian format", SC::Encode, "pcm_s16be"},
    {"pcm signed 16 bit little endian format", SC::Encode, "pcm_s16le"},
    {"pcm unsigned 8 bit format", SC::Encode, "pcm_u8"},
    {"pcm unsigned 16 bit big endian format", SC::Encode, "pcm_u16be"},
    {"pcm unsigned 16 bit little endian format", SC::Encode, "pcm_u16le"},
    {"Opus", SC::Encode, "libopus"},
    {"FLAC (lossless)", SC::Encode, "flac"},
};

// -1 marks the default row. Some texts carry two spaces before "kbps", and listPosition matches
// texts exactly, so a caller must pass them as written here.
constexpr AudioRateEntry kAudioRates[] = {
    {"As Default", -1}, {"64 kbps", 64},    {"96 kbps", 96},    {"128 kbps", 128},
    {"160 kbps", 160},  {"192 kbps", 192},  {"240 kbps", 240},  {"288  kbps", 288},
    {"336  kbps", 336}, {"384  kbps", 384}, {"432  kbps", 432}, {"480 kbps", 480},
    {"528 kbps", 528},
};

// Rates in hertz, with -1 for the default row.
constexpr AudioSampleEntry kAudioSamples[] = {
    {"As Default", -1},      {"8.000 KHz", 8000},
    {"11.025 KHz", 11025},   {"22.05 KHz (Radio/Voice)", 22050},
    {"24 KHz (PSP)", 24000}, {"44.1 KHz (CD)", 44100},
    {"48 KHz (DVD)", 48000},
};

// Only mono and stereo can be chosen; 0 marks the default row, unlike the -1 of the rate and
// sample lists.
constexpr AudioChannelsEntry kAudioChannels[] = {
    {"As Default", 0},
    {"Mono", 1},
    {"Stereo", 2},
};

// FFmpeg's AAC profile numbers: main = 0, low complexity = 1.
constexpr AudioProfileEntry kAudioProfiles[] = {
    {"As Default", -1},
    {"AAC_LOW", 1},
    {"AAC_MAIN", 0},
};

// Collects the text of every row in table order. N comes from the array type, so the reserve is
// exact, and any entry type whose `text` member converts to std::string works.
template <typename T, size_t N> std::vector<std::string> textsOf(const T (&entries)[N])
{
    std::vector<std::string> texts;
    texts.reserve(N);
    for (const auto &e : entries)
        texts.emplace_back(e.text);
    return texts;
}

} // namespace

// Built once on the first call (the language guards concurrent first calls) and kept for the whole
// run, so the returned reference stays valid.
const std::vector<std::string> &listEntries(EngineList list)
{
    // Looked up by the enum's value, so this order must follow EngineList's numbering, with one
    // vector per table and eleven in all.
    static const std::array<std::vector<std::string>, 11> lists = {
        textsOf(kContainers),    textsOf(kVideoCodecs),   textsOf(kResolutions),
        textsOf(kVideoRates),    textsOf(kAspects),       textsOf(kFps),
        textsOf(kAudioCodecs),   textsOf(kAudioRates),    textsOf(kAudioSamples),
        textsOf(kAudioChannels), textsOf(kAudioProfiles),
    };
    return lists[size_t(list)];
}

// A text's 1-based position in its list, or 0 when absent; if a text repeats, the first row wins.
// Example: "25 fps PAL" in the frame-rate list is at 7.
int listPosition(EngineList list, std::string_view text)
{
    const auto &entries = listEntries(list);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The +1 keeps 0 free to mean not found.
        if (entries[i] == text)
            return int(i) + 1;
    }
    return 0;
}

// Spans over the static arrays, valid for the whole run; row i of each is text i of listEntries
// for the same list.
std::span<const ContainerEntry> containerEntries() { return kContainers; }
std::span<const VideoCodecEntry> videoCodecEntries() { return kVideoCodecs; }
// A Size row's picture height can be below its frame height, as in the 176x144 frame with a
// 132-line picture.
std::span<const ResolutionEntry> resolutionEntries() { return kResolutions; }
// Only the three constant-quality rows give the ninth (CRF) value.
std::span<const VideoRateEntry> videoRateEntries() { return kVideoRates; }
std::span<const AspectEntry> aspectEntries() { return kAspects; }
// The default and Manual rows both hold 0/0 and are told apart only by the manual flag.
std::span<const FpsEntry> fpsEntries() { return kFps; }
std::span<const AudioCodecEntry> audioCodecEntries() { return kAudioCodecs; }
std::span<const AudioRateEntry> audioRateEntries() { return kAudioRates; }
std::span<const AudioSampleEntry> audioSampleEntries() { return kAudioSamples; }
std::span<const AudioChannelsEntry> audioChannelsEntries() { return kAudioChannels; }
std::span<const AudioProfileEntry> audioProfileEntries() { return kAudioProfiles; }

} // namespace qm::engine
