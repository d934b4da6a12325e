#pragma once

#include "core/common/EditionProfile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// What the GUI program was asked for on its command line.
struct CommandLine {
    bool showHelp = false;          // --help or -h: print the usage and stop
    bool showVersion = false;       // --version: print "Quillmoor <version>" and stop
    bool startHidden = false;       // the remaining arguments are exactly "-st"
    QString appDir;                 // --appdir DIR or --appdir=DIR
    std::optional<Edition> edition; // --edition full|standard (or --edition=...)
    QStringList files;              // the files to add to the open list, as absolute paths
    QString error; // a usage error (an --appdir without folder, an unknown edition)
};

// Reads the arguments after the program name. The --appdir option is taken out first; the
// start is hidden only when what remains, joined by blanks, is exactly "-st" (case matters):
// "-ST" or "-st" followed by anything else start normally. Every other argument that does not
// begin with "-", and every argument after "--", is a file (a path or a file:// URL), made
// absolute against the current folder (a later start hands its files to a program that runs in
// another folder); other arguments that begin with "-" are ignored.
CommandLine parseCommandLine(const QStringList &arguments);

// The edition this start runs as: the --edition option when given, else the value "Edition" of
// the settings group "General" ("full" or "standard"), else the standard edition. Reads the
// settings file without building the edition profile, so the answer can still be chosen.
Edition startEdition(const CommandLine &commandLine);

// The text printed for --help.
QString usageText();

} // namespace qm
