/*
 * Runs the convert command: it picks the Scenario, destination and name template, turns the media
 * files and .flst lists named on the command line into item rows, then runs the BatchConverter in
 * a local event loop. addInputs gives each row its position in the whole list; --shard filters by
 * that position, and the name-row callback numbers outputs by it, so shares of one list agree. On
 * a terminal a progress line or block is redrawn in place and cleared, through CliPrompt's
 * beforeOutput hook, before any other output. The exit status is 1 when anything failed, was not
 * added, was kept unasked or was interrupted.
 */
#include "ConvertCommand.h"

#include "ArgumentBytes.h"
#include "CliPrompt.h"
#include "CliText.h"
#include "InterruptWatcher.h"
#include "JobCount.h"
#include "ProgressLines.h"
#include "ScenarioChoice.h"

#include "core/common/Interruption.h"
#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/ItemsAdder.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"
#include "core/settings/AppOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace qm::cli {

namespace {

bool isItemsList(const QString &path)
{
    // Case does not matter: "A.FLST" is a list too.
    return path.endsWith(QLatin1String(".flst"), Qt::CaseInsensitive);
}

// What makes two names one file: device and inode, or the absolute path when it cannot be read.
QString fileIdentity(const QString &path)
{
    struct stat st {};
    // Hard links and different spellings of one path such as "a.mp3" and "./a.mp3" give the same
    // device and inode.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ConvertCommand::ConvertCommand(const CliArguments &arguments, CliPrompt &prompt,
                               bool stdoutIsTerminal)
    : m_args(arguments), m_prompt(prompt), m_terminal(stdoutIsTerminal),
      m_jobs(effectiveJobCount(arguments.jobs))
{
    // Every print the prompt makes now clears this command's progress first.
    m_prompt.beforeOutput = [this] { clearProgress(); };
}

void ConvertCommand::printLine(const QString &text)
{
    clearProgress();
    printStdoutLine(text);
}

void ConvertCommand::clearProgress()
{
    // m_shownLines counts the progress rows now on screen.
    if (m_shownLines == 0)
        return;
    // A single line is erased with CR and erase-to-end-of-line; a block is redrawn with no lines.
    if (m_shownLines == 1)
        std::fprintf(stdout, "\r\033[K");
    else
        std::fputs(redrawnBlock(m_shownLines, {}).constData(), stdout);
    std::fflush(stdout);
    m_shownLines = 0;
}

QList<RunningItemProgress> ConvertCommand::runningItems()
{
    QList<RunningItemProgress> items;
    for (const RunningItem &item : m_converter.runningItems())
        items.append({item.name, item.percent});
    return items;
}

void ConvertCommand::showProgress()
{
    if (!m_terminal || !m_converter.isRunning())
        return;
    // With several jobs a block with one line per running item and a total; with one job a single
    // line.
    if (m_jobs > 1) {
        // Every running item on a line of its own, redrawn in place.
        const QString total =
            QStringLiteral("total %1 of %2 items  %3 | %4")
                .arg(m_converter.convertedCount() + m_converter.failedCount())
                .arg(m_converter.itemCount())
                .arg(m_converter.runBarText(), m_converter.timeLeftText().toLower());
        const QStringList lines = progressLines(runningItems(), total, terminalWidth());
        std::fputs(redrawnBlock(m_shownLines, lines).constData(), stdout);
        std::fflush(stdout);
        m_shownLines = int(lines.size());
        return;
    }
    // The single line is only drawn while the engine converts an item.
    if (!m_converter.engine().isConverting())
        return;
    const int row = m_converter.currentRow();
    // Rows are numbered from 1, the item table from 0.
    const QString name = QFileInfo(m_items.text(row - 1, COL_SOURCE)).fileName();
    drawProgressLine(singleProgressLine(row, m_converter.itemCount(), name,
                                        m_converter.itemBarText(), m_converter.runBarText(),
                                        m_converter.timeLeftText(), terminalWidth()));
    m_shownLines = 1;
}

// Tried in order: --dest, the newest path history entry, the stored option, the current folder.
// The result is always absolute and cleaned with a trailing '/', e.g. "out/../x" in /home/u gives
// "/home/u/x/".
QString ConvertCommand::destinationFolder() const
{
    QString folder = m_args.destination;
    if (folder.isEmpty())
        folder = offeredPathHistory().value(0);
    if (folder.isEmpty())
        folder = appOptions().toPath;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
}

bool ConvertCommand::isNamedAgain(const QString &path)
{
    // The first sight records the identity and answers false; each later one answers true.
    const QString identity = fileIdentity(path);
    if (!m_namedInputs.contains(identity)) {
        m_namedInputs.insert(identity);
        return false;
    }
    return true;
}

int ConvertCommand::addInputs()
{
    const AppOptions &o = appOptions();
    // Undecodable names count as not added and take no position.
    for (const QString &name : m_args.undecodableInputs) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(undecodableNameText()));
        ++m_notAdded;
    }

    // Media files waiting to be probed and added, with their positions in the whole list.
    QStringList files;
    QList<qsizetype> filePositions;
    // Consecutive media files are collected and added in one ItemsAdder run; calling this before
    // each list and at the end keeps rows in command-line order.
    auto addFiles = [&] {
        if (files.isEmpty())
            return;
        const int before = m_items.rowCount();
        ItemsAdder adder(&m_items);
        adder.setDefaultTags(o.idvTitle, o.idvAuthor, o.idvComment);
        // Set only while the adder runs, so interrupt can cancel it; it points at a local and is
        // reset at once.
        m_adder = &adder;
        const int added = adder.run(files);
        m_adder = nullptr;
        // Duplicates the prompt reported are not refusals. Example: 5 files, 3 added, 1 duplicate
        // gives 1 more not added.
        m_notAdded += int(files.size()) - added - m_prompt.takeDuplicates();
        // The rows added are the files in their order, less those refused.
        qsizetype next = 0;
        // Walks the files and rows in the same order. Example: files a, b, c at positions 0, 1, 2
        // with b refused give rows a, c at positions 0 and 2; a row whose source is not found
        // keeps its own index.
        for (int r = before; r < m_items.rowCount(); ++r) {
            const QString source = m_items.text(r, COL_SOURCE);
            while (next < files.size() && files.at(next) != source)
                ++next;
            m_rowPositions << (next < files.size() ? filePositions.at(next++) : r);
        }
        files.clear();
        filePositions.clear();
    };

    // Every item of the whole list takes a position, also one this share leaves to another or
    // one that turns out missing, so that every share counts the same positions.
    qsizetype position = 0;
    const ShardChoice &shard = m_args.shard;
    for (const QString &input : m_args.inputs) {
        if (m_interrupted || interruptRequested())
            break;
        const QFileInfo info(input);
        const bool usable = info.isFile() && info.size() > 0;
        // This check comes before the position, so a repeated name takes none.
        if (usable && isNamedAgain(input)) {
            // Not a question of overwriting: the same source is simply not added twice.
            std::fprintf(stderr, "%s: named twice, %s\n", qPrintable(input),
                         isItemsList(input) ? "read once" : "added once");
            continue;
        }
        // The && keeps a list from taking a position; its rows take them instead.
        if (!isItemsList(input) && !shard.takes(position++))
            continue;
        // A bad media file is reported only by the share that takes its position; a bad list is
        // reported by every share.
        if (!usable) {
            m_prompt.beforeOutput();
            std::fprintf(stderr, "%s: %s\n", qPrintable(input),
                         info.exists() ? (info.isDir() ? "a folder, not a file" : "empty file")
                                       : "no such file");
            ++m_notAdded;
            continue;
        }
        if (!isItemsList(input)) {
            files << info.absoluteFilePath();
            // position was advanced by the check above, so the file's own position is one less.
            filePositions << position - 1;
            continue;
        }
        // Pending files go in first so they come before this list's rows.
        addFiles();
        // Rows of a list whose source is gone stay: the run reports them.
        const ItemsListReadResult list = readItemsListFile(input);
        // The read may be held up, so a signal during it is checked here.
        if (interruptRequested())
            break;
        if (!list.usable()) {
            std::fprintf(stderr, "%s\n", qPrintable(list.message));
            ++m_notAdded;
            continue;
        }
        const QList<ItemRow> &rows = list.rows;
        // An empty list counts as not added; there are no rows to loop over.
        if (rows.isEmpty()) {
            std::fprintf(stderr, "%s: no items in this list\n", qPrintable(input));
            ++m_notAdded;
        }
        for (const ItemRow &row : rows) {
            // A row for a file named on the command line as well: the file is converted once,
            // whichever came first (rows of lists may repeat each other, with other ranges).
            if (m_namedInputs.contains(fileIdentity(row[COL_SOURCE]))) {
                std::fprintf(stderr, "%s: named twice, added once\n", qPrintable(row[COL_SOURCE]));
                continue;
            }
            // A row named on the command line as well takes no position, as the skip above comes
            // first.
            if (!shard.takes(position++))
                continue;
            m_items.appendRow(row);
            m_rowPositions << position - 1;
        }
    }
    addFiles();
    // Printed only for a share; position is then the item count of the whole list.
    if (!shard.isWholeList())
        std::fprintf(stderr, "Share %d of %d: %d of the %lld item(s) of the whole list\n",
                     shard.index, shard.count, m_items.rowCount(), qlonglong(position));
    return m_items.rowCount();
}

