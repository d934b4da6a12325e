// Joining and splitting with the command line program against the ffmpeg tool doing the same
// work, in turns, on generated 1280x720 clips with sound:
//   join        four 30-second clips joined into one MP4 with "MP4 H.264 AAC - 640x480":
//               quillmoor-cli join (each clip made MPEG-2 with the joining bridge, the MPEG
//               files joined byte by byte, the joined file converted) against the tool doing the
//               same three steps (the bridge's settings, cat, the destination's settings);
//   join copy   four 30-second clips already in the destination's format (640x480 H.264 + AAC
//               44.1 kHz stereo) joined without converting: quillmoor-cli join --copy against
//               the tool's concat demuxer with stream copy;
//   split       a 3-minute clip split into 6 parts with the same Scenario: quillmoor-cli split
//               --parts 6 against six runs of the tool with -ss/-t.
// Prints the median wall times and their ratios (program / tool).
//
// QM_BENCH_ROUNDS (default 3) sets the turns, QM_BENCH_DIR the work folder (the clips are kept
// there between calls), QUILLMOOR_CLI the program (default: beside this build).

#include "BenchChild.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char *const kScenario = "MP4 H.264 AAC - 640x480";
// The tool's form of the Scenarios' settings.
const std::string kBridge = "-c:v mpeg2video -s 640x480 -aspect 4:3 -r 25 -q:v 2 -qmin 2 -qmax 4 "
                            "-c:a mp2 -b:a 192k -ar 48000 -ac 2 -f mpeg";
const std::string kDestination =
    "-c:v libx264 -b:v 1500k -s 640x480 -c:a aac -b:a 128k -ar 44100 -ac 2 -f mp4";

int runQuiet(const std::vector<std::string> &args)
{
    return qm::bench::inChild(
               [&] { return qm::bench::execTool(args, qm::bench::ToolErrors::Shown); })
        .status;
}

// The clip at `path` unless it is there already: written under another name and renamed.
bool ensureClip(const fs::path &path, const std::string &size, int seconds, int frequency,
                const std::vector<std::string> &extra = {})
{
    if (fs::exists(path))
        return true;
    const std::string part = path.string() + ".part.mp4";
    if (runQuiet(qm::bench::clipCommand(size, seconds, frequency, part, extra)) != 0)
        return false;
    fs::rename(part, path);
    return true;
}

struct Runner {
    const char *name;
    std::vector<std::string> args;
    std::vector<double> seconds;
};

