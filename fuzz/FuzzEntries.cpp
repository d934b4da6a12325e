/*
 * Holds the body of each fuzz target. Each body gives the raw input to one of the program's
 * readers and calls brokenPromise, which aborts, when the result breaks a property that target
 * checks. Input a reader refuses ends the case quietly, without a finding. The Items List and
 * Scenario targets test a round trip: parse, write the result, parse again, compare. The other
 * targets check ranges, refusal messages and the shape of generated names. fuzzEntry maps a corpus
 * folder name to its body.
 */
#include "FuzzEntries.h"

#include "FuzzInput.h"
#include "MemoryProbe.h"

#include "cli/CliArguments.h"
#include "cli/JobCount.h"
#include "core/conversion/OutputName.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"
#include "core/scenarios/ScenarioFile.h"
#include "core/scenarios/ScenarioLoad.h"
#include "engine/EngineFailure.h"
#include "engine/ScriptReader.h"

#include <QSet>

#include <string>

namespace qm::fuzz {

void fuzzItemsList(const uint8_t *data, size_t size)
{
    const ItemsListReadResult read = parseItemsListBytes(inputBytes(data, size));
    // A list the reader refuses is not a finding; only lists that read are put through the round
    // trip.
    if (read.status != ItemsListStatus::Read)
        return;
    // Saving the list and opening it again gives the same items.
    const QByteArray saved = ItemsListFile::listText(read.rows).toUtf8() + "\r\n";
    const ItemsListReadResult again = parseItemsListBytes(saved);
    if (again.status != ItemsListStatus::Read || again.rows != read.rows)
        brokenPromise("items_list", "a saved list reads back different");
}

void fuzzScenario(const uint8_t *data, size_t size)
{
    if (size > size_t(kMaxScenarioFileBytes))
        return; // the file reader refuses it unread
    const ScenarioReadResult read = parseScenarioText(inputBytes(data, size));
    if (!read.ok())
        return;
    // The Scenario the file gives, saved and loaded again, is the same Scenario.
    const ScenarioRecord record = scenarioFromValues(read);
    const ScenarioReadResult again = parseScenarioText(scenarioFileBytes(record));
    if (!again.ok())
        brokenPromise("scenario", "a saved Scenario does not read");
    // Records are compared, not bytes, so a saved file may differ in layout from the input as long
    // as it gives the same Scenario.
    if (!(scenarioFromValues(again) == record))
        brokenPromise("scenario", "a saved Scenario reads back different");
}

void fuzzScript(const uint8_t *data, size_t size)
{
    // Only EngineFailure counts as a refusal; any other exception leaves this function and ends
    // the run as a finding.
    try {
        const engine::Script script =
            engine::readScript(std::string(reinterpret_cast<const char *>(data), size));
        if (script.clips.size() != script.clipLines.size())
            brokenPromise("script", "clips and their lines differ in number");
    } catch (const engine::EngineFailure &failure) {
        if (failure.message.empty())
            brokenPromise("script", "a refused script has no message");
    }
}

void fuzzCliArguments(const uint8_t *data, size_t size)
{
    const cli::CliArguments a = cli::parseCliArguments(inputParts(data, size));
    // 0 is accepted here because parseCliArguments leaves jobs at 0 when --jobs is missing or
    // refused.
    if (a.jobs < 0 || a.jobs > cli::kMaxJobs)
        brokenPromise("cli_arguments", "--jobs outside its range");
    // This is checked even when parsing failed, so the shard left by a failed or missing --shard
    // must also be in range.
    if (a.shard.index < 1 || a.shard.index > a.shard.count)
        brokenPromise("cli_arguments", "--shard outside its range");
}

void fuzzNameTemplate(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = inputParts(data, size);
    // A missing part reads as an empty string, so an input with no '\0' is a template with every
    // other value empty; a row that is not a number reads as 0.
    auto part = [&parts](int i) {
        return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString();
    };
    const QString nameTemplate = part(0);
    const int row = part(4).toInt();
    const QString name = outputFileName(nameTemplate, row, part(1), part(2), part(3));
    if (nameTemplate.isEmpty() != name.isEmpty())
        brokenPromise("name_template", "a template names nothing, or an empty one names a file");
    // A hidden name may get the source's name in front: "." and that name at most.
    if (name.size() > kMaxExpandedNameChars + 1 + part(3).size())
        brokenPromise("name_template", "a name grows past the longest expansion");
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        brokenPromise("name_template", "a name reaches outside the destination folder");
    if (name.startsWith(QLatin1Char('.')))
        brokenPromise("name_template", "a name is hidden");
    // A name taken already gives another one, still in the folder.
    const QSet<QString> taken = {name, distinctOutputName(name, {name})};
    const QString other = distinctOutputName(name, taken);
    if (taken.contains(other) || other.contains(QLatin1Char('/')))
        brokenPromise("name_template", "a distinct name is taken or leaves the folder");
}

void fuzzProbe(const uint8_t *data, size_t size)
{
    engine::MediaInfo info;
    std::string error;
    if (probeMemory(data, size, info, &error) != 0) {
        if (error.empty())
            brokenPromise("probe", "a refused input has no message");
        return;
    }
    if (!info.hasVideo && !info.hasAudio)
        brokenPromise("probe", "a probed input has neither audio nor video");
}

FuzzEntry fuzzEntry(std::string_view target)
{
    struct Named {
        std::string_view name;
        FuzzEntry entry;
    };
    // Looked up by a linear scan; the names are the corpus folder names listed in the header.
    static constexpr Named kEntries[] = {
        {"items_list", fuzzItemsList},
        {"scenario", fuzzScenario},
        {"script", fuzzScript},
        {"cli_arguments", fuzzCliArguments},
        {"name_template", fuzzNameTemplate},
        {"probe", fuzzProbe},
    };
    for (const Named &n : kEntries) {
        if (n.name == target)
            return n.entry;
    }
    return nullptr;
}

} // namespace qm::fuzz
