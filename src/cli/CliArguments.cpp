#include "CliArguments.h"

namespace qm::cli {

namespace {

CliCommand commandNamed(const QString &word)
{
    if (word == QLatin1String("convert"))
        return CliCommand::Convert;
    if (word == QLatin1String("probe"))
        return CliCommand::Probe;
    if (word == QLatin1String("scenarios"))
        return CliCommand::Scenarios;
    if (word == QLatin1String("help"))
        return CliCommand::Help;
    return CliCommand::None;
}

} // namespace

CliArguments ParseCliArguments(const QStringList &arguments)
{
    CliArguments a;
    bool optionsEnded = false;
    auto fail = [&a](const QString &message) {
        if (a.error.isEmpty())
            a.error = message;
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            a.command = CliCommand::Help;
            continue;
        }
        if (!optionsEnded && arg.startsWith(QLatin1String("--"))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? arg : arg.left(eq);
            QString value;
            if (eq >= 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                fail(name + QStringLiteral(" needs a value."));
                continue;
            }
            if (name == QLatin1String("--appdir")) {
                a.appDir = value;
            } else if (name == QLatin1String("--scenario")) {
                a.scenario = value;
            } else if (name == QLatin1String("--dest")) {
                a.destination = value;
            } else if (name == QLatin1String("--template")) {
                a.nameTemplate = value;
            } else if (name == QLatin1String("--overwrite")) {
                if (value == QLatin1String("ask"))
                    a.overwrite = OverwritePolicy::Ask;
                else if (value == QLatin1String("yes"))
                    a.overwrite = OverwritePolicy::Yes;
                else if (value == QLatin1String("no"))
                    a.overwrite = OverwritePolicy::No;
                else
                    fail(
                        QStringLiteral("--overwrite takes ask, yes or no, not \"%1\".").arg(value));
            } else {
                fail(QStringLiteral("Unknown option %1.").arg(name));
            }
            if (value.isEmpty() && name != QLatin1String("--template"))
                fail(name + QStringLiteral(" needs a value."));
            continue;
        }
        if (a.command == CliCommand::None) {
            a.command = commandNamed(arg);
            if (a.command == CliCommand::None)
                fail(QStringLiteral("Unknown command \"%1\".").arg(arg));
            continue;
        }
        a.inputs << arg;
    }

    if (a.command == CliCommand::Help)
        return a;
    if (a.command == CliCommand::None)
        fail(QStringLiteral("No command given."));
    if ((a.command == CliCommand::Convert || a.command == CliCommand::Probe) && a.inputs.isEmpty())
        fail(QStringLiteral("No files given."));
    if (a.command == CliCommand::Scenarios && !a.inputs.isEmpty())
        fail(QStringLiteral("\"scenarios\" takes no files."));
    if (a.command != CliCommand::Convert &&
        (!a.scenario.isEmpty() || !a.destination.isEmpty() || !a.nameTemplate.isEmpty() ||
         a.overwrite != OverwritePolicy::Default))
        fail(QStringLiteral("--scenario, --dest, --template and --overwrite belong to "
                            "\"convert\"."));
    return a;
}

QString CliUsageText()
{
    return QStringLiteral(
        "Usage: quillmoor-cli [--appdir DIR] COMMAND [OPTIONS] [FILES]\n"
        "\n"
        "Commands:\n"
        "  convert FILE|LIST.flst...  convert media files, or the items of Items Lists, one\n"
        "                             after the other with one Scenario\n"
        "  probe FILE...              show the source properties of media files\n"
        "  scenarios                  list the Scenarios\n"
        "\n"
        "Options of convert:\n"
        "  --scenario NAME|FILE.xml   the Scenario by name or a Scenario file\n"
        "                             (default: the default Scenario of the program)\n"
        "  --dest DIR                 destination folder (default: the program's latest\n"
        "                             destination); offered for creation when missing\n"
        "  --template TEXT            output name template instead of the Scenario's, with\n"
        "                             [file_name] [123] [source_extension] [convert_extension]\n"
        "  --overwrite ask|yes|no     an existing output file: ask (on a terminal), replace it\n"
        "                             or keep it; default: ask on a terminal, else no\n"
        "\n"
        "  --appdir DIR               the program's folder (also QUILLMOOR_APPDIR), shared with\n"
        "                             the desktop program: Scenarios, history, settings\n"
        "\n"
        "Exit status: 0 when every file was converted, 1 when any failed or the run was\n"
        "interrupted (Ctrl-C), 2 for a usage error.\n");
}

} // namespace qm::cli
