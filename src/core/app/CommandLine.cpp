/*
 * Turns the program's argument list into a CommandLine record, chooses the edition a start runs
 * as, and builds the --help text. parseCommandLine makes one pass over the arguments. It consumes
 * options together with their values and keeps every other argument in a leftover list, taking
 * files from it as absolute paths. The hidden start is decided from that list only after the loop.
 * startEdition reads the settings file directly when no --edition was given.
 */
#include "core/app/CommandLine.h"

#include "core/common/EditionProfile.h"
#include "core/settings/RegistryRoutines.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace qm {

namespace {

// A local path, or a file URL as some file managers pass them, made absolute.
QString absoluteFileArgument(const QString &arg)
{
    const QString path = arg.startsWith(QLatin1String("file://")) ? QUrl(arg).toLocalFile() : arg;
    // An empty path yields an empty string, which callers use to skip the argument. Any other path
    // is resolved against the current folder, so "a.mkv" started in /home/u becomes
    // "/home/u/a.mkv".
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// The edition named by an --edition option's value, or a usage error.
void readEdition(CommandLine &cl, const QString &value)
{
    // An empty result means the name was not recognised; the error quotes the value as given.
    cl.edition = editionFromName(value);
    if (!cl.edition)
        cl.error =
            QStringLiteral("--edition needs \"full\" or \"standard\", not \"%1\".").arg(value);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    // Arguments not consumed as options, kept in order; their blank-joined text decides the hidden
    // start.
    QStringList rest;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // After "--" nothing is an option, so even arguments beginning with "-" become files.
        if (optionsEnded) {
            rest << arg;
            if (const QString file = absoluteFileArgument(arg); !file.isEmpty())
                cl.files << file;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
            // The "--" itself stays among the leftovers, so "-- -st" does not start hidden.
            rest << arg;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            cl.showHelp = true;
        } else if (arg == QLatin1String("--version")) {
            cl.showVersion = true;
        } else if (arg == QLatin1String("--appdir")) {
            // When the next argument is missing or empty, i is not advanced, and that empty
            // argument becomes a leftover that names no file.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                cl.appDir = arguments.at(++i);
            else
                cl.error = QStringLiteral("--appdir needs a folder.");
        } else if (arg.startsWith(QLatin1String("--appdir="))) {
            // 9 is the length of "--appdir=", so "--appdir=/x" gives "/x".
            cl.appDir = arg.mid(9);
            if (cl.appDir.isEmpty())
                cl.error = QStringLiteral("--appdir needs a folder.");
        } else if (arg == QLatin1String("--edition")) {
            // Without a following argument an empty name is passed; at most one argument is
            // consumed.
            readEdition(cl, i + 1 < arguments.size() ? arguments.at(++i) : QString());
        } else if (arg.startsWith(QLatin1String("--edition="))) {
            // 10 is the length of "--edition=".
            readEdition(cl, arg.mid(10));
        } else {
            rest << arg;
            if (const QString file = absoluteFileArgument(arg);
                !file.isEmpty() && !arg.startsWith(QLatin1Char('-')))
                cl.files << file;
        }
    }
    // Example: {"--appdir", "/x", "-st"} leaves {"-st"} and starts hidden, while {"-st", "a.mkv"}
    // joins to "-st a.mkv" and starts normally.
    cl.startHidden = rest.join(QLatin1Char(' ')) == QLatin1String("-st");
    return cl;
}

Edition startEdition(const CommandLine &commandLine)
{
    if (commandLine.edition)
        return *commandLine.edition;
    // The identity values are the same in every edition.
    const EditionProfile identity = makeEditionProfile(Edition::Standard);
    const QSettings store(configFilePath(identity.appCompany, identity.appName),
                          QSettings::IniFormat);
    // A missing or unknown stored value falls back to the standard edition.
    return editionFromName(store.value(QStringLiteral("General/Edition")).toString())
        .value_or(Edition::Standard);
}

QString usageText()
{
    return appTitle() +
           QStringLiteral(
               " - batch media converter\n"
               "\n"
               "Usage: quillmoor [--appdir DIR] [--edition full|standard] [-st] [--] [FILE...]\n"
               "       quillmoor --help | -h | --version\n"
               "\n"
               "  FILE...       add the files to the open Items List; when the program already\n"
               "                runs, they are handed to it and it comes forward\n"
               "  -st           start with the main window minimised and hidden; the tray icon\n"
               "                shows it again (without a tray it stays on the task bar)\n"
               "  --appdir DIR  keep the program's files (Scenarios, Items Lists, history, sound) "
               "in\n"
               "                DIR instead of $XDG_DATA_HOME/Quillmoor (also: QUILLMOOR_APPDIR)\n"
               "  --edition full|standard\n"
               "                run as the full edition (with the Video Joiner, the Video\n"
               "                Splitter, the Audio CD Burner and the Items Lists tree) or the\n"
               "                standard one; without it the settings value \"Edition\" of the\n"
               "                group General chooses (\"full\"), else the standard edition\n"
               "  --            every later argument is a file\n"
               "  -h, --help    print this text and exit\n"
               "  --version     print the name and version and exit\n"
               "\n"
               "Settings are kept in $XDG_CONFIG_HOME/Brenwick/Quillmoor.conf.\n");
}

} // namespace qm
