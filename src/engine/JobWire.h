#pragma once

#include "engine/Job.h"
#include "engine/Transcoder.h"

#include <string>
#include <string_view>

namespace qm::engine {

// A job and its news as text, for a job carried out by another process.
//
// The job is one "name=value" line per field of Job, then the line "end". Events are one line
// each: "progress <percent> <position> <fps>", "warning <code> <text>" and
// "result <code> <aborted 0|1> <text>". Values are escaped so that any bytes (line breaks,
// file names that are not UTF-8) pass: a byte outside the printable ASCII range and the
// backslash are written as \xHH. Lines end with "\n" (without it in the line given to a decoder).

inline constexpr std::string_view kJobEndLine = "end";

// The job's lines, ended by the end line.
std::string encodeJob(const Job &job);

// Reads the job's field lines (before the end line, which may be included or left out). Returns
// false and a reason in `error` for an unknown, repeated or missing field, a value that does not
// parse, or a line that is not "name=value". Linear in the text.
bool decodeJob(std::string_view text, Job &job, std::string &error);

struct JobEvent {
    enum class Kind { Progress, Warning, Result };
    Kind kind = Kind::Progress;
    int percent = 0;
    double position = 0;
    double fps = 0;
    int code = 0;
    bool aborted = false;
    std::string message;
};

std::string encodeProgress(int percent, double position, double fps);
std::string encodeWarning(int code, const std::string &message);
std::string encodeResult(const JobResult &result);

// One event line, without its "\n". Returns false and a reason for anything else.
bool decodeEvent(std::string_view line, JobEvent &event, std::string &error);

// The escaping of values on their own (exposed for tests and for callers that frame text).
std::string escapeWireText(std::string_view text);
bool unescapeWireText(std::string_view text, std::string &out);

} // namespace qm::engine
