// The conversion engine against the ffmpeg command-line tool with the same settings, in turns,
// on a generated 60-second 1280x720 clip with sound; and probing 200 small files in process
// against one ffprobe process per file. Prints wall-time, CPU-time and peak-memory ratios
// (engine/ffmpeg); on a busy machine the CPU-time ratio is the steadier of the two times.
//
// QM_BENCH_ROUNDS (default 3) sets the turns per case; QM_BENCH_DIR the work folder.

#include "BenchChild.h"
#include "BenchEngine.h"
#include "engine/CancelToken.h"
#include "engine/EngineCodes.h"
#include "engine/MediaInfo.h"
#include "engine/Transcoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using Measure = qm::bench::ChildMeasure;
using qm::bench::engineRun;
using qm::bench::inChild;

// Runs the tool in a forked child with its standard error shown and its standard output sent to
// /dev/null; the status is the tool's exit code, 127 when it cannot be started, or -1 when it did
// not exit normally.
Measure tool(const std::vector<std::string> &args)
{
    return inChild([&] { return qm::bench::execTool(args, qm::bench::ToolErrors::Shown); });
}

// One compared conversion: the label printed in the first column, the engine job, and the tool's
// output options, which go between "-i source" and the output path.
struct Case {
    const char *name;
    qm::engine::Job job;
    std::vector<std::string> ffmpegArgs;
};

} // namespace

int main()
{
    const int rounds = qm::bench::benchRounds();
    const fs::path dir = qm::bench::benchDir();
    const std::string source = (dir / "source-720p.mp4").string();
    // An existing source clip from an earlier run is reused, so only the first run pays for making
    // it.
    if (!qm::bench::ensureClip720p(source))
        return 1;

    std::vector<Case> cases;
    {
        qm::engine::Job avi;
        avi.source = source;
        avi.convertTo = 1; // AVI: MPEG-4 Part 2 (XVID tag) + MP3
        avi.videoRate = 6; // "1500 kbps"
        avi.videoBitrate = 1500;
        cases.push_back({"AVI  mpeg4 1500k + mp3",
                         avi,
                         {"-c:v", "mpeg4", "-vtag", "XVID", "-b:v", "1500k", "-c:a", "libmp3lame",
                          "-f", "avi"}});
        qm::engine::Job mp4;
        mp4.source = source;
        mp4.convertTo = 7; // MP4: H.264 + AAC
        cases.push_back({"MP4  h264 + aac", mp4, {"-c:v", "libx264", "-c:a", "aac", "-f", "mp4"}});
        qm::engine::Job mp3;
        mp3.source = source;
        mp3.convertTo = 12; // MP3 audio only
        cases.push_back({"MP3  audio only", mp3, {"-vn", "-c:a", "libmp3lame", "-f", "mp3"}});
    }

    std::printf("%-24s %10s %10s %8s %8s %12s %12s %8s\n", "case", "engine s", "ffmpeg s", "time",
                "cpu", "engine MB", "ffmpeg MB", "memory");
    for (Case &c : cases) {
        std::vector<double> et, ft, em, fm, ec, fc;
        for (int r = 0; r < rounds; ++r) {
            // Each side writes to one fixed path with no extension, so the tool's container comes
            // only from the -f option in the case's arguments.
            c.job.destination = (dir / "engine-out").string();
            // Like the tool's -y: each round replaces the last round's file.
            c.job.existingDestination = qm::engine::ExistingDestination::Replace;
            // Within a round the engine always runs before the tool.
            const Measure e = engineRun(c.job);
            std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error",
                                             "-y",     "-i",           source};
            args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
            args.push_back((dir / "ffmpeg-out").string());
            const Measure f = tool(args);
            // A failed side stops the whole benchmark; a status of -1 means the child ended
            // without a normal exit, for example from a signal.
            if (e.status != 0 || f.status != 0) {
                std::fprintf(stderr, "%s: engine %d, ffmpeg %d\n", c.name, e.status, f.status);
                return 1;
            }
            et.push_back(e.seconds);
            ft.push_back(f.seconds);
            ec.push_back(e.cpuSeconds);
            fc.push_back(f.cpuSeconds);
            // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB for the table.
            em.push_back(e.maxRssKb / 1024.0);
            fm.push_back(f.maxRssKb / 1024.0);
        }
        // Each series gets its own median, and the ratios are ratios of medians, not medians of
        // per-round ratios: engine times 10, 12 and 11 s give 11, and tool times 9, 10 and 8 s
        // give 9, so the time column shows 1.222.
        const double te = qm::bench::median(et), tf = qm::bench::median(ft),
                     me = qm::bench::median(em), mf = qm::bench::median(fm);
        std::printf("%-24s %10.2f %10.2f %8.3f %8.3f %12.1f %12.1f %8.3f\n", c.name, te, tf,
                    te / tf, qm::bench::median(ec) / qm::bench::median(fc), me, mf, me / mf);
        std::fflush(stdout);
    }

    // Probing: 200 small files.
    const fs::path probeDir = dir / "probe";
    fs::create_directories(probeDir);
    const std::string small = (probeDir / "small-000.mp4").string();
    // The one-second 320x240 clip is made only once and kept in the probe folder; the tool's
    // status is not checked here.
    if (!fs::exists(small)) {
        tool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              "testsrc2=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i", "sine=duration=1",
              "-c:v", "libx264", "-c:a", "aac", small});
    }
    std::vector<std::string> files;
    // The other 199 names are copies of the same clip, so every probe reads identical content;
    // small-000 already exists and is not copied onto itself.
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "small-%03d.mp4", i);
        const fs::path p = probeDir / name;
        if (!fs::exists(p))
            fs::copy_file(small, p);
        files.push_back(p.string());
    }
    const auto p0 = Clock::now();
    int probed = 0;
    for (const std::string &f : files) {
        qm::engine::MediaInfo info;
        // probeMedia returning 0 counts as a successful probe; the count is printed as n/200.
        probed += qm::engine::probeMedia(f, info) == 0;
    }
    const double inProcess = std::chrono::duration<double>(Clock::now() - p0).count();
    const auto p1 = Clock::now();
    // Each file costs a whole ffprobe process start, with its JSON output discarded and its status
    // ignored; the timing therefore includes fork and exec, which the in-process loop never pays.
    for (const std::string &f : files)
        tool({"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", f});
    const double perFile = std::chrono::duration<double>(Clock::now() - p1).count();
    // The factor is perFile / inProcess: 4.0 s against 0.2 s prints 20.0x.
    std::printf("%-24s %10.3f %10.3f  ffprobe/engine = %.1fx faster (%d/200 probed)\n",
                "probe 200 files", inProcess, perFile, perFile / inProcess, probed);
    return 0;
}
