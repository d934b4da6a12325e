#pragma once

// Running measured work in a child process, for the benchmarks: wall time, CPU time and the
// child's peak resident memory, the same way for the program and for the ffmpeg tool.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::bench {

struct ChildMeasure {
    double seconds = 0;
    double cpuSeconds = 0; // user + system time of the child
    long maxRssKb = 0;
    int status = -1;
};

// Runs `work` (returning an exit status) in a forked child and waits for it.
template <typename Work> ChildMeasure inChild(Work work)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work());
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    ChildMeasure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.maxRssKb = usage.ru_maxrss;
    m.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// Whether a tool's standard error reaches the terminal.
enum class ToolErrors { Shown, Hidden };

// In a child: replaces the process with the program of args[0], its standard output (and,
// with ToolErrors::Hidden, its standard error) sent to /dev/null. Returns 127 when it cannot
// start.
inline int execTool(const std::vector<std::string> &args, ToolErrors errors)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    if (FILE *null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), STDOUT_FILENO);
        if (errors == ToolErrors::Hidden)
            dup2(fileno(null), STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    return 127;
}

// `s` in single quotes for sh -c.
inline std::string quoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The turns of a benchmark: QM_BENCH_ROUNDS, at least 1 (3 when unset).
inline int benchRounds()
{
    const char *v = std::getenv("QM_BENCH_ROUNDS");
    return std::max(1, v ? std::atoi(v) : 3);
}

// The work folder: QM_BENCH_DIR, or qm-bench in the temporary folder; made when missing.
inline std::filesystem::path benchDir()
{
    const char *v = std::getenv("QM_BENCH_DIR");
    const std::filesystem::path dir =
        v ? std::filesystem::path(v) : std::filesystem::temp_directory_path() / "qm-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// The middle value (the upper one of the two middle values of an even count); 0 when empty.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The ffmpeg command that makes a test clip at `path`: `seconds` of testsrc2 pictures of `size`
// at 25 frames a second as H.264 (veryfast) and a sine tone of `frequency` Hz at 44.1 kHz as
// AAC. `extra` output options go before the path.
inline std::vector<std::string> clipCommand(const std::string &size, int seconds, int frequency,
                                            const std::string &path,
                                            const std::vector<std::string> &extra = {})
{
    const std::string d = std::to_string(seconds);
    std::vector<std::string> args = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc2=size=" + size + ":rate=25:duration=" + d,
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=" + std::to_string(frequency) +
                                         ":sample_rate=44100:duration=" + d,
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "veryfast",
                                     "-c:a",
                                     "aac"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    return args;
}

// Makes the 60-second 1280x720 H.264/AAC test clip at `path` with the ffmpeg tool, unless it is
// there from an earlier run; written under another name and renamed, so a stopped run leaves
// no half clip. False (and a message) when ffmpeg fails.
inline bool ensureClip720p(const std::string &path)
{
    if (std::filesystem::exists(path))
        return true;
    std::printf("Making the 60-second 1280x720 clip...\n");
    std::fflush(stdout);
    const std::string part = path + ".part.mp4";
    const ChildMeasure m = inChild([&] {
        return execTool(clipCommand("1280x720", 60, 440, part, {"-b:a", "128k"}),
                        ToolErrors::Shown);
    });
    if (m.status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return false;
    }
    std::filesystem::rename(part, path);
    return true;
}

} // namespace qm::bench
