/*
 * Runs a conversion over the rows of an items model, with one or more slots that each own a
 * conversion engine. start() reads the Scenario, checks the destination folder, resets the run's
 * counters and calls fillSlots(), which gives untaken rows to free slots. beginItem() builds the
 * job and settles any existing output, the engine probes the source in the background, and
 * onSourceOpened() starts the conversion; onProgress, onError and onDone then update the shown
 * state. Each item end goes through finishItem() or failItem(), which queue another fillSlots();
 * endRun() follows once no slot is active and no row is left or the run was aborted. Rows are
 * followed by item id and the model's layout version, so rows added or removed during a run keep
 * row numbers and totals right.
 */
#include "core/conversion/BatchConverter.h"
#include "engine/EngineCodes.h"

#include "core/common/EditionProfile.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/common/TimeText.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionJob.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/ConversionSlot.h"
#include "core/conversion/EngineErrorReport.h"
#include "core/conversion/OutputName.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/conversion/RunQuestions.h"
#include "core/conversion/TimeLeft.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioLoad.h"

#include <QFile>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Shown as the current progress text and logged when an item ends with no destination file.
const QString kCannotConvert =
    QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
// Told in a box, logged and drawn in the item's cell when the engine reports a nonzero result for
// opening the source.
const QString kOpenError = QStringLiteral("Error opening the source file.");
// Cell text of an item refused before any conversion starts.
const QString kNotConverted = QStringLiteral("Not converted.");

// The file identity of a path (through links); false when it cannot be read.
bool fileIdentity(const QString &path, QPair<quint64, quint64> &id)
{
    struct stat st {};
    // The identity is the device and inode pair, and stat follows symbolic links, so two different
    // paths naming one file give equal identities.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

} // namespace

// Looks up the output path's identity in a set holding the identities of every row's source. The
// set is rebuilt only when the model's layout version differs from the one it was built for;
// sources that cannot be stat'ed are left out.
bool BatchConverter::isSourceOfRun(const QString &path)
{
    QPair<quint64, quint64> id;
    if (!fileIdentity(path, id))
        return false;
    // Rows may be added or removed while a run goes on: the identities are read anew then.
    const quint64 layout = m_items ? m_items->layoutVersion() : 0;
    // start() sets the stored layout to ~0, so the first call of each run always rebuilds the set.
    if (layout != m_sourceIdsLayout) {
        m_sourceIds.clear();
        const int rows = itemCount();
        for (int row = 0; row < rows; ++row) {
            QPair<quint64, quint64> source;
            if (fileIdentity(m_items->text(row, COL_SOURCE), source))
                m_sourceIds.insert(source);
        }
        m_sourceIdsLayout = layout;
    }
    return m_sourceIds.contains(id);
}

// A first slot exists from construction, so m_current and engine() always have a slot to point at;
// the timer ticks once a second to refresh the time left.
BatchConverter::BatchConverter(QObject *parent) : QObject(parent), m_caption(appTitle())
{
    m_current = &addSlot();
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &BatchConverter::tick);
}

// Disconnecting first keeps any signal an engine emits while shutting down from reaching this
// object's handlers.
BatchConverter::~BatchConverter()
{
    for (const std::unique_ptr<Slot> &slot : m_slots) {
        slot->engine->disconnect(this);
        slot->engine->shutdown();
    }
}

// Slots are held by unique_ptr, so the Slot pointer captured in each lambda stays valid when the
// vector grows. Each engine signal is routed to its handler together with the slot that owns the
// engine.
BatchConverter::Slot &BatchConverter::addSlot()
{
    m_slots.push_back(std::make_unique<Slot>());
    Slot *slot = m_slots.back().get();
    ConversionEngine *e = slot->engine.get();
    connect(e, &ConversionEngine::progress, this,
            [this, slot](int percent, double position, double fps) {
                onProgress(*slot, percent, position, fps);
            });
    connect(e, &ConversionEngine::done, this, [this, slot] { onDone(*slot); });
    connect(e, &ConversionEngine::error, this,
            [this, slot](int code, const QString &message) { onError(*slot, code, message); });
    connect(e, &ConversionEngine::sourceOpened, this,
            [this, slot](int result) { onSourceOpened(*slot, result); });
    return *slot;
}

