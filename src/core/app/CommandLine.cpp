#include "core/app/CommandLine.h"

#include "core/common/EditionProfile.h"

#include <QFileInfo>
#include <QUrl>

namespace qm {

namespace {

// A local path, or a file URL as some file managers pass them, made absolute.
QString absoluteFileArgument(const QString &arg)
{
    const QString path = arg.startsWith(QLatin1String("file://")) ? QUrl(arg).toLocalFile() : arg;
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    QStringList rest;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (optionsEnded) {
            rest << arg;
            if (const QString file = absoluteFileArgument(arg); !file.isEmpty())
                cl.files << file;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
            rest << arg;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            cl.showHelp = true;
        } else if (arg == QLatin1String("--version")) {
            cl.showVersion = true;
        } else if (arg == QLatin1String("--appdir")) {
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                cl.appDir = arguments.at(++i);
            else
                cl.error = QStringLiteral("--appdir needs a folder.");
        } else if (arg.startsWith(QLatin1String("--appdir="))) {
            cl.appDir = arg.mid(9);
            if (cl.appDir.isEmpty())
                cl.error = QStringLiteral("--appdir needs a folder.");
        } else {
            rest << arg;
            if (const QString file = absoluteFileArgument(arg);
                !file.isEmpty() && !arg.startsWith(QLatin1Char('-')))
                cl.files << file;
        }
    }
    cl.startHidden = rest.join(QLatin1Char(' ')) == QLatin1String("-st");
    return cl;
}

QString usageText()
{
    return appTitle() +
           QStringLiteral(
               " - batch media converter\n"
               "\n"
               "Usage: quillmoor [--appdir DIR] [-st] [--] [FILE...]\n"
               "       quillmoor --help | -h | --version\n"
               "\n"
               "  FILE...       add the files to the open Items List; when the program already\n"
               "                runs, they are handed to it and it comes forward\n"
               "  -st           start with the main window minimised and hidden; the tray icon\n"
               "                shows it again (without a tray it stays on the task bar)\n"
               "  --appdir DIR  keep the program's files (Scenarios, Items Lists, history, sound) "
               "in\n"
               "                DIR instead of $XDG_DATA_HOME/Quillmoor (also: QUILLMOOR_APPDIR)\n"
               "  --            every later argument is a file\n"
               "  -h, --help    print this text and exit\n"
               "  --version     print the name and version and exit\n"
               "\n"
               "Settings are kept in $XDG_CONFIG_HOME/Brenwick/Quillmoor.conf.\n");
}

} // namespace qm
