#pragma once

#include <QString>

namespace qm {

// What to turn off, as bit flags (the values of the classic exit-windows call).
enum TurnOffFlag : int {
    TurnOffLogOff = 0x0,
    TurnOffShutDown = 0x1,
    TurnOffReboot = 0x2,
    TurnOffForce = 0x4,
    TurnOffPowerOff = 0x8,
};

// The last failure of turnOffSystem, with the numbers the program has always used for them.
struct TurnOffError {
    quint32 number = 0; // 0 when there was none
    QString source;     // program file name without extension + ".mShutDown"
    QString description;
};

inline constexpr quint32 kTurnOffFailed = 0x8004062B;
inline constexpr quint32 kTurnOffInvalidFlags = 0x8004062F;

// Asks the installed PowerOffService to turn the computer off. Flags outside 0..31 fail with
// kTurnOffInvalidFlags and turn nothing off. Only shutting down and powering off are offered on
// this system; other flags (log off, reboot) fail with kTurnOffFailed and turn nothing off.
// True when the request was made; false with *error filled otherwise. The error is for the log:
// callers do not show it to the user.
bool turnOffSystem(int flags, TurnOffError *error = nullptr);

} // namespace qm
