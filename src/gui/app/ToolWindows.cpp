/*
 * Keeps one opener per ToolWindow in a fixed array inside a single registry object, indexed by the
 * enum's integer value, so every enumerator must stay within 0..CdBurner. Registering and
 * unregistering both go through setOpener, and open calls whatever opener is stored at that
 * moment.
 */
#include "gui/app/ToolWindows.h"

namespace qm {

ToolWindows &ToolWindows::instance()
{
    static ToolWindows registry;
    return registry;
}

void ToolWindows::setOpener(ToolWindow window, ToolWindowOpener opener)
{
    m_openers[int(window)] = std::move(opener);
    // Emitted on every call, also when an empty opener removes a window.
    emit registrationChanged(window);
}

bool ToolWindows::isRegistered(ToolWindow window) const { return bool(m_openers[int(window)]); }

bool ToolWindows::open(ToolWindow window, const ToolWindowRequest &request) const
{
    // A copy: the opener may register or remove windows while it runs.
    const ToolWindowOpener opener = m_openers[int(window)];
    if (!opener)
        return false;
    opener(request);
    return true;
}

void registerToolWindow(ToolWindow window, ToolWindowOpener opener)
{
    ToolWindows::instance().setOpener(window, std::move(opener));
}

void unregisterToolWindow(ToolWindow window) { ToolWindows::instance().setOpener(window, {}); }

} // namespace qm
