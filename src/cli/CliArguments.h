#pragma once

#include "ShardChoice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm::cli {

enum class CliCommand { None, Help, Version, Convert, Probe, Scenarios, Watch, Join, Split, Burn };

// What to do when an output file exists already.
enum class OverwritePolicy {
    Default, // ask on a terminal, keep the file otherwise
    Ask,     // ask on a terminal (keep the file when no terminal can answer)
    Yes,     // replace it (--overwrite yes, -y)
    No,      // keep it and go on with the next file (--overwrite no, -n)
};

// The command line of quillmoor-cli, read but not yet acted on.
struct CliArguments {
    CliCommand command = CliCommand::None;
    QString appDir; // --appdir DIR
    // media files and .flst lists (convert), media files (probe), the watched folder (watch)
    QStringList inputs;
    // Inputs whose names are not valid UTF-8, shown with their odd bytes as \xNN; they are
    // refused one by one (see ArgumentBytes.h).
    QStringList undecodableInputs;
    QString scenario;     // --scenario NAME or path of a Scenario .xml file
    QString destination;  // --dest DIR, a leading "~" expanded
    QString nameTemplate; // --template TEXT
    OverwritePolicy overwrite = OverwritePolicy::Default;
    int jobs = 0;          // --jobs N|auto (convert, watch): 1 to kMaxJobs; 0 = the stored option
    ShardChoice shard;     // --shard K/N (convert); the whole list when not given
    bool longList = false; // --long (scenarios): each Scenario's format and codecs too
    bool joinCopy = false; // --copy (join): join without converting when the files allow it
    QString splitParts;    // --parts N (split), as typed
    QString splitSeconds;  // --seconds S (split), as typed
    QString burnImage;     // --image DISC.cue (burn): write a disc image
    QString burnDrive;     // --drive KEY (burn): the writer, by the key its name begins with
    QString burnSpeed;     // --speed N (burn): KB/s, as typed; the fastest when not given
    QString error;         // a usage error; the program exits with status 2
};

// Reads the arguments after the program name, as the bytes the program was given. Options take
// their value as the next argument or after '=' (--dest=DIR); "--" ends the options. An unknown
// option is a usage error that names it and never takes the next word as its value.
CliArguments parseCliArguments(const QList<QByteArray> &arguments);

// "~" or "~/..." with the home folder in place of "~"; any other text as it is.
QString expandHome(const QString &path);

QString cliUsageText();

} // namespace qm::cli
