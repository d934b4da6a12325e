#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// What the GUI program was asked for on its command line.
struct CommandLine {
    bool showHelp = false;    // --help or -h: print the usage and stop
    bool startHidden = false; // the remaining arguments are exactly "-st"
    QString appDir;           // --appdir DIR or --appdir=DIR
    QString error;            // a usage error (an --appdir without folder)
};

// Reads the arguments after the program name. The --appdir option is taken out first; the
// start is hidden only when what remains, joined by blanks, is exactly "-st" (case matters):
// "-ST" or "-st" followed by anything else start normally. Other arguments are ignored.
CommandLine parseCommandLine(const QStringList &arguments);

// The text printed for --help.
QString usageText();

} // namespace qm