// Runs the pair in turns, each turn starting with the other one; false when either fails.
bool compare(const char *title, Runner program, Runner tool, int rounds, const fs::path &out)
{
    Runner *pair[] = {&program, &tool};
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            Runner &runner = *pair[(k + r) % 2];
            fs::remove_all(out);
            fs::create_directories(out);
            const qm::bench::ChildMeasure m = qm::bench::inChild(
                [&] { return qm::bench::execTool(runner.args, qm::bench::ToolErrors::Shown); });
            if (m.status != 0) {
                std::fprintf(stderr, "%s: %s failed (status %d)\n", title, runner.name, m.status);
                return false;
            }
            runner.seconds.push_back(m.seconds);
            std::printf("%-10s %-6d %-12s %8.2f\n", title, r + 1, runner.name, m.seconds);
            std::fflush(stdout);
        }
    }
    const double a = qm::bench::median(program.seconds);
    const double b = qm::bench::median(tool.seconds);
    std::printf("%-10s median wall s: program %.2f, ffmpeg %.2f, ratio %.3f\n", title, a, b, a / b);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int, char **argv)
{
    const char *roundsEnv = std::getenv("QM_BENCH_ROUNDS");
    const int rounds = roundsEnv && std::atoi(roundsEnv) > 0 ? std::atoi(roundsEnv) : 3;
    const char *dirEnv = std::getenv("QM_BENCH_DIR");
    const fs::path dir = dirEnv ? fs::path(dirEnv) : fs::temp_directory_path() / "qm-bench-join";
    const char *cliEnv = std::getenv("QUILLMOOR_CLI");
    const fs::path self = fs::weakly_canonical(fs::path(argv[0]));
    const fs::path cli =
        cliEnv ? fs::path(cliEnv) : self.parent_path().parent_path() / "src/cli/quillmoor-cli";
    if (!fs::exists(cli)) {
        std::fprintf(stderr, "quillmoor-cli not found at %s (build it, or set QUILLMOOR_CLI)\n",
                     cli.c_str());
        return 1;
    }
    std::printf("Making the clips...\n");
    std::fflush(stdout);
    fs::create_directories(dir / "clips");
    std::vector<std::string> clips, sameClips;
    for (int i = 1; i <= 4; ++i) {
        const fs::path clip = dir / "clips" / ("clip" + std::to_string(i) + ".mp4");
        const fs::path same = dir / "clips" / ("same" + std::to_string(i) + ".mp4");
        if (!ensureClip(clip, "1280x720", 30, 330 + 40 * i) ||
            !ensureClip(same, "640x480", 30, 330 + 40 * i,
                        {"-b:v", "1500k", "-b:a", "128k", "-ar", "44100", "-ac", "2"})) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return 1;
        }
        clips.push_back(clip.string());
        sameClips.push_back(same.string());
    }
    const fs::path longClip = dir / "clips" / "long.mp4";
    if (!ensureClip(longClip, "1280x720", 180, 440)) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }

    const std::string appDir = (dir / "appdir").string();
    const fs::path out = dir / "out";
    runQuiet({cli.string(), "--appdir", appDir, "scenarios"}); // lays out AppDir first
    const auto cliArgs = [&](std::vector<std::string> command,
                             const std::vector<std::string> &files) {
        std::vector<std::string> a = {cli.string(), "--appdir", appDir};
        a.insert(a.end(), command.begin(), command.end());
        a.insert(a.end(),
                 {"--scenario", kScenario, "--overwrite=yes", "--dest", out.string() + "/"});
        a.insert(a.end(), files.begin(), files.end());
        return a;
    };
    const std::string o = qm::bench::quoted(out.string());
    const std::string ff = "ffmpeg -hide_banner -loglevel error -y ";

    std::string bridges = "mkdir -p " + o + "/tmp && ";
    std::string parts;
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string mpeg = o + "/tmp/" + std::to_string(i + 1) + ".mpeg";
        bridges += ff + "-i " + qm::bench::quoted(clips[i]) + " " + kBridge + " " + mpeg + " && ";
        parts += " " + mpeg;
    }
    const std::string threePhases = bridges + "cat" + parts + " > " + o + "/tmp/joined.mpeg && " +
                                    ff + "-i " + o + "/tmp/joined.mpeg " + kDestination + " " + o +
                                    "/joined.mp4 && rm -rf " + o + "/tmp";
    if (!compare("join", {"program", cliArgs({"join"}, clips), {}},
                 {"ffmpeg", {"sh", "-c", threePhases}, {}}, rounds, out))
        return 1;

    std::string list = "printf \"file '%s'\\n\"";
    for (const std::string &c : sameClips)
        list += " " + qm::bench::quoted(c);
    const std::string concat = list + " > " + o + "/list.txt && " + ff + "-f concat -safe 0 -i " +
                               o + "/list.txt -c copy " + o + "/joined.mp4";
    if (!compare("join copy", {"program", cliArgs({"join", "--copy"}, sameClips), {}},
                 {"ffmpeg", {"sh", "-c", concat}, {}}, rounds, out))
        return 1;

    std::string sixRuns;
    for (int i = 0; i < 6; ++i) {
        sixRuns += (i ? " && " : "") + ff + "-ss " + std::to_string(30 * i) + " -t 30 -i " +
                   qm::bench::quoted(longClip.string()) + " " + kDestination + " " + o + "/" +
                   std::to_string(i + 1) + ".mp4";
    }
    if (!compare("split", {"program", cliArgs({"split", "--parts", "6"}, {longClip.string()}), {}},
                 {"ffmpeg", {"sh", "-c", sixRuns}, {}}, rounds, out))
        return 1;
    fs::remove_all(out);
    return 0;
}
