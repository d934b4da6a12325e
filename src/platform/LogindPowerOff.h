#pragma once

#include "core/conversion/EndOfRunServices.h"

namespace qm {

// Turns the computer off through systemd-logind: org.freedesktop.login1.Manager.PowerOff on the
// system bus, interactive, so the desktop may ask the user to authenticate. Only the desktop
// program installs this; nothing else ever calls it.
//
// The request is sent without waiting for the answer (an authentication question may take the
// user a while); a refusal that comes later is written to the log. powerOff() fails at once
// when the system bus cannot be reached or logind says powering off is not possible.
class LogindPowerOff final : public PowerOffService {
public:
    bool powerOff(QString *error) override;
};

} // namespace qm
