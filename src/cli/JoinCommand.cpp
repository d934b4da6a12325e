#include "JoinCommand.h"

#include "InterruptWatcher.h"

#include "core/common/Interruption.h"
#include "core/common/PathText.h"
#include "core/items/Item.h"
#include "core/items/ItemsListReader.h"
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

const QString kBridgeName = QStringLiteral("Joining Bridge - MPEG-2 640x480");

void printLine(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// --scenario as a Scenario file or a name of the store; the stored default when not given.
bool readScenario(const QString &wanted, ScenarioRecord &record, QString *shown)
{
    const bool isFile =
        wanted.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && QFileInfo(wanted).isFile();
    const QString name = wanted.isEmpty() ? loadMainScen() : wanted;
    const ScenarioLoadResult loaded = isFile ? loadScenarioFile(wanted) : loadScenario(name);
    *shown = isFile ? QFileInfo(wanted).completeBaseName() : name;
    if (!loaded.ok()) {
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
    for (const QString &input : args.inputs) {
        if (input.endsWith(QLatin1String(".flst"), Qt::CaseInsensitive)) {
            const ItemsListReadResult list = readItemsListFile(input);
            if (list.status != ItemsListStatus::Read) {
                std::fprintf(stderr, "%s\n",
                             qPrintable(list.message.isEmpty()
                                            ? input + QStringLiteral(": cannot be read.")
                                            : list.message));
                return 2;
            }
            for (const ItemRow &row : list.rows)
                items << itemFromRow(row);
            continue;
        }
        if (!QFileInfo(input).isFile()) {
            std::fprintf(stderr, "%s: no such file.\n", qPrintable(input));
            return 2;
        }
        Item item;
        item.sourcePath = QFileInfo(input).absoluteFilePath();
        item.displayName = getFileNameFromPath(item.sourcePath);
        items << item;
    }
    for (const QString &name : args.undecodableInputs) {
        std::fprintf(stderr, "%s: the name cannot be read.\n", qPrintable(name));
        return 2;
    }
    if (items.size() < 2) {
        std::fprintf(stderr, "Nothing to join: give two files or more.\n");
        return 2;
    }

    ScenarioRecord scenario;
    ScenarioRecord bridge;
    QString shown;
    QString bridgeShown;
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
    QObject::connect(&joiner, &VideoJoiner::logAppended, [](const QString &line) {
        QString text = line;
        text.remove(QLatin1Char('\r'));
        text.chop(text.endsWith(QLatin1Char('\n')) ? 1 : 0);
        printLine(text);
    });

    InterruptWatcher watcher;
    bool interrupted = false;
    QObject::connect(&watcher, &InterruptWatcher::interrupted, [&] {
        interrupted = true;
        joiner.abortNow();
    });
    printLine(QStringLiteral("Joining %1 items with %2 into %3")
                  .arg(items.size())
                  .arg(shown, QDir::toNativeSeparators(destination)));
    if (!joiner.join())
        return 2;
    QEventLoop loop;
    QObject::connect(&joiner, &VideoJoiner::runFinished, &loop, &QEventLoop::quit);
    if (joiner.isRunning())
        loop.exec();
    if (interrupted || joiner.isCancelled()) {
        std::fprintf(stderr, "Interrupted.\n");
        return 1;
    }
    if (joiner.outputPath().isEmpty() || !QFileInfo(joiner.outputPath()).isFile()) {
        std::fprintf(stderr, "The files were not joined: %s\n",
                     qPrintable(joiner.progressCurrentText()));
        return 1;
    }
    joiner.clearTempFolder();
    printLine(QStringLiteral("Joined: ") + joiner.outputPath());
    return 0;
}

} // namespace qm::cli
