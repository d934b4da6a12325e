/*
 * Prints what the file prober and the Scenario store report, for the "probe" and "scenarios"
 * commands: results go to stdout and failures to stderr. probeFiles probes each path on its own
 * and carries on past a failure. listScenarios walks the store's names and, in the long form,
 * builds each line through scenarioSummaryLine, which loads the Scenario and folds a load failure
 * into the line itself. Both flush stdout before they return.
 */
#include "InfoCommands.h"

#include "core/common/Interruption.h"
#include "core/items/SourceProbe.h"
#include "core/scenarios/ScenarioLoad.h"
#include "core/scenarios/ScenarioStore.h"

#include <cstdio>

namespace qm::cli {

int probeFiles(const QStringList &files)
{
    int status = 0;
    for (const QString &file : files) {
        const SourceProbe p = probeSource(file);
        // A non-zero probe result marks the run as failed (status 1), but the loop goes on, so one
        // bad path does not hide the files after it.
        if (p.result != 0) {
            std::fprintf(stderr, "%s: cannot be opened as a media file\n", qPrintable(file));
            status = 1;
            continue;
        }
        // One labelled row, with the label left-aligned in 15 columns. An empty property prints as
        // "-": a file with no audio shows "Audio codec:" followed by "-".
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

QString scenarioSummaryLine(const QString &name, bool *readable)
{
    const ScenarioLoadResult loaded = loadScenario(name);
    if (readable)
        *readable = loaded.ok();
    if (!loaded.ok()) {
        // A missing file gets a fixed reason, and any other failure shows the loader's own reason.
        // simplified() folds its line breaks and runs of spaces, so the entry stays on one
        // tab-separated line.
        const QString reason = loaded.status == ScenarioLoadResult::Status::Missing
                                   ? QStringLiteral("the file is gone")
                                   : loaded.reason;
        return name + QStringLiteral("\t(cannot be read: %1)").arg(reason.simplified());
    }
    const ScenarioRecord &r = loaded.record;
    // Keeps the text before the first " - " of convertTo, so "MP4 - H.264" gives "MP4". With no "
    // - " the whole value is kept.
    const QString format = r.convertTo.section(QLatin1String(" - "), 0, 0).trimmed();
    return QStringList{name, format, QStringLiteral("video: ") + r.videoCodec,
                       QStringLiteral("audio: ") + r.audioCodec}
        .join(QLatin1Char('\t'));
}

int listScenarios(bool longList)
{
    const QStringList names = listScenarioNames();
    int status = 0;
    for (const QString &name : names) {
        // Checked before each name, so an interrupt during a long listing stops it with status 1,
        // and the lines already printed stay.
        if (interruptRequested())
            return 1;
        bool readable = true;
        const QString line = longList ? scenarioSummaryLine(name, &readable) : name;
        if (!readable)
            status = 1;
        std::printf("%s\n", qPrintable(line));
    }
    std::fflush(stdout);
    // An empty store is reported only after the empty loop, and counts as a failure even though no
    // Scenario failed to load.
    if (names.isEmpty()) {
        std::fprintf(stderr, "There are no Scenarios in %s.\n", qPrintable(scensFolder()));
        return 1;
    }
    return status;
}

} // namespace qm::cli
