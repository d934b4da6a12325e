#pragma once

#include <QString>

namespace qm {

// The chime that ships with the program, compiled in as a resource.
inline constexpr char kBundledSoundResource[] = ":/sound/notify.wav";

// Where the default end-of-run sound lives: appDir + "/sound/notify.wav".
QString defaultEndOfRunSoundPath(const QString &appDir);

// Copies the bundled chime to defaultEndOfRunSoundPath(appDir), creating the "sound" folder.
// A file already there is the user's and is left alone. True when the file is in place.
bool layOutBundledSound(const QString &appDir);

} // namespace qm
