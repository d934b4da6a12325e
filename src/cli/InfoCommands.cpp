#include "InfoCommands.h"

#include "core/items/SourceProbe.h"
#include "core/scenarios/ScenarioStore.h"

#include <cstdio>

namespace qm::cli {

int probeFiles(const QStringList &files)
{
    int status = 0;
    for (const QString &file : files) {
        const SourceProbe p = probeSource(file);
        if (p.result != 0) {
            std::fprintf(stderr, "%s: cannot be opened as a media file\n", qPrintable(file));
            status = 1;
            continue;
        }
        const auto field = [](const char *name, const QString &value) {
            std::printf("  %-15s %s\n", name,
                        qPrintable(value.isEmpty() ? QStringLiteral("-") : value));
        };
        std::printf("%s\n", qPrintable(file));
        field("Duration:", p.duration);
        field("Length (s):", p.length);
        field("Video codec:", p.videoCodec);
        field("Resolution:", p.videoResolution);
        field("Frame rate:", p.videoFPS);
        field("Video kb/s:", p.videoBitrate);
        field("Audio codec:", p.audioCodec);
        field("Sample rate:", p.audioSample);
        field("Audio kb/s:", p.audioBitrate);
        field("Channels:", p.audioChannels);
    }
    std::fflush(stdout);
    return status;
}

int listScenarios()
{
    const QStringList names = listScenarioNames();
    for (const QString &name : names)
        std::printf("%s\n", qPrintable(name));
    std::fflush(stdout);
    if (names.isEmpty()) {
        std::fprintf(stderr, "There are no Scenarios in %s.\n", qPrintable(scensFolder()));
        return 1;
    }
    return 0;
}

} // namespace qm::cli
