/*
 * Runs a join as a chain of callbacks. join() checks the items and both Scenarios, then either
 * hands the whole run to the stream-copy task or starts Bridging. In Bridging, each item is opened
 * and converted in turn, each engine done signal queuing the next item. Joining runs a FileTools
 * concatenation, and Converting converts the joined file once. The flags m_running, m_opening and
 * m_converting gate engine and FileTools signals that arrive late, and m_cancelled records an
 * abort. Every run ends in stopRun (it stops before its last phase) or endRun, and both clear
 * m_running again.
 */
#include "core/tools/VideoJoiner.h"

#include "core/common/EditionProfile.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/common/TimeText.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionJob.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/EngineErrorReport.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/conversion/RunQuestions.h"
#include "core/conversion/TimeLeft.h"
#include "core/scenarios/ScenarioLoad.h"
#include "core/tools/FileTools.h"
#include "core/tools/VideoJoinerCopyTask.h"
#include "core/tools/VideoJoinerNames.h"
#include "engine/CopyJoin.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// Shown and logged by doneHandling when the engine finishes without a destination file.
const QString kCannotConvert =
    QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
const QString kOpenError = QStringLiteral("Error opening the source file.");
// The buffer for the Joining phase, three times FileTools::DefaultBufferSize (8192).
constexpr qint64 kJoinBufferSize = 24576;

// For example, totalText(2, 5) gives "Total (2/5)".
QString totalText(int item, int count)
{
    return QStringLiteral("Total (%1/%2)").arg(item).arg(count);
}

} // namespace

// The engine's four signals are connected once here and serve every run; the one-second timer
// drives tick, and the clock defaults to the current time.
VideoJoiner::VideoJoiner(QObject *parent)
    : QObject(parent), RunDisplayReadout(RunDisplay{.itemText = QString()}),
      m_engine(std::make_unique<ConversionEngine>()), m_nameTemplate(kJoinedFileNameTemplate),
      m_clock([] { return QDateTime::currentDateTime(); }), m_caption(appTitle())
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &VideoJoiner::tick);
    connect(m_engine.get(), &ConversionEngine::progress, this, &VideoJoiner::onProgress);
    connect(m_engine.get(), &ConversionEngine::done, this, &VideoJoiner::onEngineDone);
    connect(m_engine.get(), &ConversionEngine::error, this, &VideoJoiner::onEngineError);
    connect(m_engine.get(), &ConversionEngine::sourceOpened, this, &VideoJoiner::onSourceOpened);
    m_shown.progressTotal = totalText(0, 0);
}

// The copy task and FileTools go first; the engine is disconnected before its shutdown, so nothing
// it emits then reaches this object's handlers.
VideoJoiner::~VideoJoiner()
{
    m_copyJoin.reset();
    m_fileTools.reset();
    m_engine->disconnect(this);
    m_engine->shutdown();
}

// logAppended carries the line that appendLogLine returns, not the whole log.
void VideoJoiner::log(const QString &text) { emit logAppended(appendLogLine(m_log, text)); }

// Emits only on a real change, so repeated calls with the same phase are silent.
void VideoJoiner::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void VideoJoiner::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

QString VideoJoiner::tempFolder() const
{
    return withTrailingSlash(m_destination) + QStringLiteral("tmp/");
}

// QDir::rmdir fails on a folder that is not empty, so files that the joiner did not write keep the
// folder in place.
void VideoJoiner::clearTempFolder() const
{
    // Only what the joiner wrote: the temporary folder is the destination's "tmp", which may
    // be a folder of the user's own with files in it (a home folder's ~/tmp). The folder goes
    // when nothing else is left in it.
    for (const QString &path : std::as_const(m_madeFiles))
        QFile::remove(path);
    m_madeFiles.clear();
    QDir().rmdir(tempFolder());
}

QString VideoJoiner::intermediatePath(int item) const
{
    // item is 1-based; for item 1 with displayName "Clip", this gives "<tmp>/Clip.mpeg".
    return tempFolder() + m_items.at(item - 1).displayName + QStringLiteral(".mpeg");
}

