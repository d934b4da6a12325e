#pragma once

#include "core/conversion/EndOfRun.h"
#include "core/conversion/RunDisplay.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioRecord.h"
#include "engine/Job.h"

#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class ConversionEngine;
class ItemsModel;
struct ConversionSlot;
enum class ProgressText;

// An item converting now, as a front end lists it.
struct RunningItem {
    int row = 0;  // its 1-based row at that moment (0 when it left the grid)
    QString name; // the source's file name
    int percent = 0;
};

// A batch conversion run: every item of an items grid, first to last, with one Scenario into one
// destination folder, on its one ConversionEngine. The converter window binds its controls to
// this object and the command line drives it the same way.
//
// The run is a chain of engine events: Start begins the first item, the source is probed on the
// engine's worker, each Done begins the next item (queued, so the event loop runs between items
// and nothing ever blocks). The run follows its items by their identity in the grid
// (ItemsModel::itemId), not by row number: rows moved, added or removed meanwhile neither get
// another item's progress nor make the run skip or repeat an item. The next item is always the
// first row, in the grid's order of the moment, that this run has not taken yet. The object holds
// the run state (current row, aborted flag, error-box flag, elapsed seconds, position, source
// length) and the texts the window shows; it talks to the user only through prompt().
//
// The settings of a run come from the Scenario loaded from the store at Start (or the one the
// command line read from a file); each item's job is made by makeJob (ConversionJob.h).
//
// Several items may convert at once (setSimultaneousConversions): the run then has that many
// slots, each with its own engine and item. Items start in grid order as slots free up; each row
// shows its own progress; the item bar, its text, the caption and the time left follow the whole
// run; log lines of an item begin with its file name; the end-of-run actions run once, when the
// last slot ends. The codec threads are shared out between the slots. With one slot everything
// is as described above.
class BatchConverter : public QObject, public RunDisplayReadout {
    Q_OBJECT
public:
    explicit BatchConverter(QObject *parent = nullptr);
    ~BatchConverter() override;

    // --- what a run works on ---
    // The grid whose rows are converted (not owned). Progress goes to its Progress cells.
    void setItems(ItemsModel *items);
    ItemsModel *items() const { return m_items; }
    // The destination folder text (txtToPath).
    void setDestination(const QString &folder) { m_destination = folder; }
    QString destination() const { return m_destination; }
    // The Scenario to load from the store at Start (cboScens). Clears a Scenario given as a value.
    void setScenarioName(const QString &name)
    {
        m_scenarioName = name;
        m_givenScenario.reset();
    }
    QString scenarioName() const { return m_scenarioName; }
    // A Scenario given as a value (the command line reads one from a file): used at Start in
    // place of a name.
    void setScenario(const ScenarioRecord &scenario)
    {
        m_givenScenario = scenario;
        m_scenarioName.clear();
    }
    // An output name template used instead of the Scenario's ("" = the Scenario's own).
    void setNameTemplateOverride(const QString &nameTemplate) { m_templateOverride = nameTemplate; }
    // The three "Events when done:" boxes, read at the end of the run.
    void setEndOfRunChoices(const EndOfRunChoices &choices) { m_endChoices = choices; }
    const EndOfRunChoices &endOfRunChoices() const { return m_endChoices; }
    // Whether the end of a run that was not aborted runs doEndEvents (the command line turns
    // this off: it has no desktop to play, open or count down on).
    void setRunEndEvents(bool on) { m_runEndEvents = on; }
    // How many items convert at once (1 or more; read at Start). 1 converts one item after the
    // other with every text as it has always been.
    void setSimultaneousConversions(int count) { m_simultaneous = count < 1 ? 1 : count; }
    int simultaneousConversions() const { return m_simultaneous; }
    // The row number output names get ("[123]") for the item in grid row `row` (1-based); the
    // row itself when not set. A share of a longer list (the command line's --shard) numbers
    // its items as the whole list would.
    void setNameRow(std::function<int(int row)> nameRow) { m_nameRow = std::move(nameRow); }

    // The first slot's engine (the only one with one conversion at a time).
    ConversionEngine &engine();

    // --- operations ---
    // Start: refuses a Scenario that cannot be read, checks (and offers to create) the
    // destination folder, loads the Scenario (refusing one that is gone) and begins the first
    // item. False when the run did not start.
    bool start();
    // Abort: asks "Abort operation?"; on Yes stops the running item. The item and the run end
    // when the engine's Done arrives. False when not running or the user said No.
    bool abort();
    // The same without the question (the command line's Ctrl-C).
    void abortNow();
    // One tick of the one-second time-left timer (the timer calls it; tests may too).
    void tick();
    // Appends an entry to the log.
    void log(const QString &text);

