#include "ConvertCommand.h"

#include "CliPrompt.h"
#include "InterruptWatcher.h"

#include "core/common/PathHistory.h"
#include "core/common/TextFile.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/ItemsAdder.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"
#include "core/scenarios/ScenarioFile.h"
#include "core/scenarios/ScenarioStore.h"
#include "core/settings/AppOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <sys/ioctl.h>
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

// Puts a Scenario file's values into the editor the way loading a Scenario does: in stored
// order, each choice with its reaction, so the stored numbers win over the ones a list fills in.
void applyScenario(ScenarioEditorModel &editor, const ScenarioReadResult &values)
{
    for (const ScenarioField f : AllScenarioFields()) {
        const std::optional<QString> &value = values.values[size_t(f)];
        if (!value)
            continue;
        switch (ScenarioFieldKindOf(f)) {
        case ScenarioFieldKind::List:
            editor.chooseListText(f, *value);
            break;
        case ScenarioFieldKind::Check:
            editor.setManualRes(value->trimmed() == QLatin1String("1"));
            break;
        case ScenarioFieldKind::Text:
            editor.setNumberText(f, *value);
            break;
        }
    }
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
    if (!m_terminal || !m_converter.isRunning() || !m_converter.engine().IsConverting())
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

bool ConvertCommand::chooseScenario()
{
    const QString wanted = m_args.scenario;
    if (!wanted.isEmpty() && !ScenarioExists(wanted) && looksLikeScenarioFile(wanted)) {
        const ScenarioReadResult values = ReadScenarioFile(wanted);
        if (!values.ok()) {
            std::fprintf(stderr, "Cannot read the Scenario file %s: %s\n", qPrintable(wanted),
                         qPrintable(values.errorReason));
            return false;
        }
        applyScenario(m_editor, values);
        m_converter.setScenarioName(QString()); // the editor holds the values already
        m_scenarioShown = QFileInfo(wanted).fileName();
        return true;
    }
    const QStringList names = ListScenarioNames();
    QString name = wanted;
    if (name.isEmpty()) {
        name = LoadMainScen();
        if (!names.contains(name))
            name = names.value(0);
    }
    if (name.isEmpty() || !names.contains(name)) {
        if (names.isEmpty())
            std::fprintf(stderr, "There are no Scenarios in %s.\n", qPrintable(ScensFolder()));
        else
            std::fprintf(stderr,
                         "There is no Scenario named \"%s\"; \"quillmoor-cli scenarios\" lists "
                         "them.\n",
                         qPrintable(name));
        return false;
    }
    m_converter.setScenarioName(name);
    m_scenarioShown = name;
    return true;
}

QString ConvertCommand::destinationFolder() const
{
    QString folder = m_args.destination;
    if (folder.isEmpty())
        folder = LoadPathHistory().value(0);
    if (folder.isEmpty())
        folder = appOptions().ToPath;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
}

int ConvertCommand::addInputs()
{
    const AppOptions &o = appOptions();
    QStringList files;
    auto addFiles = [&] {
        if (files.isEmpty())
            return;
        ItemsAdder adder(&m_items);
        adder.setDefaultTags(o.IDvTitle, o.IDvAuthor, o.IDvComment);
        m_adder = &adder;
        const int added = adder.run(files);
        m_adder = nullptr;
        m_notAdded += int(files.size()) - added;
        files.clear();
    };

    for (const QString &input : m_args.inputs) {
        if (m_interrupted)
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
        if (!isItemsList(input)) {
            files << info.absoluteFilePath();
            continue;
        }
        addFiles();
        // Rows of a list whose source is gone stay: the run reports them.
        const ItemsListReadResult list = ReadItemsListFile(input);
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
        for (const ItemRow &row : rows)
            m_items.appendRow(row);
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
    m_converter.AbortNow();
}

int ConvertCommand::run()
{
    InterruptWatcher watcher;
    connect(&watcher, &InterruptWatcher::interrupted, this, &ConvertCommand::interrupt);

    m_converter.setScenarioEditor(&m_editor);
    m_converter.setItems(&m_items);
    m_converter.setRunEndEvents(false);
    if (!chooseScenario())
        return 2;
    m_converter.setNameTemplateOverride(m_args.nameTemplate);
    m_converter.setDestination(destinationFolder());

    const int rows = addInputs();
    if (m_interrupted)
        return 1;
    if (rows == 0) {
        std::fprintf(stderr, "Nothing to convert.\n");
        return 1;
    }

    if (m_terminal) {
        connect(&m_converter, &BatchConverter::stateChanged, this, &ConvertCommand::showProgress);
        connect(&m_converter, &BatchConverter::itemFinished, this,
                [this](int row, const QString &outcome, bool failed) {
                    QString line = QStringLiteral("[%1/%2] %3: %4")
                                       .arg(row)
                                       .arg(m_converter.itemCount())
                                       .arg(m_items.text(row - 1, COL_SOURCE), outcome);
                    if (!failed && outcome == QLatin1String("Done."))
                        line += QStringLiteral(" -> ") + m_converter.currentOutput();
                    printLine(line);
                });
    } else {
        connect(&m_converter, &BatchConverter::logAppended, this,
                [this](const QString &line) { printLine(line.chopped(2)); });
    }

    printLine(QStringLiteral("Scenario: %1; destination: %2; %3 item(s)")
                  .arg(m_scenarioShown, m_converter.destination())
                  .arg(rows));
    QEventLoop loop;
    bool finished = false;
    connect(&m_converter, &BatchConverter::runFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    if (!m_converter.Start())
        return 1;
    if (!finished)
        loop.exec();
    clearProgress();

    const int failed = m_converter.failedCount() + m_notAdded;
    const bool aborted = m_converter.isAborted() || m_interrupted;
    if (m_terminal)
        printLine(QStringLiteral("%1 converted, %2 failed%3")
                      .arg(m_converter.convertedCount())
                      .arg(failed)
                      .arg(aborted ? QStringLiteral(", interrupted") : QString()));
    return (aborted || failed > 0 || RunFailed()) ? 1 : 0;
}

} // namespace qm::cli
