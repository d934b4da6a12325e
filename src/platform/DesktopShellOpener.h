#pragma once

#include "core/common/ShellOpen.h"

namespace qm {

// Opens files and folders with the desktop's associated program (QDesktopServices).
class DesktopShellOpener final : public ShellOpener {
public:
    void open(const QString &path) override;
};

} // namespace qm