    // --- run state ---
    bool isRunning() const { return m_running; }
    // The row of the item in work now (1-based; 0 when it was removed from the grid).
    int currentRow() const;
    // The job of the current (or last) item: the latest begun one.
    const engine::Job &currentJob() const;
    int itemCount() const;
    bool isAborted() const { return m_aborted; }
    bool errorBoxShown() const { return m_errorBoxShown; }
    int elapsedSeconds() const { return m_elapsed; }
    // Of the current item.
    double position() const;
    int sourceLength() const;
    const QTimer &timer() const { return m_timer; }
    // Items that failed in the current (or last) run, and items converted.
    int failedCount() const { return m_failedCount; }
    int convertedCount() const { return m_convertedCount; }
    // The output path of the current (or last) item.
    QString currentOutput() const;
    // The items converting now, in grid order.
    QList<RunningItem> runningItems() const;

    // --- what the window shows ---
    // The progress texts and bars: RunDisplayReadout.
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
    // An item began converting (its 1-based row at that moment) / ended with its grid text.
    void itemStarted(int row, const QString &sourceName);
    void itemFinished(int row, const QString &outcome, bool failed);
    // The run has ended and its end-of-run actions have been started.
    void runFinished(bool aborted, bool failed);
    // An engine of the run reported an error or a warning (as ConversionEngine::error) for the
    // item in the 1-based `row`.
    // `kept`: the whole message is in the error file (lastErrorPath()).
    void itemEngineError(int row, int code, const QString &message, bool kept);
    // runningItems() changed: an item began or ended converting, or its percent moved.
    void runningItemsChanged();

private:
    using Slot = ConversionSlot;
    Slot &addSlot();
    void fillSlots();
    void beginItem(Slot &slot);
    void onSourceOpened(Slot &slot, int result);
    void countRemovedTaken(int first, int last);
    bool takeNextItem(Slot &slot);
    int rowOf(const Slot &slot) const;
    void scheduleNextItem();
    enum class ItemOutput { Missing, Present };
    enum class ItemOutcome { Converted, Skipped };
    void finishItem(Slot &slot, ItemOutput output, ItemOutcome outcome);
    void failItem(Slot &slot, const QString &cellText);
    void endRun();
    void onProgress(Slot &slot, int percent, double position, double fps);
    void onDone(Slot &slot);
    void onError(Slot &slot, int code, const QString &message);
    void setCaption(const QString &caption);
    void drawProgress(const Slot &slot, const QString &text, ProgressText kind);
    bool isSourceOfRun(const QString &path);
    bool severalAtOnce() const { return m_slotsInUse > 1; }
    void logItem(const Slot &slot, const QString &text);
    bool anyActive() const;
    bool anyConverting() const;
    void stopTimerWhenIdle();
    void questionAnswered();
    void showTotal();
    void abortOtherSlots(const Slot &except);

    // The slots; the first is made with the converter, the others when a run first needs them.
    std::vector<std::unique_ptr<Slot>> m_slots;
    int m_slotsInUse = 1; // the slots of the run in work
    Slot *m_current;      // the slot of the latest begun item
    ItemsModel *m_items = nullptr;
    QString m_destination;
    QString m_scenarioName;
    std::optional<ScenarioRecord> m_givenScenario;
    ScenarioRecord m_scenario;
    QString m_templateOverride;
    EndOfRunChoices m_endChoices;
    bool m_runEndEvents = true;
    int m_simultaneous = 1;
    std::function<int(int)> m_nameRow;
    QTimer m_timer;

    // run state
    bool m_running = false;
    bool m_nextQueued = false;
    bool m_asking = false; // a question about an item is open
    int m_row = 1;         // the items ended + 1: "Total (n/count)" with one slot
    int m_takenCount = 0;  // items this run has taken
    int m_count = 0;
    QSet<quint64> m_taken;  // identities of the items this run has taken
    int m_removedTaken = 0; // taken items whose rows were removed since
    int m_firstUntaken = 0; // rows before it are all taken, while the layout is unchanged
    quint64 m_scanLayout = ~0ull;
    bool m_aborted = false;
    bool m_errorBoxShown = false;
    int m_elapsed = 0;
    QSet<QString> m_usedNames; // output names given out in this run
    // File identities (device, inode) of the run's sources, for the grid layout counted in
    // m_sourceIdsLayout.
    QSet<QPair<quint64, quint64>> m_sourceIds;
    quint64 m_sourceIdsLayout = ~0ull;
    int m_failedCount = 0;
    int m_convertedCount = 0;

    // shown values
    QString m_caption;
    QString m_log;
};

} // namespace qm
