#pragma once

#include "core/scenarios/ScenarioFile.h"
#include "core/scenarios/ScenarioRecord.h"

#include <QString>
#include <QStringList>

namespace qm {

// A Scenario as a run takes it: the stored values put onto the editor's starting values in
// stored order, each list choice with its reaction (a video rate entry fills the six video
// numbers, and so on), so the stored numbers win over those a list fills in. Plain functions:
// no window and no editor are involved, and nothing is shown.

// The entries of a list field in order (the name templates for Prefix); empty for the number
// fields and ManualRes.
const QStringList &scenarioListEntries(ScenarioField field);

// The values the Scenario editor starts with: the first entry of every list, chosen with its
// reaction, and "-1" in every number box.
ScenarioRecord defaultScenarioRecord();

// Chooses the list entry with exactly this text and applies its reaction to the other fields;
// false (nothing changes) when the list has no such entry.
bool chooseScenarioEntry(ScenarioRecord &record, ScenarioField field, const QString &entryText);

// The Scenario the stored values give, starting from defaultScenarioRecord(): a missing
// element, a list text no entry has and a ManualRes other than 0 or 1 keep the starting value.
ScenarioRecord scenarioFromValues(const ScenarioReadResult &values);

struct ScenarioLoadResult {
    enum class Status {
        Loaded,
        Missing,    // no file of that name in the Scenario folder
        Unreadable, // the file is there but cannot be read
    };
    Status status = Status::Missing;
    ScenarioRecord record; // the Scenario when Loaded
    QString reason;        // why it cannot be read (the reader's reason)

    bool ok() const { return status == Status::Loaded; }
};

// Loads a Scenario of the store (AppDir/Scens) by name.
ScenarioLoadResult loadScenario(const QString &name);
// Loads a Scenario file anywhere (the command line names one).
ScenarioLoadResult loadScenarioFile(const QString &path);

} // namespace qm
