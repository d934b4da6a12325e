// A batch run of the command line program against a shell loop of the ffmpeg tool with the same
// settings, in turns: 8 generated 640x480 clips with sound, converted with the "A General"
// Scenario (MP4, H.264 at the encoder's default quality, AAC 128 kb/s, source size and rates),
// which the loop writes as `ffmpeg -i clip -c:v libx264 -c:a aac -b:a 128k -f mp4 out`.
// Prints the wall-time ratio (quillmoor-cli / ffmpeg loop) of each turn and their median, the
// CPU time of both, and how busy each core of the machine was during each run (/proc/stat).
//
// QM_BENCH_ROUNDS (default 3) sets the turns, QM_BENCH_SECONDS (default 6) the clip length,
// QM_BENCH_DIR the work folder; QUILLMOOR_CLI the program (default: beside this build).

#include "BenchChild.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kClips = 8;

// Jiffies of each CPU line of /proc/stat ("cpu" first, then "cpu0", "cpu1", ...).
struct CpuTimes {
    std::vector<std::string> names;
    std::vector<unsigned long long> busy, total;
};

CpuTimes readCpuTimes()
{
    CpuTimes t;
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu", 0) != 0)
            break;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        unsigned long long v[10] = {};
        for (auto &x : v)
            fields >> x;
        // user nice system idle iowait irq softirq steal (guest times are inside user)
        const unsigned long long idle = v[3] + v[4];
        unsigned long long all = 0;
        for (int i = 0; i < 8; ++i)
            all += v[i];
        t.names.push_back(name);
        t.busy.push_back(all - idle);
        t.total.push_back(all);
    }
    return t;
}

// Busy share of each CPU line between two readings, as "cpu 93% cpu0 95% cpu1 91%".
std::string busyText(const CpuTimes &a, const CpuTimes &b)
{
    std::string out;
    for (size_t i = 0; i < a.names.size() && i < b.names.size(); ++i) {
        const double total = double(b.total[i] - a.total[i]);
        const double busy = double(b.busy[i] - a.busy[i]);
        char part[48];
        std::snprintf(part, sizeof part, "%s%s %3.0f%%", out.empty() ? "" : " ", a.names[i].c_str(),
                      total > 0 ? 100.0 * busy / total : 0.0);
        out += part;
    }
    return out;
}

struct Measure : qm::bench::ChildMeasure {
    std::string busy; // how busy each core was during the run
};

Measure run(const std::vector<std::string> &args)
{
    const CpuTimes before = readCpuTimes();
    Measure m;
    static_cast<qm::bench::ChildMeasure &>(m) = qm::bench::inChild(
        [&] { return qm::bench::execTool(args, qm::bench::ToolErrors::Hidden); });
    m.busy = busyText(before, readCpuTimes());
    return m;
}

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

} // namespace

int main(int, char **argv)
{
    const int rounds = envInt("QM_BENCH_ROUNDS", 3);
    const int seconds = envInt("QM_BENCH_SECONDS", 6);
    const char *dirEnv = std::getenv("QM_BENCH_DIR");
    const fs::path dir = dirEnv ? fs::path(dirEnv) : fs::temp_directory_path() / "qm-bench-batch";
    const char *cliEnv = std::getenv("QUILLMOOR_CLI");
    const fs::path self = fs::weakly_canonical(fs::path(argv[0]));
    const fs::path cli =
        cliEnv ? fs::path(cliEnv) : self.parent_path().parent_path() / "src/cli/quillmoor-cli";
    if (!fs::exists(cli)) {
        std::fprintf(stderr, "quillmoor-cli not found at %s (build it, or set QUILLMOOR_CLI)\n",
                     cli.c_str());
        return 1;
    }

    fs::remove_all(dir);
    fs::create_directories(dir / "clips");
    std::vector<std::string> clips;
    for (int i = 1; i <= kClips; ++i) {
        const std::string clip = (dir / "clips" / ("clip" + std::to_string(i) + ".mkv")).string();
        const Measure m = run(qm::bench::clipCommand("640x480", seconds, 330 + i * 40, clip));
        if (m.status != 0) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return 1;
        }
        clips.push_back(clip);
    }

    // quillmoor-cli with its own AppDir, so the bundled Scenarios are in place and the user's
    // files are never touched.
    const std::string appDir = (dir / "appdir").string();
    const std::string outCli = (dir / "out-cli").string();
    const std::string outLoop = (dir / "out-ffmpeg").string();
    std::vector<std::string> cliArgs = {cli.string(),      "--appdir",   appDir,
                                        "convert",         "--scenario", "A General",
                                        "--overwrite=yes", "--dest",     outCli};
    cliArgs.insert(cliArgs.end(), clips.begin(), clips.end());
    std::string loop = "mkdir -p " + qm::bench::quoted(outLoop) + " && for f in";
    for (const std::string &c : clips)
        loop += " " + qm::bench::quoted(c);
    loop += "; do ffmpeg -hide_banner -loglevel error -y -i \"$f\" -c:v libx264 -c:a aac -b:a "
            "128k -f mp4 " +
            qm::bench::quoted(outLoop + "/") + "\"$(basename \"$f\" .mkv).mp4\" || exit 1; done";
    const std::vector<std::string> loopArgs = {"sh", "-c", loop};
    run({cli.string(), "--appdir", appDir, "scenarios"}); // lays out AppDir first

    std::printf("batch of %d clips, %d s 640x480 each, %d turns\n", kClips, seconds, rounds);
    std::printf("%-5s %-14s %8s %8s  %s\n", "turn", "runner", "wall s", "cpu s",
                "busy during the run (all cores, each core)");
    std::vector<double> ratios, cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        Measure q, f;
        // Take turns in both orders so neither side always runs on a warmer machine.
        if (r % 2 == 0) {
            q = run(cliArgs);
            f = run(loopArgs);
        } else {
            f = run(loopArgs);
            q = run(cliArgs);
        }
        if (q.status != 0 || f.status != 0) {
            std::fprintf(stderr, "a run failed: quillmoor-cli %d, ffmpeg loop %d\n", q.status,
                         f.status);
            return 1;
        }
        std::printf("%-5d %-14s %8.2f %8.2f  %s\n", r + 1, "quillmoor-cli", q.seconds, q.cpuSeconds,
                    q.busy.c_str());
        std::printf("%-5d %-14s %8.2f %8.2f  %s\n", r + 1, "ffmpeg loop", f.seconds, f.cpuSeconds,
                    f.busy.c_str());
        ratios.push_back(q.seconds / f.seconds);
        cpuRatios.push_back(q.cpuSeconds / f.cpuSeconds);
    }
    std::printf("wall-time ratio quillmoor-cli / ffmpeg loop: median %.3f (best %.3f, worst "
                "%.3f); cpu-time ratio median %.3f\n",
                qm::bench::median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), qm::bench::median(cpuRatios));
    fs::remove_all(dir);
    return 0;
}
