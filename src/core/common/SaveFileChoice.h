#pragma once

#include <QString>

namespace qm {

// The save dialog with the current file dialog settings, centred over its owner, then, when the
// chosen file exists, the question "The file <path> is already exists, overwrite it?" (Yes,
// No). The chosen path, or "" when the dialog was cancelled or the answer was No.
QString chooseSaveFile();

} // namespace qm
