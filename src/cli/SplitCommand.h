#pragma once

#include "CliArguments.h"

#include "core/tools/VideoSplitter.h"

#include <QObject>

namespace qm::cli {

class CliPrompt;

// "split": cuts one file into parts with the Video Splitter's run, each part converted with one
// Scenario into the destination. On a terminal one live line shows the part, the whole split
// and the time left; in a pipe the log lines are printed as they come. Ctrl-C aborts the part
// in work (its unfinished file is removed) and ends the split.
class SplitCommand : public QObject {
    Q_OBJECT
public:
    SplitCommand(const CliArguments &arguments, CliPrompt &prompt, bool stdoutIsTerminal);

    // Runs to the end and gives the exit status as "convert" does: 0 every part made (or kept
    // on request), 1 any part failed or was kept unasked, the split was refused or interrupted,
    // 2 a Scenario that is unknown or cannot be read.
    int run();

private:
    void interrupt();
    void showProgress();
    void clearProgress();
    void printLine(const QString &text);
    void onLogLine(const QString &line);
    void onPartFinished(int part, bool failed);

    const CliArguments &m_args;
    CliPrompt &m_prompt;
    bool m_terminal;
    VideoSplitter m_splitter;
    bool m_interrupted = false;
    bool m_lineShown = false;
    int m_keptByChoice = 0;
    int m_keptUnasked = 0;
};

} // namespace qm::cli
