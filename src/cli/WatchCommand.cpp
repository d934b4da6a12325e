/*
 * Watches a folder and converts each complete, supported media file into the destination, noting
 * every success in the WatchRecord. Both the poll timer and folder changes call scan. Scan moves
 * each file version through m_pending, where it must stay unchanged for kSettleMs, and then into
 * m_waiting. From there addReady puts it into the running batch, or startRun begins a new batch.
 * onItemFinished records the file or marks that version failed, and onRunFinished queues any
 * leftovers and starts the next run. interrupt sets m_stopping, and the event loop quits only once
 * no run or adding is in progress.
 */
#include "WatchCommand.h"

#include "CliPrompt.h"
#include "CliText.h"
#include "InterruptWatcher.h"
#include "JobCount.h"
#include "ScenarioChoice.h"

#include "core/conversion/ConversionEngine.h"
#include "core/items/ItemsAdder.h"
#include "core/items/SupportedFormats.h"
#include "core/settings/AppOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace qm::cli {

namespace {

QString cleanAbsolute(const QString &path)
{
    // A relative path is taken from the current folder and "." and ".." are removed; for example
    // "in/../drop/" becomes "<current>/drop".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path with its links resolved when it exists, else as it is.
QString resolved(const QString &path)
{
    // canonicalFilePath is empty when the path does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? cleanAbsolute(path) : canonical;
}

} // namespace

WatchCommand::WatchCommand(const CliArguments &arguments, CliPrompt &prompt)
    : m_args(arguments), m_prompt(prompt), m_folder(cleanAbsolute(arguments.inputs.value(0))),
      m_destination(cleanAbsolute(arguments.destination)), m_record(m_destination)
{
    // Watch draws no live line, so the prompt has nothing to erase.
    m_prompt.beforeOutput = [] {};
}

void WatchCommand::printLine(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

bool WatchCommand::isOwnFile(const QString &name) const
{
    // Hidden files, the temporary .quillmoor-*.part files among them, and what lies in the
    // destination (through a link, say) are never sources.
    if (name.startsWith(QLatin1Char('.')))
        return true;
    // Links are resolved, so a link in the watched folder pointing into the destination is
    // skipped. The appended '/' keeps "/out2/a" from matching the destination "/out".
    const QString path = resolved(m_folder + QLatin1Char('/') + name);
    const QString destination = resolved(m_destination);
    return path.startsWith(destination + QLatin1Char('/'));
}

void WatchCommand::scan()
{
    // The next poll or folder change scans again.
    if (m_stopping || m_adding)
        return;
    const qint64 now = m_clock.elapsed();
    QSet<QString> waiting;
    for (const WatchedFile &file : std::as_const(m_waiting))
        waiting.insert(file.name);
    QHash<QString, Pending> stillPending;
    QList<WatchedFile> ready;
    // Names come sorted, so ready files queue in name order.
    const QStringList names = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        WatchedFile file;
        if (isOwnFile(name) || !checkFormatSupported(name) ||
            !readWatchedFile(m_folder, name, &file) || file.size == 0)
            continue;
        // A version already recorded, or the exact version that failed, is skipped. A changed
        // version of a failed file is tried again.
        if (m_record.contains(file) || m_failed.value(name) == file || m_inWork.contains(name) ||
            waiting.contains(name))
            continue;
        const auto seen = m_pending.constFind(name);
        // A new or changed version restarts its clock. For example, first seen at 1000 ms and
        // unchanged at 3000 ms gives 2000 >= kSettleMs, so it is ready; a size change at 2500 ms
        // restarts from 2500.
        if (seen == m_pending.constEnd() || !(seen->file == file)) {
            stillPending.insert(name, {file, now});
        } else if (now - seen->sinceMs >= kSettleMs) {
            ready << file;
        } else {
            stillPending.insert(name, *seen);
        }
    }
    // Only the entries rebuilt above survive, so vanished files and files that became ready leave
    // m_pending.
    m_pending = stillPending;
    if (ready.isEmpty())
        return;
    m_waiting += ready;
    // A running run takes the files up as it goes on; otherwise a new run starts.
    if (m_converter.isRunning())
        addReady();
    else
        startRun();
}

// Adds the files waiting to the items: a running run takes them up as it goes on.
void WatchCommand::addReady()
{
    QSet<QString> inGrid;
    for (int r = 0; r < m_items.rowCount(); ++r)
        inGrid.insert(m_items.text(r, COL_SOURCE));
    QList<WatchedFile> later;
    QStringList paths;
    QList<WatchedFile> files;
    for (const WatchedFile &file : std::as_const(m_waiting)) {
        const QString path = m_folder + QLatin1Char('/') + file.name;
        // An older version of the file is among the items of this run: the next run takes it.
        if (inGrid.contains(path))
            later << file;
        else {
            paths << path;
            files << file;
        }
    }
    // Only the files put off for the next run stay waiting.
    m_waiting = later;
    if (paths.isEmpty())
        return;

    const AppOptions &o = appOptions();
    const int before = m_items.rowCount();
    // While m_adding is set, scan and startRun return early and interrupt does not quit the loop.
    // m_adder lets interrupt cancel the adding.
    m_adding = true;
    {
        ItemsAdder adder(&m_items);
        adder.setDefaultTags(o.idvTitle, o.idvAuthor, o.idvComment);
        m_adder = &adder;
        adder.run(paths);
        m_adder = nullptr;
    }
    m_adding = false;
    m_prompt.takeDuplicates();
    QSet<QString> added;
    // The rows from before onward are the ones the adder added; a path not among them was refused.
    for (int r = before; r < m_items.rowCount(); ++r)
        added.insert(m_items.text(r, COL_SOURCE));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (added.contains(paths.at(i))) {
            m_inWork.insert(files.at(i).name, files.at(i));
        } else if (!m_stopping) {
            printLine(QStringLiteral("%1: cannot be converted; left in place").arg(paths.at(i)));
            fail(files.at(i));
        }
    }
}

