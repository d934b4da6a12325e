/*
 * Drives a split run as a chain of steps. start() checks the input, settles the Scenario and plans
 * the parts. splitNextPart() builds and starts one part's conversion, and the engine's progress,
 * done and error signals update the shown state. partDone() counts the finished part and queues
 * the next splitNextPart(), until that call ends the run through endRun(). m_part is the 1-based
 * part being made and advances only in partDone; m_converting gates the engine signals, so only a
 * conversion this object started counts.
 */
#include "core/tools/VideoSplitter.h"

#include "core/common/EditionProfile.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/common/TimeText.h"
#include "core/conversion/ConversionJob.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/EngineErrorReport.h"
#include "core/conversion/OutputName.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/conversion/RunQuestions.h"
#include "core/conversion/TimeLeft.h"
#include "core/scenarios/ScenarioLoad.h"
#include "engine/EngineCodes.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

const QString kCannotConvert =
    QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
const QString kOpenError = QStringLiteral("Error opening the source file.");

} // namespace

VideoSplitter::VideoSplitter(QObject *parent) : QObject(parent), m_caption(appTitle())
{
    // One tick per second; tick() counts these ticks in m_elapsed for the time-left estimate.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &VideoSplitter::tick);
    connect(&m_engine, &ConversionEngine::progress, this, &VideoSplitter::onProgress);
    connect(&m_engine, &ConversionEngine::done, this, &VideoSplitter::onDone);
    connect(&m_engine, &ConversionEngine::error, this, &VideoSplitter::onError);
}

VideoSplitter::~VideoSplitter() { m_engine.shutdown(); }

void VideoSplitter::log(const QString &text) { emit logAppended(appendLogLine(m_log, text)); }

QString VideoSplitter::partPath(int part) const
{
    // A missing trailing slash is added, so a folder "C:/out" gives "C:/out/3." plus the format's
    // extension for part 3.
    QString folder = m_destination;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QString::number(part) + QLatin1Char('.') +
           convertExtensionOf(m_scenario.convertTo);
}

