#include "InfoCommands.h"

#include "core/conversion/ConversionEngine.h"
#include "core/scenarios/ScenarioStore.h"

#include <cstdio>

namespace qm::cli {

int ProbeFiles(const QStringList &files)
{
    ConversionEngine engine;
    int status = 0;
    for (const QString &file : files) {
        if (engine.OpenSource(file) != 0) {
            std::fprintf(stderr, "%s: cannot be opened as a media file\n", qPrintable(file));
            status = 1;
            continue;
        }
        const auto field = [](const char *name, const QString &value) {
            std::printf("  %-15s %s\n", name,
                        qPrintable(value.isEmpty() ? QStringLiteral("-") : value));
        };
        std::printf("%s\n", qPrintable(file));
        field("Duration:", engine.SourceDuration());
        field("Length (s):", engine.SourceLength());
        field("Video codec:", engine.SourceVideoCodec());
        field("Resolution:", engine.SourceVideoResolution());
        field("Frame rate:", engine.SourceVideoFPS());
        field("Video kb/s:", engine.SourceVideoBitrate());
        field("Audio codec:", engine.SourceAudioCodec());
        field("Sample rate:", engine.SourceAudioSample());
        field("Audio kb/s:", engine.SourceAudioBitrate());
        field("Channels:", engine.SourceAudioChannels());
    }
    std::fflush(stdout);
    return status;
}

int ListScenarios()
{
    const QStringList names = ListScenarioNames();
    for (const QString &name : names)
        std::printf("%s\n", qPrintable(name));
    std::fflush(stdout);
    if (names.isEmpty()) {
        std::fprintf(stderr, "There are no Scenarios in %s.\n", qPrintable(ScensFolder()));
        return 1;
    }
    return 0;
}

} // namespace qm::cli
