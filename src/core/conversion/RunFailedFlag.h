#pragma once

namespace qm {

// The program-wide run-failed flag, shared by every converting window (converter, joiner,
// splitter, CD burner) and the command line. Each clears it when it starts a run; an engine
// error or an item without output sets it, and nothing clears it within a run. While it is set
// no " - Success." or " - Done." is logged and the computer is not turned off.
bool runFailed();
void setRunFailed(bool failed);

} // namespace qm