void VideoSplitter::setCaption(const QString &caption)
{
    // captionChanged fires only on a real change, so repeated progress with the same percent emits
    // nothing.
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

// Used only while m_running is still false, so after the message the window stays ready for
// another Start.
void VideoSplitter::refuseStart(const QString &message)
{
    prompt().tell(message);
    log(message);
    emit stateChanged();
}

bool VideoSplitter::start()
{
    // A second Start during a run is refused without any message.
    if (m_running)
        return false;
    ScenarioLoadResult loaded;
    // An unreadable Scenario is reported before the folder question; a missing one only after the
    // folder check, at the later test of loaded.status.
    if (!m_givenScenario) {
        loaded = loadScenario(m_scenarioName);
        if (loaded.status == ScenarioLoadResult::Status::Unreadable) {
            prompt().tell(QStringLiteral("The Scenario '%1' cannot be read, so nothing is "
                                         "converted. Choose another Scenario.\r\n%2")
                              .arg(m_scenarioName, loaded.reason));
            return false;
        }
    }
    // The destination is normalized in place, so partPath, makeJob and the end-of-run actions all
    // see the trailing slash.
    if (!m_destination.endsWith(QLatin1Char('/')))
        m_destination += QLatin1Char('/');
    // Reset per run, so the first reported engine error of this run may show its box again.
    m_errorBoxShown = false;
    emit stateChanged();

    if (!isFolder(m_destination)) {
        const QString question = QStringLiteral("The folder ") + m_destination +
                                 QStringLiteral(" not exist.\r\nWould you like to create it?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
        // Any nonzero result from createFolderPath is treated as failure.
        if (createFolderPath(m_destination) != 0) {
            prompt().tell(QStringLiteral("The path: ") + m_destination +
                          QStringLiteral(" cannot be created."));
            return false;
        }
    }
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

    // The failure flag, error link, abort flag and counters are reset only after the folder and
    // Scenario checks have passed.
    setRunFailed(false);
    m_shown.errorLink = false;
    m_cancelled = false;
    m_failedCount = 0;
    m_madeCount = 0;

    // A check that fails from here on leaves the window ready for another Start.
    if (m_engine.openSource(m_item.sourcePath) != 0) {
        refuseStart(kOpenError);
        return false;
    }
    // The length is used as whole seconds: it is the totalSeconds given to planVideoSplit.
    m_total = m_engine.sourceLength().toInt();
    m_plan = planVideoSplit(m_total, m_mode, m_numberText);
    if (!m_plan.ok()) {
        refuseStart(m_plan.message);
        return false;
    }

    // The count shown is the number of parts really made.
    m_shown.runMax = m_plan.partCount() * 100;
    m_shown.progressTotal = QStringLiteral("Total (%1)").arg(m_plan.partCount());
    m_part = 1;
    m_running = true;
    m_shown.itemValue = 0;
    m_shown.itemText = QStringLiteral("0 %");
    m_shown.runValue = 0;
    m_shown.runText = QStringLiteral("0 %");
    emit runningChanged(true);
    emit stateChanged();
    // The first part starts directly from start(); every later part is queued from partDone.
    splitNextPart();
    return true;
}

void VideoSplitter::scheduleNextPart()
{
    // Queued, so a chain of skipped parts never nests and the event loop runs between parts.
    QMetaObject::invokeMethod(
        this, [this] { splitNextPart(); }, Qt::QueuedConnection);
}

void VideoSplitter::splitNextPart()
{
    // A queued call that arrives after endRun does nothing.
    if (!m_running)
        return;
    // With 3 parts, finishing part 3 moves m_part to 4, which ends the run here.
    if (m_cancelled || m_part > m_plan.partCount()) {
        endRun();
        return;
    }
    const int count = m_plan.partCount();
    // For example "Total (2/3)" while the second of three parts is made.
    m_shown.progressTotal = QStringLiteral("Total (%1/%2)").arg(m_part).arg(count);
    m_partFailed = false;
    const QString output = partPath(m_part);
    const QString source = m_item.sourcePath;
    emit stateChanged();

    // Keep stays only when no output exists yet; an existing one is replaced only on Yes.
    engine::ExistingDestination existing = engine::ExistingDestination::Keep;
    if (fileExists(output)) {
        if (isSameFile(output, source)) {
            // Writing over the item's own source would destroy it.
            log(QStringLiteral(" - Not converted: the output file is the source file ") + source);
            prompt().tell(QStringLiteral("The output file is the source file itself:\r\n") +
                          source +
                          QStringLiteral("\r\n\r\nChoose another destination folder; this part "
                                         "was not made."));
            // The part counts as failed, but the run goes on with the next part.
            setRunFailed(true);
            m_partFailed = true;
            partDone();
            return;
        }
        // No skips this part without converting it; any answer other than Yes or No cancels the
        // whole run.
        switch (askOverwriteOutput(output)) {
        case PromptAnswer::Yes:
            existing = engine::ExistingDestination::Replace;
            break;
        case PromptAnswer::No:
            partDone();
            return;
        default:
            m_cancelled = true;
            partDone();
            return;
        }
        if (m_cancelled || !m_running) { // Abort came while the question was open
            partDone();
            return;
        }
    }

    // The part is the item with the part's range; the last part runs to the end of the source.
    const int start = m_plan.starts.at(m_part - 1);
    Item part = m_item;
    // The range is reset before it is filled, so nothing of the item's own range carries into the
    // part.
    part.range = ItemRange{};
    part.range.all = false;
    part.range.byTime = true;
    part.range.startSeconds = start;
    // 100 s in 14-second parts: part 8 starts at 98 with length 0, which runs to the end.
    part.range.lengthSeconds = m_part == count ? 0 : m_plan.partLength;
    ConversionJob made = makeJob(m_scenario, part, m_destination, m_itemRow);
    // The job's destination is replaced by the absolute part path, so the name makeJob built is
    // not used.
    made.job.destination = QFileInfo(output).absoluteFilePath().toStdString();
    made.job.existingDestination = existing;
    // The last part also gets a job length of -1.
    if (m_part == count)
        made.job.length = -1;
    m_shown.itemValue = 0;

    const QString name = getFileNameFromPath(source);
    log(QStringLiteral(" - Opening ") + name);
    m_shown.progressCurrent = QStringLiteral("Splitting - ") +
                              (name.size() > 50 ? name.left(50) + QStringLiteral("...") : name);
    log(QStringLiteral(" - Start convert..."));
    m_timer.start();
    m_elapsed = 1;
    // The position starts at the part's start, so tick() sees zero seconds done until the first
    // progress arrives.
    m_position = start;
    // Set before startConvert, so signals from this conversion are accepted by onDone and
    // onProgress.
    m_converting = true;
    m_engine.startConvert(made.job);
    emit stateChanged();
    emit partStarted(m_part, output);
}

void VideoSplitter::onDone()
{
    // A done signal arriving without a conversion started by splitNextPart is ignored, so a part
    // is finished at most once.
    if (!m_converting)
        return;
    m_converting = false;
    // No destination file without an abort is taken to mean the chosen format could not be made.
    if (m_engine.destinationFile().isEmpty() && !m_cancelled) {
        m_shown.errorLink = true;
        setRunFailed(true);
        m_partFailed = true;
        m_shown.progressCurrent = kCannotConvert;
        log(kCannotConvert);
    }
    partDone();
}

void VideoSplitter::partDone()
{
    m_shown.timeLeft = qm::timeLeftText(0);
    m_timer.stop();
    // m_part advances before partFinished is emitted, so the signal carries the number of the part
    // just ended.
    const int part = m_part;
    ++m_part;
    // runFailed() covers the whole run, so once any part fails, no later part logs "Success.".
    if (!m_cancelled && !runFailed())
        log(QStringLiteral(" - Success."));
    if (m_partFailed)
        ++m_failedCount;
    else if (!m_cancelled)
        ++m_madeCount;
    emit stateChanged();
    emit partFinished(part, m_partFailed);
    scheduleNextPart();
}

void VideoSplitter::endRun()
{
    m_timer.stop();
    m_shown.timeLeft = qm::timeLeftText(0);
    m_running = false;
    // The flags are taken before any signal, so the end-of-run actions and runFinished report the
    // same values.
    const bool cancelled = m_cancelled;
    const bool failed = runFailed();
    m_shown.progressCurrent = cancelled ? QStringLiteral("Aborted") : QStringLiteral("Ready");
    setCaption(appTitle());
    emit runningChanged(false);
    emit stateChanged();
    // End-of-run actions run only for runs that were not aborted and only when enabled; a failed
    // run still runs them, with failed set.
    if (!cancelled && m_runEndEvents) {
        EndOfRunChoices choices = m_endChoices;
        choices.destinationFolder = m_destination;
        doEndEvents(choices, RunOutcome{cancelled, failed});
    }
    emit runFinished(cancelled, failed);
}

void VideoSplitter::onProgress(int percent, double position, double fps)
{
    // Reports of 0 percent and reports outside a conversion leave the display unchanged.
    if (!m_converting || percent == 0)
        return;
    m_position = position;
    m_shown.fps = QStringLiteral("FPS:") + QString::number(fps);
    m_shown.itemValue = percent;
    m_shown.itemText = QString::number(percent) + QStringLiteral(" %");
    // At least 1, so an empty plan never divides by zero.
    const int count = std::max(1, m_plan.partCount());
    // Part 2 of 3 at 40 % gives 140 of 300, and runText shows lround(140 / 3) = 47 %.
    m_shown.runValue = (m_part - 1) * 100 + percent;
    m_shown.runText =
        QString::number(std::lround(double(m_shown.runValue) / count)) + QStringLiteral(" %");
    // After an abort the caption stays the plain title.
    if (!m_cancelled)
        setCaption(QLatin1Char('(') + m_shown.runText + QStringLiteral(") ") + appTitle());
    emit stateChanged();
}

void VideoSplitter::tick()
{
    ++m_elapsed;
    // elapsed / done * (part length - done), counted from the part's start.
    qint64 left = 0;
    // The bounds keep starts.at inside the list once m_part has moved past the last part.
    if (m_running && m_part >= 1 && m_part <= m_plan.partCount()) {
        const int start = m_plan.starts.at(m_part - 1);
        // 100 s in 14-second parts: part 8 starts at 98 and has 2 seconds; min also caps any
        // earlier part at what remains.
        const double length = m_part == m_plan.partCount()
                                  ? double(m_total - start)
                                  : double(std::min(m_plan.partLength, m_total - start));
        const double done = m_position - start;
        left = secondsLeft(m_elapsed, done, length);
    }
    m_shown.timeLeft = qm::timeLeftText(left);
    emit stateChanged();
}

void VideoSplitter::onError(int code, const QString &message)
{
    if (!m_running)
        return;
    // Ignored errors leave the part and the timer running as if nothing happened.
    if (EngineErrorReport::ignored(code, message))
        return;
    // The part is marked failed here but not finished; partDone runs only from onDone or from the
    // checks in splitNextPart.
    m_timer.stop();
    setRunFailed(true);
    m_partFailed = true;
    const EngineErrorReport report(code, message);
    m_shown.progressCurrent = report.currentText();
    log(report.logText());
    report.writeLastError();
    emit stateChanged();
    // m_errorBoxShown, reset by start(), is handed to tellOnce.
    report.tellOnce(m_errorBoxShown);
}

bool VideoSplitter::abort()
{
    if (!m_running)
        return false;
    // Answering No leaves the run going and returns false.
    if (!confirmAbortOperation())
        return false;
    abortNow();
    return true;
}

void VideoSplitter::abortNow()
{
    // A second abort, or one outside a run, does nothing.
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    log(QStringLiteral("Aborted"));
    // The run does not end here: it ends when splitNextPart next sees m_cancelled.
    m_engine.abort();
    m_timer.stop();
    setCaption(appTitle());
    emit abortRequested();
    emit stateChanged();
}

} // namespace qm