// Returns false without touching the run state when it refuses; once m_running is set, it returns
// true even if the run ends at once.
bool VideoJoiner::join()
{
    if (m_running)
        return false;
    m_messageShown = false;
    // Normalised once here, so tempFolder, m_outputPath and the end-of-run folder all build on the
    // same form.
    m_destination = withTrailingSlash(m_destination);
    if (itemCount() < 2) {
        prompt().tell(QStringLiteral("Nothing to join.\r\n\r\nAdd more then one file to the '") +
                      m_listName + QStringLiteral("' items list.") + QString(13, QLatin1Char(' ')));
        return false;
    }
    // Both Scenarios are read before anything starts: a run never goes on with other settings.
    const auto load = [](const std::optional<ScenarioRecord> &given, const QString &name,
                         ScenarioRecord &into) {
        if (given) {
            into = *given;
            return true;
        }
        const ScenarioLoadResult loaded = loadScenario(name);
        if (!loaded.ok()) {
            prompt().tell(QStringLiteral("The Scenario '") + name +
                          QStringLiteral("' cannot be read, so nothing is joined. Choose "
                                         "another Scenario.") +
                          (loaded.reason.isEmpty() ? QString() : "\r\n" + loaded.reason));
            return false;
        }
        into = loaded.record;
        return true;
    };
    // The short-circuit means a bridge Scenario that cannot be read stops join before the
    // destination Scenario is read.
    if (!load(m_givenBridge, m_bridgeName, m_bridge) ||
        !load(m_givenScenario, m_scenarioName, m_scenario))
        return false;

    // The work folder is the temporary folder during Bridging and Joining; onJoinDone switches it
    // to the destination for Converting.
    m_workFolder = tempFolder();
    if (!isFolder(m_workFolder) && createFolderPath(m_workFolder) != 0) {
        prompt().tell(QStringLiteral("The path: ") + m_workFolder +
                      QStringLiteral(" cannot be created."));
        return false;
    }
    m_failedBridges.clear();
    m_outputPath.clear();
    // From here on, every exit from the run goes through stopRun or endRun, which clear m_running
    // and emit runFinished.
    m_running = true;
    m_cancelled = false;
    m_shown.errorLink = false;
    emit runningChanged(true);
    setPhase(Phase::Bridging);
    // The phase is already Bridging, so a refused copy join falls through to the three-phase run
    // without further setup.
    if (m_joinCopy && tryCopyJoin())
        return true;
    startPhase();
    return true;
}

// Shared by Bridging and Converting: it resets the item counter and bars, then picks the phase's
// first step from m_phase.
void VideoJoiner::startPhase()
{
    emit scenarioMadeDefault();
    setRunFailed(false);
    m_current = 1;
    m_shown.progressTotal = totalText(1, itemCount());
    m_shown.errorLink = false;
    m_cancelled = false;
    m_shown.itemValue = 0;
    m_shown.runValue = 0;
    emit stateChanged();
    if (m_phase == Phase::Bridging)
        bridgeNextItem();
    else
        convertJoinedFile();
}

// No question when the file is absent; Yes gives Go, No gives Keep, and any other answer cancels
// the run.
VideoJoiner::Answer VideoJoiner::askOverwrite(const QString &path)
{
    if (!fileExists(path))
        return Answer::Go;
    const PromptAnswer answer = askOverwriteOutput(path);
    if (answer == PromptAnswer::Yes)
        return Answer::Go;
    return answer == PromptAnswer::No ? Answer::Keep : Answer::Cancel;
}

engine::Job VideoJoiner::bridgeJob(int item) const
{
    // The road to every job; only the output is the joiner's own.
    engine::Job job = makeJob(m_bridge, m_items.at(item - 1), m_workFolder, item).job;
    job.destination = intermediatePath(item).toStdString();
    return job;
}

// The first item supplies the per-item settings of the final job; only its range is cleared.
engine::Job VideoJoiner::finalJob() const
{
    Item first = m_items.first();
    first.range = ItemRange{}; // the joined file is converted whole
    engine::Job job = makeJob(m_scenario, first, m_destination, 1).job;
    job.destination = m_outputPath.toStdString();
    return job;
}

