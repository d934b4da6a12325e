#pragma once

#include <cstdint>
#include <string>

namespace qm::engine {

enum class CaptureCodec { Mjpeg, Mpeg4 };

enum class CaptureOutcome {
    Stopped,      // stopped on request or at the duration limit; the file is complete
    SourceEnded,  // the device went away (or the source ended): the file so far is complete
    DiskFull,     // the disk filled up: the file holds what fit and is complete
    OpenFailed,   // the device or the audio input could not be opened; nothing was written
    OutputFailed, // the file could not be created or written
};

// What a capture reads and writes. An empty `device` means the test pattern: a moving picture
// with a running clock and a 440 Hz tone, paced to real time unless `paced` is false.
struct CaptureSettings {
    std::string device;                        // "/dev/video0"; empty for the test pattern
    std::string deviceFormat = "video4linux2"; // the libavdevice input that reads `device`
    int width = 640;                           // 0: the device's own
    int height = 480;                          // 0: the device's own
    int framesPerSecond = 30;
    std::string outputPath; // empty: preview only
    CaptureCodec codec = CaptureCodec::Mjpeg;
    int quality = 75; // 1 (smallest) .. 100 (best)
    bool includeAudio = true;
    int audioSampleRate = 44100;
    int audioChannels = 2;
    std::string audioFormat = "pulse"; // libavdevice input for the sound of a real device
    std::string audioInput = "default";
    bool paced = true;
    int64_t testPatternEndsAfterMs = 0; // the test pattern stops, as a device unplugged
    int64_t maxDurationMs = 0;          // 0: until stopped
    int64_t diskReserveBytes = 1 << 20; // kept free to close the file on a full disk
};

struct CaptureResult {
    CaptureOutcome outcome = CaptureOutcome::Stopped;
    std::string message; // empty when Stopped
    int64_t videoFrames = 0;
    int64_t audioSamples = 0;
};

} // namespace qm::engine
