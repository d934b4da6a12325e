#pragma once

#include <QString>

namespace qm::test {

// The per-process temporary home of a test run: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR and QUILLMOOR_APPDIR all point below it, so no test can read
// or write the real home folder. Set up by the test main before anything else runs.
QString tempRoot();
QString appDir();     // $root/appdir (created)
QString scratchDir(); // a fresh, empty folder for the calling test (created)

} // namespace qm::test
