/*
 * Parses quillmoor-cli's argument bytes into CliArguments in one pass, then checks which options
 * belong to the chosen command. The loop sorts each argument into an option, the command word (the
 * first argument that is not an option) or an input. An option's value comes after '=' or as the
 * next argument, and after "--" every argument is an input. Errors never stop the parse: fail
 * keeps only the first message, so a.error names the earliest problem, and loop errors come before
 * cross-check errors. Help and Version return before the cross-checks.
 */
#include "CliArguments.h"

#include "ArgumentBytes.h"
#include "JobCount.h"

#include <QDir>

namespace qm::cli {

namespace {

// Any other word, including an empty one, gives None, which the caller reports as an unknown
// command; "help" works as a command word as well as --help.
CliCommand commandNamed(const QString &word)
{
    if (word == QLatin1String("convert"))
        return CliCommand::Convert;
    if (word == QLatin1String("probe"))
        return CliCommand::Probe;
    if (word == QLatin1String("scenarios"))
        return CliCommand::Scenarios;
    if (word == QLatin1String("join"))
        return CliCommand::Join;
    if (word == QLatin1String("watch"))
        return CliCommand::Watch;
    if (word == QLatin1String("split"))
        return CliCommand::Split;
    if (word == QLatin1String("burn"))
        return CliCommand::Burn;
    if (word == QLatin1String("help"))
        return CliCommand::Help;
    return CliCommand::None;
}

// Only these options take a value. Flag options (--help, -h, --version, --long, --copy, -y, -n)
// are matched before this lookup.
bool takesValue(const QString &name)
{
    for (const char *known :
         {"--appdir", "--scenario", "--dest", "--template", "--overwrite", "--jobs", "--shard",
          "--parts", "--seconds", "--image", "--drive", "--speed"}) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

// An argument that looks like an option rather than a value or a file name ("-" alone is a
// name).
bool looksLikeOption(const QString &arg)
{
    // A negative number such as "-5" also looks like an option, so such a value must be given
    // inline: "--seconds -5" fails with "needs a value", but "--seconds=-5" passes it.
    return arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
}

} // namespace

// Only "~" alone or a leading "~/" is expanded; "~user/x" and "a/~/b" are returned unchanged.
QString expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

CliArguments parseCliArguments(const QList<QByteArray> &arguments)
{
    CliArguments a;
    bool optionsEnded = false;
    // Later errors are dropped, so the message reports the first problem met.
    auto fail = [&a](const QString &message) {
        if (a.error.isEmpty())
            a.error = message;
    };
    // -y and -n also go through here, and a later choice replaces an earlier one: "-y -n" ends
    // with No.
    auto setOverwrite = [&a, &fail](const QString &value) {
        if (value == QLatin1String("ask"))
            a.overwrite = OverwritePolicy::Ask;
        else if (value == QLatin1String("yes"))
            a.overwrite = OverwritePolicy::Yes;
        else if (value == QLatin1String("no"))
            a.overwrite = OverwritePolicy::No;
        else
            fail(QStringLiteral("--overwrite takes ask, yes or no, not \"%1\".").arg(value));
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &bytes = arguments.at(i);
        const bool decodable = isValidUtf8(bytes);
        // An argument that is not valid UTF-8 keeps its escaped form only for messages; as an
        // input it goes to undecodableInputs, never to inputs.
        const QString arg = decodable ? QString::fromUtf8(bytes) : shownBytes(bytes);
        // Only the first "--" ends the options; a second one after it is taken as an ordinary
        // argument.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && looksLikeOption(arg)) {
            if (!decodable) {
                fail(QStringLiteral("Unknown option %1 (not valid UTF-8).").arg(arg));
                continue;
            }
            // --help wins even after a command word: "convert --help" gives Help, and any error
            // already met in the loop stays in a.error.
            if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                a.command = CliCommand::Help;
                continue;
            }
            if (arg == QLatin1String("--version")) {
                a.command = CliCommand::Version;
                continue;
            }
            if (arg == QLatin1String("--long")) {
                a.longList = true;
                continue;
            }
            if (arg == QLatin1String("--copy")) {
                a.joinCopy = true;
                continue;
            }
            if (arg == QLatin1String("-y")) {
                setOverwrite(QStringLiteral("yes"));
                continue;
            }
            if (arg == QLatin1String("-n")) {
                setOverwrite(QStringLiteral("no"));
                continue;
            }
            // '=' splits only long options: "--dest=/tmp" gives name "--dest" and value "/tmp",
            // while "-x=1" is looked up whole and fails as unknown.
            const qsizetype eq = arg.startsWith(QLatin1String("--")) ? arg.indexOf('=') : -1;
            const QString name = eq < 0 ? arg : arg.left(eq);
            if (!takesValue(name)) {
                fail(QStringLiteral("Unknown option %1.").arg(name));
                continue;
            }
            QString value;
            if (eq >= 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1))) {
                const QByteArray &next = arguments.at(++i);
                // A value that is not UTF-8 is refused and nothing is stored for the option.
                if (!isValidUtf8(next)) {
                    fail(QStringLiteral("The value of %1 is not valid UTF-8: %2")
                             .arg(name, shownBytes(next)));
                    continue;
                }
                value = QString::fromUtf8(next);
            } else {
                fail(name + QStringLiteral(" needs a value."));
                continue;
            }
            if (name == QLatin1String("--appdir")) {
                a.appDir = expandHome(value);
            } else if (name == QLatin1String("--scenario")) {
                a.scenario = expandHome(value);
            } else if (name == QLatin1String("--dest")) {
                // A blank --dest is reported but still stored; the error alone stops the command.
                if (value.trimmed().isEmpty())
                    fail(QStringLiteral("--dest needs a folder; the text given is empty."));
                a.destination = expandHome(value);
            } else if (name == QLatin1String("--template")) {
                a.nameTemplate = value;
            } else if (name == QLatin1String("--overwrite")) {
                setOverwrite(value);
            } else if (name == QLatin1String("--jobs")) {
                // parseJobCount gives 0 for text it refuses. An empty value is left to the general
                // "needs a value" check below.
                a.jobs = parseJobCount(value);
                if (a.jobs == 0 && !value.isEmpty())
                    fail(QStringLiteral("--jobs takes a number from 1 to %1 or \"auto\", not "
                                        "\"%2\".")
                             .arg(kMaxJobs)
                             .arg(value));
            } else if (name == QLatin1String("--parts")) {
                // --parts and --seconds are kept as text; their numbers are not checked here.
                a.splitParts = value;
            } else if (name == QLatin1String("--seconds")) {
                a.splitSeconds = value;
            } else if (name == QLatin1String("--image")) {
                a.burnImage = expandHome(value);
            } else if (name == QLatin1String("--drive")) {
                a.burnDrive = value;
            } else if (name == QLatin1String("--speed")) {
                a.burnSpeed = value;
            } else if (name == QLatin1String("--shard")) {
                // A refused K/N keeps the default shard, the whole list; an empty value is
                // reported below instead.
                if (const std::optional<ShardChoice> shard = parseShardChoice(value))
                    a.shard = *shard;
                else if (!value.isEmpty())
                    fail(QStringLiteral("--shard takes K/N, whole numbers with 1 <= K <= N, not "
                                        "\"%1\".")
                             .arg(value));
            }
            // This catches an empty inline value: "--jobs=" gives "--jobs needs a value". Only
            // --template may be empty.
            if (value.isEmpty() && name != QLatin1String("--template"))
                fail(name + QStringLiteral(" needs a value."));
            continue;
        }
        // The first argument that is not an option becomes the command; every later one is an
        // input.
        if (a.command == CliCommand::None) {
            a.command = commandNamed(arg);
            if (a.command == CliCommand::None)
                fail(QStringLiteral("Unknown command \"%1\".").arg(arg));
            continue;
        }
        if (decodable)
            a.inputs << arg;
        else
            a.undecodableInputs << arg;
    }

    // Help and version skip every cross-check; an error from the loop is still returned with them.
    if (a.command == CliCommand::Help || a.command == CliCommand::Version)
        return a;
    if (a.command == CliCommand::None)
        fail(QStringLiteral("No command given."));
    // These commands need at least one file; an undecodable name counts here and is refused later,
    // with its own message.
    if ((a.command == CliCommand::Convert || a.command == CliCommand::Probe ||
         a.command == CliCommand::Join || a.command == CliCommand::Burn) &&
        a.inputs.isEmpty() && a.undecodableInputs.isEmpty())
        fail(QStringLiteral("No files given."));
    // watch needs exactly one folder with a decodable name, plus --dest.
    if (a.command == CliCommand::Watch) {
        if (!a.undecodableInputs.isEmpty())
            fail(a.undecodableInputs.first() + QStringLiteral(": ") + undecodableNameText());
        else if (a.inputs.size() != 1)
            fail(QStringLiteral("\"watch\" takes one folder."));
        if (a.destination.isEmpty())
            fail(QStringLiteral("\"watch\" needs --dest DIR."));
    }
    if (a.command == CliCommand::Scenarios &&
        (!a.inputs.isEmpty() || !a.undecodableInputs.isEmpty()))
        fail(QStringLiteral("\"scenarios\" takes no files."));
    if (a.command == CliCommand::Split) {
        if (!a.undecodableInputs.isEmpty())
            fail(a.undecodableInputs.first() + QStringLiteral(": ") + undecodableNameText());
        else if (a.inputs.size() != 1)
            fail(QStringLiteral("\"split\" takes one file."));
        // Exactly one of --parts and --seconds: both given or both missing fails alike.
        if (a.splitParts.isEmpty() == a.splitSeconds.isEmpty())
            fail(QStringLiteral("\"split\" needs either --parts N or --seconds S."));
        if (!a.nameTemplate.isEmpty() || a.jobs != 0)
            fail(QStringLiteral("--template and --jobs do not belong to \"split\"."));
    } else if (!a.splitParts.isEmpty() || !a.splitSeconds.isEmpty()) {
        fail(QStringLiteral("--parts and --seconds belong to \"split\"."));
    }
    if (a.command == CliCommand::Burn) {
        // Exactly one of --image and --drive; --speed only goes with --drive.
        if (a.burnImage.isEmpty() == a.burnDrive.isEmpty())
            fail(QStringLiteral("\"burn\" needs either --image DISC.cue or --drive KEY."));
        if (!a.burnSpeed.isEmpty() && a.burnDrive.isEmpty())
            fail(QStringLiteral("--speed belongs to --drive."));
        // burn refuses the converting options but allows --overwrite, which applies to an existing
        // image file.
        if (!a.scenario.isEmpty() || !a.destination.isEmpty() || !a.nameTemplate.isEmpty() ||
            a.jobs != 0)
            fail(QStringLiteral("\"burn\" takes --image, --drive, --speed and --overwrite."));
    } else if (!a.burnImage.isEmpty() || !a.burnDrive.isEmpty() || !a.burnSpeed.isEmpty()) {
        fail(QStringLiteral("--image, --drive and --speed belong to \"burn\"."));
    }
    const bool converts = a.command == CliCommand::Convert || a.command == CliCommand::Watch ||
                          a.command == CliCommand::Split;
    // join refuses only --jobs here; --scenario, --dest, --template and --overwrite pass.
    if (a.command == CliCommand::Join && a.jobs != 0)
        fail(QStringLiteral(
            "\"join\" takes --scenario, --dest, --template, --overwrite and --copy."));
    // Commands that neither convert, join nor burn (probe, scenarios) carry none of these options;
    // -y and -n count as --overwrite here.
    if (!converts && a.command != CliCommand::Join && a.command != CliCommand::Burn &&
        (!a.scenario.isEmpty() || !a.destination.isEmpty() || !a.nameTemplate.isEmpty() ||
         a.overwrite != OverwritePolicy::Default || a.jobs != 0))
        fail(QStringLiteral("--scenario, --dest, --template, --overwrite and --jobs belong to "
                            "\"convert\" and \"watch\"."));
    if (a.command != CliCommand::Join && a.joinCopy)
        fail(QStringLiteral("--copy belongs to \"join\"."));
    if (a.command != CliCommand::Scenarios && a.longList)
        fail(QStringLiteral("--long belongs to \"scenarios\"."));
    // --shard is accepted only by convert; the default whole-list shard passes this check for
    // every command.
    if (a.command != CliCommand::Convert && !a.shard.isWholeList())
        fail(QStringLiteral("--shard belongs to \"convert\"."));
    return a;
}