void ConvertCommand::interrupt()
{
    // A second signal changes nothing.
    if (m_interrupted)
        return;
    m_interrupted = true;
    clearProgress();
    std::fprintf(stderr, "Interrupted: stopping...\n");
    std::fflush(stderr);
    if (m_adder)
        m_adder->cancel();
    m_converter.abortNow();
}

int ConvertCommand::reportInterrupted()
{
    clearProgress();
    // interrupt has already printed its own line when it ran; this covers a signal seen only
    // through interruptRequested.
    if (!m_interrupted)
        std::fprintf(stderr, "Interrupted.\n");
    std::fflush(stderr);
    return 1;
}

void ConvertCommand::onEngineError(int row, int code, const QString &message, bool kept)
{
    // These errors are left unprinted.
    if (isPassedWarning(code, message))
        return;
    m_prompt.beforeOutput();
    printEngineError(code, message, m_items.text(row - 1, COL_SOURCE), kept);
}

void ConvertCommand::onLogLine(const QString &line)
{
    const QString text = oneLine(line);
    // A file kept because it existed is not a success; onItemFinished says what happened.
    if (m_prompt.hasKeptFile() && text.endsWith(QLatin1String(" - Success.")))
        return;
    if (!m_terminal)
        printLine(text);
}

void ConvertCommand::onItemFinished(int row, const QString &outcome, bool failed)
{
    // Taking resets it, so the next item starts from None.
    const CliPrompt::KeptFile kept = m_prompt.takeKeptFile();
    if (kept == CliPrompt::KeptFile::ByChoice)
        ++m_keptByChoice;
    else if (kept == CliPrompt::KeptFile::Unasked)
        ++m_keptUnasked;
    const QString output = m_converter.currentOutput();
    if (!m_terminal) {
        // Without a terminal only a kept file gets a line of its own here; the log lines report
        // the rest.
        if (kept != CliPrompt::KeptFile::None)
            printLine(oneLine(logLine(QStringLiteral(" - Kept: ") + output +
                                      QStringLiteral(" exists already; not converted."))));
        return;
    }
    // Example: "[3/10] /music/a.flac: Done. -> " followed by the output.
    QString line = QStringLiteral("[%1/%2] %3: ")
                       .arg(row)
                       .arg(m_converter.itemCount())
                       .arg(m_items.text(row - 1, COL_SOURCE));
    if (kept != CliPrompt::KeptFile::None)
        line += QStringLiteral("kept, ") + output + QStringLiteral(" exists already");
    else if (!failed && outcome == QLatin1String("Done."))
        line += outcome + QStringLiteral(" -> ") + output;
    else
        line += outcome;
    printLine(line);
}

