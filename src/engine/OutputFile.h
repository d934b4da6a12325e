#pragma once

#include "engine/Job.h"

#include <string>

namespace qm::engine {

// The output of a job: a temporary file beside the destination that takes the destination's
// name only when the job succeeds (commit). Until then an existing destination file is untouched,
// and discard (also on destruction) removes the temporary file.
//
// Temporary files are named ".quillmoor-<host>-<pid>-XXXXXX.part" (<host> a short tag of the
// machine's name, <pid> the writing process): short whatever the destination's name, and
// recognisable, so a later job in the same folder removes those a killed process left behind.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile() { discard(); }

    // Removes the folder's left-over temporary files first (removeLeftovers), then creates the
    // temporary file. Throws EngineFailure (CodeOutputWrite) when the folder is missing or not
    // writable.
    void create(const std::string &destination,
                ExistingDestination existing = ExistingDestination::Keep);
    const std::string &tempPath() const { return m_temp; }
    // Gives the temporary file the destination's name. With Keep a file at the destination is
    // never replaced, even one that appeared after the job began: the job fails instead. Throws
    // EngineFailure on failure (the temporary file is then removed).
    void commit();
    void discard();

    // Removes the temporary files in `folder` that this program wrote on this machine, under
    // this user, in processes that no longer run. Any other file is left alone. Returns how many
    // were removed.
    static int removeLeftovers(const std::string &folder);
    // The name prefix of this process's temporary files (".quillmoor-<host>-<pid>-").
    static std::string temporaryPrefix();

private:
    std::string m_destination;
    std::string m_temp;
    ExistingDestination m_existing = ExistingDestination::Keep;
};

} // namespace qm::engine