// Always the first slot's engine, whichever slot is current.
ConversionEngine &BatchConverter::engine() { return *m_slots.front()->engine; }

const engine::Job &BatchConverter::currentJob() const { return m_current->job; }

double BatchConverter::position() const { return m_current->position; }

int BatchConverter::sourceLength() const { return m_current->sourceLength; }

QString BatchConverter::currentOutput() const { return m_current->output; }

// Lists only the converting slots among the first m_slotsInUse, as one-based rows sorted by row.
// Slots beyond that count are left over from runs that used more of them and are ignored.
QList<RunningItem> BatchConverter::runningItems() const
{
    QList<RunningItem> running;
    for (int i = 0; i < m_slotsInUse; ++i) {
        const Slot &slot = *m_slots[size_t(i)];
        if (slot.converting)
            running.append(
                {rowOf(slot) + 1, getFileNameFromPath(slot.item.sourcePath), slot.percent});
    }
    std::sort(running.begin(), running.end(),
              [](const RunningItem &a, const RunningItem &b) { return a.row < b.row; });
    return running;
}

bool BatchConverter::anyActive() const
{
    for (int i = 0; i < m_slotsInUse; ++i) {
        if (m_slots[size_t(i)]->active)
            return true;
    }
    return false;
}

bool BatchConverter::anyConverting() const
{
    for (int i = 0; i < m_slotsInUse; ++i) {
        if (m_slots[size_t(i)]->converting)
            return true;
    }
    return false;
}

// The old model's connections to this object are dropped, so its removals no longer change this
// run's counts.
void BatchConverter::setItems(ItemsModel *items)
{
    if (items == m_items)
        return;
    if (m_items)
        m_items->disconnect(this);
    m_items = items;
    if (!m_items)
        return;
    // Items this run took and that leave the grid still count in "Total (n/count)".
    connect(m_items, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { countRemovedTaken(first, last); });
    // A reset counts every row as removed.
    connect(m_items, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { countRemovedTaken(0, itemCount() - 1); });
}

// Counts only the removed rows whose item this run has taken. fillSlots adds the count to the row
// count: with 10 rows, 3 of them taken and then removed, the total stays 7 + 3 = 10.
void BatchConverter::countRemovedTaken(int first, int last)
{
    if (!m_running)
        return;
    for (int row = first; row <= last; ++row) {
        if (m_taken.contains(m_items->itemId(row)))
            ++m_removedTaken;
    }
}

int BatchConverter::itemCount() const { return m_items ? m_items->rowCount() : 0; }

// For example, totalText(3, 10) gives "Total (3/10)".
QString BatchConverter::totalText(int row, int count)
{
    return QStringLiteral("Total (%1/%2)").arg(row).arg(count);
}

void BatchConverter::log(const QString &text) { emit logAppended(appendLogLine(m_log, text)); }

// The slot item's zero-based row, or -1 with no model or no item (id 0). rowOfItem is asked again
// only when the layout version differs from the one cached in the slot.
int BatchConverter::rowOf(const Slot &slot) const
{
    if (!m_items || slot.item.id == 0)
        return -1;
    if (slot.cachedLayout != m_items->layoutVersion()) {
        slot.cachedRow = m_items->rowOfItem(slot.item.id);
        slot.cachedLayout = m_items->layoutVersion();
    }
    return slot.cachedRow;
}

// Before any item of a run has been taken this is m_row; otherwise it is the current slot's
// one-based row.
int BatchConverter::currentRow() const
{
    if (!m_running && m_current->item.id == 0)
        return m_row;
    return rowOf(*m_current) + 1;
}

void BatchConverter::drawProgress(const Slot &slot, const QString &text, ProgressText kind)
{
    // An item removed from the grid meanwhile has no row to show it in.
    const int row = rowOf(slot);
    if (m_items && row >= 0)
        m_items->drawProgress(row, text, kind);
}

