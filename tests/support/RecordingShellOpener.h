#pragma once

#include "core/common/ShellOpen.h"

#include <QStringList>

namespace qm::test {

// Records what the program asks the desktop to open, instead of opening it; installed for its
// lifetime.
class RecordingShellOpener final : public ShellOpener {
public:
    RecordingShellOpener() { installShellOpener(this); }
    ~RecordingShellOpener() override { installShellOpener(nullptr); }
    RecordingShellOpener(const RecordingShellOpener &) = delete;
    RecordingShellOpener &operator=(const RecordingShellOpener &) = delete;

    void open(const QString &path) override { opened << path; }

    QStringList opened;
};

} // namespace qm::test
