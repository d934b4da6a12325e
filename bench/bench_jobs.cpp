// Simultaneous conversions in worker processes against the ffmpeg tool, in turns: a batch of 8
// generated 15-second 1280x720 clips with sound converted with the "Video AVI - Audio Video
// Interleave (DIVX)" Scenario (AVI, MPEG-4 1500 kb/s, MP3 128 kb/s 44.1 kHz stereo), which the
// tool writes as `ffmpeg -i clip -c:v mpeg4 -vtag DIVX -b:v 1500k -c:a libmp3lame -b:a 128k
// -ar 44100 -ac 2 out.avi`. Each turn runs:
//   jobs auto   quillmoor-cli --jobs auto
//   loop        a sequential shell loop of the tool
//   xargs -P 2  the tool two at a time
//   jobs 1      quillmoor-cli --jobs 1 (one worker process at a time)
//   in-process  quillmoor-cli --jobs 1 with the conversion in its own process
//               (QUILLMOOR_WORKER=in-process)
//   jobs 2      quillmoor-cli --jobs 2, the engine choosing its stage threads
//   jobs 2 loop the same with every job in the single loop (QUILLMOOR_PIPELINE=0)
// and prints the wall-time ratios jobs auto / loop, jobs auto / xargs -P 2 and jobs 1 /
// in-process and jobs 2 / jobs 2 loop (the median over the turns), and the peak memory of each
// whole run: the largest sum of the resident memory of the run's processes at one moment, sampled
// every 20 ms.
//
// QM_BENCH_ROUNDS (default 3) sets the turns, QM_BENCH_DIR the work folder (the clips are kept
// there between calls), QUILLMOOR_CLI the program (default: beside this build).

#include "BenchChild.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kClips = 8;
constexpr int kClipSeconds = 15;
const char *const kScenario = "Video AVI - Audio Video Interleave (DIVX)";

// The resident memory of `root` and every process below it, in kB, read from /proc.
long treeRssKb(pid_t root)
{
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, long> rss;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        const pid_t pid = std::stoi(name);
        std::ifstream status(entry.path() / "status");
        std::string key;
        long value = 0;
        pid_t parent = 0;
        long kb = 0;
        while (status >> key) {
            if (key == "PPid:") {
                status >> parent;
            } else if (key == "VmRSS:") {
                status >> value;
                kb = value;
            }
            status.ignore(1 << 16, '\n');
        }
        parents[pid] = parent;
        rss[pid] = kb;
    }
    std::set<pid_t> tree = {root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[pid, parent] : parents) {
            if (tree.count(parent) && !tree.count(pid)) {
                tree.insert(pid);
                grew = true;
            }
        }
    }
    long sum = 0;
    for (pid_t pid : tree)
        sum += rss.count(pid) ? rss[pid] : 0;
    return sum;
}

struct Measure {
    double seconds = 0;
    long peakTreeKb = 0;
    int status = -1;
};

