#include "ArgumentBytes.h"
#include "BurnCommand.h"
#include "CliArguments.h"
#include "CliPrompt.h"
#include "ConvertCommand.h"
#include "InfoCommands.h"
#include "JoinCommand.h"
#include "SplitCommand.h"
#include "WatchCommand.h"

#include "core/app/FirstStart.h"
#include "core/common/AppPaths.h"
#include "core/common/EditionProfile.h"
#include "core/settings/AppOptions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

#include <csignal>
#include <cstdio>

using namespace qm;
using namespace qm::cli;

int main(int argc, char **argv)
{
    // A write past the file-size limit then fails with EFBIG and is reported like a full disk,
    // instead of the signal ending the program with a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);

    QCoreApplication app(argc, argv);
    // The bytes as given: Qt's own decoding would replace what is not UTF-8 without a trace.
    QList<QByteArray> rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QByteArray(argv[i]);
    const CliArguments args = parseCliArguments(rawArguments);
    if (args.command == CliCommand::Help) {
        std::fputs(qPrintable(cliUsageText()), stdout);
        return 0;
    }
    if (args.command == CliCommand::Version && args.error.isEmpty()) {
        std::printf("%s\n", qPrintable(appTitle()));
        return 0;
    }
    if (!args.error.isEmpty()) {
        std::fprintf(stderr, "%s\nRun \"quillmoor-cli --help\" for the usage.\n",
                     qPrintable(args.error));
        return 2;
    }
    if (!args.appDir.isEmpty())
        setAppDir(QFileInfo(args.appDir).absoluteFilePath());

    // The same AppDir, Scenarios and settings as the desktop program, laid out on first use.
    QString error;
    if (!prepareAppDir(&error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    getOptions();

    CliPrompt prompt(args.overwrite, ::isatty(STDIN_FILENO) == 1);
    installPrompt(&prompt);
    int status = 2;
    switch (args.command) {
    case CliCommand::Convert: {
        ConvertCommand command(args, prompt, ::isatty(STDOUT_FILENO) == 1);
        status = command.run();
        break;
    }
    case CliCommand::Join:
        status = runJoinCommand(args);
        break;
    case CliCommand::Burn:
        status = runBurnCommand(args);
        break;
    case CliCommand::Split:
        status = SplitCommand(args, prompt, ::isatty(STDOUT_FILENO) == 1).run();
        break;
    case CliCommand::Watch: {
        WatchCommand command(args, prompt);
        status = command.run();
        break;
    }
    case CliCommand::Probe:
        status = probeFiles(args.inputs);
        for (const QString &name : args.undecodableInputs) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(undecodableNameText()));
            status = 1;
        }
        break;
    case CliCommand::Scenarios:
        status = listScenarios(args.longList);
        break;
    default:
        break;
    }
    installPrompt(nullptr);
    return status;
}