void BatchConverter::logItem(const Slot &slot, const QString &text)
{
    // With one slot at a time, lines are logged unchanged.
    if (!severalAtOnce()) {
        log(text);
        return;
    }
    // Lines of items converting side by side interleave: each names its item.
    const QString name = getFileNameFromPath(slot.item.sourcePath);
    // A text that begins with a space is joined to the name directly ("a.mp4 - Opening a.mp4");
    // any other text gets "name: " in front.
    log(text.startsWith(QLatin1Char(' ')) ? name + text : name + QStringLiteral(": ") + text);
}

// Scans from the cursor m_firstUntaken, skips ids this run already took, and marks the found item
// taken, counts it and makes its slot the current one. False when no untaken row is left, with the
// cursor left at the end.
bool BatchConverter::takeNextItem(Slot &slot)
{
    if (!m_items)
        return false;
    // A new layout may have moved rows in front of the cursor, so the scan starts again from row
    // 0; the taken set still skips items already taken.
    if (m_scanLayout != m_items->layoutVersion()) {
        m_firstUntaken = 0;
        m_scanLayout = m_items->layoutVersion();
    }
    const int rows = itemCount();
    for (int row = m_firstUntaken; row < rows; ++row) {
        const quint64 id = m_items->itemId(row);
        if (m_taken.contains(id))
            continue;
        m_firstUntaken = row + 1;
        m_taken.insert(id);
        ++m_takenCount;
        slot.clearItem();
        slot.active = true;
        slot.item = itemFromRow(m_items->row(row), id);
        slot.cachedRow = row;
        slot.cachedLayout = m_items->layoutVersion();
        m_current = &slot;
        return true;
    }
    m_firstUntaken = rows;
    return false;
}

void BatchConverter::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

// Steps run in this order: read the Scenario, add the trailing slash, check or create the folder,
// refuse a missing Scenario, prepare the slots, reset the counters, fill the slots. Returns false
// with nothing started when already running or when refused.
bool BatchConverter::start()
{
    if (m_running)
        return false;
    // Read before anything else: a Scenario that cannot be read would leave no settings at all.
    ScenarioLoadResult loaded;
    // A Scenario given directly is used as it is, and nothing is loaded.
    if (!m_givenScenario) {
        loaded = loadScenario(m_scenarioName);
        if (loaded.status == ScenarioLoadResult::Status::Unreadable) {
            prompt().tell(QStringLiteral("The Scenario '%1' cannot be read, so nothing is "
                                         "converted. Choose another Scenario.\r\n%2")
                              .arg(m_scenarioName, loaded.reason));
            return false;
        }
    }
    // Output paths are built from this folder text, which always ends in '/'.
    if (!m_destination.endsWith(QLatin1Char('/')))
        m_destination += QLatin1Char('/');
    m_errorBoxShown = false;
    emit stateChanged();

    if (!isFolder(m_destination)) {
        const QString question = QStringLiteral("The folder ") + m_destination +
                                 QStringLiteral(" not exist.\r\nWould you like to create it?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
        // A nonzero result from createFolderPath is taken as failure.
        if (createFolderPath(m_destination) != 0) {
            prompt().tell(QStringLiteral("The path: ") + m_destination +
                          QStringLiteral(" cannot be created."));
            return false;
        }
    }

    // A Scenario deleted since the list was filled: never run with the settings of another one.
    if (!m_givenScenario) {
        if (loaded.status == ScenarioLoadResult::Status::Missing) {
            prompt().tell(QStringLiteral("The Scenario '") + m_scenarioName +
                          QStringLiteral("' cannot be found. Choose another Scenario."));
            return false;
        }
        m_scenario = loaded.record;
    } else {
        m_scenario = *m_givenScenario;
    }

    emit scenarioMadeDefault();

    // Slots are only ever added, never removed; loops stop at m_slotsInUse, so extra slots stay
    // idle.
    m_slotsInUse = m_simultaneous;
    while (int(m_slots.size()) < m_slotsInUse)
        addSlot();
    // Every slot, in use or not, loses its item and its active flag, so no stale state survives
    // from the last run.
    for (const std::unique_ptr<Slot> &slot : m_slots) {
        slot->clearItem();
        slot->active = false;
    }
    m_current = m_slots.front().get();

    setRunFailed(false);
    m_row = 1;
    m_takenCount = 0;
    m_count = itemCount();
    m_shown.progressTotal = totalText(1, m_count);

    m_running = true;
    m_shown.errorLink = false;
    m_aborted = false;
    m_asking = false;
    // Only the several-at-once clock runs over the whole run; with one slot, each item sets
    // m_elapsed to 1 when its conversion starts.
    if (severalAtOnce())
        m_elapsed = 0;
    m_failedCount = 0;
    m_convertedCount = 0;
    m_usedNames.clear();
    m_sourceIds.clear();
    // ~0 matches no layout version, so the source identities are rebuilt and the scan starts at
    // row 0 on first use.
    m_sourceIdsLayout = ~0ull;
    m_taken.clear();
    m_removedTaken = 0;
    m_firstUntaken = 0;
    m_scanLayout = ~0ull;
    emit runningChanged(true);

    m_shown.itemValue = 0;
    m_shown.runValue = 0;
    emit stateChanged();
    fillSlots();
    return true;
}

// At most one fillSlots call is queued at a time. Queuing it defers filling until the current
// handler has returned, so ending one item never starts the next inside that same call.
void BatchConverter::scheduleNextItem()
{
    if (m_nextQueued)
        return;
    m_nextQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { fillSlots(); }, Qt::QueuedConnection);
}