void VideoJoiner::bridgeNextItem()
{
    const int count = itemCount();
    // Each item is worth 100 on the run bar; for example, 3 items give runMax 300, and max(1, …)
    // keeps it above zero.
    m_shown.runMax = std::max(1, count * 100);
    // m_current past the last item, or a cancel, ends the phase; both Keep and Cancel reach this
    // through doneHandling.
    if (m_current > count || m_cancelled) {
        endBridging();
        return;
    }
    m_shown.progressTotal = totalText(m_current, count);
    m_shown.progressCurrent = QStringLiteral("Preparing...");
    m_shown.itemValue = 0;
    m_shown.itemText = QStringLiteral("0 %");
    emit stateChanged();

    const QString path = intermediatePath(m_current);
    m_job = bridgeJob(m_current);
    switch (askOverwrite(path)) {
    // doneHandling still advances m_current and queues the next item, so a kept file is skipped,
    // not retried.
    case Answer::Keep: // the existing file stays and is joined later
        doneHandling(false);
        return;
    case Answer::Cancel:
        m_cancelled = true;
        doneHandling(false);
        return;
    case Answer::Go:
        m_job.existingDestination = engine::ExistingDestination::Replace;
        break;
    }
    if (m_cancelled) { // Abort came while the question was open
        doneHandling(false);
        return;
    }
    log(QStringLiteral(" - Opening ") + getFileNameFromPath(m_items.at(m_current - 1).sourcePath));
    // Marks an open in flight; onSourceOpened ignores any answer that arrives while this is false.
    m_opening = true;
    m_engine->openSourceInBackground(m_items.at(m_current - 1).sourcePath);
}

void VideoJoiner::convertJoinedFile()
{
    m_shown.runMax = 100;
    m_shown.progressCurrent = QStringLiteral("Preparing...");
    m_shown.itemValue = 0;
    m_shown.itemText = QStringLiteral("0 %");
    emit stateChanged();

    // By now m_workFolder equals m_destination (set in onJoinDone), so the final output lands in
    // the destination folder.
    m_outputPath =
        m_workFolder +
        expandJoinedFileName(m_nameTemplate, m_scenario.value(ScenarioField::ConvertTo), m_clock());
    m_job = finalJob();
    switch (askOverwrite(m_outputPath)) {
    case Answer::Keep:
        doneHandling(false);
        return;
    case Answer::Cancel:
        m_cancelled = true;
        doneHandling(false);
        return;
    case Answer::Go:
        m_job.existingDestination = engine::ExistingDestination::Replace;
        break;
    }
    if (m_cancelled) {
        doneHandling(false);
        return;
    }
    // The source is the joined file, which startJoining wrote in the temporary folder.
    const QString source = tempFolder() + kTempJoinedFileName;
    m_job.source = source.toStdString();
    log(QStringLiteral(" - Opening ") + source);
    m_opening = true;
    m_engine->openSourceInBackground(source);
}

void VideoJoiner::onSourceOpened(int result)
{
    if (!m_opening)
        return;
    m_opening = false;
    // An answer that comes after the run ended is dropped once m_opening has been cleared.
    if (!m_running)
        return;
    if (m_cancelled) {
        doneHandling(false);
        return;
    }
    if (result != 0) {
        prompt().tell(kOpenError);
        log(kOpenError);
        if (m_phase == Phase::Bridging)
            m_failedBridges << m_items.at(m_current - 1).displayName;
        // The run cannot go on without this file: it ends here, and Join can be used again.
        setRunFailed(true);
        stopRun(kOpenError);
        return;
    }
    // m_sourceLength and m_position feed the time-left estimate in tick.
    m_sourceLength = m_engine->sourceLength().toInt();
    m_position = 0;
    if (m_phase == Phase::Bridging) {
        m_shown.progressCurrent =
            QStringLiteral("Bridging - ") +
            shortenedFileName(getFileNameFromPath(m_items.at(m_current - 1).sourcePath));
        log(QStringLiteral(" - Start bridging..."));
    } else {
        m_shown.progressCurrent =
            QStringLiteral("Finishing - This may take some time, please wait... ");
        log(QStringLiteral(" - Start convert..."));
    }
    // Only bridge outputs are recorded; the final output is never in m_madeFiles, so
    // clearTempFolder leaves it alone.
    if (m_phase == Phase::Bridging)
        m_madeFiles.insert(QString::fromStdString(m_job.destination));
    m_timer.start();
    // tick increments m_elapsed before estimating, so the first estimate divides by at least 2
    // seconds.
    m_elapsed = 1;
    m_converting = true;
    m_engine->startConvert(m_job);
    emit stateChanged();
}

