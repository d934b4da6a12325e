/*
 * Runs the "burn" command. It reads the items, then checks the CUE path when --image is given and
 * asks before replacing an existing file. It then drives an AudioCdBurner over a CdBurnerWithImage
 * with a temporary work folder. The drive and speed are chosen after the run is loaded. A local
 * event loop waits for runFinished, the folder is cleared and the burner released, and the outcome
 * becomes exit status 0, 1 or 2.
 */
#include "BurnCommand.h"

#include "InputItems.h"
#include "InterruptWatcher.h"
#include "ProgressLines.h"

#include "core/common/Prompt.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/Item.h"
#include "core/tools/AudioCdBurner.h"
#include "core/tools/CdBurnerWithImage.h"
#include "platform/LibburnCdBurner.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace qm::cli {

namespace {

// Selects the drive and speed asked for on the command line; false with a message when there is
// no such drive or speed.
bool selectDriveAndSpeed(const CliArguments &args, CdBurnerWithImage &burner, AudioCdBurner &run)
{
    // With --image, the burner's image drive key is looked up in the same drive list, so both ways
    // select a drive through selectDrive.
    const QString key = args.burnImage.isEmpty() ? args.burnDrive : burner.imageDriveKey();
    const int index = [&] {
        for (int i = 0; i < run.driveNames().size(); ++i)
            if (cdDriveKey(run.driveNames().at(i)) == key)
                return i;
        return -1;
    }();
    // A --drive key that names the image entry is refused as well, and the list printed to the
    // user leaves that entry out.
    if (index < 0 || (args.burnImage.isEmpty() && burner.writesImage(key))) {
        std::fprintf(stderr, "There is no CD writer \"%s\". The writers found:%s\n",
                     qPrintable(key), run.driveNames().size() > 1 ? "" : " none");
        for (const QString &name : run.driveNames())
            if (!burner.writesImage(cdDriveKey(name)))
                std::fprintf(stderr, "  %s\n", qPrintable(name));
        return false;
    }
    run.selectDrive(index);
    // Without --speed, the speed the run chose itself is kept.
    if (args.burnSpeed.isEmpty())
        return true;
    bool ok = false;
    // A non-number leaves ok false, so the loop is skipped and the message below lists the offered
    // values; speeds are matched on the second member.
    const int speed = args.burnSpeed.toInt(&ok);
    for (int i = 0; ok && i < run.speeds().size(); ++i) {
        if (run.speeds().at(i).second == speed) {
            run.selectSpeed(i);
            return true;
        }
    }
    QStringList offered;
    for (const auto &[text, value] : run.speeds())
        offered << QString::number(value);
    std::fprintf(stderr, "The writer does not offer the speed \"%s\"; it offers %s (KB/s).\n",
                 qPrintable(args.burnSpeed), qPrintable(offered.join(QStringLiteral(", "))));
    return false;
}

} // namespace

int runBurnCommand(const CliArguments &args)
{
    QList<Item> items;
    if (!readInputItems(args, &items))
        return 2;
    if (items.isEmpty()) {
        std::fprintf(stderr, "Nothing to burn: give one file or more.\n");
        return 2;
    }

    QString image;
    if (!args.burnImage.isEmpty()) {
        // A relative path is resolved against the working folder and ".cue" is added unless the
        // path already ends with it in any case: "disc" becomes "<cwd>/disc.cue".
        image = QFileInfo(args.burnImage).absoluteFilePath();
        if (!image.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
            image += QStringLiteral(".cue");
        if (!QFileInfo(QFileInfo(image).absolutePath()).isDir()) {
            std::fprintf(stderr, "%s: the folder does not exist.\n", qPrintable(image));
            return 2;
        }
        // Any answer other than Yes, so No or Cancel, keeps the file and ends with status 2 before
        // anything is converted.
        if (QFileInfo::exists(image) &&
            prompt().ask(QStringLiteral("The file: \r\n") + image +
                             QStringLiteral("\r\nis already exists, overwrite it?"),
                         PromptButtons::YesNoCancel) != PromptAnswer::Yes) {
            std::fprintf(stderr, "%s exists and was kept (--overwrite yes replaces it).\n",
                         qPrintable(image));
            return 2;
        }
    }

    // Real writers are looked for only when one is asked for.
    CdBurnerWithImage burner(args.burnDrive.isEmpty() ? nullptr
                                                      : std::make_unique<LibburnCdBurner>());
    // The WAV files go to a folder of this run only, so no earlier file is taken by mistake.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quillmoor-burn-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "No temporary folder can be made: %s\n",
                     qPrintable(work.errorString()));
        return 1;
    }
    AudioCdBurner run(&burner);
    run.setItems(items);
    run.setBaseFolder(work.path());
    run.setRunEndEvents(false);
    run.setImagePath(image);
    QObject::connect(&run, &AudioCdBurner::logAppended, &printLogEntry);
    run.load();
    if (!selectDriveAndSpeed(args, burner, run))
        return 2;

    InterruptWatcher watcher;
    bool interrupted = false;
    // Ctrl-C records the interruption and aborts the run; the flag is checked once the loop has
    // ended.
    QObject::connect(&watcher, &InterruptWatcher::interrupted, [&] {
        interrupted = true;
        run.abortNow();
    });
    printStdoutLine(
        QStringLiteral("Burning %1 items to %2")
            .arg(items.size())
            .arg(image.isEmpty() ? run.driveNames().value(run.selectedDrive()) : image));
    if (!run.start())
        return 2;
    QEventLoop loop;
    QObject::connect(&run, &AudioCdBurner::runFinished, &loop, &QEventLoop::quit);
    // The loop is entered only if the run is still going; if runFinished came before exec, nothing
    // would ever quit the loop.
    if (run.isRunning())
        loop.exec();
    // Cleanup comes before every status check, so each exit from here on removes the WAV folder
    // and releases the burner.
    run.clearTempFolder();
    burner.release();
    // Checked in this order: interruption first, then a failed burn, then items that failed
    // conversion though the rest was written.
    if (interrupted || run.isCancelled()) {
        std::fprintf(stderr, "Interrupted.\n");
        return 1;
    }
    if (!run.burnSucceeded()) {
        std::fprintf(stderr, "Nothing was burnt: %s\n", qPrintable(run.progressCurrentText()));
        return 1;
    }
    if (runFailed()) {
        std::fprintf(stderr, "Written without the items that could not be converted.\n");
        return 1;
    }
    // For an image, the BIN path that goes with the CUE sheet comes from
    // DiscImageBurner::binPathFor.
    printStdoutLine(image.isEmpty()
                        ? QStringLiteral("Burnt.")
                        : QStringLiteral("Written: ") + image + QStringLiteral(" and ") +
                              DiscImageBurner::binPathFor(image));
    return 0;
}

} // namespace qm::cli
