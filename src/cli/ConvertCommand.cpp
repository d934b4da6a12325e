#include "ConvertCommand.h"

#include "ArgumentBytes.h"
#include "CliPrompt.h"
#include "InterruptWatcher.h"

#include "core/common/Interruption.h"
#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/ItemsAdder.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"
#include "core/scenarios/ScenarioLoad.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace qm::cli {

namespace {

int terminalWidth()
{
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

bool isItemsList(const QString &path)
{
    return path.endsWith(QLatin1String(".flst"), Qt::CaseInsensitive);
}

// A Scenario given as a file rather than a name.
bool looksLikeScenarioFile(const QString &text)
{
    return text.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           text.contains(QLatin1Char('/'));
}

// A log entry as one line: the CR LF that ends it and any CR or LF inside it (an engine error
// entry carries one) become blanks between its parts.
QString oneLine(const QString &entry)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList parts = entry.split(lineBreaks, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        parts[i] = i == 0 ? parts[i] : parts[i].trimmed();
        while (parts[i].endsWith(QLatin1Char(' ')))
            parts[i].chop(1);
    }
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// What makes two names one file: device and inode, or the absolute path when it cannot be read.
QString fileIdentity(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ConvertCommand::ConvertCommand(const CliArguments &arguments, CliPrompt &prompt,
                               bool stdoutIsTerminal)
    : m_args(arguments), m_prompt(prompt), m_terminal(stdoutIsTerminal)
{
    m_prompt.beforeOutput = [this] { clearProgress(); };
}

void ConvertCommand::printLine(const QString &text)
{
    clearProgress();
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

void ConvertCommand::clearProgress()
{
    if (!m_lineShown)
        return;
    std::fprintf(stdout, "\r\033[K");
    std::fflush(stdout);
    m_lineShown = false;
}

void ConvertCommand::showProgress()
{
    if (!m_terminal || !m_converter.isRunning() || !m_converter.engine().isConverting())
        return;
    const int row = m_converter.currentRow();
    const QString name = QFileInfo(m_items.text(row - 1, COL_SOURCE)).fileName();
    QString line = QStringLiteral("[%1/%2] %3  %4 | total %5 | %6")
                       .arg(row)
                       .arg(m_converter.itemCount())
                       .arg(name, m_converter.itemBarText(), m_converter.runBarText(),
                            m_converter.timeLeftText().toLower());
    const int width = terminalWidth() - 1;
    if (line.size() > width)
        line = line.left(width);
    std::fprintf(stdout, "\r%s\033[K", qPrintable(line));
    std::fflush(stdout);
    m_lineShown = true;
}

int ConvertCommand::chooseScenario()
{
    const QString wanted = m_args.scenario;
    if (!wanted.isEmpty() && !scenarioExists(wanted) && looksLikeScenarioFile(wanted)) {
        const ScenarioLoadResult loaded = loadScenarioFile(wanted);
        if (!loaded.ok()) {
            std::fprintf(stderr, "Cannot read the Scenario file %s: %s\n", qPrintable(wanted),
                         qPrintable(oneLine(loaded.reason)));
            return 2;
        }
        m_converter.setScenario(loaded.record);
        m_scenarioShown = QFileInfo(wanted).fileName();
        return 0;
    }
    const QStringList names = listScenarioNames();
    QString name = wanted;
    if (name.isEmpty()) {
        name = loadMainScen();
        if (!names.contains(name))
            name = names.value(0);
    }
    if (name.isEmpty() || !names.contains(name)) {
        if (names.isEmpty())
            std::fprintf(stderr, "There are no Scenarios in %s.\n", qPrintable(scensFolder()));
        else
            std::fprintf(stderr,
                         "There is no Scenario named \"%s\"; \"quillmoor-cli scenarios\" lists "
                         "them.\n",
                         qPrintable(name));
        return 2;
    }
    // Read once here, so that a Scenario that cannot be read stops the command before anything
    // runs, rather than leaving the run with the values of no Scenario at all.
    const ScenarioLoadResult loaded = loadScenario(name);
    if (!loaded.ok()) {
        std::fprintf(stderr,
                     "The Scenario \"%s\" cannot be read: %s\nIts file is %s; nothing was "
                     "converted.\n",
                     qPrintable(name), qPrintable(oneLine(loaded.reason)),
                     qPrintable(scenarioFilePath(name)));
        return 2;
    }
    // The run loads it again at Start, as every run does; the value read here only decides
    // that the command goes on.
    m_converter.setScenarioName(name);
    m_scenarioShown = name;
    return 0;
}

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
    for (const QString &name : m_args.undecodableInputs) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(undecodableNameText()));
        ++m_notAdded;
    }

    QStringList files;
    auto addFiles = [&] {
        if (files.isEmpty())
            return;
        ItemsAdder adder(&m_items);
        adder.setDefaultTags(o.idvTitle, o.idvAuthor, o.idvComment);
        m_adder = &adder;
        const int added = adder.run(files);
        m_adder = nullptr;
        m_notAdded += int(files.size()) - added - m_prompt.takeDuplicates();
        files.clear();
    };

    for (const QString &input : m_args.inputs) {
        if (m_interrupted || interruptRequested())
            break;
        const QFileInfo info(input);
        if (!info.isFile() || info.size() == 0) {
            m_prompt.beforeOutput();
            std::fprintf(stderr, "%s: %s\n", qPrintable(input),
                         info.exists() ? (info.isDir() ? "a folder, not a file" : "empty file")
                                       : "no such file");
            ++m_notAdded;
            continue;
        }
        if (isNamedAgain(input)) {
            // Not a question of overwriting: the same source is simply not added twice.
            std::fprintf(stderr, "%s: named twice, %s\n", qPrintable(input),
                         isItemsList(input) ? "read once" : "added once");
            continue;
        }
        if (!isItemsList(input)) {
            files << info.absoluteFilePath();
            continue;
        }
        addFiles();
        // Rows of a list whose source is gone stay: the run reports them.
        const ItemsListReadResult list = readItemsListFile(input);
        if (interruptRequested())
            break;
        if (!list.usable()) {
            std::fprintf(stderr, "%s\n", qPrintable(list.message));
            ++m_notAdded;
            continue;
        }
        const QList<ItemRow> &rows = list.rows;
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
            m_items.appendRow(row);
        }
    }
    addFiles();
    return m_items.rowCount();
}

