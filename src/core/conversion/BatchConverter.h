#pragma once

#include "core/conversion/EndOfRun.h"

#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

namespace qm {

class ConversionEngine;
class ItemsModel;
class ScenarioEditorModel;

// A batch conversion run: every row of an items grid, first to last, with one Scenario into one
// destination folder, on its own ConversionEngine. The converter window binds its controls to
// this object and the command line drives it the same way.
//
// The run is a chain of engine events: Start begins row 1, each Done begins the next row (queued,
// so the event loop runs between items and nothing ever blocks). The object holds the run state
// (current row, aborted flag, error-box flag, elapsed seconds, position, source length) and the
// texts the window shows; it talks to the user only through prompt().
//
// The settings of a run come from the Scenario editor (ScenarioEditorModel): at Start the chosen
// Scenario is handed to the editor, and the editor's values are written into the engine once.
class BatchConverter : public QObject {
    Q_OBJECT
public:
    explicit BatchConverter(QObject *parent = nullptr);
    ~BatchConverter() override;

    // --- what a run works on ---
    // The grid whose rows are converted (not owned). Progress goes to its Progress cells.
    void setItems(ItemsModel *items) { m_items = items; }
    ItemsModel *items() const { return m_items; }
    // The Scenario editor the settings are read from (not owned). Without one the program's
    // editor (scenarioEditor()) is used, and without that a private one.
    void setScenarioEditor(ScenarioEditorModel *editor) { m_editor = editor; }
    ScenarioEditorModel *scenarioEditor();
    // The destination folder text (txtToPath).
    void setDestination(const QString &folder) { m_destination = folder; }
    QString destination() const { return m_destination; }
    // The Scenario to hand to the editor at Start (cboScens). Empty: use the editor's values as
    // they stand (the command line loads a Scenario file into the editor itself).
    void setScenarioName(const QString &name) { m_scenarioName = name; }
    QString scenarioName() const { return m_scenarioName; }
    // An output name template used instead of the Scenario's ("" = the Scenario's own).
    void setNameTemplateOverride(const QString &nameTemplate) { m_templateOverride = nameTemplate; }
    // The three "Events when done:" boxes, read at the end of the run.
    void setEndOfRunChoices(const EndOfRunChoices &choices) { m_endChoices = choices; }
    const EndOfRunChoices &endOfRunChoices() const { return m_endChoices; }
    // Whether the end of a run that was not aborted runs DoEndEvents (the command line turns
    // this off: it has no desktop to play, open or count down on).
    void setRunEndEvents(bool on) { m_runEndEvents = on; }

    ConversionEngine &engine() { return *m_engine; }

    // --- operations ---
    // Start: checks (and offers to create) the destination folder, hands the Scenario to the
    // editor, writes the settings and begins row 1. False when the run did not start.
    bool Start();
    // Abort: asks "Abort operation?"; on Yes stops the running item. The item and the run end
    // when the engine's Done arrives. False when not running or the user said No.
    bool Abort();
    // The same without the question (the command line's Ctrl-C).
    void AbortNow();
    // One tick of the one-second time-left timer (the timer calls it; tests may too).
    void tick();
    // Appends an entry to the log.
    void Log(const QString &text);

    // --- run state ---
    bool isRunning() const { return m_running; }
    int currentRow() const { return m_row; } // 1-based
    int itemCount() const;
    bool isAborted() const { return m_aborted; }
    bool errorBoxShown() const { return m_errorBoxShown; }
    int elapsedSeconds() const { return m_elapsed; }
    double position() const { return m_position; }
    int sourceLength() const { return m_sourceLength; }
    const QTimer &timer() const { return m_timer; }
    // Items that failed in the current (or last) run, and items converted.
    int failedCount() const { return m_failedCount; }
    int convertedCount() const { return m_convertedCount; }
    // The output path of the current (or last) item.
    QString currentOutput() const { return m_currentOutput; }

