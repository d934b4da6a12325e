#pragma once

#include <string>

namespace qm::engine {

// What the job does when, at the end, a file already sits at the destination.
enum class ExistingDestination {
    Keep,    // never replace it: the job fails and the file stays as it is
    Replace, // replace it (the user agreed to overwrite it)
};

// One conversion as a plain value: what to read, where to write, and the chosen settings.
// List settings are positions counted from 1 in the lists of FormatTable.h (audioChannels is the
// index counted from 0). Integer settings override what a list entry implies; -1 = automatic.
struct Job {
    std::string source;
    std::string destination;
    // Keep also covers a file that appears while the job runs (another program writing the same
    // name), so only an explicit Replace ever writes over a file.
    ExistingDestination existingDestination = ExistingDestination::Keep;

    int convertTo = 1;
    int videoCodec = 1;
    int videoResolution = 1;
    int videoRate = 1;
    int videoAspect = 1;
    int videoFps = 1;
    int audioCodec = 1;
    int audioRate = 1;
    int audioChannels = 0;
    int audioProfile = 1;

    int videoBitrate = -1;    // kb/s
    int videoMinRate = -1;    // kb/s
    int videoMaxRate = -1;    // kb/s
    int videoBufferSize = -1; // kbit
    int videoQMin = -1;
    int videoQMax = -1;
    double videoFpsX = -1; // frames per second
    int videoWidth = -1;   // an explicit frame size; both set or ignored
    int videoHeight = -1;
    int audioBitrate = -1; // kb/s
    int audioSample = -1;  // Hz

    double startFrom = -1; // seconds into the source; < 0 = from the beginning
    double length = -1;    // seconds; <= 0 = to the end of the source
    // Output size limit in mebibytes: 1 MB = 1,048,576 bytes. <= 0 = no limit.
    double sizeLimitMB = -1;

    bool writeTags = false;
    std::string tagTitle;
    std::string tagAuthor;
    std::string tagComment;

    int threads = 0; // codec threads; 0 = one per core
};

} // namespace qm::engine
