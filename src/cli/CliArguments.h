#pragma once

#include <QString>
#include <QStringList>

namespace qm::cli {

enum class CliCommand { None, Help, Convert, Probe, Scenarios };

// What to do when an output file exists already.
enum class OverwritePolicy {
    Default, // ask on a terminal, keep the file otherwise
    Ask,     // ask on a terminal (keep the file when no terminal can answer)
    Yes,     // replace it
    No,      // keep it and go on with the next file
};

// The command line of quillmoor-cli, read but not yet acted on.
struct CliArguments {
    CliCommand command = CliCommand::None;
    QString appDir;       // --appdir DIR
    QStringList inputs;   // media files and .flst lists (convert), media files (probe)
    QString scenario;     // --scenario NAME or path of a Scenario .xml file
    QString destination;  // --dest DIR
    QString nameTemplate; // --template TEXT
    OverwritePolicy overwrite = OverwritePolicy::Default;
    QString error; // a usage error; the program exits with status 2
};

// Reads the arguments after the program name. Options take their value as the next argument
// or after '=' (--dest=DIR); "--" ends the options.
CliArguments ParseCliArguments(const QStringList &arguments);

QString CliUsageText();

} // namespace qm::cli
