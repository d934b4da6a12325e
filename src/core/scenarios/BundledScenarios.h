#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The Scenarios that ship with the program (resource ":/Scens/<name>.xml"), by name.
QStringList bundledScenarioNames();

// The file in the Scenario folder that records which bundled Scenarios were laid there already,
// one name a line.
QString bundledRecordPath(const QString &scensDir);

// Lays the bundled Scenarios into scensDir (made when missing) that were never laid there
// before, and only where the user has no file of that name: a user's own file is never replaced
// and a bundled Scenario the user erased does not come back. The names laid are kept in the
// record file (bundledRecordPath); a folder without a record counts the Scenarios that shipped
// before the record existed as laid. A record that is there but cannot be read lays nothing.
// Returns the number of files written.
int layOutBundledScenarios(const QString &scensDir);

} // namespace qm
