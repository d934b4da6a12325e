#pragma once

#include "engine/CancelToken.h"
#include "engine/CaptureSettings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm::engine {

// One picture for the preview: 32-bit pixels, B G R A in memory (Qt's RGB32 on little-endian
// machines), `stride` bytes a row. Valid only during the call.
struct CaptureFrame {
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

using CaptureFrameSink = std::function<void(const CaptureFrame &)>;

// Reads a camera through libavdevice (video4linux2), or the test pattern through libavfilter,
// hands every picture to the preview sink and, when the settings name an output file, writes
// the AVI through CaptureWriter: the picture in the chosen size and rate, the sound from the
// default audio input (the test pattern's own tone). run() blocks until the token is
// cancelled, the duration limit is reached, the device goes away or the disk fills up; the file
// is closed complete in every one of those cases and takes its name only then.
class CaptureSession {
public:
    CaptureSession(CaptureSettings settings, CaptureFrameSink preview, const CancelToken &token);
    CaptureResult run();

    // The libavfilter graph of the test pattern for the settings (video out0, sound out1).
    static std::string testPatternGraph(const CaptureSettings &settings, bool withClock);

private:
    CaptureSettings m_settings;
    CaptureFrameSink m_preview;
    const CancelToken &m_token;
};

} // namespace qm::engine
