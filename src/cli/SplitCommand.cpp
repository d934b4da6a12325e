/*
 * Runs the "split" command for a single input file. It reads the Scenario first, then checks the
 * file, sets up the VideoSplitter and connects its signals, and waits in a local event loop until
 * runFinished. Afterwards it prints a summary and returns the exit status. m_lineShown records
 * whether a live progress line is on the terminal: printLine and the prompt's beforeOutput hook
 * both erase that line before writing. The kept-file counters, taken from the prompt after each
 * part, feed the summary and the exit status.
 */
#include "SplitCommand.h"

#include "CliPrompt.h"
#include "CliText.h"
#include "InterruptWatcher.h"
#include "ProgressLines.h"
#include "ScenarioChoice.h"

#include "core/common/PathHistory.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/settings/AppOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace qm::cli {

namespace {

// --dest, else the latest destination, else the options' one, else the current folder.
QString destinationFolder(const QString &given)
{
    // Each fallback applies only when the previous choice is empty. The result is always absolute,
    // cleaned and ends with '/'; for example "out/../x" run from /home/u gives "/home/u/x/".
    QString folder = given;
    if (folder.isEmpty())
        folder = offeredPathHistory().value(0);
    if (folder.isEmpty())
        folder = appOptions().toPath;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
}

} // namespace

SplitCommand::SplitCommand(const CliArguments &arguments, CliPrompt &prompt, bool stdoutIsTerminal)
    : m_args(arguments), m_prompt(prompt), m_terminal(stdoutIsTerminal)
{
    // Whatever the prompt writes, such as a question, first erases the live line, so the two do
    // not mix on one terminal line.
    m_prompt.beforeOutput = [this] { clearProgress(); };
}

void SplitCommand::clearProgress()
{
    if (!m_lineShown)
        return;
    // "\r" moves back to column 0 and ESC [K erases to the end of the line, which removes the live
    // line.
    std::fprintf(stdout, "\r\033[K");
    std::fflush(stdout);
    m_lineShown = false;
}

void SplitCommand::printLine(const QString &text)
{
    clearProgress();
    printStdoutLine(text);
}

void SplitCommand::showProgress()
{
    // The line is drawn only on a terminal and while the engine is converting; otherwise
    // m_lineShown is left as it was.
    if (!m_terminal || !m_splitter.isRunning() || !m_splitter.engine().isConverting())
        return;
    drawProgressLine(singleProgressLine(m_splitter.currentPart(), m_splitter.plan().partCount(),
                                        QFileInfo(m_splitter.item().sourcePath).fileName(),
                                        m_splitter.partBarText(), m_splitter.totalBarText(),
                                        m_splitter.timeLeftText(), terminalWidth()));
    m_lineShown = true;
}

void SplitCommand::onLogLine(const QString &line)
{
    const QString text = oneLine(line);
    // When the prompt kept an existing file, the engine's " - Success." line is dropped, because
    // the part line reports "kept" instead. On a terminal no log line is printed at all; the live
    // line and part lines stand in for them.
    if (m_prompt.hasKeptFile() && text.endsWith(QLatin1String(" - Success.")))
        return;
    if (!m_terminal)
        printLine(text);
}

void SplitCommand::onPartFinished(int part, bool failed)
{
    // takeKeptFile consumes the prompt's state for this part, so each kept file is counted once
    // and is not carried over to the next part.
    const CliPrompt::KeptFile kept = m_prompt.takeKeptFile();
    if (kept == CliPrompt::KeptFile::ByChoice)
        ++m_keptByChoice;
    else if (kept == CliPrompt::KeptFile::Unasked)
        ++m_keptUnasked;
    const QString output = m_splitter.partPath(part);
    QString text;
    // Precedence is kept, then failed, then done. A part that was cancelled without failing or
    // being kept prints nothing.
    if (kept != CliPrompt::KeptFile::None)
        text = QStringLiteral("kept, ") + output + QStringLiteral(" exists already");
    else if (failed)
        text = QStringLiteral("failed");
    else if (!m_splitter.isCancelled())
        text = QStringLiteral("Done. -> ") + output;
    else
        return;
    // %1 occurs twice and both are filled by the part number; for example part 2 of 5 gives "[2/5]
    // part 2: Done. -> <path>".
    printLine(QStringLiteral("[%1/%2] part %1: ").arg(part).arg(m_splitter.plan().partCount()) +
              text);
}

