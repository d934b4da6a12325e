#pragma once

#include "core/conversion/EndOfRunServices.h"

namespace qm {

// Starts a command line as a detached program: the line is split into a program and its
// arguments with QProcess::splitCommand (double quotes group words) and started directly,
// never through a shell, so shell characters in it are plain text.
class DetachedCommandStarter final : public CommandStarter {
public:
    bool start(const QString &commandLine) override;
};

} // namespace qm
