/*
 * Keeps the run-failed flag in one file-local boolean, read and written through two functions.
 */
#include "core/conversion/RunFailedFlag.h"

namespace qm {

namespace {
bool g_runFailed = false;
} // namespace

bool runFailed() { return g_runFailed; }

void setRunFailed(bool failed) { g_runFailed = failed; }

} // namespace qm
