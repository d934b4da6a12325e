#include "engine/OutputFile.h"

#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm::engine {

namespace {

// The process's umask, read without changing it (umask() itself would race other threads).
mode_t currentUmask()
{
    mode_t mask = 022;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(f);
    }
    return mask;
}

} // namespace

void OutputFile::create(const std::string &destination)
{
    discard();
    m_destination = destination;
    const size_t slash = destination.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : destination.substr(0, slash);
    const std::string name =
        slash == std::string::npos ? destination : destination.substr(slash + 1);
    struct stat st {};
    if (name.empty())
        throw EngineFailure(CodeOutputWrite, "The destination file name is empty.",
                            "File: " + destination);
    if (::stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw EngineFailure(CodeOutputWrite, "The destination folder does not exist.",
                            "Folder: " + folder);
    if (::stat(destination.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw EngineFailure(CodeOutputWrite, "The destination is a folder.",
                            "File: " + destination);

    std::string pattern = (folder.empty() ? std::string() : folder) + "/." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        const int err = errno;
        throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                            std::string(std::strerror(err)) + ". Folder: " + folder);
    }
    // mkstemp makes the file private; give it the usual permissions.
    ::fchmod(fd, 0666 & ~currentUmask());
    ::close(fd);
    m_temp = buf.data();
}

void OutputFile::commit()
{
    if (m_temp.empty())
        return;
    if (std::rename(m_temp.c_str(), m_destination.c_str()) != 0) {
        const int err = errno;
        discard();
        throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                            std::string(std::strerror(err)) + ". File: " + m_destination);
    }
    m_temp.clear();
}

void OutputFile::discard()
{
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

} // namespace qm::engine
