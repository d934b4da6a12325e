#pragma once

#include "CliArguments.h"
#include "ProgressLines.h"

#include "core/conversion/BatchConverter.h"
#include "core/items/ItemsModel.h"

#include <QObject>
#include <QSet>

namespace qm {
class ItemsAdder;
}

namespace qm::cli {

class CliPrompt;

// "convert": turns the files and Items Lists of the command line into rows, runs the batch
// converter over them with one Scenario and reports on the way. On a terminal one live line
// shows the current item, the whole run and the time left (with several items at once, one line
// per running item and the total); in a pipe the log lines are printed as they come. With
// --shard only the items of its share of the list are added.
class ConvertCommand : public QObject {
    Q_OBJECT
public:
    ConvertCommand(const CliArguments &arguments, CliPrompt &prompt, bool stdoutIsTerminal);

    // Runs to the end and gives the exit status: 0 every file converted (or kept on request), 1
    // any failed, was kept unasked or the run was interrupted, 2 a usage error (a Scenario that
    // is unknown or cannot be read). The usage text (cliUsageText) documents the same.
    int run();

private:
    QString destinationFolder() const;
    int addInputs();
    bool isNamedAgain(const QString &path);
    void interrupt();
    int reportInterrupted();
    void onEngineError(int row, int code, const QString &message, bool kept);
    void onLogLine(const QString &line);
    void onItemFinished(int row, const QString &outcome, bool failed);
    QList<RunningItemProgress> runningItems();
    void showProgress();
    void clearProgress();
    void printLine(const QString &text);

    const CliArguments &m_args;
    CliPrompt &m_prompt;
    bool m_terminal;
    int m_jobs; // items at once
    ItemsModel m_items;
    BatchConverter m_converter;
    int m_notAdded = 0;
    int m_keptByChoice = 0;
    int m_keptUnasked = 0;
    QSet<QString> m_namedInputs; // identities of the files and lists named so far
    bool m_interrupted = false;
    ItemsAdder *m_adder = nullptr;   // while files are being added
    QList<qsizetype> m_rowPositions; // each row's position in the whole list (--shard)
    int m_shownLines = 0;            // lines of live progress on the terminal
    QString m_scenarioShown;
};

} // namespace qm::cli
