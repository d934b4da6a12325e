#include "ScenarioChoice.h"

#include "CliText.h"

#include "core/conversion/BatchConverter.h"
#include "core/scenarios/ScenarioLoad.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "core/tools/VideoSplitter.h"

#include <QFileInfo>

#include <cstdio>

namespace qm::cli {

namespace {

// A Scenario given as a file rather than a name.
bool looksLikeScenarioFile(const QString &text)
{
    return text.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           text.contains(QLatin1Char('/'));
}

// Any run that takes a Scenario by name (setScenarioName) or as a value (setScenario).
template <typename Run> int chooseScenarioFor(const QString &wanted, Run &converter, QString *shown)
{
    if (!wanted.isEmpty() && !scenarioExists(wanted) && looksLikeScenarioFile(wanted)) {
        const ScenarioLoadResult loaded = loadScenarioFile(wanted);
        if (!loaded.ok()) {
            std::fprintf(stderr, "Cannot read the Scenario file %s: %s\n", qPrintable(wanted),
                         qPrintable(oneLine(loaded.reason)));
            return 2;
        }
        converter.setScenario(loaded.record);
        *shown = QFileInfo(wanted).fileName();
        return 0;
    }
    const QStringList names = listScenarioNames();
    QString name = wanted;
    if (name.isEmpty()) {
        name = loadMainScen();
        if (!names.contains(name))
            name = names.value(0);
    }
    if (name.isEmpty() || !names.contains(name)) {
        if (names.isEmpty())
            std::fprintf(stderr, "There are no Scenarios in %s.\n", qPrintable(scensFolder()));
        else
            std::fprintf(stderr,
                         "There is no Scenario named \"%s\"; \"quillmoor-cli scenarios\" lists "
                         "them.\n",
                         qPrintable(name));
        return 2;
    }
    // Read once here, so that a Scenario that cannot be read stops the command before anything
    // runs, rather than leaving the run with the values of no Scenario at all.
    const ScenarioLoadResult loaded = loadScenario(name);
    if (!loaded.ok()) {
        std::fprintf(stderr,
                     "The Scenario \"%s\" cannot be read: %s\nIts file is %s; nothing was "
                     "converted.\n",
                     qPrintable(name), qPrintable(oneLine(loaded.reason)),
                     qPrintable(scenarioFilePath(name)));
        return 2;
    }
    // The run loads it again at Start, as every run does; the value read here only decides
    // that the command goes on.
    converter.setScenarioName(name);
    *shown = name;
    return 0;
}

} // namespace

int chooseScenario(const QString &wanted, BatchConverter &converter, QString *shown)
{
    return chooseScenarioFor(wanted, converter, shown);
}

int chooseScenario(const QString &wanted, VideoSplitter &splitter, QString *shown)
{
    return chooseScenarioFor(wanted, splitter, shown);
}

} // namespace qm::cli
