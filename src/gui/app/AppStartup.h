#pragma once

#include "core/app/CommandLine.h"

#include <QStringList>

#include <memory>

namespace qm {

class MainWindow;

// The start-up sequence of the GUI program, run after QApplication exists and the desktop
// services (prompt, dialogs, shell opener) are installed:
//   1. lay out AppDir (first start: folders, bundled files, settings subkeys);
//   2. read the options; when "Display splash screen" is on, show the splash with its fade
//      and write the status lines to it;
//   3. load the main window, close the splash;
//   4. show the main window, or start it minimised and hidden for "-st";
//   5. add the files named on the command line to the open list.
// When AppDir cannot be laid out the user is told through prompt() (and on stderr) and the
// result is nullptr: the program then ends with exit code 1.
std::unique_ptr<MainWindow> startApplication(const CommandLine &commandLine);

// Adds files to the main window's open list the way dropped files are added (missing and empty
// files are left out, duplicates asked about). Returns how many were added.
int addFilesToOpenList(MainWindow *window, const QStringList &files);

} // namespace qm
