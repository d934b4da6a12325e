#pragma once

namespace qm::engine {

// Codes of the engine's Error events. Messages are one summary line, CR LF, then the details.
enum EngineCode {
    CodeOk = 0,
    CodeSourceOpen = 1,  // the source cannot be opened, read or is not media
    CodeUnsupported = 2, // no encoder, or a codec the container cannot hold
    CodeEncoderOpen = 3, // an encoder refused its settings
    CodeOutputWrite = 4, // the destination cannot be created or written (disk full, ...)
    CodeProcessing = 5,  // decoding, filtering or encoding failed part-way
    CodeWarning = 6,     // a value was adjusted or a damaged packet skipped; output is good
    CodeBadSettings = 7, // settings out of range (no source, no streams left, ...)
};

} // namespace qm::engine
