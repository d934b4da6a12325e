#pragma once

#include "core/scenarios/ScenarioFile.h"

#include <QString>
#include <QStringList>

namespace qm {

// The Scenario files: one "<name>.xml" a Scenario directly in AppDir/Scens. Nothing is cached;
// every call reads the folder or the file anew.

// AppDir + "/Scens".
QString scensFolder();

// The path of a Scenario's file, or "" when the name cannot name a file inside the folder
// (empty, or holding '/' or a NUL character). Every read, write and delete goes through here.
QString scenarioFilePath(const QString &name);

// The names of the Scenario files (file names without ".xml"), sorted by name without regard
// to letter case; every Scenario list of the program shows this order.
QStringList listScenarioNames();

// True when a file named exactly name + ".xml" exists in the folder (case-sensitive), whether
// or not it can be read: a name is taken as long as its file is there, so a new Scenario
// never replaces a file the list leaves out.
bool scenarioExists(const QString &name);

// True for a name a new Scenario may take: not blank, no '/' or NUL, not starting with '.'
// (which would hide the file).
bool isLegalScenarioName(const QString &name);

// Reads a Scenario's file without showing anything.
ScenarioReadResult readScenarioFileOf(const QString &name);

// Reads a Scenario's file; when it cannot be read, shows the parse-error box (the number, CR
// LF, the reason) through the prompt. The values of a failed read are all missing.
ScenarioReadResult readScenario(const QString &name);

// The text of one element of a Scenario's file, "" when it is missing (parse-error box as
// readScenario).
QString readScenarioValue(const QString &element, const QString &name);

// Writes a Scenario file atomically, creating the folder when it is missing. On failure
// returns false and sets *error to a sentence for the user.
bool writeScenarioFile(const QString &name, const ScenarioRecord &record, QString *error = nullptr);

// Deletes a Scenario file. On failure returns false and sets *error.
bool deleteScenarioFile(const QString &name, QString *error = nullptr);

// The name of the default Scenario, which cannot be erased.
inline const QString kDefaultScenarioName = QStringLiteral("A General");

} // namespace qm