// The flag is cleared first, so any end that happens while filling can queue a new call.
void BatchConverter::fillSlots()
{
    m_nextQueued = false;
    if (!m_running)
        return;
    // The grid may change while a run goes on in the background; the count is read anew.
    m_count = itemCount() + m_removedTaken;
    // runMax is 100 per item and at least 1: 3 items give 300, and 0 items give 1.
    m_shown.runMax = std::max(1, m_count * 100);
    bool noneLeft = false;
    for (int i = 0; i < m_slotsInUse && m_running; ++i) {
        Slot &slot = *m_slots[size_t(i)];
        if (slot.active)
            continue;
        // One question at a time: the next item waits until the open one is answered.
        if (m_aborted || m_asking)
            break;
        if (!takeNextItem(slot)) {
            noneLeft = true;
            break;
        }
        beginItem(slot);
    }
    // An item that ended at once left its slot free: the queued call fills it.
    if (m_running && (m_aborted || noneLeft) && !anyActive())
        endRun();
}

// Shows "Preparing...", builds the job, refuses items with no file name or with an output that is
// a source, settles an existing output with the user, then starts the background probe of the
// source.
void BatchConverter::beginItem(Slot &slot)
{
    // Several at once, the total shows how many items were taken; with one slot it shows m_row,
    // the one-based number of the item now starting.
    m_shown.progressTotal = totalText(severalAtOnce() ? m_takenCount : m_row, m_count);
    if (!severalAtOnce()) {
        m_shown.progressCurrent = QStringLiteral("Preparing...");
        m_shown.itemValue = 0;
        m_shown.itemText = QStringLiteral("0 %");
    } else if (!anyConverting()) {
        m_shown.progressCurrent = QStringLiteral("Preparing...");
    }
    drawProgress(slot, QStringLiteral("Preparing..."), ProgressText::Plain);
    emit stateChanged();

    const QString source = slot.item.sourcePath;
    const QString display = slot.item.displayName;
    const int row = rowOf(slot) + 1;
    const ConversionJob made =
        makeJob(m_scenario, slot.item, m_destination, m_nameRow ? m_nameRow(row) : row,
                m_templateOverride, m_usedNames);
    slot.job = made.job;
    // Items converting side by side share the cores instead of each taking them all.
    if (severalAtOnce())
        slot.job.threads = std::max(1, QThread::idealThreadCount() / m_slotsInUse);
    slot.output = made.outputPath;

    // Each refusal sets m_asking while its box is open, so no other item is started, then clears
    // it through questionAnswered() before failing the item.
    if (made.refusal == JobRefusal::NoFileName) {
        logItem(slot,
                QStringLiteral(" - Not converted: the name template gives no file name for ") +
                    display);
        m_asking = true;
        prompt().tell(QStringLiteral("The name template of the Scenario gives no file name for ") +
                      display + QStringLiteral(".\r\n\r\nChoose another name template."));
        questionAnswered();
        failItem(slot, kNotConverted);
        return;
    }

    // Two items of one run never share an output: the later one gets a numbered name.
    m_usedNames.insert(made.outputName);
    if (made.outputName != made.templateName)
        logItem(slot, QStringLiteral(" - The output name ") + made.templateName +
                          QStringLiteral(" is taken by an earlier item; writing ") +
                          made.outputName);
    const QString output = made.outputPath;

    // Only a file the user agreed to overwrite is ever replaced; any other file found at the
    // end (one another program wrote meanwhile) is kept and the item fails.
    if (fileExists(output)) {
        // Writing over the item's own source would destroy it: refuse the item.
        if (made.refusal == JobRefusal::OutputIsSource) {
            logItem(slot, QStringLiteral(" - Not converted: the output file is the source file ") +
                              source);
            m_asking = true;
            prompt().tell(QStringLiteral("The output file is the source file itself:\r\n") +
                          source +
                          QStringLiteral("\r\n\r\nChoose another destination folder or name "
                                         "template; this file was not converted."));
            questionAnswered();
            failItem(slot, kNotConverted);
            return;
        }
        // So would writing over the source of another item (a.mp4 to a.avi beside a.avi).
        if (isSourceOfRun(output)) {
            logItem(slot, QStringLiteral(
                              " - Not converted: the output file is the source of another item ") +
                              output);
            m_asking = true;
            prompt().tell(QStringLiteral("The output file is the source of another item:\r\n") +
                          output +
                          QStringLiteral("\r\n\r\nChoose another destination folder or name "
                                         "template; this file was not converted."));
            questionAnswered();
            failItem(slot, kNotConverted);
            return;
        }
        m_asking = true;
        // No keeps the existing file and counts the item as skipped, neither converted nor failed.
        // Yes lets the engine replace the file. Any other answer aborts the whole run: other
        // converting slots are stopped, and this item ends as "Aborted.".
        const PromptAnswer answer = askOverwriteOutput(output);
        questionAnswered();
        switch (answer) {
        case PromptAnswer::No:
            // The existing file is kept as this item's output.
            finishItem(slot, ItemOutput::Present, ItemOutcome::Skipped);
            return;
        case PromptAnswer::Yes:
            slot.job.existingDestination = engine::ExistingDestination::Replace;
            break;
        default:
            m_aborted = true;
            abortOtherSlots(slot);
            finishItem(slot, ItemOutput::Present, ItemOutcome::Skipped);
            return;
        }
        // finishItem with m_aborted set draws "Aborted." and counts nothing.
        if (m_aborted || !m_running) { // Abort came while the question was open
            finishItem(slot, ItemOutput::Present, ItemOutcome::Skipped);
            return;
        }
    }

    logItem(slot, QStringLiteral(" - Opening ") + getFileNameFromPath(source));
    // The source is probed on the slot engine's worker; the item goes on in onSourceOpened.
    slot.opening = true;
    slot.engine->openSourceInBackground(source);
}