int ConvertCommand::run()
{
    InterruptWatcher watcher;
    connect(&watcher, &InterruptWatcher::interrupted, this, &ConvertCommand::interrupt);

    m_converter.setItems(&m_items);
    m_converter.setRunEndEvents(false);
    m_converter.setSimultaneousConversions(m_jobs);
    // Output names number the items as the whole list would, so that shares of one list never
    // give two items the same name.
    m_converter.setNameRow([this](int row) {
        // Example: m_rowPositions [4, 7] maps row 2 to 8; a row outside the list keeps its own
        // number.
        return row >= 1 && row <= m_rowPositions.size() ? int(m_rowPositions.at(row - 1)) + 1 : row;
    });
    int rows = 0;
    {
        // Until the run starts nothing is written, so a signal may end the program at once,
        // even while a read of a list or a Scenario is held up.
        InterruptWatcher::ExitAtOnceScope nothingWrittenYet;
        // A nonzero status from choosing the Scenario is the exit status as it stands.
        if (const int status = chooseScenario(m_args.scenario, m_converter, &m_scenarioShown);
            status != 0)
            return status;
        m_converter.setNameTemplateOverride(m_args.nameTemplate);
        m_converter.setDestination(destinationFolder());
        rows = addInputs();
    }
    // A reader that noticed the signal before the handler ended the program.
    if (m_interrupted || interruptRequested())
        return reportInterrupted();
    if (rows == 0) {
        std::fprintf(stderr, "Nothing to convert.\n");
        return 1;
    }

    // Connected only after the inputs are added, so the adding prints nothing through these
    // handlers.
    connect(&m_converter, &BatchConverter::itemEngineError, this, &ConvertCommand::onEngineError);
    connect(&m_converter, &BatchConverter::logAppended, this, &ConvertCommand::onLogLine);
    connect(&m_converter, &BatchConverter::itemFinished, this, &ConvertCommand::onItemFinished);
    if (m_terminal) {
        // Progress handlers are connected only when stdout is a terminal.
        connect(&m_converter, &BatchConverter::stateChanged, this, &ConvertCommand::showProgress);
        connect(&m_converter, &BatchConverter::runningItemsChanged, this,
                &ConvertCommand::showProgress);
    }

    printLine(QStringLiteral("Scenario: %1; destination: %2; %3 item(s)%4")
                  .arg(m_scenarioShown, m_converter.destination())
                  .arg(rows)
                  .arg(m_jobs > 1 ? QStringLiteral("; %1 at once").arg(m_jobs) : QString()));
    QEventLoop loop;
    bool finished = false;
    connect(&m_converter, &BatchConverter::runFinished, &loop, [&] {
        // The flag covers a run that finishes inside start(): loop.exec would otherwise wait for a
        // signal already gone.
        finished = true;
        loop.quit();
    });
    // A run that cannot start saves no path history.
    if (!m_converter.start())
        return 1;
    // The folder exists now: a later run without --dest uses it.
    savePathHistory(m_converter.destination());
    if (!finished)
        loop.exec();
    clearProgress();

    // Example: 2 conversions failed, 1 input not added and 1 file kept unasked give 4. The summary
    // then shows 3 failed and lists the unasked file as kept, but the exit status is still 1.
    const int failed = m_converter.failedCount() + m_notAdded + m_keptUnasked;
    const bool aborted = m_converter.isAborted() || m_interrupted;
    if (m_terminal)
        printLine(QStringLiteral("%1 converted, %2 kept, %3 failed%4")
                      .arg(m_converter.convertedCount())
                      .arg(m_keptByChoice + m_keptUnasked)
                      .arg(failed - m_keptUnasked)
                      .arg(aborted ? QStringLiteral(", interrupted") : QString()));
    if (aborted)
        return reportInterrupted();
    // runFailed also turns a run without counted failures into status 1.
    return (failed > 0 || runFailed()) ? 1 : 0;
}

} // namespace qm::cli
