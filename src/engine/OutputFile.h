#pragma once

#include <string>

namespace qm::engine {

// The output of a job: a temporary file beside the destination that replaces the destination
// only when the job succeeds (commit). Until then an existing destination file is untouched,
// and discard (also on destruction) removes the temporary file.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile() { discard(); }

    // Throws EngineFailure (CodeOutputWrite) when the folder is missing or not writable.
    void create(const std::string &destination);
    const std::string &tempPath() const { return m_temp; }
    // Renames the temporary file to the destination; throws EngineFailure on failure.
    void commit();
    void discard();

private:
    std::string m_destination;
    std::string m_temp;
};

} // namespace qm::engine
