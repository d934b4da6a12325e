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
#include "core/conversion/OutputName.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioLoad.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

const QString kCannotConvert =
    QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
const QString kOpenError = QStringLiteral("Error opening the source file.");
const QString kNotConverted = QStringLiteral("Not converted.");

// The file identity of a path (through links); false when it cannot be read.
bool fileIdentity(const QString &path, QPair<quint64, quint64> &id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

} // namespace

bool BatchConverter::isSourceOfRun(const QString &path)
{
    QPair<quint64, quint64> id;
    if (!fileIdentity(path, id))
        return false;
    // Rows may be added or removed while a run goes on: the identities are read anew then.
    const quint64 layout = m_items ? m_items->layoutVersion() : 0;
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

BatchConverter::BatchConverter(QObject *parent)
    : QObject(parent), m_engine(std::make_unique<ConversionEngine>()), m_caption(appTitle())
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &BatchConverter::tick);
    connect(m_engine.get(), &ConversionEngine::progress, this, &BatchConverter::onProgress);
    connect(m_engine.get(), &ConversionEngine::done, this, &BatchConverter::onDone);
    connect(m_engine.get(), &ConversionEngine::error, this, &BatchConverter::onError);
    connect(m_engine.get(), &ConversionEngine::sourceOpened, this, &BatchConverter::onSourceOpened);
}

BatchConverter::~BatchConverter()
{
    m_engine->disconnect(this);
    m_engine->shutdown();
}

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
    connect(m_items, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { countRemovedTaken(0, itemCount() - 1); });
}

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

QString BatchConverter::totalText(int row, int count)
{
    return QStringLiteral("Total (%1/%2)").arg(row).arg(count);
}

void BatchConverter::log(const QString &text)
{
    const QString line = logLine(text);
    m_log += line;
    emit logAppended(line);
}

int BatchConverter::rowOfCurrent() const
{
    if (!m_items || m_item.id == 0)
        return -1;
    if (m_cachedLayout != m_items->layoutVersion()) {
        m_cachedRow = m_items->rowOfItem(m_item.id);
        m_cachedLayout = m_items->layoutVersion();
    }
    return m_cachedRow;
}

int BatchConverter::currentRow() const
{
    if (!m_running && m_item.id == 0)
        return m_row;
    return rowOfCurrent() + 1;
}

void BatchConverter::drawProgress(const QString &text, ProgressText kind)
{
    // An item removed from the grid meanwhile has no row to show it in.
    const int row = rowOfCurrent();
    if (m_items && row >= 0)
        m_items->drawProgress(row, text, kind);
}