void BatchConverter::onSourceOpened(Slot &slot, int result)
{
    if (!slot.opening)
        return;
    slot.opening = false;
    if (!m_running)
        return;
    if (m_aborted) { // Abort came while the source was probed
        finishItem(slot, ItemOutput::Present, ItemOutcome::Skipped);
        return;
    }
    const QString source = slot.item.sourcePath;
    // Any nonzero result counts as a failure to open the source.
    if (result != 0) {
        m_asking = true;
        prompt().tell(kOpenError);
        questionAnswered();
        logItem(slot, kOpenError);
        // No conversion starts, so no Done follows: the run goes on with the next item.
        failItem(slot, kOpenError);
        return;
    }

    // The engine's source length is kept as whole seconds for the time-left estimate.
    slot.sourceLength = slot.engine->sourceLength().toInt();
    slot.position = 0;
    slot.percent = 0;
    slot.fps = 0;

    logItem(slot, QStringLiteral(" - Start convert..."));
    // With one slot, the clock restarts for each item; several at once, it is started only when it
    // is not already running.
    if (!severalAtOnce()) {
        QString shownName = getFileNameFromPath(source);
        // Names longer than 50 characters are cut to 50, with "..." added.
        if (shownName.size() > 50)
            shownName = shownName.left(50) + QStringLiteral("...");
        m_shown.progressCurrent = QStringLiteral("Converting - ") + shownName;
        m_timer.start();
        m_elapsed = 1;
    } else if (!m_timer.isActive()) {
        // The time left of several items follows the whole run: the clock runs from the first.
        m_timer.start();
        m_elapsed = std::max(m_elapsed, 1);
    }
    slot.converting = true;
    // Events from the engine are queued, so none reaches this object before the signals below.
    slot.engine->startConvert(slot.job);
    if (severalAtOnce())
        showTotal();
    emit stateChanged();
    emit itemStarted(rowOf(slot) + 1, getFileNameFromPath(source));
    emit runningItemsChanged();
}