// The full help text, with every command, option and exit status.
QString cliUsageText()
{
    return QStringLiteral(
        "Usage: quillmoor-cli [--appdir DIR] COMMAND [OPTIONS] [--] [FILES]\n"
        "       quillmoor-cli --help | -h | --version\n"
        "\n"
        "Commands:\n"
        "  convert FILE|LIST.flst...  convert media files, or the items of Items Lists, with\n"
        "                             one Scenario; a file named twice is converted once\n"
        "  join FILES|LIST.flst       join the files, in order, into one file (bridged to MPEG,\n"
        "                             joined, converted once with --scenario into --dest);\n"
        "                             takes --template, --overwrite and --copy: join without\n"
        "                             converting when the files already are what the\n"
        "                             Scenario asks for\n"
        "  watch DIR --dest D         convert each media file that appears in DIR, and those\n"
        "                             there that were never converted, once it is complete\n"
        "                             (unchanged for 2 s), until Ctrl-C; D holds the record\n"
        "                             .quillmoor-watch-record of what was done, so no file is\n"
        "                             converted twice; files in D and hidden files are never\n"
        "                             taken; a file that fails is left in place\n"
        "  split --parts N|--seconds S FILE\n"
        "                             cut FILE into N parts of equal length, or into parts\n"
        "                             of S seconds, each converted with one Scenario to\n"
        "                             DEST/1.EXT, DEST/2.EXT, ... (EXT: the format's short\n"
        "                             name); takes --scenario, --dest and --overwrite\n"
        "  burn --image DISC.cue FILES|LIST.flst\n"
        "  burn --drive KEY [--speed N] FILES|LIST.flst\n"
        "                             make an audio CD of the files, in order, one track\n"
        "                             each (converted to 44100 Hz stereo): a CUE sheet and\n"
        "                             its BIN, or a disc in the writer whose name begins\n"
        "                             with KEY at N KB/s (default: the fastest)\n"
        "  probe FILE...              show the source properties of media files\n"
        "  scenarios [--long]         list the Scenarios; --long adds, on each Scenario's\n"
        "                             line, its format and its video and audio codec\n"
        "                             (a file that cannot be read is listed with a note)\n"
        "\n"
        "Options of convert:\n"
        "  --scenario NAME|FILE.xml   the Scenario by name or a Scenario file\n"
        "                             (default: the default Scenario of the program); one that\n"
        "                             cannot be read stops the command before anything runs\n"
        "  --dest DIR                 destination folder, \"~/\" for the home folder (default:\n"
        "                             the program's latest destination); created without\n"
        "                             asking when missing; recorded as the latest destination\n"
        "  --template TEXT            output name template instead of the Scenario's, with\n"
        "                             [file_name] [123] [source_extension] [convert_extension]\n"
        "  --overwrite ask|yes|no     an existing output file: ask (on a terminal), replace it\n"
        "                             or keep it; default: ask on a terminal, else keep it\n"
        "  -y                         the same as --overwrite yes\n"
        "  -n                         the same as --overwrite no\n"
        "  --jobs N|auto              convert N items at once (1 to 16; auto: the machine's\n"
        "                             cores, at most 4); default: the \"Simultaneous\n"
        "                             conversions\" option\n"
        "  --shard K/N                convert only share K of N of the list: the items whose\n"
        "                             position (from 0, in the order of the files and lists)\n"
        "                             leaves K-1 divided by N; [123] numbers items as the\n"
        "                             whole list would. N runs, on one machine or several,\n"
        "                             convert every item once:\n"
        "                               Slurm: --shard $SLURM_ARRAY_TASK_ID/$N\n"
        "                               Kubernetes: --shard $((JOB_COMPLETION_INDEX+1))/$N\n"
        "                               parallel quillmoor-cli convert --shard {}/2 ... ::: 1 2\n"
        "  watch takes --scenario, --template, --overwrite and --jobs as convert does\n"
        "\n"
        "  --appdir DIR               the program's folder (also QUILLMOOR_APPDIR), shared with\n"
        "                             the desktop program: Scenarios, history, settings,\n"
        "                             last_error.txt (the whole text of the last engine error)\n"
        "  --                         ends the options: every later word is a file name\n"
        "\n"
        "File names must be valid UTF-8; a name that is not is refused with a message.\n"
        "Ctrl-C, SIGTERM and SIGHUP stop the command at once and remove the unfinished file.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was converted, or kept because you asked for that (--overwrite no,\n"
        "     -n, or the answer \"no\" on the terminal)\n"
        "  1  any file failed or was not added, an existing file was kept only because no\n"
        "     terminal could be asked, or the command was interrupted; for scenarios: no\n"
        "     Scenarios, or (--long) a Scenario file that cannot be read\n"
        "  2  a usage error, or a Scenario that is unknown or cannot be read\n"
        "watch ends with 0 after Ctrl-C when no file failed, else 1.\n"
        "split gives the statuses of convert for its parts; a part count or length that is\n"
        "not a whole number above 0, or a file too short for the split, gives 1.\n");
}

} // namespace qm::cli
