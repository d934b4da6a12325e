#pragma once

#include "engine/EncoderConstraints.h"
#include "engine/EngineCodes.h"
#include "engine/FormatTable.h"
#include "engine/Job.h"

#include <string>
#include <vector>

namespace qm::engine {

// Facts about the source the plan needs (filled from the opened input).
struct SourceFacts {
    bool hasVideo = false;
    std::string videoCodec; // FFmpeg codec name
    int width = 0;
    int height = 0;
    int sarNum = 0, sarDen = 0;
    int fpsNum = 0, fpsDen = 0;
    long long videoBitRate = 0; // bit/s

    bool hasAudio = false;
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
};

// The resolved decision for one output: which streams, which encoders and with what values.
// Made from a Job and the source facts, before anything is opened, so it can be checked alone.
struct TranscodePlan {
    const ContainerEntry *container = nullptr;

    bool video = false;     // a video stream is written
    bool videoCopy = false; // ... copied from the source
    std::string videoEncoder;
    std::string videoTag; // fourcc, "" = muxer's own
    int videoProfile = -1;
    FrameSize frame;       // output frame size
    int pictureHeight = 0; // picture inside the frame (letterbox bars when < frame height)
    int sarNum = 1, sarDen = 1;
    int fpsNum = 25, fpsDen = 1;
    int videoKbps = -1; // target bit rate, -1 = quality mode
    int minKbps = -1, maxKbps = -1, bufferKbit = -1;
    int qMin = -1, qMax = -1;
    int quality = -1; // constant quantiser when no bit rate (encoder's scale), -1 = default
    int crf = -1;     // constant-quality level on x264's CRF scale when no bit rate, -1 = none

    bool audio = false;
    bool audioCopy = false;
    std::string audioEncoder;
    int sampleRate = 0;
    int channels = 0;
    int audioKbps = -1; // -1 = encoder default
    int audioProfile = -1;

    // Adjusted values and fall-backs, each "summary\r\ndetails", reported as warnings.
    std::vector<std::string> warnings;
    // Set when the job cannot run: code (EngineCodes.h) and "summary\r\ndetails".
    int errorCode = CodeOk;
    std::string error;
};

// Decides the output for a job from the source facts and what the FFmpeg build at hand offers
// (encoders, what each container holds, each encoder's allowed rates and sizes).
TranscodePlan makePlan(const Job &job, const SourceFacts &source);

} // namespace qm::engine
