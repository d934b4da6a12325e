#include "core/app/CommandLine.h"

#include "core/common/EditionProfile.h"

namespace qm {

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            cl.showHelp = true;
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
               "Usage: quillmoor [--appdir DIR] [-st]\n"
               "\n"
               "  -st           start with the main window minimised and hidden; the tray icon\n"
               "                shows it again (without a tray it stays on the task bar)\n"
               "  --appdir DIR  keep the program's files (Scenarios, Items Lists, history, sound) "
               "in\n"
               "                DIR instead of $XDG_DATA_HOME/Quillmoor (also: QUILLMOOR_APPDIR)\n"
               "  -h, --help    print this text and exit\n"
               "\n"
               "Settings are kept in $XDG_CONFIG_HOME/Brenwick/Quillmoor.conf.\n");
}

} // namespace qm
