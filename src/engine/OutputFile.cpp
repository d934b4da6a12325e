/*
 * Writes a conversion into a hidden temporary file in the destination's folder, named
 * ".quillmoor-<host tag>-<pid>-<random>.part", and only then moves it to the destination name.
 * create() checks the folder and the name, removes temporary files left by dead processes of this
 * machine and user, and makes a new temporary file, whose path it keeps in m_temp. commit()
 * renames that file to the destination: with Replace it overwrites any file there, and with Keep
 * it never does. discard() deletes it. Each call to create() is followed by either commit() or
 * discard(), and a failed commit discards the temporary file itself.
 */
#include "engine/OutputFile.h"

#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm::engine {

namespace {

constexpr char kTempStart[] = ".quillmoor-";
constexpr char kTempEnd[] = ".part";
// This is the length of the random part that mkstemps fills in. writerOf depends on it to find the
// pid inside a name.
constexpr size_t kRandomLength = 6; // mkstemps' XXXXXX

// The process's umask, read without changing it (umask() itself would race other threads).
mode_t currentUmask()
{
    // Falls back to 022 when /proc cannot be read or has no Umask line.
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

// Eight hex digits naming this machine, so a folder shared between machines never loses a
// temporary file of a process that runs elsewhere.
std::string hostTag()
{
    // Zero-filled, and gethostname is given one byte less than the buffer, so the name always ends
    // with a terminating zero. On failure the hash is that of an empty name.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    unsigned hash = 2166136261u; // FNV-1a
    for (const char *c = name; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

bool allDigits(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The process id in a temporary file name of this machine; 0 when the name is not one of ours.
pid_t writerOf(const std::string &name, const std::string &hostPrefix)
{
    // The fixed part is the host prefix, the '-' after the pid, the random part and ".part". For
    // pid 4321 the name is 16 characters longer than the prefix, and fixed is 12 longer, so the
    // middle is 16 − 12 + 1 = 5 characters: "4321-".
    const size_t fixed = hostPrefix.size() + 1 + kRandomLength + sizeof kTempEnd - 1;
    if (name.size() <= fixed || name.compare(0, hostPrefix.size(), hostPrefix) != 0 ||
        name.compare(name.size() - (sizeof kTempEnd - 1), std::string::npos, kTempEnd) != 0)
        return 0;
    const std::string middle = name.substr(hostPrefix.size(), name.size() - fixed + 1);
    // middle: "<pid>-"
    if (middle.back() != '-')
        return 0;
    const std::string digits = middle.substr(0, middle.size() - 1);
    // At most nine digits, so atol's result fits in pid_t.
    if (!allDigits(digits) || digits.size() > 9)
        return 0;
    const std::string random = name.substr(hostPrefix.size() + middle.size(), kRandomLength);
    for (char c : random) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return 0;
    }
    return pid_t(std::atol(digits.c_str()));
}

// Signal 0 only tests whether the process exists. EPERM means it exists under another user, so
// that process does not count as gone.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Gives `from` the name `to` unless a file is there already (EEXIST then). Uses the kernel's
// no-replace rename; on a file system without it, a hard link (which never replaces either) and
// an unlink; on one without hard links, a check just before a plain rename.
int renameNoReplace(const char *from, const char *to)
{
    // Any error other than "not supported here" is final, including EEXIST when the destination is
    // taken.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    // link fails with EEXIST when the destination exists. Once the link succeeds, the file has
    // both names, and the unlink removes the temporary one.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    // EPERM is how some file systems refuse hard links. In that case the code moves on to the last
    // fallback.
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    struct stat st {};
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
}

} // namespace

std::string OutputFile::temporaryPrefix()
{
    // The host part is computed once per process. The pid is added on each call.
    static const std::string hostPrefix = std::string(kTempStart) + hostTag() + '-';
    return hostPrefix + std::to_string(::getpid()) + '-';
}

int OutputFile::removeLeftovers(const std::string &folder)
{
    static const std::string hostPrefix = std::string(kTempStart) + hostTag() + '-';
    // An empty folder name comes from a destination directly under "/", such as "/out.mp4".
    DIR *dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    const uid_t me = ::geteuid();
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, sizeof kTempStart - 1, kTempStart) != 0)
            continue;
        const pid_t pid = writerOf(name, hostPrefix);
        // Only names from this machine's prefix are looked at, since a pid from another machine
        // cannot be checked. This process's own files are skipped, and so is any file whose writer
        // may still be running.
        if (pid <= 0 || pid == ::getpid() || !processGone(pid))
            continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW, together with the regular-file and owner checks, limits deletion to
        // plain files of this user. A symlink and the file it points to are never removed.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != me)
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    // This is the number of files removed. It is 0 when the folder cannot be opened. create() does
    // not use the count.
    return removed;
}

void OutputFile::create(const std::string &destination, ExistingDestination existing)
{
    // Removes the temporary file of an earlier create() that was never committed.
    discard();
    m_destination = destination;
    m_existing = existing;
    const size_t slash = destination.find_last_of('/');
    // With no slash, the folder is the working directory. With the only slash at the start, the
    // folder is empty and means "/".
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

    removeLeftovers(folder);

    const std::string pattern = folder + '/' + temporaryPrefix() + "XXXXXX" + kTempEnd;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // The suffix length of 5 tells mkstemps that the six X's come just before ".part". It fills
    // them in place in buf, which is why the pattern is copied into a writable buffer with a
    // terminating zero.
    const int fd = ::mkstemps(buf.data(), int(sizeof kTempEnd - 1));
    if (fd < 0) {
        const int err = errno;
        throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                            std::string(std::strerror(err)) + ". Folder: " + folder);
    }
    // mkstemp makes the file private; give it the usual permissions.
    ::fchmod(fd, 0666 & ~currentUmask());
    ::close(fd);
    // buf now holds the name as created, with the X's replaced.
    m_temp = buf.data();
}

void OutputFile::commit()
{
    if (m_temp.empty())
        return;
    // A plain rename replaces an existing destination in one step. With Keep, renameNoReplace
    // fails with EEXIST when the destination is taken.
    const int rc = m_existing == ExistingDestination::Replace
                       ? std::rename(m_temp.c_str(), m_destination.c_str())
                       : renameNoReplace(m_temp.c_str(), m_destination.c_str());
    if (rc != 0) {
        const int err = errno;
        // errno is saved first, because discard's unlink may change it.
        discard();
        if (err == EEXIST)
            throw EngineFailure(
                CodeOutputWrite, "The destination file appeared while converting and was kept.",
                "Another program wrote a file of the same name. File: " + m_destination);
        throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                            std::string(std::strerror(err)) + ". File: " + m_destination);
    }
    // Clearing m_temp makes a later discard() or create() leave the committed name alone.
    m_temp.clear();
}

void OutputFile::discard()
{
    // When nothing is pending, discard() does nothing, so it can be called any number of times.
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

} // namespace qm::engine
