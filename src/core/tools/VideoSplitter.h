#pragma once

#include "core/conversion/ConversionEngine.h"
#include "core/conversion/EndOfRun.h"
#include "core/conversion/RunDisplay.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioRecord.h"
#include "core/tools/VideoSplitPlan.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace qm {

// The Video Splitter's run: one item cut into consecutive parts of equal length, each part a
// conversion of the item with its range (start, length) and one Scenario into the destination
// folder, named destination + part number + "." + the output format's short name ("1.AVI").
// The splitter window binds its controls to this object and the command line drives it the same
// way. The parts are made one after the other on this object's ConversionEngine; each job comes
// from makeJob with the part's range. It talks to the user only through prompt().
class VideoSplitter : public QObject {
    Q_OBJECT
public:
    explicit VideoSplitter(QObject *parent = nullptr);
    ~VideoSplitter() override;

    // --- what a split works on ---
    // The item to split and its 1-based number in the grid (for "[123]" in the tags).
    void setItem(const Item &item, int row)
    {
        m_item = item;
        m_itemRow = row;
    }
    const Item &item() const { return m_item; }
    void setDestination(const QString &folder) { m_destination = folder; }
    QString destination() const { return m_destination; }
    // The Scenario loaded from the store at Start (cboScens); clears a Scenario given as a value.
    void setScenarioName(const QString &name)
    {
        m_scenarioName = name;
        m_givenScenario.reset();
    }
    QString scenarioName() const { return m_scenarioName; }
    // A Scenario given as a value (the command line reads one from a file).
    void setScenario(const ScenarioRecord &scenario)
    {
        m_givenScenario = scenario;
        m_scenarioName.clear();
    }
    // The split mode and the text of its number box (txtSplitParts or txtSplitSecs).
    void setSplit(SplitMode mode, const QString &numberText)
    {
        m_mode = mode;
        m_numberText = numberText;
    }
    void setEndOfRunChoices(const EndOfRunChoices &choices) { m_endChoices = choices; }
    // Whether a split that was not aborted runs the end-of-run actions (the command line: no).
    void setRunEndEvents(bool on) { m_runEndEvents = on; }

    ConversionEngine &engine() { return m_engine; }

    // --- operations ---
    // Checks the destination (offering to create it), loads the Scenario, opens the source and
    // plans the parts, then begins the first part. False when nothing started: the window is
    // left ready for another Start.
    bool start();
    // Asks "Abort operation?"; on Yes stops the running part. False when not running or No.
    bool abort();
    // The same without the question (the command line's Ctrl-C).
    void abortNow();
    // One tick of the one-second timer (the timer calls it; tests may too).
    void tick();
    void log(const QString &text);

    // --- run state ---
    bool isRunning() const { return m_running; }
    bool isCancelled() const { return m_cancelled; }
    const VideoSplitPlan &plan() const { return m_plan; }
    int currentPart() const { return m_part; } // 1-based
    int totalSeconds() const { return m_total; }
    // The output of part n (1-based) for the Scenario of the run.
    QString partPath(int part) const;
    int failedCount() const { return m_failedCount; }
    int madeCount() const { return m_madeCount; }
    const QTimer &timer() const { return m_timer; }

    // --- what the window shows ---
    QString progressCurrentText() const { return m_shown.progressCurrent; } // lblProgressCurrent
    QString progressTotalText() const { return m_shown.progressTotal; }     // lblProgressTotal
    QString fpsText() const { return m_shown.fps; }                         // lblFPS
    QString timeLeftText() const { return m_shown.timeLeft; }               // lblTimeLeft
    int partBarValue() const { return m_shown.itemValue; }                  // XP_ProgressBarCurrent
    QString partBarText() const { return m_shown.itemText; }
    int totalBarValue() const { return m_shown.runValue; } // XP_ProgressBar1
    int totalBarMaximum() const { return m_shown.runMax; }
    QString totalBarText() const { return m_shown.runText; }
    bool errorLinkShown() const { return m_shown.errorLink; } // lblError
    // Everything above at once (RunProgressPanel draws it).
    const RunDisplay &shown() const { return m_shown; }
    QString caption() const { return m_caption; }
    QString logText() const { return m_log; }

signals:
    void stateChanged();
    void logAppended(const QString &line);
    // A split began (true) or ended (false): Start, Exit and Abort follow.
    void runningChanged(bool running);
    // Abort was confirmed: Exit may be used again although the split ends only with Done.
    void abortRequested();
    void captionChanged(const QString &caption);
    // Start makes its Scenario the default ("Set as default"); the window handles it.
    void scenarioMadeDefault();
    // A part began (1-based) with its output path / ended.
    void partStarted(int part, const QString &output);
    void partFinished(int part, bool failed);
    // The split has ended (after the end-of-run actions were started).
    void runFinished(bool aborted, bool failed);

private:
    void splitNextPart();
    void scheduleNextPart();
    void partDone();
    void endRun();
    void onProgress(int percent, double position, double fps);
    void onDone();
    void onError(int code, const QString &message);
    void setCaption(const QString &caption);
    void refuseStart(const QString &message);

    ConversionEngine m_engine;
    Item m_item;
    int m_itemRow = 1;
    QString m_destination;
    QString m_scenarioName;
    std::optional<ScenarioRecord> m_givenScenario;
    ScenarioRecord m_scenario;
    SplitMode m_mode = SplitMode::ByParts;
    QString m_numberText = QStringLiteral("6");
    EndOfRunChoices m_endChoices;
    bool m_runEndEvents = true;
    QTimer m_timer;

    // run state
    VideoSplitPlan m_plan;
    int m_total = 0;
    int m_part = 1;
    bool m_running = false;
    bool m_converting = false;
    bool m_cancelled = false;
    bool m_errorBoxShown = false;
    bool m_partFailed = false;
    int m_elapsed = 0;
    double m_position = 0;
    int m_failedCount = 0;
    int m_madeCount = 0;

    // shown values
    RunDisplay m_shown{.progressTotal = QStringLiteral("Total (0/0)")};
    QString m_caption;
    QString m_log;
};

} // namespace qm
