#pragma once

// Running measured work in a child process, for the benchmarks: wall time, CPU time and the
// child's peak resident memory, the same way for the program and for the ffmpeg tool.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

} // namespace qm::bench