void VideoJoiner::onProgress(int percent, double position, double fps)
{
    // Progress is ignored outside a conversion, and so is a report of 0 percent.
    if (!m_converting || percent == 0)
        return;
    m_position = position;
    m_shown.fps = QStringLiteral("FPS:") + QString::number(fps);
    m_shown.itemValue = percent;
    m_shown.itemText = QString::number(percent) + QStringLiteral(" %");
    if (m_phase == Phase::Bridging) {
        // For example, item 2 of 3 at 40 percent gives runValue 140 and runText round(140 / 3),
        // which is "47 %".
        m_shown.runValue = (m_current - 1) * 100 + percent;
        m_shown.runText =
            QString::number(std::lround(double(m_shown.runValue) / std::max(1, itemCount()))) +
            QStringLiteral(" %");
    } else {
        m_shown.runValue = percent;
        m_shown.runText = m_shown.itemText;
    }
    setCaption(QLatin1Char('(') + m_shown.runText + QStringLiteral(") ") + appTitle());
    emit stateChanged();
}

void VideoJoiner::onEngineDone()
{
    if (!m_converting)
        return;
    m_converting = false;
    // An empty destination file from the engine means the conversion produced no output.
    doneHandling(m_engine->destinationFile().isEmpty());
}

// Ends one item, or the final conversion; m_current advances even for Keep or Cancel, so item
// keeps the index that just ended.
void VideoJoiner::doneHandling(bool outputMissing)
{
    m_shown.timeLeft = qm::timeLeftText(0);
    const int item = m_current;
    ++m_current;
    m_timer.stop();
    if (outputMissing && !m_cancelled) {
        m_shown.errorLink = true;
        setRunFailed(true);
        m_shown.progressCurrent = kCannotConvert;
        log(kCannotConvert);
        // The guard keeps the failed name lookup inside m_items.
        if (m_phase == Phase::Bridging && item <= itemCount())
            m_failedBridges << m_items.at(item - 1).displayName;
    }
    if (!m_cancelled && !runFailed())
        log(QStringLiteral(" - Success."));
    emit stateChanged();
    if (m_phase == Phase::Bridging) {
        // Queued: the event loop runs between two items.
        QMetaObject::invokeMethod(this, &VideoJoiner::bridgeNextItem, Qt::QueuedConnection);
        return;
    }
    endRun();
}

// Runs once all items are handled; Joining starts only when there was no cancel and no bridge
// failed.
void VideoJoiner::endBridging()
{
    m_timer.stop();
    m_shown.timeLeft = timeLeftAtEndText();
    emit restoreRequested();
    if (!m_cancelled && !runFailed())
        log(QStringLiteral(" - Done."));
    if (m_cancelled) {
        stopRun(QStringLiteral("Aborted"));
        return;
    }
    if (!m_failedBridges.isEmpty()) {
        // Joining what is there would give a file without these items, or with an old file.
        const QString names = m_failedBridges.join(QStringLiteral(", "));
        log(QStringLiteral(" - Not joined: bridging failed for ") + names);
        prompt().tell(QStringLiteral("Nothing was joined: these items could not be bridged:\r\n") +
                      names +
                      QStringLiteral("\r\n\r\nRemove them or choose another bridge "
                                     "Scenario, then join again."));
        stopRun(QStringLiteral("Not joined: bridging failed for ") + names);
        return;
    }
    startJoining();
}

