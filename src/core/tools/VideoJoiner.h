#pragma once

#include "core/conversion/EndOfRun.h"
#include "core/conversion/RunDisplay.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioRecord.h"
#include "engine/Job.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class ConversionEngine;
class FileTools;
class VideoJoinerCopyTask;

// The run of the Video Joiner: every item, in order, joined into one output file in three
// phases. Bridging converts each item with the bridge Scenario to "<tmp>/<File>.mpeg";
// Joining concatenates those byte by byte into "<tmp>/TempJoinedFile.mpeg" (FileTools);
// Converting converts that file once with the destination Scenario to the destination folder
// under the name the template gives. The temporary folder is the destination folder + "tmp/".
//
// With "Join without converting when possible" on, and when the engine says the items' streams
// can be copied into what the destination Scenario asks for, the items are joined by copying
// their streams instead, in one step; the log says which path ran and why.
//
// Every job is made by makeJob; the conversions run on this object's ConversionEngine. The
// object talks to the user only through prompt(); the window binds to its state and signals.
class VideoJoiner : public QObject, public RunDisplayReadout {
    Q_OBJECT
public:
    enum class Phase { None, Bridging, Joining, Converting };

    explicit VideoJoiner(QObject *parent = nullptr);
    ~VideoJoiner() override;

    // --- what a run works on ---
    void setItems(const QList<Item> &items) { m_items = items; }
    int itemCount() const { return int(m_items.size()); }
    // The name of the Items List the items come from (for "Nothing to join.").
    void setListName(const QString &name) { m_listName = name; }
    void setDestination(const QString &folder) { m_destination = folder; }
    QString destination() const { return m_destination; }
    // Scenarios of the store by name (cboBridges, cboScens), or given as values (command line).
    void setBridgeScenarioName(const QString &name) { m_bridgeName = name; }
    void setScenarioName(const QString &name) { m_scenarioName = name; }
    void setBridgeScenario(const ScenarioRecord &scenario) { m_givenBridge = scenario; }
    void setScenario(const ScenarioRecord &scenario) { m_givenScenario = scenario; }
    void setNameTemplate(const QString &text) { m_nameTemplate = text; }
    void setEndOfRunChoices(const EndOfRunChoices &choices) { m_endChoices = choices; }
    void setRunEndEvents(bool on) { m_runEndEvents = on; }
    // "Join without converting when possible".
    void setJoinWithoutConverting(bool on) { m_joinCopy = on; }
    // The clock the output name reads ([date], [time]); tests set a fixed one.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // --- operations ---
    // Join: false when nothing started (fewer than two items, a Scenario that cannot be read, a
    // destination that cannot be made).
    bool join();
    // Abort: asks "Abort operation?"; on Yes stops what runs. False when not running or No.
    bool abort();
    // The same without the question (the command line's Ctrl-C).
    void abortNow();
    // One tick of the one-second time-left timer.
    void tick();
    // Deletes every file directly inside the temporary folder of the destination shown now.
    void clearTempFolder() const;
    QString tempFolder() const;
    // Closing the window is refused while a run goes on.
    bool canClose() const { return !m_running; }
    void log(const QString &text);

    // --- run state ---
    bool isRunning() const { return m_running; }
    bool isCancelled() const { return m_cancelled; }
    Phase phase() const { return m_phase; }
    int currentItem() const { return m_current; }
    QString outputPath() const { return m_outputPath; }
    ConversionEngine &engine() { return *m_engine; }
    // The items whose bridging failed in the last run, by their File names.
    QStringList failedBridges() const { return m_failedBridges; }

    // --- what the window shows ---
    // The progress texts and bars: RunDisplayReadout.
    QString caption() const { return m_caption; }
    QString logText() const { return m_log; }

signals:
    void stateChanged();
    void logAppended(const QString &line);
    void runningChanged(bool running);
    void phaseChanged(VideoJoiner::Phase phase);
    void captionChanged(const QString &caption);
    // A phase starts: its destination Scenario becomes the default ("Set as default").
    void scenarioMadeDefault();
    void restoreRequested();
    // Abort was confirmed: Exit may be used again.
    void abortRequested();
    void runFinished(bool aborted, bool failed);

private:
    enum class Answer { Go, Keep, Cancel };
    Answer askOverwrite(const QString &path);
    void setPhase(Phase phase);
    void setCaption(const QString &caption);
    void startPhase();
    void bridgeNextItem();
    void endBridging();
    void startJoining();
    void convertJoinedFile();
    void onSourceOpened(int result);
    void onProgress(int percent, double position, double fps);
    void onEngineDone();
    void onEngineError(int code, const QString &message);
    void onJoinProgress(const QString &file, int fileNumber, int percent);
    void onJoinDone();
    void onJoinError(int code, const QString &description);
    void doneHandling(bool outputMissing);
    void stopRun(const QString &text);
    void endRun();
    bool tryCopyJoin();
    void onCopyJoinFinished(int code, bool aborted, const QString &message);
    QString intermediatePath(int item) const;
    engine::Job bridgeJob(int item) const;
    engine::Job finalJob() const;

    std::unique_ptr<ConversionEngine> m_engine;
    std::unique_ptr<FileTools> m_fileTools;
    std::unique_ptr<VideoJoinerCopyTask> m_copyJoin;
    QList<Item> m_items;
    QString m_listName;
    QString m_destination;
    QString m_bridgeName;
    QString m_scenarioName;
    std::optional<ScenarioRecord> m_givenBridge;
    std::optional<ScenarioRecord> m_givenScenario;
    ScenarioRecord m_bridge;
    ScenarioRecord m_scenario;
    QString m_nameTemplate;
    EndOfRunChoices m_endChoices;
    bool m_runEndEvents = true;
    bool m_joinCopy = false;
    std::function<QDateTime()> m_clock;

    Phase m_phase = Phase::None;
    QString m_workFolder;
    int m_current = 1;
    bool m_cancelled = false;
    bool m_messageShown = false;
    bool m_running = false;
    bool m_opening = false;
    bool m_converting = false;
    int m_elapsed = 0;
    double m_position = 0;
    int m_sourceLength = 0;
    engine::Job m_job;
    QString m_outputPath;
    QStringList m_failedBridges;
    QTimer m_timer;

    QString m_caption;
    QString m_log;
    // The files the joiner wrote in its temporary folder (the only ones it removes).
    mutable QSet<QString> m_madeFiles;
};

} // namespace qm