void WatchCommand::startRun()
{
    // Only one run at a time; a call made during adding is ignored.
    if (m_converter.isRunning() || m_adding)
        return;
    // Stopping with no run going means the loop can end now.
    if (m_stopping) {
        m_loop->quit();
        return;
    }
    if (m_waiting.isEmpty())
        return;
    // Each run starts from an empty item list, so items already converted are not taken again.
    m_items.clear();
    m_inWork.clear();
    addReady();
    // An interrupt during addReady does not quit the loop, because m_adding was set then; the loop
    // is quit here instead.
    if (m_stopping) {
        m_loop->quit();
        return;
    }
    // Every file was refused, so there is nothing to start.
    if (m_items.rowCount() == 0)
        return;
    if (!m_converter.start()) {
        for (const WatchedFile &file : std::as_const(m_inWork)) {
            printLine(QStringLiteral("%1: the run did not start; left in place").arg(file.name));
            fail(file);
        }
        m_inWork.clear();
    }
}

void WatchCommand::fail(const WatchedFile &file)
{
    // Only the latest failed version per name is kept; scan skips that exact version but retries a
    // changed one.
    m_failed.insert(file.name, file);
    ++m_failures;
}

void WatchCommand::onItemFinished(int row, const QString &outcome, bool failed)
{
    // The signal's row counts from 1, while m_items counts from 0.
    const QString source = m_items.text(row - 1, COL_SOURCE);
    const QString name = QFileInfo(source).fileName();
    WatchedFile file = m_inWork.take(name);
    // A file not in work is read from disk again; if it is gone, nothing is noted.
    if (file.name.isEmpty() && !readWatchedFile(m_folder, name, &file))
        return;
    // The kept state is taken before the abort check, so it never carries over to the next item.
    const CliPrompt::KeptFile kept = m_prompt.takeKeptFile();
    // After an abort caused by stopping, the item is neither recorded nor failed; a line is
    // printed only when it did not end with "Done.".
    if (m_stopping && m_converter.isAborted()) {
        if (failed || outcome != QLatin1String("Done."))
            printLine(QStringLiteral("%1: stopped; it is converted at the next start").arg(source));
        return;
    }
    // A file kept without asking counts as a failure.
    if (kept == CliPrompt::KeptFile::Unasked) {
        printLine(QStringLiteral("%1: not converted, %2 exists already; left in place")
                      .arg(source, m_converter.currentOutput()));
        fail(file);
        return;
    }
    // A file kept by choice counts as converted even though its outcome is not "Done.".
    if (failed || (kept == CliPrompt::KeptFile::None && outcome != QLatin1String("Done."))) {
        printLine(QStringLiteral("%1: failed (%2); left in place").arg(source, outcome));
        fail(file);
        return;
    }
    QString error;
    // The file stays noted in memory, so it is not converted again in this run, but the failure
    // counts toward exit status 1.
    if (!m_record.add(file, &error)) {
        std::fprintf(stderr, "The record %s cannot be written: %s\n", qPrintable(m_record.path()),
                     qPrintable(error));
        ++m_failures;
    }
}

void WatchCommand::onRunFinished()
{
    // Items added while the run was ending were not taken: the next run takes them.
    for (const WatchedFile &file : std::as_const(m_inWork)) {
        if (!m_stopping)
            m_waiting << file;
    }
    m_inWork.clear();
    if (m_stopping)
        m_loop->quit();
    else
        startRun();
}

