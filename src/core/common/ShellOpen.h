#pragma once

#include <QString>

namespace qm {

// Opens a file or folder with the program the desktop associates with it. The GUI installs a
// desktop-services opener (platform/DesktopShellOpener); without one nothing happens, so tests
// and headless front ends never start desktop programs. Tests install a recording fake.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void open(const QString &path) = 0;
};

// Opens the path with the installed opener; nothing is reported.
void openWithShell(const QString &path);

// Installs an opener (not owned); nullptr restores the default that does nothing.
void installShellOpener(ShellOpener *opener);

} // namespace qm
