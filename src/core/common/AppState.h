#pragma once

namespace qm {

// False until the user confirms the exit prompt of the main window. While it is false, closing
// the Scenario editor only hides it.
inline bool g_exiting = false;

} // namespace qm
