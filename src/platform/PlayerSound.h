#pragma once

namespace qm {

// Whether a preview player sends its sound to the sound device. Silent players still decode
// the sound and keep time by the wall clock, so playing is the same apart from the speaker.
enum class PlayerSound { Device, Silent };

// Silent when QUILLMOOR_AUDIO or QT_AUDIO is "none" (headless machines, tests), else Device.
PlayerSound playerSoundFromEnvironment();

} // namespace qm