void BatchConverter::questionAnswered()
{
    m_asking = false;
    // A slot that ended while the question was open waits for this.
    if (severalAtOnce())
        scheduleNextItem();
}

// With one slot, the clock stops at each item's end; several at once, it stops only when no slot
// is converting.
void BatchConverter::stopTimerWhenIdle()
{
    if (!severalAtOnce() || !anyConverting())
        m_timer.stop();
}

// Ends an item that never reached the engine. It counts as failed and marks the run failed, m_row
// advances past it, and the next fill is queued.
void BatchConverter::failItem(Slot &slot, const QString &cellText)
{
    slot.active = false;
    stopTimerWhenIdle();
    if (!severalAtOnce() || !anyConverting())
        m_shown.timeLeft = qm::timeLeftText(0);
    drawProgress(slot, cellText, ProgressText::Plain);
    setRunFailed(true);
    ++m_failedCount;
    const int row = rowOf(slot) + 1;
    ++m_row;
    if (severalAtOnce())
        showTotal();
    emit stateChanged();
    emit itemFinished(row, cellText, true);
    scheduleNextItem();
}

void BatchConverter::onDone(Slot &slot)
{
    // A Done for a slot that is not converting is ignored, for example one arriving after
    // endRun().
    if (!slot.converting)
        return;
    slot.converting = false;
    // The output counts as present only when the engine reports a non-empty destination file.
    finishItem(slot,
               slot.engine->destinationFile().isEmpty() ? ItemOutput::Missing : ItemOutput::Present,
               ItemOutcome::Converted);
    emit runningItemsChanged();
}

// The cell text is chosen by priority: "Aborted." first, then the engine error cell, then "Cannot
// convert." when no output exists, otherwise "Done.".
void BatchConverter::finishItem(Slot &slot, ItemOutput output, ItemOutcome outcome)
{
    slot.active = false;
    slot.converting = false;
    const bool outputPresent = output == ItemOutput::Present;
    const bool skipped = outcome == ItemOutcome::Skipped;
    if (!severalAtOnce() || !anyConverting())
        m_shown.timeLeft = qm::timeLeftText(0);
    // Aborted items are never counted as failed. An item that has an error cell or no output is.
    const bool failed = !m_aborted && (!slot.errorCell.isEmpty() || !outputPresent);
    QString cellText = QStringLiteral("Done.");
    if (m_aborted)
        cellText = QStringLiteral("Aborted.");
    else if (!slot.errorCell.isEmpty())
        cellText = slot.errorCell; // an engine error is not shown as "Done."
    else if (!outputPresent)
        cellText = QStringLiteral("Cannot convert.");
    drawProgress(slot, cellText, ProgressText::Plain);
    const int row = rowOf(slot) + 1;
    // m_row counts the ended items plus one; showTotal and onProgress depend on that.
    ++m_row;
    stopTimerWhenIdle();

    if (!outputPresent) {
        m_shown.errorLink = true;
        setRunFailed(true);
        m_shown.progressCurrent = kCannotConvert;
        logItem(slot, kCannotConvert);
    }
    // runFailed covers the whole run, so after any failure no later item logs " - Success.".
    if (!m_aborted && !runFailed())
        logItem(slot, QStringLiteral(" - Success."));

    // Each ended item adds to at most one counter: failed, converted, or neither when skipped or
    // aborted.
    if (failed)
        ++m_failedCount;
    else if (!m_aborted && !skipped)
        ++m_convertedCount;
    if (severalAtOnce())
        showTotal();
    emit stateChanged();
    emit itemFinished(row, cellText, failed);
    scheduleNextItem();
}