void ConvertCommand::interrupt()
{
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
    if (!m_interrupted)
        std::fprintf(stderr, "Interrupted.\n");
    std::fflush(stderr);
    return 1;
}

void ConvertCommand::onEngineError(int code, const QString &message)
{
    // The same warnings the run itself lets pass.
    if (code == engine::CodeWarning || message.contains(QLatin1String("Audio encoding failed")))
        return;
    const qsizetype crlf = message.indexOf(QLatin1String("\r\n"));
    const QString summary = oneLine(crlf < 0 ? message : message.left(crlf));
    const QString detail = crlf < 0 ? QString() : oneLine(message.mid(crlf + 2));
    const QString source = m_items.text(m_converter.currentRow() - 1, COL_SOURCE);
    m_prompt.beforeOutput();
    std::fprintf(stderr, "Conversion error (%d) in %s: %s\n", code, qPrintable(source),
                 qPrintable(summary));
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", qPrintable(detail));
    std::fprintf(stderr, "  The whole message is kept in %s\n", qPrintable(lastErrorPath()));
    std::fflush(stderr);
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
    const CliPrompt::KeptFile kept = m_prompt.takeKeptFile();
    if (kept == CliPrompt::KeptFile::ByChoice)
        ++m_keptByChoice;
    else if (kept == CliPrompt::KeptFile::Unasked)
        ++m_keptUnasked;
    const QString output = m_converter.currentOutput();
    if (!m_terminal) {
        if (kept != CliPrompt::KeptFile::None)
            printLine(oneLine(logLine(QStringLiteral(" - Kept: ") + output +
                                      QStringLiteral(" exists already; not converted."))));
        return;
    }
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
    int rows = 0;
    {
        // Until the run starts nothing is written, so a signal may end the program at once,
        // even while a read of a list or a Scenario is held up.
        InterruptWatcher::ExitAtOnceScope nothingWrittenYet;
        if (const int status = chooseScenario(); status != 0)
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

    connect(&m_converter.engine(), &ConversionEngine::error, this, &ConvertCommand::onEngineError);
    connect(&m_converter, &BatchConverter::logAppended, this, &ConvertCommand::onLogLine);
    connect(&m_converter, &BatchConverter::itemFinished, this, &ConvertCommand::onItemFinished);
    if (m_terminal)
        connect(&m_converter, &BatchConverter::stateChanged, this, &ConvertCommand::showProgress);

    printLine(QStringLiteral("Scenario: %1; destination: %2; %3 item(s)")
                  .arg(m_scenarioShown, m_converter.destination())
                  .arg(rows));
    QEventLoop loop;
    bool finished = false;
    connect(&m_converter, &BatchConverter::runFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    if (!m_converter.start())
        return 1;
    // The folder exists now: a later run without --dest uses it.
    savePathHistory(m_converter.destination());
    if (!finished)
        loop.exec();
    clearProgress();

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
    return (failed > 0 || runFailed()) ? 1 : 0;
}

} // namespace qm::cli
