#pragma once

#include <QString>

namespace qm {

// The program's own folder (Scens/, Main/, PathHistory, Notes, sound/, View/ ...): absolute,
// without a trailing '/'. Chosen in this order: setAppDir() (the --appdir option), the
// QUILLMOOR_APPDIR environment variable, $XDG_DATA_HOME/Quillmoor (~/.local/share/Quillmoor).
// The folder is not created here; see prepareAppDir() in core/app/FirstStart.h.
QString appDir();

// Overrides the folder for the rest of the run; "" goes back to the environment and default.
void setAppDir(const QString &dir);

// appDir() + "/" + relative path, e.g. appDirPath("Scens") or appDirPath("sound/notify.wav").
QString appDirPath(const QString &relative);

} // namespace qm
