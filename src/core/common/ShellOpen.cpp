/*
 * Forwards open requests to the one installed opener kept in a file-level pointer; empty paths and
 * calls with no opener do nothing.
 */
#include "core/common/ShellOpen.h"

namespace qm {

namespace {
ShellOpener *g_opener = nullptr;
} // namespace

void openWithShell(const QString &path)
{
    if (g_opener && !path.isEmpty())
        g_opener->open(path);
}

void installShellOpener(ShellOpener *opener) { g_opener = opener; }

} // namespace qm