void WatchCommand::interrupt()
{
    if (m_stopping)
        return;
    // Stopping the poll stops the timed scans; scans triggered by folder changes return at once
    // because m_stopping is set.
    m_stopping = true;
    m_poll.stop();
    std::fprintf(stderr, "Interrupted: stopping...\n");
    std::fflush(stderr);
    if (m_adder)
        m_adder->cancel();
    // While adding with no run going, the loop is quit by startRun after adding ends.
    if (m_converter.isRunning())
        m_converter.abortNow(); // the loop ends when the run has ended
    else if (!m_adding)
        m_loop->quit();
}

int WatchCommand::run()
{
    InterruptWatcher watcher;
    connect(&watcher, &InterruptWatcher::interrupted, this, &WatchCommand::interrupt);
    if (!QFileInfo(m_folder).isDir()) {
        std::fprintf(stderr, "%s: no such folder\n", qPrintable(m_folder));
        return 1;
    }
    // Watched and destination folders are compared after resolving links; being the same folder is
    // a usage error, exit 2.
    if (resolved(m_folder) == resolved(m_destination)) {
        std::fprintf(stderr, "--dest must be another folder than the one watched.\nRun "
                             "\"quillmoor-cli --help\" for the usage.\n");
        return 2;
    }
    QString scenarioShown;
    {
        InterruptWatcher::ExitAtOnceScope nothingWrittenYet;
        if (const int status = chooseScenario(m_args.scenario, m_converter, &scenarioShown);
            status != 0)
            return status;
        // The destination, including its parents, must exist before the record inside it is read.
        if (!QDir().mkpath(m_destination)) {
            std::fprintf(stderr, "The destination folder %s cannot be made.\n",
                         qPrintable(m_destination));
            return 1;
        }
        QString error;
        // An unreadable record stops the command with 1 and is left untouched.
        if (!m_record.load(&error)) {
            std::fprintf(stderr,
                         "The record of converted files %s cannot be read: %s.\nIt is kept as it "
                         "is; move it away to begin a new record.\n",
                         qPrintable(m_record.path()), qPrintable(error));
            return 1;
        }
    }

    const int jobs = effectiveJobCount(m_args.jobs);
    m_converter.setItems(&m_items);
    m_converter.setRunEndEvents(false);
    m_converter.setSimultaneousConversions(jobs);
    m_converter.setNameTemplateOverride(m_args.nameTemplate);
    // m_destination has no trailing '/', so one is added here.
    m_converter.setDestination(m_destination + QLatin1Char('/'));
    connect(&m_converter, &BatchConverter::itemEngineError, this,
            [this](int row, int code, const QString &message, bool kept) {
                if (!isPassedWarning(code, message))
                    printEngineError(code, message, m_items.text(row - 1, COL_SOURCE), kept);
            });
    connect(&m_converter, &BatchConverter::logAppended, this, [this](const QString &line) {
        const QString text = oneLine(line);
        if (!(m_prompt.hasKeptFile() && text.endsWith(QLatin1String(" - Success."))))
            printLine(text);
    });
    connect(&m_converter, &BatchConverter::itemFinished, this, &WatchCommand::onItemFinished);
    // Queued, so onRunFinished and the next startRun run from the event loop after the emitter has
    // returned.
    connect(&m_converter, &BatchConverter::runFinished, this, &WatchCommand::onRunFinished,
            Qt::QueuedConnection);
    // The poll is needed as well, because a file that has stopped changing raises no folder event,
    // yet kSettleMs must still pass for it.
    m_watcher.addPath(m_folder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WatchCommand::scan);
    connect(&m_poll, &QTimer::timeout, this, &WatchCommand::scan);

    printLine(QStringLiteral("Watching %1; Scenario: %2; destination: %3%4. Ctrl-C stops.")
                  .arg(m_folder, scenarioShown, m_destination,
                       jobs > 1 ? QStringLiteral("; %1 at once").arg(jobs) : QString()));
    QEventLoop loop;
    m_loop = &loop;
    // The clock starts before the first scan, since sinceMs values are read from it.
    m_clock.start();
    m_poll.start(kPollMs);
    // The first scan, run from the loop, picks up files already present in the folder.
    QTimer::singleShot(0, this, &WatchCommand::scan);
    loop.exec();
    m_loop = nullptr;
    printLine(QStringLiteral("Stopped; %1 file(s) failed").arg(m_failures));
    // Any failure, including failed writes of the record, gives 1.
    return m_failures > 0 ? 1 : 0;
}

} // namespace qm::cli