    // --- what the window shows ---
    QString progressCurrentText() const { return m_progressCurrent; } // lblProgressCurrent
    QString progressTotalText() const { return m_progressTotal; }     // lblProgressTotal
    QString fpsText() const { return m_fps; }                         // lblFPS
    QString timeLeftText() const { return m_timeLeft; }               // lblTimeLeft
    int itemBarValue() const { return m_itemValue; }                  // XP_ProgressBarCurrent
    QString itemBarText() const { return m_itemText; }
    int runBarValue() const { return m_runValue; } // XP_ProgressBar1
    int runBarMaximum() const { return m_runMax; }
    QString runBarText() const { return m_runText; }
    bool errorLinkShown() const { return m_errorLink; } // lblError
    // The caption of the converter and of the main window: "(45 %) Quillmoor 1.0" during a run,
    // the application title otherwise.
    QString caption() const { return m_caption; }
    QString logText() const { return m_log; }

    // "Total (" row "/" count ")".
    static QString totalText(int row, int count);

signals:
    // Any shown value changed.
    void stateChanged();
    // A log entry was appended (the whole line with its time stamp and CR LF).
    void logAppended(const QString &line);
    // A run began (true) or ended (false): Start, Exit and the main window's Convert follow.
    void runningChanged(bool running);
    // Abort was confirmed: Exit may be used again although the run ends only with Done.
    void abortRequested();
    void captionChanged(const QString &caption);
    // Start makes its Scenario the default ("Set as default"); the window handles it.
    void scenarioMadeDefault();
    // The end of a run: a minimised window should come back.
    void restoreRequested();
    // An item began converting (1-based row) / ended with its grid text.
    void itemStarted(int row, const QString &sourceName);
    void itemFinished(int row, const QString &outcome, bool failed);
    // The run has ended and its end-of-run actions have been started.
    void runFinished(bool aborted, bool failed);

private:
    void beginItem();
    void scheduleNextItem();
    void finishItem(bool outputPresent, bool skipped);
    void failItem(const QString &cellText);
    void endRun();
    void onProgress(int percent, double position, double fps);
    void onDone();
    void onError(int code, const QString &message);
    void setCaption(const QString &caption);
    void drawProgress(const QString &text, bool percent);
    QString cell(int column) const;
    bool isSourceOfRun(const QString &path);

    std::unique_ptr<ConversionEngine> m_engine;
    std::unique_ptr<ScenarioEditorModel> m_ownEditor;
    ItemsModel *m_items = nullptr;
    ScenarioEditorModel *m_editor = nullptr;
    QString m_destination;
    QString m_scenarioName;
    QString m_templateOverride;
    EndOfRunChoices m_endChoices;
    bool m_runEndEvents = true;
    QTimer m_timer;

    // run state
    bool m_running = false;
    bool m_converting = false; // StartConvert was called and its Done has not come yet
    bool m_nextQueued = false;
    int m_row = 1;
    int m_count = 0;
    bool m_aborted = false;
    bool m_errorBoxShown = false;
    int m_elapsed = 0;
    double m_position = 0;
    int m_sourceLength = 0;
    QString m_nameTemplate, m_convertToEntry;
    QString m_currentOutput;
    QSet<QString> m_usedNames; // output names given out in this run
    // File identities (device, inode) of the run's sources, for the rows counted in
    // m_sourceIdsRows.
    QSet<QPair<quint64, quint64>> m_sourceIds;
    int m_sourceIdsRows = -1;
    QString m_itemErrorCell; // the grid text of an engine error in the current item
    int m_failedCount = 0;
    int m_convertedCount = 0;

    // shown values
    QString m_progressCurrent = QStringLiteral("Ready");
    QString m_progressTotal;
    QString m_fps = QStringLiteral("FPS:0");
    QString m_timeLeft = QStringLiteral("Time Left: 00:00:00");
    int m_itemValue = 0;
    QString m_itemText = QStringLiteral("0 %");
    int m_runValue = 0;
    int m_runMax = 100;
    QString m_runText = QStringLiteral("0 %");
    bool m_errorLink = false;
    QString m_caption;
    QString m_log;
};

} // namespace qm
