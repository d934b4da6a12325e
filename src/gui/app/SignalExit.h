#pragma once

#include <functional>

namespace qm {

class MainWindow;
class TerminationSignals;

// The GUI's answer to SIGTERM, SIGINT and SIGHUP (delivered by `source`): a running conversion
// is aborted without asking, and once the engine has stopped (its unfinished file removed) the
// main window unloads as after a confirmed exit and `quit` runs (by default the application's
// event loop ends). Further signals while this goes on change nothing.
void installSignalExit(MainWindow *main, TerminationSignals *source,
                       std::function<void()> quit = {});

} // namespace qm