void SplitCommand::interrupt()
{
    // A second Ctrl-C neither prints again nor aborts again.
    if (m_interrupted)
        return;
    m_interrupted = true;
    clearProgress();
    std::fprintf(stderr, "Interrupted: stopping...\n");
    std::fflush(stderr);
    m_splitter.abortNow();
}

int SplitCommand::run()
{
    InterruptWatcher watcher;
    connect(&watcher, &InterruptWatcher::interrupted, this, &SplitCommand::interrupt);
    QString scenarioShown;
    {
        // The Scenario is read before anything is written; any status other than 0 (2 for a bad
        // Scenario) is returned as it is.
        InterruptWatcher::ExitAtOnceScope nothingWrittenYet;
        if (const int status = chooseScenario(m_args.scenario, m_splitter, &scenarioShown);
            status != 0)
            return status;
    }
    const QString input = m_args.inputs.value(0);
    const QFileInfo info(input);
    // A folder, a missing file or a zero-byte file ends the command with 1, and the message is
    // chosen from exists and isDir.
    if (!info.isFile() || info.size() == 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(input),
                     info.exists() ? (info.isDir() ? "a folder, not a file" : "empty file")
                                   : "no such file");
        return 1;
    }
    const AppOptions &o = appOptions();
    Item item;
    item.sourcePath = info.absoluteFilePath();
    item.displayName = info.fileName();
    item.tags = ItemTags{o.idvTitle, o.idvAuthor, o.idvComment};
    m_splitter.setItem(item, 1);
    m_splitter.setDestination(destinationFolder(m_args.destination));
    m_splitter.setRunEndEvents(false);
    // A non-empty --parts value wins over the seconds value.
    if (!m_args.splitParts.isEmpty())
        m_splitter.setSplit(SplitMode::ByParts, m_args.splitParts);
    else
        m_splitter.setSplit(SplitMode::BySeconds, m_args.splitSeconds);

    connect(&m_splitter, &VideoSplitter::logAppended, this, &SplitCommand::onLogLine);
    connect(&m_splitter, &VideoSplitter::partFinished, this, &SplitCommand::onPartFinished);
    // scenarioShown is captured by value because this connection outlives the local variable once
    // run returns. The header line is printed each time the run turns on.
    connect(&m_splitter, &VideoSplitter::runningChanged, this, [this, scenarioShown](bool on) {
        if (on)
            printLine(QStringLiteral("Scenario: %1; destination: %2; %3 part(s) of %4 s")
                          .arg(scenarioShown, m_splitter.destination())
                          .arg(m_splitter.plan().partCount())
                          .arg(m_splitter.plan().partLength));
    });
    if (m_terminal)
        connect(&m_splitter, &VideoSplitter::stateChanged, this, &SplitCommand::showProgress);

    QEventLoop loop;
    bool finished = false;
    // runFinished may already come during start(); the flag then keeps loop.exec from waiting for
    // a signal that has already passed.
    connect(&m_splitter, &VideoSplitter::runFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // A refused split has told why already (the prompt writes it on stderr).
    if (!m_splitter.start())
        return 1;
    // The destination enters the history only once the split has actually started.
    savePathHistory(m_splitter.destination());
    if (!finished)
        loop.exec();
    clearProgress();

    // Parts kept from earlier runs are taken out of madeCount; for example 5 made with 2 kept
    // reports 3 made. std::max keeps the number from going below 0.
    const int made = m_splitter.madeCount() - m_keptByChoice - m_keptUnasked;
    const bool aborted = m_splitter.isCancelled() || m_interrupted;
    if (m_terminal)
        printLine(QStringLiteral("%1 part(s) made, %2 kept, %3 failed%4")
                      .arg(std::max(0, made))
                      .arg(m_keptByChoice + m_keptUnasked)
                      .arg(m_splitter.failedCount())
                      .arg(aborted ? QStringLiteral(", interrupted") : QString()));
    // An interruption gives 1 whatever the counts are.
    if (aborted) {
        std::fprintf(stderr, "Interrupted.\n");
        return 1;
    }
    // Exit status 1 also covers failed parts, files kept without asking, and the runFailed flag.
    return (m_splitter.failedCount() > 0 || m_keptUnasked > 0 || runFailed()) ? 1 : 0;
}

} // namespace qm::cli
