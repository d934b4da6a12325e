#include "gui/app/AppStartup.h"

#include "core/app/FirstStart.h"
#include "core/common/Prompt.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SplashWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QFileInfo>

#include <cstdio>

namespace qm {

int addFilesToOpenList(MainWindow *window, const QStringList &files)
{
    ItemsPane *pane = window ? itemsPaneOf(window) : nullptr;
    if (!pane || files.isEmpty())
        return 0;
    // Named files that are not there are told, unlike dropped ones: the user typed them.
    QStringList missing;
    for (const QString &file : files) {
        if (!QFileInfo(file).exists())
            missing << file;
    }
    if (!missing.isEmpty())
        prompt().tell(QStringLiteral("These files were not found and are not added:\n") +
                      missing.join(QLatin1Char('\n')));
    return pane->addDroppedFiles(files);
}

std::unique_ptr<MainWindow> startApplication(const CommandLine &commandLine)
{
    QString error;
    if (!prepareAppDir(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        prompt().tell(error);
        return nullptr;
    }

    // The splash is shown only when the option asks for it, so that with the option off no
    // splash is left standing on top of the desktop.
    getOptions();
    if (appOptions().displaySplash) {
        auto *splash = new SplashWindow;
        g_splashWindow = splash;
        splash->show();
        splash->fadeIn();
    }

    showStatus(QStringLiteral("Loading options..."));
    getOptions();
    showStatus(QStringLiteral("Loading audio properties..."));
    showStatus(QStringLiteral("Loading GUI..."));

    auto window = std::make_unique<MainWindow>();
    window->load();

    if (g_splashWindow)
        g_splashWindow->close();

    if (commandLine.startHidden)
        window->startHidden();
    else
        window->show();
    // Files named on the command line go in as dropped files do, once the window is up.
    addFilesToOpenList(window.get(), commandLine.files);
    return window;
}

} // namespace qm
