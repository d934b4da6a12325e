#pragma once

#include <string>

namespace qm::engine {

// Thrown inside the engine to end a job with a code (EngineCodes.h) and a message made of one
// summary line, CR LF, and the details.
struct EngineFailure {
    EngineFailure(int c, std::string text) : code(c), message(std::move(text)) {}
    EngineFailure(int c, const std::string &summary, const std::string &details)
        : code(c), message(summary + "\r\n" + details)
    {}
    int code;
    std::string message;
};

} // namespace qm::engine