// A new FileTools is made for each run and replaces any earlier one; the progress position it
// reports is dropped.
void VideoJoiner::startJoining()
{
    setPhase(Phase::Joining);
    m_fileTools = std::make_unique<FileTools>();
    connect(m_fileTools.get(), &FileTools::progressFileJoin, this,
            [this](const QString &file, int number, int percent, qint64) {
                onJoinProgress(file, number, percent);
            });
    connect(m_fileTools.get(), &FileTools::done, this, &VideoJoiner::onJoinDone);
    connect(m_fileTools.get(), &FileTools::error, this, &VideoJoiner::onJoinError);
    m_fileTools->init();
    // Files are added in item order, so the joined file keeps the order of the list.
    for (int i = 1; i <= itemCount(); ++i)
        m_fileTools->filesAdd(intermediatePath(i));
    m_shown.runMax = std::max(1, itemCount() * 100);
    m_fileTools->setBufferSize(kJoinBufferSize);
    m_fileTools->setDestinationFile(m_workFolder + kTempJoinedFileName);
    // Recorded so that an abort also removes the partly joined file.
    m_madeFiles.insert(m_workFolder + kTempJoinedFileName);
    m_shown.progressCurrent = QStringLiteral("Joining...");
    log(QStringLiteral(" - Start joining..."));
    emit stateChanged();
    m_fileTools->joinFiles();
}

void VideoJoiner::onJoinProgress(const QString &file, int fileNumber, int percent)
{
    if (percent == 0 || m_phase != Phase::Joining)
        return;
    m_shown.itemValue = percent;
    m_shown.itemText = QString::number(percent) + QStringLiteral(" %");
    // fileNumber counts from 1; for example, file 2 at 30 percent gives runValue 130 out of
    // runMax.
    m_shown.runValue = fileNumber * 100 + percent - 100;
    m_shown.progressTotal = totalText(fileNumber, itemCount());
    m_shown.progressCurrent = QStringLiteral("Joining - ") + getFileNameFromPath(file);
    emit stateChanged();
}

void VideoJoiner::onJoinDone()
{
    if (m_phase != Phase::Joining || !m_running)
        return;
    setPhase(Phase::Converting);
    // The final job writes to the destination from here on, while its source still comes from
    // tempFolder().
    m_workFolder = m_destination;
    if (!m_cancelled) {
        startPhase();
        return;
    }
    stopRun(QStringLiteral("Aborted"));
}

void VideoJoiner::onJoinError(int code, const QString &description)
{
    // NoBufferSize is only a warning, and errors after the run ended are dropped.
    if (code == FileTools::NoBufferSize || !m_running) // a warning: the join goes on
        return;
    m_timer.stop();
    setRunFailed(true);
    const QString text = description + QStringLiteral(" (") + QString::number(code) + ')';
    log(text);
    stopRun(text);
}

// Marks the run failed and reports it, but does not end the run.
void VideoJoiner::onEngineError(int code, const QString &message)
{
    if (!m_running)
        return;
    if (EngineErrorReport::ignored(code, message))
        return;
    m_timer.stop();
    setRunFailed(true);
    const EngineErrorReport report(code, message);
    m_shown.progressCurrent = report.currentText();
    log(report.logText());
    report.writeLastError();
    emit stateChanged();
    // m_messageShown is reset by each join and passed in here, and tellOnce decides from it
    // whether to prompt.
    report.tellOnce(m_messageShown);
}

// Ends a run that stops before its last phase: Join can be used again.
void VideoJoiner::stopRun(const QString &text)
{
    // Runs no end-of-run events; the temporary files are removed only on cancel, so after a
    // failure the intermediate files stay.
    m_timer.stop();
    m_running = false;
    m_opening = m_converting = false;
    m_shown.progressCurrent = text;
    setCaption(appTitle());
    if (m_cancelled)
        clearTempFolder();
    emit runningChanged(false);
    emit stateChanged();
    emit runFinished(m_cancelled, runFailed());
}

// Ends the run after its last step, or after a copy join, or after an overwrite refusal in
// tryCopyJoin.
void VideoJoiner::endRun()
{
    m_timer.stop();
    m_shown.timeLeft = timeLeftAtEndText();
    emit restoreRequested();
    if (!m_cancelled && !runFailed())
        log(QStringLiteral(" - Done."));
    m_running = false;
    m_opening = m_converting = false;
    m_shown.progressCurrent = m_cancelled ? QStringLiteral("Aborted") : QStringLiteral("Ready");
    setCaption(appTitle());
    setPhase(Phase::None);
    const bool aborted = m_cancelled;
    const bool failed = runFailed();
    if (aborted)
        clearTempFolder();
    emit runningChanged(false);
    emit stateChanged();
    // End-of-run events run only when the run was not aborted and they are turned on; their folder
    // is always the run's destination.
    if (!aborted && m_runEndEvents) {
        EndOfRunChoices choices = m_endChoices;
        choices.destinationFolder = m_destination;
        doEndEvents(choices, RunOutcome{aborted, failed});
    }
    emit runFinished(aborted, failed);
}