void BatchConverter::onError(Slot &slot, int code, const QString &message)
{
    // An ignored error is still reported to listeners, with kept false, and changes nothing else.
    if (!m_running)
        return;
    // The error file is written first, so what listeners say of it is true.
    const bool ignored = EngineErrorReport::ignored(code, message);
    const EngineErrorReport report(code, message, EngineErrorReport::FirstLine::WithCr);
    const bool kept = !ignored && report.writeLastError();
    emit itemEngineError(rowOf(slot) + 1, code, message, kept);
    if (ignored)
        return;
    if (!severalAtOnce())
        m_timer.stop();
    setRunFailed(true);

    // The stored error cell makes finishItem show it instead of "Done." and count the item as
    // failed.
    slot.errorCell = QStringLiteral("Conversion Error") + report.codeText();
    drawProgress(slot, slot.errorCell, ProgressText::Plain);
    m_shown.progressCurrent = report.currentText();
    logItem(slot, report.logText());
    emit stateChanged();
    report.tellOnce(m_errorBoxShown);
}

void BatchConverter::onProgress(Slot &slot, int percent, double position, double fps)
{
    // A percent of 0 is dropped, so a slot's bar never goes back to zero once it has moved.
    if (!slot.converting || percent == 0)
        return;
    slot.position = position;
    slot.percent = percent;
    slot.fps = fps;
    drawProgress(slot, QString::number(percent), ProgressText::Percent);
    if (severalAtOnce()) {
        showTotal();
        emit stateChanged();
        emit runningItemsChanged();
        return;
    }
    m_shown.fps = QStringLiteral("FPS:") + QString::number(fps);
    m_shown.itemValue = percent;
    m_shown.itemText = QString::number(percent) + QStringLiteral(" %");
    const int count = std::max(1, m_count);
    // Ended items count 100 each. The 3rd of 4 items at 50 % gives 300 + 50 - 100 = 250, and 250 /
    // 4 rounds to "63 %".
    m_shown.runValue = m_row * 100 + percent - 100;
    m_shown.runText =
        QString::number(std::lround(double(m_shown.runValue) / count)) + QStringLiteral(" %");
    setCaption(QLatin1Char('(') + m_shown.runText + QStringLiteral(") ") + appTitle());
    emit stateChanged();
    emit runningItemsChanged();
}

// Builds the several-at-once total. For example, 10 items with 4 ended (m_row 5) and two slots at
// 30 and 70 give 400 + 100 = 500, shown as "50 %", with the FPS of both slots added together.
void BatchConverter::showTotal()
{
    // The items ended count whole; the running ones with their fractions.
    int percents = (m_row - 1) * 100;
    double fps = 0;
    for (int i = 0; i < m_slotsInUse; ++i) {
        const Slot &slot = *m_slots[size_t(i)];
        if (slot.converting) {
            percents += slot.percent;
            fps += slot.fps;
        }
    }
    QStringList names;
    for (const RunningItem &item : runningItems())
        names << item.name;
    const int count = std::max(1, m_count);
    // The value is capped at 100 per item, so it never exceeds runMax.
    m_shown.runValue = std::min(percents, count * 100);
    const int total = int(std::lround(double(m_shown.runValue) / count));
    m_shown.runText = QString::number(total) + QStringLiteral(" %");
    m_shown.itemValue = total;
    m_shown.itemText = m_shown.runText;
    m_shown.fps = QStringLiteral("FPS:") + QString::number(fps);
    if (!names.isEmpty()) {
        QString shown = names.join(QStringLiteral(", "));
        // The joined names are cut to 50 characters, with "..." added.
        if (shown.size() > 50)
            shown = shown.left(50) + QStringLiteral("...");
        m_shown.progressCurrent = QStringLiteral("Converting %1 - ").arg(names.size()) + shown;
    }
    // The caption shows a percent only while a run goes on, has not been aborted and has moved
    // past 0.
    if (m_running && !m_aborted && m_shown.runValue > 0)
        setCaption(QLatin1Char('(') + m_shown.runText + QStringLiteral(") ") + appTitle());
}

