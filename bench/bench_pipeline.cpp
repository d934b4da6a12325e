// The engine's single loop (QUILLMOOR_PIPELINE=0) and its pipelined run (the engine's own
// choice of stage threads; QM_BENCH_PIPED=1 puts every stage on one) against the ffmpeg
// command-line tool with the same settings, in turns (single loop, pipelined, tool) in each
// round, on the generated 60-second 1280x720 clip with sound. Prints for each run the median
// wall time, CPU time and peak memory, and the ratios engine/ffmpeg for each engine mode.
// The pipelined run should beat the tool on wall time while its CPU time stays close to the
// single loop's: a higher CPU ratio with a lower wall ratio means the cores are used better,
// not that work was added.
//
// QM_BENCH_ROUNDS (default 3) sets the rounds per case; QM_BENCH_DIR the work folder.

#include "BenchChild.h"
#include "engine/CancelToken.h"
#include "engine/EngineCodes.h"
#include "engine/Job.h"
#include "engine/PipelineStages.h"
#include "engine/Transcoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qm::bench::ChildMeasure;
using qm::bench::inChild;
using qm::bench::median;

// One engine job in a measured child, with the pipeline switch set in the child's environment
// only (the engine reads it when the job starts).
// `pipeline`: "0" the single loop, "1" every stage on a thread, "" the engine's own choice.
ChildMeasure engineRun(const qm::engine::Job &job, const char *pipeline,
                       const std::string &stagesFile)
{
    struct NullObserver final : qm::engine::JobObserver {
        void progress(double, double, double) override {}
        void warning(int, const std::string &) override {}
    };
    return inChild([&] {
        if (*pipeline)
            setenv("QUILLMOOR_PIPELINE", pipeline, 1);
        else
            unsetenv("QUILLMOOR_PIPELINE");
        // Where the time of each stage's own thread goes, for the parent to print.
        qm::engine::setStageReportSink([&](const std::vector<qm::engine::StageFigures> &f) {
            if (FILE *out = std::fopen(stagesFile.c_str(), "w")) {
                for (const qm::engine::StageFigures &s : f)
                    std::fprintf(out, "%s=%.2f;", s.name.c_str(), s.cpuSeconds);
                std::fclose(out);
            }
        });
        NullObserver observer;
        qm::engine::CancelToken cancel;
        const qm::engine::JobResult r = qm::engine::runJob(job, observer, cancel);
        if (r.code != qm::engine::CodeOk)
            std::fprintf(stderr, "engine: %s\n", r.message.c_str());
        return r.code;
    });
}

ChildMeasure toolRun(const std::vector<std::string> &args)
{
    return inChild([&] { return qm::bench::execTool(args, qm::bench::ToolErrors::Shown); });
}

struct Case {
    const char *name;
    qm::engine::Job job;
    std::vector<std::string> ffmpegArgs;
};

// The medians of one way of converting over the rounds.
struct Series {
    std::vector<double> seconds, cpu, megabytes;

    void add(const ChildMeasure &m)
    {
        seconds.push_back(m.seconds);
        cpu.push_back(m.cpuSeconds);
        megabytes.push_back(m.maxRssKb / 1024.0);
    }
    double wall() const { return median(seconds); }
    double cpuTime() const { return median(cpu); }
    double memory() const { return median(megabytes); }
};

