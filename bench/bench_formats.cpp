// The engine against the ffmpeg command-line tool with the same settings, in turns, on the
// 60-second 1280x720 clip: HEVC at CRF 23 (Matroska, AAC), VP9 at CRF 32 (WebM, Opus), AV1 with
// SVT-AV1 at CRF 35 (MP4, Opus), and both streams copied into Matroska. Prints wall-time and
// CPU-time ratios (engine/ffmpeg) and the output sizes side by side.
//
// QM_BENCH_ROUNDS (default 3) sets the turns per case; QM_BENCH_DIR the work folder;
// QM_BENCH_SOURCE another source clip (a short one to check that the bench works).

#include "BenchChild.h"
#include "BenchEngine.h"
#include "engine/CancelToken.h"
#include "engine/EncoderSettings.h"
#include "engine/EngineCodes.h"
#include "engine/Transcoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Measure = qm::bench::ChildMeasure;
using qm::bench::engineRun;
using qm::bench::inChild;

// List positions of the format table.
constexpr int kMkv = 19, kWebM = 20, kMp4 = 7;
constexpr int kSameCodec = 3, kHevc = 19, kAv1 = 21, kOpus = 19;
constexpr int kQualityNormal = 21; // "Quality: normal (CRF 23)"
constexpr int kNormalCrf = 23;

struct Case {
    const char *name;
    const char *extension;
    qm::engine::Job job;
    std::vector<std::string> ffmpegArgs; // the same settings the engine uses for the job
};

std::vector<Case> makeCases(const std::string &source)
{
    using namespace qm::engine;
    std::vector<Case> cases;
    Job hevc;
    hevc.source = source;
    hevc.convertTo = kMkv;
    hevc.videoCodec = kHevc;
    hevc.videoRate = kQualityNormal;
    cases.push_back({"HEVC crf23 mkv+aac",
                     "mkv",
                     hevc,
                     {"-c:v", "libx265", "-preset", kX265Preset, "-crf", std::to_string(kNormalCrf),
                      "-x265-params", "log-level=error", "-c:a", "aac", "-f", "matroska"}});
    Job vp9;
    vp9.source = source;
    vp9.convertTo = kWebM; // VP9 + Opus are the format's own
    vp9.videoRate = kQualityNormal;
    cases.push_back({"VP9 crf32 webm+opus",
                     "webm",
                     vp9,
                     {"-c:v", "libvpx-vp9", "-crf", std::to_string(vp9Crf(kNormalCrf)), "-b:v", "0",
                      "-deadline", "good", "-cpu-used", std::to_string(kVp9CpuUsed), "-row-mt", "1",
                      "-c:a", "libopus", "-f", "webm"}});
    Job av1;
    av1.source = source;
    av1.convertTo = kMp4;
    av1.videoCodec = kAv1;
    av1.audioCodec = kOpus;
    av1.videoRate = kQualityNormal;
    cases.push_back({"AV1 svt crf35 mp4+opus",
                     "mp4",
                     av1,
                     {"-c:v", "libsvtav1", "-preset", std::to_string(kSvtAv1Preset), "-crf",
                      std::to_string(av1Crf(kNormalCrf)), "-c:a", "libopus", "-f", "mp4"}});
    Job copy;
    copy.source = source;
    copy.convertTo = kMkv;
    copy.videoCodec = kSameCodec;
    copy.audioCodec = kSameCodec;
    cases.push_back({"copy streams mkv", "mkv", copy, {"-c", "copy", "-f", "matroska"}});
    return cases;
}

} // namespace

int main()
{
    const int rounds = qm::bench::benchRounds();
    const fs::path dir = qm::bench::benchDir();
    std::string source = (dir / "source-720p.mp4").string();
    if (const char *own = std::getenv("QM_BENCH_SOURCE"))
        source = own;
    else if (!qm::bench::ensureClip720p(source))
        return 1;

    std::printf("source: %s, %d rounds\n", source.c_str(), rounds);
    std::printf("%-24s %9s %9s %7s %7s %12s %12s %7s\n", "case", "engine s", "ffmpeg s", "time",
                "cpu", "engine B", "ffmpeg B", "size");
    for (Case &c : makeCases(source)) {
        const std::string engineOut =
            (dir / ("formats-engine." + std::string(c.extension))).string();
        const std::string toolOut = (dir / ("formats-ffmpeg." + std::string(c.extension))).string();
        std::vector<double> et, ft, ec, fc;
        for (int r = 0; r < rounds; ++r) {
            c.job.destination = engineOut;
            // Like the tool's -y: each round replaces the last round's file.
            c.job.existingDestination = qm::engine::ExistingDestination::Replace;
            const Measure e = engineRun(c.job);
            std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error",
                                             "-y",     "-i",           source};
            args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
            args.push_back(toolOut);
            const Measure f =
                inChild([&] { return qm::bench::execTool(args, qm::bench::ToolErrors::Shown); });
            if (e.status != 0 || f.status != 0) {
                std::fprintf(stderr, "%s: engine %d, ffmpeg %d\n", c.name, e.status, f.status);
                return 1;
            }
            et.push_back(e.seconds);
            ft.push_back(f.seconds);
            ec.push_back(e.cpuSeconds);
            fc.push_back(f.cpuSeconds);
        }
        const double te = qm::bench::median(et), tf = qm::bench::median(ft);
        const auto se = fs::file_size(engineOut), sf = fs::file_size(toolOut);
        std::printf("%-24s %9.2f %9.2f %7.3f %7.3f %12llu %12llu %7.3f\n", c.name, te, tf, te / tf,
                    qm::bench::median(ec) / qm::bench::median(fc), (unsigned long long)se,
                    (unsigned long long)sf, double(se) / double(sf));
        std::fflush(stdout);
    }
    return 0;
}