bool BatchConverter::takeNextItem()
{
    if (!m_items)
        return false;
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
        m_item = itemFromRow(m_items->row(row), id);
        m_cachedRow = row;
        m_cachedLayout = m_items->layoutVersion();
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

bool BatchConverter::start()
{
    if (m_running)
        return false;
    // Read before anything else: a Scenario that cannot be read would leave no settings at all.
    ScenarioLoadResult loaded;
    if (!m_givenScenario) {
        loaded = loadScenario(m_scenarioName);
        if (loaded.status == ScenarioLoadResult::Status::Unreadable) {
            prompt().tell(QStringLiteral("The Scenario '%1' cannot be read, so nothing is "
                                         "converted. Choose another Scenario.\r\n%2")
                              .arg(m_scenarioName, loaded.reason));
            return false;
        }
    }
    if (!m_destination.endsWith(QLatin1Char('/')))
        m_destination += QLatin1Char('/');
    m_errorBoxShown = false;
    emit stateChanged();

    if (!isFolder(m_destination)) {
        const QString question = QStringLiteral("The folder ") + m_destination +
                                 QStringLiteral(" not exist.\r\nWould you like to create it?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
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

    setRunFailed(false);
    m_row = 1;
    m_count = itemCount();
    m_progressTotal = totalText(1, m_count);

    m_running = true;
    m_errorLink = false;
    m_aborted = false;
    m_failedCount = 0;
    m_convertedCount = 0;
    m_usedNames.clear();
    m_sourceIds.clear();
    m_sourceIdsLayout = ~0ull;
    m_taken.clear();
    m_removedTaken = 0;
    m_firstUntaken = 0;
    m_scanLayout = ~0ull;
    m_item = Item{};
    m_job = engine::Job{};
    emit runningChanged(true);

    m_itemValue = 0;
    m_runValue = 0;
    emit stateChanged();
    beginItem();
    return true;
}

void BatchConverter::scheduleNextItem()
{
    if (m_nextQueued)
        return;
    m_nextQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { beginItem(); }, Qt::QueuedConnection);
}

void BatchConverter::beginItem()
{
    m_nextQueued = false;
    if (!m_running)
        return;
    // The grid may change while a run goes on in the background; the count is read anew.
    m_count = itemCount() + m_removedTaken;
    m_runMax = std::max(1, m_count * 100);
    if (m_aborted || !takeNextItem()) {
        endRun();
        return;
    }

    m_itemErrorCell.clear();
    m_progressTotal = totalText(m_row, m_count);
    m_progressCurrent = QStringLiteral("Preparing...");
    drawProgress(m_progressCurrent, ProgressText::Plain);
    m_itemValue = 0;
    m_itemText = QStringLiteral("0 %");
    emit stateChanged();

    const QString &source = m_item.sourcePath;
    const QString &display = m_item.displayName;
    const ConversionJob made = makeJob(m_scenario, m_item, m_destination,
                                       m_nameRow ? m_nameRow(currentRow()) : currentRow(),
                                       m_templateOverride, m_usedNames);
    m_job = made.job;
    m_currentOutput = made.outputPath;

    if (made.refusal == JobRefusal::NoFileName) {
        log(QStringLiteral(" - Not converted: the name template gives no file name for ") +
            display);
        prompt().tell(QStringLiteral("The name template of the Scenario gives no file name for ") +
                      display + QStringLiteral(".\r\n\r\nChoose another name template."));
        failItem(kNotConverted);
        return;
    }

    // Two items of one run never share an output: the later one gets a numbered name.
    m_usedNames.insert(made.outputName);
    if (made.outputName != made.templateName)
        log(QStringLiteral(" - The output name ") + made.templateName +
            QStringLiteral(" is taken by an earlier item; writing ") + made.outputName);
    const QString &output = made.outputPath;

    // Only a file the user agreed to overwrite is ever replaced; any other file found at the
    // end (one another program wrote meanwhile) is kept and the item fails.
    if (fileExists(output)) {
        // Writing over the item's own source would destroy it: refuse the item.
        if (made.refusal == JobRefusal::OutputIsSource) {
            log(QStringLiteral(" - Not converted: the output file is the source file ") + source);
            prompt().tell(QStringLiteral("The output file is the source file itself:\r\n") +
                          source +
                          QStringLiteral("\r\n\r\nChoose another destination folder or name "
                                         "template; this file was not converted."));
            failItem(kNotConverted);
            return;
        }
        // So would writing over the source of another item (a.mp4 to a.avi beside a.avi).
        if (isSourceOfRun(output)) {
            log(QStringLiteral(" - Not converted: the output file is the source of another item ") +
                output);
            prompt().tell(QStringLiteral("The output file is the source of another item:\r\n") +
                          output +
                          QStringLiteral("\r\n\r\nChoose another destination folder or name "
                                         "template; this file was not converted."));
            failItem(kNotConverted);
            return;
        }
        const QString question = QStringLiteral("The file: \r\n") + output +
                                 QStringLiteral("\r\nis already exists, overwrite it?");
        switch (prompt().ask(question, PromptButtons::YesNoCancel)) {
        case PromptAnswer::No:
            // The existing file is kept as this item's output.
            finishItem(ItemOutput::Present, ItemOutcome::Skipped);
            return;
        case PromptAnswer::Yes:
            m_job.existingDestination = engine::ExistingDestination::Replace;
            break;
        default:
            m_aborted = true;
            finishItem(ItemOutput::Present, ItemOutcome::Skipped);
            return;
        }
        if (m_aborted) { // Abort came while the question was open
            finishItem(ItemOutput::Present, ItemOutcome::Skipped);
            return;
        }
    }

    m_itemValue = 0;
    log(QStringLiteral(" - Opening ") + getFileNameFromPath(source));
    // The source is probed on the engine's worker; the item goes on in onSourceOpened.
    m_opening = true;
    m_engine->openSourceInBackground(source);
}

void BatchConverter::onSourceOpened(int result)
{
    if (!m_opening)
        return;
    m_opening = false;
    if (!m_running)
        return;
    if (m_aborted) { // Abort came while the source was probed
        finishItem(ItemOutput::Present, ItemOutcome::Skipped);
        return;
    }
    const QString &source = m_item.sourcePath;
    if (result != 0) {
        prompt().tell(kOpenError);
        log(kOpenError);
        // No conversion starts, so no Done follows: the run goes on with the next item.
        failItem(kOpenError);
        return;
    }

    m_sourceLength = m_engine->sourceLength().toInt();

    QString shownName = getFileNameFromPath(source);
    if (shownName.size() > 50)
        shownName = shownName.left(50) + QStringLiteral("...");
    m_progressCurrent = QStringLiteral("Converting - ") + shownName;

    log(QStringLiteral(" - Start convert..."));
    m_timer.start();
    m_elapsed = 1;
    m_position = 0;
    m_converting = true;
    // Events from the engine are queued, so none reaches this object before the signals below.
    m_engine->startConvert(m_job);
    emit stateChanged();
    emit itemStarted(currentRow(), getFileNameFromPath(source));
}

void BatchConverter::failItem(const QString &cellText)
{
    m_timer.stop();
    m_timeLeft = QStringLiteral("Time Left: ") + secondsToTimeText(0);
    drawProgress(cellText, ProgressText::Plain);
    setRunFailed(true);
    ++m_failedCount;
    const int row = currentRow();
    ++m_row;
    emit stateChanged();
    emit itemFinished(row, cellText, true);
    scheduleNextItem();
}

void BatchConverter::onDone()
{
    if (!m_converting)
        return;
    m_converting = false;
    finishItem(m_engine->destinationFile().isEmpty() ? ItemOutput::Missing : ItemOutput::Present,
               ItemOutcome::Converted);
}

void BatchConverter::finishItem(ItemOutput output, ItemOutcome outcome)
{
    const bool outputPresent = output == ItemOutput::Present;
    const bool skipped = outcome == ItemOutcome::Skipped;
    m_timeLeft = QStringLiteral("Time Left: ") + secondsToTimeText(0);
    const bool failed = !m_aborted && (!m_itemErrorCell.isEmpty() || !outputPresent);
    QString cellText = QStringLiteral("Done.");
    if (m_aborted)
        cellText = QStringLiteral("Aborted.");
    else if (!m_itemErrorCell.isEmpty())
        cellText = m_itemErrorCell; // an engine error is not shown as "Done."
    else if (!outputPresent)
        cellText = QStringLiteral("Cannot convert.");
    drawProgress(cellText, ProgressText::Plain);
    const int row = currentRow();
    ++m_row;
    m_timer.stop();

    if (!outputPresent) {
        m_errorLink = true;
        setRunFailed(true);
        m_progressCurrent = kCannotConvert;
        log(kCannotConvert);
    }
    if (!m_aborted && !runFailed())
        log(QStringLiteral(" - Success."));

    if (failed)
        ++m_failedCount;
    else if (!m_aborted && !skipped)
        ++m_convertedCount;
    emit stateChanged();
    emit itemFinished(row, cellText, failed);
    scheduleNextItem();
}

void BatchConverter::onError(int code, const QString &message)
{
    if (!m_running)
        return;
    if (code == engine::CodeWarning || message.contains(QLatin1String("Audio encoding failed")))
        return;
    m_timer.stop();
    setRunFailed(true);

    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    m_itemErrorCell = QStringLiteral("Conversion Error") + codeText;
    drawProgress(m_itemErrorCell, ProgressText::Plain);
    m_progressCurrent = message + codeText;

    const qsizetype crlf = message.indexOf(QLatin1String("\r\n"));
    QString firstLine = crlf < 0 ? QString() : message.left(crlf + 1);
    firstLine.remove(QStringLiteral("Error"), Qt::CaseSensitive);
    log(firstLine + codeText);

    writeTextFile(message, lastErrorPath());
    emit stateChanged();

    if (!m_errorBoxShown) {
        // Set first: the box waits for the user while later events may arrive.
        m_errorBoxShown = true;
        prompt().tell(QStringLiteral("Erorr:") + firstLine + codeText +
                      QStringLiteral("\r\n\r\nFormat is not supported!\r\n\r\nTry to set a "
                                     "different Codec, FPS, Rate or the format himself.") +
                      QString(17, QLatin1Char(' ')));
    }
}

void BatchConverter::onProgress(int percent, double position, double fps)
{
    if (!m_converting || percent == 0)
        return;
    m_position = position;
    m_fps = QStringLiteral("FPS:") + QString::number(fps);
    m_itemValue = percent;
    m_itemText = QString::number(percent) + QStringLiteral(" %");
    drawProgress(QString::number(percent), ProgressText::Percent);
    const int count = std::max(1, m_count);
    m_runValue = m_row * 100 + percent - 100;
    m_runText = QString::number(std::lround(double(m_runValue) / count)) + QStringLiteral(" %");
    setCaption(QLatin1Char('(') + m_runText + QStringLiteral(") ") + appTitle());
    emit stateChanged();
}

void BatchConverter::tick()
{
    ++m_elapsed;
    // elapsed / done * (length - done), counted from the range start when the item has one.
    const double start = std::max(0.0, m_job.startFrom);
    double length = m_sourceLength - start;
    if (m_job.length > 0)
        length = std::min(length, m_job.length);
    const double done = m_position - start;
    qint64 left = 0;
    if (done > 0)
        left = std::max<qint64>(0, std::llround(m_elapsed / done * (length - done)));
    m_timeLeft = QStringLiteral("Time Left: ") + secondsToTimeText(left);
    emit stateChanged();
}

void BatchConverter::endRun()
{
    m_timer.stop();
    m_timeLeft = QStringLiteral("Time Left: ") + QStringLiteral("0:00:00");
    emit restoreRequested();
    if (!m_aborted && !runFailed())
        log(QStringLiteral(" - Done."));

    m_running = false;
    m_converting = false;
    m_opening = false;
    const bool aborted = m_aborted;
    const bool failed = runFailed();
    m_progressCurrent = QStringLiteral("Ready");
    setCaption(appTitle());
    emit runningChanged(false);
    if (aborted)
        m_progressCurrent = QStringLiteral("Aborted");
    emit stateChanged();

    if (!aborted && m_runEndEvents) {
        EndOfRunChoices choices = m_endChoices;
        choices.destinationFolder = m_destination;
        doEndEvents(choices, RunOutcome{aborted, failed});
    }
    emit runFinished(aborted, failed);
}

bool BatchConverter::abort()
{
    if (!m_running)
        return false;
    const QString question = QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '));
    if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    abortNow();
    return true;
}

void BatchConverter::abortNow()
{
    if (!m_running || m_aborted)
        return;
    m_aborted = true;
    log(QStringLiteral("Aborted"));
    m_engine->abort();
    m_timer.stop();
    setCaption(appTitle());
    emit abortRequested();
    emit stateChanged();
}

} // namespace qm