std::vector<Case> makeCases(const std::string &source)
{
    std::vector<Case> cases;
    qm::engine::Job avi;
    avi.source = source;
    avi.convertTo = 1; // AVI: MPEG-4 Part 2 (XVID tag) + MP3
    avi.videoRate = 6; // "1500 kbps"
    avi.videoBitrate = 1500;
    avi.audioBitrate = 128;
    cases.push_back({"AVI mpeg4 1500k + mp3",
                     avi,
                     {"-c:v", "mpeg4", "-vtag", "XVID", "-b:v", "1500k", "-c:a", "libmp3lame",
                      "-b:a", "128k", "-f", "avi"}});
    qm::engine::Job mp4;
    mp4.source = source;
    mp4.convertTo = 7; // MP4: H.264 + AAC
    cases.push_back({"MP4 h264 + aac", mp4, {"-c:v", "libx264", "-c:a", "aac", "-f", "mp4"}});
    qm::engine::Job mp3;
    mp3.source = source;
    mp3.convertTo = 12; // MP3 audio only
    mp3.audioBitrate = 128;
    cases.push_back(
        {"MP3 audio only", mp3, {"-vn", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"}});
    return cases;
}

std::string stagesFile(const fs::path &dir, const char *run)
{
    return (dir / (std::string("pipeline-stages-") + run + ".txt")).string();
}

std::string readText(const std::string &path)
{
    std::string text;
    if (FILE *in = std::fopen(path.c_str(), "r")) {
        char buf[512];
        const size_t n = std::fread(buf, 1, sizeof buf, in);
        text.assign(buf, n);
        std::fclose(in);
    }
    return text;
}

} // namespace

int main()
{
    const int rounds = qm::bench::benchRounds();
    const fs::path dir = qm::bench::benchDir();
    const std::string source = (dir / "source-720p.mp4").string();
    if (!qm::bench::ensureClip720p(source))
        return 1;

    // "piped" is the engine's own choice (QM_BENCH_PIPED=1: every stage on a thread).
    const char *piped = std::getenv("QM_BENCH_PIPED") ? std::getenv("QM_BENCH_PIPED") : "";
    std::printf("%d rounds; times in seconds, memory in MB; ratios are engine/ffmpeg\n", rounds);
    std::printf("%-22s %-8s %8s %8s %8s %8s %8s %8s\n", "case", "run", "wall", "cpu", "peak MB",
                "wall x", "cpu x", "mem x");
    for (Case &c : makeCases(source)) {
        Series single, pipelined, ffmpeg;
        for (int r = 0; r < rounds; ++r) {
            // Like the tool's -y: each run replaces the last run's file.
            c.job.existingDestination = qm::engine::ExistingDestination::Replace;
            c.job.destination = (dir / "pipeline-single-out").string();
            const ChildMeasure s = engineRun(c.job, "0", stagesFile(dir, "single"));
            c.job.destination = (dir / "pipeline-piped-out").string();
            const ChildMeasure p = engineRun(c.job, piped, stagesFile(dir, "piped"));
            std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error",
                                             "-y",     "-i",           source};
            args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
            args.push_back((dir / "pipeline-ffmpeg-out").string());
            const ChildMeasure f = toolRun(args);
            if (s.status != 0 || p.status != 0 || f.status != 0) {
                std::fprintf(stderr, "%s: single loop %d, pipelined %d, ffmpeg %d\n", c.name,
                             s.status, p.status, f.status);
                return 1;
            }
            single.add(s);
            pipelined.add(p);
            ffmpeg.add(f);
        }
        const auto row = [&](const char *run, const Series &s) {
            std::printf("%-22s %-8s %8.2f %8.2f %8.1f %8.3f %8.3f %8.3f\n", c.name, run, s.wall(),
                        s.cpuTime(), s.memory(), s.wall() / ffmpeg.wall(),
                        s.cpuTime() / ffmpeg.cpuTime(), s.memory() / ffmpeg.memory());
        };
        row("single", single);
        row("piped", pipelined);
        // The last round's CPU seconds per stage thread; codec threads are the rest of "cpu".
        std::printf("%-22s stage CPU s, single: %s\n", c.name,
                    readText(stagesFile(dir, "single")).c_str());
        std::printf("%-22s stage CPU s, piped:  %s\n", c.name,
                    readText(stagesFile(dir, "piped")).c_str());
        std::printf("%-22s %-8s %8.2f %8.2f %8.1f\n", c.name, "ffmpeg", ffmpeg.wall(),
                    ffmpeg.cpuTime(), ffmpeg.memory());
        std::fflush(stdout);
    }
    return 0;
}
