#include "gui/app/AppStartup.h"

#include "core/app/FirstStart.h"
#include "core/common/Prompt.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SplashWindow.h"

#include <cstdio>

namespace qm {

std::unique_ptr<MainWindow> StartApplication(const CommandLine &commandLine)
{
    QString error;
    if (!PrepareAppDir(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        prompt().tell(error);
        return nullptr;
    }

    // The splash is shown only when the option asks for it, so that with the option off no
    // splash is left standing on top of the desktop.
    GetOptions();
    if (appOptions().DisplaySplash) {
        auto *splash = new SplashWindow;
        g_frmSplash = splash;
        splash->show();
        splash->FadeIn();
    }

    ShowStatus(QStringLiteral("Loading options..."));
    GetOptions();
    ShowStatus(QStringLiteral("Loading audio properties..."));
    ShowStatus(QStringLiteral("Loading GUI..."));

    auto window = std::make_unique<MainWindow>();
    window->Load();

    if (g_frmSplash)
        g_frmSplash->close();

    if (commandLine.startHidden)
        window->startHidden();
    else
        window->show();
    return window;
}

} // namespace qm
