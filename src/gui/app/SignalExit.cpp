/*
 * Ties termination signals to the GUI's exit. The first signal either finishes at once or, while
 * the converter window's run is active, aborts it and finishes only when runFinished arrives.
 * Finishing means unloading the main window without the question, then quitting.
 */
#include "gui/app/SignalExit.h"

#include "core/app/TerminationSignals.h"
#include "gui/app/MainWindow.h"
#include "gui/conversion/ConverterWindow.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace qm {

void installSignalExit(MainWindow *main, TerminationSignals *source, std::function<void()> quit)
{
    if (!quit)
        quit = [] { QCoreApplication::exit(0); };
    // The flag is shared by every call of the lambda, so later signals return early.
    auto started = std::make_shared<bool>(false);
    QObject::connect(source, &TerminationSignals::received, main, [main, quit, started](int) {
        if (*started)
            return;
        *started = true;
        // The window may be gone by the time the run ends; finish then only quits.
        QPointer<MainWindow> window(main);
        const auto finish = [window, quit] {
            if (window)
                window->exitWithoutAsking();
            quit();
        };
        auto *converter = main->findChild<ConverterWindow *>(QStringLiteral("g_frmVideoConverter"));
        if (converter && converter->converter().isRunning()) {
            // The run ends with the engine's Done, after the unfinished file is gone.
            QObject::connect(&converter->converter(), &BatchConverter::runFinished, main, finish,
                             Qt::SingleShotConnection);
            converter->converter().abortNow();
            return;
        }
        finish();
    });
}

} // namespace qm
