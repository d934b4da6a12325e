#pragma once

namespace qm {

class MainWindow;

// Registers the windows the main window's commands open (item properties, Items List
// properties, Notes, the external player ...). The main window's load runs it before it builds
// its commands.
void installToolWindows(MainWindow *main);

} // namespace qm