// Runs args (with extra environment) in a child, sampling the memory of its process tree.
Measure run(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
{
    Measure m;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        _exit(qm::bench::execTool(args, qm::bench::ToolErrors::Hidden));
    }
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done.load()) {
            m.peakTreeKb = std::max(m.peakTreeKb, treeRssKb(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int status = 0;
    waitpid(pid, &status, 0);
    done.store(true);
    sampler.join();
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

bool makeClips(const fs::path &folder, std::vector<std::string> *clips)
{
    fs::create_directories(folder);
    for (int i = 1; i <= kClips; ++i) {
        const fs::path clip = folder / ("clip" + std::to_string(i) + ".mp4");
        clips->push_back(clip.string());
        if (fs::exists(clip))
            continue;
        const std::string part = clip.string() + ".part.mp4";
        const Measure m = run(qm::bench::clipCommand("1280x720", kClipSeconds, 330 + i * 40, part));
        if (m.status != 0)
            return false;
        fs::rename(part, clip);
    }
    return true;
}

} // namespace

int main(int, char **argv)
{
    const char *roundsEnv = std::getenv("QM_BENCH_ROUNDS");
    const int rounds = roundsEnv && std::atoi(roundsEnv) > 0 ? std::atoi(roundsEnv) : 3;
    const char *dirEnv = std::getenv("QM_BENCH_DIR");
    const fs::path dir = dirEnv ? fs::path(dirEnv) : fs::temp_directory_path() / "qm-bench-jobs";
    const char *cliEnv = std::getenv("QUILLMOOR_CLI");
    const fs::path self = fs::weakly_canonical(fs::path(argv[0]));
    const fs::path cli =
        cliEnv ? fs::path(cliEnv) : self.parent_path().parent_path() / "src/cli/quillmoor-cli";
    if (!fs::exists(cli)) {
        std::fprintf(stderr, "quillmoor-cli not found at %s (build it, or set QUILLMOOR_CLI)\n",
                     cli.c_str());
        return 1;
    }
    std::printf("Making %d clips of %d s, 1280x720...\n", kClips, kClipSeconds);
    std::fflush(stdout);
    std::vector<std::string> clips;
    if (!makeClips(dir / "clips", &clips)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }

    const std::string appDir = (dir / "appdir").string();
    const fs::path out = dir / "out";
    auto cliRun = [&](const std::string &jobs) {
        std::vector<std::string> a = {
            cli.string(),      "--appdir", appDir, "convert",         "--scenario",
            kScenario,         "--jobs",   jobs,   "--overwrite=yes", "--dest",
            out.string() + "/"};
        a.insert(a.end(), clips.begin(), clips.end());
        return a;
    };
    const std::string tool = "ffmpeg -hide_banner -loglevel error -y -i \"$0\" -c:v mpeg4 -vtag "
                             "DIVX -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 " +
                             qm::bench::quoted(out.string() + "/") +
                             "\"$(basename \"$0\" .mp4).avi\"";
    std::string list;
    for (const std::string &c : clips)
        list += " " + qm::bench::quoted(c);
    const std::vector<std::string> loop = {"sh", "-c",
                                           "for f in" + list + "; do sh -c " +
                                               qm::bench::quoted(tool) + " \"$f\" || exit 1; done"};
    const std::vector<std::string> xargs = {
        "sh", "-c",
        "printf '%s\\0'" + list + " | xargs -0 -n 1 -P 2 sh -c " + qm::bench::quoted(tool)};
    run({cli.string(), "--appdir", appDir, "scenarios"}); // lays out AppDir first

    struct Runner {
        const char *name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::vector<double> seconds;
        long peakKb = 0;
    };
    std::vector<Runner> runners = {
        {"jobs auto", cliRun("auto"), {}, {}, 0},
        {"loop", loop, {}, {}, 0},
        {"xargs -P 2", xargs, {}, {}, 0},
        {"jobs 1", cliRun("1"), {}, {}, 0},
        {"in-process", cliRun("1"), {"QUILLMOOR_WORKER=in-process"}, {}, 0},
        {"jobs 2", cliRun("2"), {}, {}, 0},
        {"jobs 2 loop", cliRun("2"), {"QUILLMOOR_PIPELINE=0"}, {}, 0},
    };
    std::printf("%-6s %-12s %8s %10s\n", "turn", "runner", "wall s", "peak MB");
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < runners.size(); ++k) {
            // Each turn starts with another runner, so none always meets a warmer machine.
            Runner &runner = runners[(k + r) % runners.size()];
            fs::remove_all(out);
            fs::create_directories(out);
            const Measure m = run(runner.args, runner.env);
            if (m.status != 0) {
                std::fprintf(stderr, "%s failed (status %d)\n", runner.name, m.status);
                return 1;
            }
            runner.seconds.push_back(m.seconds);
            runner.peakKb = std::max(runner.peakKb, m.peakTreeKb);
            std::printf("%-6d %-12s %8.2f %10.1f\n", r + 1, runner.name, m.seconds,
                        m.peakTreeKb / 1024.0);
            std::fflush(stdout);
        }
    }
    auto med = [&](int i) { return qm::bench::median(runners[i].seconds); };
    std::printf("median wall s: jobs auto %.2f, loop %.2f, xargs -P 2 %.2f, jobs 1 %.2f, "
                "in-process %.2f\n",
                med(0), med(1), med(2), med(3), med(4));
    std::printf("ratio jobs auto / loop:        %.3f\n", med(0) / med(1));
    std::printf("ratio jobs auto / xargs -P 2:  %.3f\n", med(0) / med(2));
    std::printf("ratio jobs 1 / in-process:     %.3f\n", med(3) / med(4));
    std::printf("ratio jobs 2 / jobs 2 loop:    %.3f (stage threads / the single loop)\n",
                med(5) / med(6));
    std::printf("peak memory of a whole run (MB): jobs auto %.1f, loop %.1f, xargs -P 2 %.1f, "
                "jobs 1 %.1f, in-process %.1f\n",
                runners[0].peakKb / 1024.0, runners[1].peakKb / 1024.0, runners[2].peakKb / 1024.0,
                runners[3].peakKb / 1024.0, runners[4].peakKb / 1024.0);
    fs::remove_all(out);
    return 0;
}