bool VideoJoiner::abort()
{
    if (!m_running)
        return false;
    if (!confirmAbortOperation())
        return false;
    abortNow();
    return true;
}

// A second call, or a call when no run is going on, does nothing.
void VideoJoiner::abortNow()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    log(QStringLiteral("Aborted"));
    m_engine->abort();
    // FileTools is aborted only during Joining; in other phases m_fileTools may still hold the
    // object from an earlier run.
    if (m_fileTools && m_phase == Phase::Joining)
        m_fileTools->abort();
    if (m_copyJoin)
        m_copyJoin->cancel();
    m_timer.stop();
    setCaption(appTitle());
    emit abortRequested();
    emit stateChanged();
    // A source still being probed: its answer ends the item (onSourceOpened).
}

// m_elapsed counts seconds since the current conversion started.
void VideoJoiner::tick()
{
    ++m_elapsed;
    m_shown.timeLeft = qm::timeLeftText(secondsLeft(m_elapsed, m_position, m_sourceLength));
    emit stateChanged();
}

// Returns false when the engine refuses, leaving the three-phase path to run; true means this path
// took over the run, even when it ended at the overwrite question.
bool VideoJoiner::tryCopyJoin()
{
    QStringList sources;
    std::vector<std::string> paths;
    for (const Item &item : m_items) {
        sources << item.sourcePath;
        paths.push_back(item.sourcePath.toStdString());
    }
    // Unlike the three-phase path, the output goes straight to the destination folder.
    m_outputPath =
        m_destination +
        expandJoinedFileName(m_nameTemplate, m_scenario.value(ScenarioField::ConvertTo), m_clock());
    m_job = finalJob();
    const std::string refusal = engine::copyJoinRefusal(paths, m_job);
    if (!refusal.empty()) {
        log(QStringLiteral(" - Joining without converting is not possible: ") +
            QString::fromStdString(refusal) + QStringLiteral("; joining in three phases."));
        return false;
    }
    switch (askOverwrite(m_outputPath)) {
    // Keep and Cancel both end the run as aborted, so no end-of-run events run.
    case Answer::Keep:
    case Answer::Cancel:
        m_cancelled = true;
        endRun();
        return true;
    case Answer::Go:
        m_job.existingDestination = engine::ExistingDestination::Replace;
        break;
    }
    setRunFailed(false);
    setPhase(Phase::Joining);
    log(QStringLiteral(" - Joining without converting..."));
    m_shown.progressCurrent = QStringLiteral("Joining without converting...");
    m_shown.progressTotal = totalText(itemCount(), itemCount());
    m_shown.runMax = 100;
    emit stateChanged();
    VideoJoinerCopyTask::Events events;
    events.progress = [this](int percent, double position, double fps) {
        // Set before forwarding, because onProgress drops any report while m_converting is false.
        m_converting = true;
        onProgress(percent, position, fps);
    };
    events.finished = [this](int code, bool aborted, const QString &message) {
        onCopyJoinFinished(code, aborted, message);
    };
    m_copyJoin = std::make_unique<VideoJoinerCopyTask>(sources, m_job, events, this);
    return true;
}

void VideoJoiner::onCopyJoinFinished(int code, bool aborted, const QString &message)
{
    // The task is released first, and abortNow checks m_copyJoin before calling cancel on it.
    m_copyJoin.reset();
    m_converting = true;
    // A code other than CodeOk counts as an error only when the task was not aborted; it marks the
    // run failed before endRun.
    if (code != engine::CodeOk && !aborted)
        onEngineError(code, message);
    m_converting = false;
    setPhase(Phase::Converting);
    endRun();
}

} // namespace qm