void BatchConverter::tick()
{
    ++m_elapsed;
    qint64 left = 0;
    // Several at once, the estimate uses percent units of the whole run; with one slot it uses
    // seconds of the current item's source.
    if (severalAtOnce()) {
        // elapsed / done * (all - done) over the whole run.
        const double all = std::max(1, m_count) * 100.0;
        const double done = m_shown.runValue;
        left = secondsLeft(m_elapsed, done, all);
        m_shown.timeLeft = qm::timeLeftText(left);
        emit stateChanged();
        return;
    }
    // elapsed / done * (length - done), counted from the range start when the item has one.
    const Slot &slot = *m_current;
    // A negative start is taken as 0, and a job length above 0 caps the span. For example, a 600 s
    // source starting at 100 spans 500 s, and position 200 means 100 s are done.
    const double start = std::max(0.0, slot.job.startFrom);
    double length = slot.sourceLength - start;
    if (slot.job.length > 0)
        length = std::min(length, slot.job.length);
    const double done = slot.position - start;
    left = secondsLeft(m_elapsed, done, length);
    m_shown.timeLeft = qm::timeLeftText(left);
    emit stateChanged();
}

// Running, opening, converting and active are all cleared, so any engine signal that arrives later
// is ignored by the handlers' guards.
void BatchConverter::endRun()
{
    m_timer.stop();
    m_shown.timeLeft = timeLeftAtEndText();
    emit restoreRequested();
    if (!m_aborted && !runFailed())
        log(QStringLiteral(" - Done."));

    m_running = false;
    for (const std::unique_ptr<Slot> &slot : m_slots)
        slot->opening = slot->converting = slot->active = false;
    const bool aborted = m_aborted;
    const bool failed = runFailed();
    m_shown.progressCurrent = QStringLiteral("Ready");
    setCaption(appTitle());
    emit runningChanged(false);
    // On abort, the progress text shown last is "Aborted" rather than "Ready".
    if (aborted)
        m_shown.progressCurrent = QStringLiteral("Aborted");
    emit stateChanged();

    // End-of-run events run only for runs that were not aborted and only when enabled, with this
    // run's destination folder filled in.
    if (!aborted && m_runEndEvents) {
        EndOfRunChoices choices = m_endChoices;
        choices.destinationFolder = m_destination;
        doEndEvents(choices, RunOutcome{aborted, failed});
    }
    emit runFinished(aborted, failed);
}

// False when no run is going on or the user does not confirm; otherwise the run is aborted at
// once.
bool BatchConverter::abort()
{
    if (!m_running)
        return false;
    if (!confirmAbortOperation())
        return false;
    abortNow();
    return true;
}

// Used when the overwrite question gets neither Yes nor No: only slots that are converting are
// stopped, and the asking slot ends itself.
void BatchConverter::abortOtherSlots(const Slot &except)
{
    for (int i = 0; i < m_slotsInUse; ++i) {
        Slot &slot = *m_slots[size_t(i)];
        if (&slot != &except && slot.converting)
            slot.engine->abort();
    }
}

// Does nothing on a second call. Every engine in use is told to abort. Slots still probing a
// source end as skipped in onSourceOpened, and while m_aborted is set fillSlots takes no new item
// and ends the run once no slot is active.
void BatchConverter::abortNow()
{
    if (!m_running || m_aborted)
        return;
    m_aborted = true;
    log(QStringLiteral("Aborted"));
    for (int i = 0; i < m_slotsInUse; ++i)
        m_slots[size_t(i)]->engine->abort();
    m_timer.stop();
    setCaption(appTitle());
    emit abortRequested();
    emit stateChanged();
}

} // namespace qm
