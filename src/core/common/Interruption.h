#pragma once

namespace qm {

// One process-wide "stop now" flag. A signal handler (SIGINT, SIGTERM, SIGHUP) or a front end
// raises it; long readers (Items Lists, Scenario files) and long loops check it and stop with a
// clear result instead of finishing their work. Raising it is async-signal-safe.
void requestInterrupt() noexcept;
bool interruptRequested() noexcept;
// For tests and for a front end that handled the interruption and goes on.
void clearInterrupt() noexcept;

} // namespace qm
