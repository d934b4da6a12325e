#pragma once

#include <QString>

namespace qm {

// Lays out AppDir at every start, creating only what is missing and never overwriting a
// user's file: the folder itself, Main/, Scens/ (see ensureScensFolder), sound/ with the
// bundled notify.wav, help/ with the help pages (refreshed when they differ from the shipped
// ones), an empty PathHistory, and the four subkeys of the settings store.
// False, with a message for the user in *errorMessage, when AppDir cannot be created or
// written; the program cannot keep its lists then.
bool prepareAppDir(QString *errorMessage = nullptr);

// Makes sure AppDir/Scens exists. A Scens folder that did not exist yet is created with the
// bundled Scenarios laid into it; when none could be laid, with the placeholder file
// "A General" holding one empty line. An existing folder gets only the bundled Scenarios it
// never had, where the user has no file of their name (layOutBundledScenarios). True when the
// folder exists afterwards.
bool ensureScensFolder();

} // namespace qm
