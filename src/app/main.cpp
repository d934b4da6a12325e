#include "core/app/CommandLine.h"
#include "core/app/TerminationSignals.h"
#include "core/common/AppPaths.h"
#include "core/common/Dialogs.h"
#include "core/common/EditionProfile.h"
#include "core/common/Prompt.h"
#include "core/common/ShellOpen.h"
#include "gui/app/AppStartup.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SignalExit.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/QtDialogs.h"
#include "gui/common/QtPrompt.h"
#include "gui/conversion/TurnOffWindowHost.h"
#include "platform/DesktopShellOpener.h"

#include <QApplication>
#include <QIcon>

#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    // --help and usage errors are answered before Qt starts, so they work without a display.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const qm::CommandLine early = qm::parseCommandLine(rawArguments);
    // The edition is fixed before anything reads the profile (the usage text already does).
    qm::chooseEdition(qm::startEdition(early));
    if (early.showHelp) {
        std::fputs(qPrintable(qm::usageText()), stdout);
        return 0;
    }
    if (early.showVersion) {
        std::printf("%s\n", qPrintable(qm::appTitle()));
        return 0;
    }
    if (!early.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(early.error), qPrintable(qm::usageText()));
        return 2;
    }

    // Qt Multimedia (the second preview player) runs on its FFmpeg back-end, like the rest of
    // the program, unless the user chose another one in the environment.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    // From here on SIGINT, SIGTERM and SIGHUP stop long reads and end the program cleanly
    // (a running conversion is aborted and its unfinished file removed).
    qm::TerminationSignals terminationSignals;
    // Read again without the options Qt took for itself (-platform, -style ...).
    const qm::CommandLine commandLine = qm::parseCommandLine(app.arguments().mid(1));
    if (!commandLine.appDir.isEmpty())
        qm::setAppDir(commandLine.appDir);

    // One program per user and AppDir: a second start hands its files over and ends, and the
    // running one comes forward and adds them.
    qm::SingleInstance instance;
    if (instance.start(commandLine.files) == qm::SingleInstance::Role::Secondary)
        return 0;

    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.brenwick.Quillmoor"),
                                                 QIcon(QStringLiteral(":/icons/AAA.png"))));
    // The desktop entry's name, so the window is matched to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brenwick.Quillmoor"));
    // Closing the main window ends the program even while a tray icon is shown.
    QApplication::setQuitOnLastWindowClosed(true);

    qm::QtPrompt prompt;
    qm::QtDialogs dialogs;
    qm::DesktopShellOpener shellOpener;
    qm::installPrompt(&prompt);
    qm::installDialogs(&dialogs);
    qm::installShellOpener(&shellOpener);
    qm::installDesktopEndOfRunServices(); // sound, notice command, power-off, countdown

    std::unique_ptr<qm::MainWindow> mainWindow = qm::startApplication(commandLine);
    int result = 1;
    if (mainWindow) {
        qm::installSignalExit(mainWindow.get(), &terminationSignals);
        qm::installSingleInstance(mainWindow.get(), &instance);
        result = app.exec();
    }

    mainWindow.reset();
    qm::installShellOpener(nullptr);
    qm::installDialogs(nullptr);
    qm::installPrompt(nullptr);
    return result;
}
