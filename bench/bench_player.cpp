// The program's own preview player against the ffmpeg tool playing the same clip in real time
// (`ffmpeg -re -i clip -f null -`: demux and decode of both streams, paced by the clock), one
// after the other in the same run, on a generated 60-second 1280x720 H.264/AAC clip. The player
// decodes, converts every frame to the preview's size and paints it in an offscreen window,
// and drains its sound at the clock's pace (a silent player: no sound device is used).
// Prints the CPU-time ratio (player/ffmpeg), the frames dropped, and the player's peak
// resident memory after 10 seconds and at the end (steady memory: the two are close).
//
// QM_BENCH_DIR sets the work folder (the clip is shared with bench_engine).
// `bench_player --play CLIP` only plays CLIP, for timing the player from outside.

#include "BenchChild.h"
#include "engine/PlaybackDecoder.h"
#include "platform/FfmpegPreviewPlayer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Measure = qm::bench::ChildMeasure;

constexpr int kMemoryCheckMs = 10000;

// The peak resident memory of this process so far, in kB (VmHWM).
long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

struct PlayerFigures {
    long long decoded = 0;
    long long dropped = 0;
    long long shown = 0;
    long peakAt10sKb = 0;
    long peakAtEndKb = 0;
    bool finished = false;
};

// In a child process: plays the clip to its end in a 480x270 preview area.
int playInChild(const std::string &clip, const fs::path &figuresFile)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_player";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget area;
    area.resize(480, 270);
    area.show();
    qm::FfmpegPreviewPlayer player(&area, qm::PlayerSound::Silent);
    PlayerFigures figures;
    QTimer::singleShot(kMemoryCheckMs, [&] { figures.peakAt10sKb = peakRssKb(); });
    QObject::connect(&player, &qm::PreviewPlayer::finished, [&] {
        figures.finished = true;
        app.quit();
    });
    QObject::connect(&player, &qm::PreviewPlayer::error, [&](const QString &message) {
        std::fprintf(stderr, "player: %s\n", qPrintable(message));
        app.quit();
    });
    player.play(QString::fromStdString(clip));
    app.exec();
    const qm::engine::PlaybackStats s = player.stats(); // kept when the decoder stops
    figures.decoded = s.framesDecoded;
    figures.dropped = s.framesDropped;
    figures.shown = s.framesShown;
    figures.peakAtEndKb = peakRssKb();
    std::ofstream(figuresFile) << figures.decoded << ' ' << figures.dropped << ' ' << figures.shown
                               << ' ' << figures.peakAt10sKb << ' ' << figures.peakAtEndKb << ' '
                               << figures.finished << '\n';
    return figures.finished ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--play")
        return playInChild(argv[2], fs::temp_directory_path() / "qm-player-figures.txt");
    const fs::path dir = qm::bench::benchDir();
    const std::string clip = (dir / "source-720p.mp4").string();
    if (!qm::bench::ensureClip720p(clip))
        return 1;

    std::printf("Playing the clip in real time with the player, then with ffmpeg -re...\n");
    std::fflush(stdout);
    const fs::path figuresFile = dir / "player-figures.txt";
    fs::remove(figuresFile);
    const Measure own = qm::bench::inChild([&] { return playInChild(clip, figuresFile); });
    const Measure tool = qm::bench::inChild([&] {
        return qm::bench::execTool(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-i", clip, "-f", "null", "-"},
            qm::bench::ToolErrors::Shown);
    });
    PlayerFigures f;
    std::ifstream(figuresFile) >> f.decoded >> f.dropped >> f.shown >> f.peakAt10sKb >>
        f.peakAtEndKb >> f.finished;
    if (own.status != 0 || tool.status != 0 || !f.finished) {
        std::fprintf(stderr, "player %d, ffmpeg %d\n", own.status, tool.status);
        return 1;
    }

    std::printf("%-10s %10s %10s %10s\n", "", "wall s", "cpu s", "peak MB");
    std::printf("%-10s %10.1f %10.2f %10.1f\n", "player", own.seconds, own.cpuSeconds,
                own.maxRssKb / 1024.0);
    std::printf("%-10s %10.1f %10.2f %10.1f\n", "ffmpeg", tool.seconds, tool.cpuSeconds,
                tool.maxRssKb / 1024.0);
    std::printf("cpu ratio (player/ffmpeg): %.2f\n",
                tool.cpuSeconds > 0 ? own.cpuSeconds / tool.cpuSeconds : 0.0);
    std::printf("frames: %lld decoded, %lld shown, %lld dropped (%.2f %%)\n", f.decoded, f.shown,
                f.dropped, f.decoded > 0 ? 100.0 * f.dropped / f.decoded : 0.0);
    std::printf("player peak memory: %.1f MB at 10 s, %.1f MB at the end\n", f.peakAt10sKb / 1024.0,
                f.peakAtEndKb / 1024.0);
    return 0;
}
