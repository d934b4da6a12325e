/*
 * Runs the "join" command. It reads the input items, loads the chosen Scenario and the fixed
 * bridge Scenario, sets up a VideoJoiner, and waits in a local event loop until its run ends. An
 * InterruptWatcher turns a signal into abortNow(). After the run the temporary folder is emptied,
 * and success is judged by whether the output path names an existing file. Status 2 covers
 * everything found wrong before the run starts.
 */
#include "JoinCommand.h"

#include "InputItems.h"
#include "InterruptWatcher.h"
#include "ProgressLines.h"

#include "core/common/Interruption.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioLoad.h"
#include "core/settings/AppOptions.h"
#include "core/tools/VideoJoiner.h"
#include "core/tools/VideoJoinerNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace qm::cli {

namespace {

// The bridge is looked up by this name in the store like any Scenario; if it is absent or
// unreadable, the join stops with status 2.
const QString kBridgeName = QStringLiteral("Joining Bridge - MPEG-2 640x480");

// --scenario as a Scenario file or a name of the store; the stored default when not given.
bool readScenario(const QString &wanted, ScenarioRecord &record, QString *shown)
{
    // A Scenario file needs both the .xml ending and an existing file. A name ending in .xml that
    // is not a file is looked up in the store under that name.
    const bool isFile =
        wanted.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && QFileInfo(wanted).isFile();
    const QString name = wanted.isEmpty() ? loadMainScen() : wanted;
    const ScenarioLoadResult loaded = isFile ? loadScenarioFile(wanted) : loadScenario(name);
    *shown = isFile ? QFileInfo(wanted).completeBaseName() : name;
    if (!loaded.ok()) {
        // Prints, for example, "The Scenario 'X' cannot be found." with a space and the reason
        // added only when the loader gave one.
        std::fprintf(stderr, "The Scenario '%s' %s.%s%s\n", qPrintable(*shown),
                     loaded.status == ScenarioLoadResult::Status::Missing ? "cannot be found"
                                                                          : "cannot be read",
                     loaded.reason.isEmpty() ? "" : " ", qPrintable(loaded.reason));
        return false;
    }
    record = loaded.record;
    return true;
}

} // namespace

int runJoinCommand(const CliArguments &args)
{
    QList<Item> items;
    if (!readInputItems(args, &items))
        return 2;
    if (items.size() < 2) {
        std::fprintf(stderr, "Nothing to join: give two files or more.\n");
        return 2;
    }

    ScenarioRecord scenario;
    ScenarioRecord bridge;
    QString shown;
    QString bridgeShown;
    // The user's Scenario is read first; if it fails, the bridge is never read, so only that error
    // is printed.
    if (!readScenario(args.scenario, scenario, &shown) ||
        !readScenario(kBridgeName, bridge, &bridgeShown))
        return 2;

    const QString destination = args.destination.isEmpty()
                                    ? QDir::currentPath()
                                    : QFileInfo(args.destination).absoluteFilePath();
    VideoJoiner joiner;
    joiner.setItems(items);
    joiner.setDestination(destination);
    joiner.setScenario(scenario);
    joiner.setBridgeScenario(bridge);
    if (!args.nameTemplate.isEmpty())
        joiner.setNameTemplate(args.nameTemplate);
    joiner.setJoinWithoutConverting(args.joinCopy);
    joiner.setRunEndEvents(false);
    QObject::connect(&joiner, &VideoJoiner::logAppended, &printLogEntry);

    InterruptWatcher watcher;
    bool interrupted = false;
    QObject::connect(&watcher, &InterruptWatcher::interrupted, [&] {
        interrupted = true;
        joiner.abortNow();
    });
    printStdoutLine(QStringLiteral("Joining %1 items with %2 into %3")
                        .arg(items.size())
                        .arg(shown, QDir::toNativeSeparators(destination)));
    // A join that refuses to start returns 2 at once, before the event loop and before the
    // temporary folder is cleared.
    if (!joiner.join())
        return 2;
    QEventLoop loop;
    QObject::connect(&joiner, &VideoJoiner::runFinished, &loop, &QEventLoop::quit);
    // Entered only while the run is going: a run that already ended inside join() emitted
    // runFinished before this connection existed, so the loop would never quit.
    if (joiner.isRunning())
        loop.exec();
    // A window keeps its intermediate files for a later join until it closes; a command has no
    // later: what it wrote goes, whether the join worked or not.
    joiner.clearTempFolder();
    // Checked before the output, so a run aborted after its file was written still reports status
    // 1.
    if (interrupted || joiner.isCancelled()) {
        std::fprintf(stderr, "Interrupted.\n");
        return 1;
    }
    // Success is read from the disk rather than from a flag; the joiner's current progress text
    // serves as the reason for the failure.
    if (joiner.outputPath().isEmpty() || !QFileInfo(joiner.outputPath()).isFile()) {
        std::fprintf(stderr, "The files were not joined: %s\n",
                     qPrintable(joiner.progressCurrentText()));
        return 1;
    }
    printStdoutLine(QStringLiteral("Joined: ") + joiner.outputPath());
    return 0;
}

} // namespace qm::cli
