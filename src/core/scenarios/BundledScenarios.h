#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The Scenarios that ship with the program (resource ":/Scens/<name>.xml"), by name.
QStringList bundledScenarioNames();

// Lays the bundled Scenarios into scensDir when that folder does not exist yet, so a first
// start has Scenarios to choose from. An existing folder, even an empty one, is left alone:
// it holds the user's own choice. Returns the number of files written.
int layOutBundledScenarios(const QString &scensDir);

} // namespace qm
