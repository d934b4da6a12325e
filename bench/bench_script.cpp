// Scripts through the engine against the ffmpeg command-line tool running the same filter chain
// written by hand, in turns: a script joining two 1280x720 clips with a left turn and a fade in,
// converted to MP4 (H.264 + AAC) - wall-time, CPU-time and peak-memory ratios (engine/ffmpeg);
// and Reverse of one long 1280x720 clip: the engine's peak memory, or its refusal.
//
// QM_BENCH_ROUNDS (default 3) sets the turns; QM_BENCH_SECONDS (default 30) the length of each
// joined clip; QM_BENCH_REVERSE_SECONDS (default 600, 0 = skip) the length of the reversed
// clip; QM_BENCH_DIR the work folder.

#include "BenchChild.h"
#include "BenchEngine.h"
#include "engine/CancelToken.h"
#include "engine/EngineCodes.h"
#include "engine/Transcoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Measure = qm::bench::ChildMeasure;
using qm::bench::engineRun;
using qm::bench::inChild;

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

bool ensureClip(const std::string &path, int seconds, int frequency)
{
    if (fs::exists(path))
        return true;
    std::printf("Making a %d-second 1280x720 clip...\n", seconds);
    std::fflush(stdout);
    const std::string part = path + ".part.mp4";
    const Measure m = inChild([&] {
        return qm::bench::execTool(qm::bench::clipCommand("1280x720", seconds, frequency, part),
                                   qm::bench::ToolErrors::Shown);
    });
    if (m.status != 0)
        return false;
    fs::rename(part, path);
    return true;
}

std::string writeScript(const fs::path &path, const std::vector<std::string> &clips,
                        const std::vector<std::string> &effects)
{
    std::ofstream out(path, std::ios::binary);
    out << "#The files:\r\n";
    std::string join;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        out << "File" << i + 1 << " = Directshowsource(\"" << clips[i] << "\")\r\n";
        join += (i ? " ++ File" : "File") + std::to_string(i + 1);
    }
    out << "videoclip = " << join << "\r\n\r\n#The effects:\r\n";
    for (const std::string &e : effects)
        out << "videoclip = " << e << "\r\n";
    out << "\r\n#Return the results:\r\nreturn videoclip\r\n";
    return path.string();
}

} // namespace

int main()
{
    const int rounds = qm::bench::benchRounds();
    const int seconds = std::max(1, envInt("QM_BENCH_SECONDS", 30));
    const int reverseSeconds = std::max(0, envInt("QM_BENCH_REVERSE_SECONDS", 600));
    const fs::path dir = qm::bench::benchDir();
    const std::string s = std::to_string(seconds);
    const std::string a = (dir / ("join-a-" + s + "s-720p.mp4")).string();
    const std::string b = (dir / ("join-b-" + s + "s-720p.mp4")).string();
    if (!ensureClip(a, seconds, 440) || !ensureClip(b, seconds, 660)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }

    // 25 frames of fade at 25 frames a second: one second, for the sound too.
    const std::string script =
        writeScript(dir / "join.avs", {a, b},
                    {"TurnLeft (videoclip)", "FadeIn (videoclip, 25, color=0, fps=25)"});
    qm::engine::Job job;
    job.source = script;
    job.convertTo = 7; // MP4: H.264 + AAC, the encoders' defaults
    job.existingDestination = qm::engine::ExistingDestination::Replace;
    job.destination = (dir / "script-engine.mp4").string();
    const std::vector<std::string> byHand = {
        "ffmpeg",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-i",
        a,
        "-i",
        b,
        "-filter_complex",
        "[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a];"
        "[v]transpose=dir=cclock,fade=type=in:start_frame=0:nb_frames=25:color=0x000000[vo];"
        "[a]afade=type=in:start_time=0:duration=1[ao]",
        "-map",
        "[vo]",
        "-map",
        "[ao]",
        "-c:v",
        "libx264",
        "-c:a",
        "aac",
        "-f",
        "mp4",
        (dir / "script-ffmpeg.mp4").string()};

    std::printf("%-28s %10s %10s %8s %8s %12s %12s %8s\n", "case", "engine s", "ffmpeg s", "time",
                "cpu", "engine MB", "ffmpeg MB", "memory");
    std::vector<double> et, ft, ec, fc, em, fm;
    for (int r = 0; r < rounds; ++r) {
        const Measure e = engineRun(job);
        const Measure f =
            inChild([&] { return qm::bench::execTool(byHand, qm::bench::ToolErrors::Shown); });
        if (e.status != 0 || f.status != 0) {
            std::fprintf(stderr, "join: engine %d, ffmpeg %d\n", e.status, f.status);
            return 1;
        }
        et.push_back(e.seconds);
        ft.push_back(f.seconds);
        ec.push_back(e.cpuSeconds);
        fc.push_back(f.cpuSeconds);
        em.push_back(e.maxRssKb / 1024.0);
        fm.push_back(f.maxRssKb / 1024.0);
    }
    using qm::bench::median;
    const std::string name = "join 2x" + s + "s turn+fade";
    std::printf("%-28s %10.2f %10.2f %8.3f %8.3f %12.1f %12.1f %8.3f\n", name.c_str(), median(et),
                median(ft), median(et) / median(ft), median(ec) / median(fc), median(em),
                median(fm), median(em) / median(fm));
    std::fflush(stdout);

    if (reverseSeconds > 0) {
        const std::string r = std::to_string(reverseSeconds);
        const std::string clip = (dir / ("reverse-" + r + "s-720p.mp4")).string();
        if (!ensureClip(clip, reverseSeconds, 440)) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            return 1;
        }
        qm::engine::Job reverse = job;
        reverse.source = writeScript(dir / "reverse.avs", {clip}, {"Reverse (videoclip)"});
        reverse.destination = (dir / "reverse-engine.mp4").string();
        const Measure e = engineRun(reverse);
        const std::string caseName = "reverse " + r + "s 720p";
        if (e.status == qm::engine::CodeOk)
            std::printf("%-28s %10.2f %10s %8s %8s %12.1f  (limit 1024 MB)\n", caseName.c_str(),
                        e.seconds, "-", "-", "-", e.maxRssKb / 1024.0);
        else
            std::printf("%-28s refused before running (code %d, see the message above) in %.2f "
                        "s, peak %.1f MB\n",
                        caseName.c_str(), e.status, e.seconds, e.maxRssKb / 1024.0);
    }
    return 0;
}
