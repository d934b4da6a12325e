#pragma once

#include "CliArguments.h"

#include <QObject>

namespace qm::cli {

// "join": joins the files and the items of Items Lists of the command line, in order, into one
// file with the Video Joiner's run (bridge, byte join, final conversion) and prints its log
// lines as they come. Ctrl-C aborts the run and empties the temporary folder.
//
// Exit status: 0 the joined file was written, 1 the run failed or was interrupted, 2 a usage
// error (fewer than two items, a Scenario that is unknown or cannot be read, a list that cannot
// be read).
int runJoinCommand(const CliArguments &arguments);

} // namespace qm::cli
