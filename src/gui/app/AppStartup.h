#pragma once

#include "core/app/CommandLine.h"

#include <memory>

namespace qm {

class MainWindow;

// The start-up sequence of the GUI program, run after QApplication exists and the desktop
// services (prompt, dialogs, shell opener) are installed:
//   1. lay out AppDir (first start: folders, bundled files, settings subkeys);
//   2. read the options; when "Display splash screen" is on, show the splash with its fade
//      and write the status lines to it;
//   3. load the main window, close the splash;
//   4. show the main window, or start it minimised and hidden for "-st".
// When AppDir cannot be laid out the user is told through prompt() (and on stderr) and the
// result is nullptr: the program then ends with exit code 1.
std::unique_ptr<MainWindow> startApplication(const CommandLine &commandLine);

} // namespace qm
