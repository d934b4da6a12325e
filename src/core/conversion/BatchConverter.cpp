#include "core/conversion/BatchConverter.h"

#include "core/common/EditionProfile.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/common/TimeText.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/OutputName.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/items/ItemsModel.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioStore.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

const QString kCannotConvert =
    QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
const QString kOpenError = QStringLiteral("Error opening the source file.");
const QString kNotConverted = QStringLiteral("Not converted.");

// Range numbers round to the nearest whole number, halves to the even one (2.5 gives 2, 3.5
// gives 4), whatever rounding mode the process runs in.
double RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction != 0.5)
        return std::round(value);
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// True when both paths name the same file (also through links or another spelling).
bool SameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The file identity of a path (through links); false when it cannot be read.
bool FileIdentity(const QString &path, QPair<quint64, quint64> &id)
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
    if (!FileIdentity(path, id))
        return false;
    // Rows may be added or removed while a run goes on: the identities are read anew then.
    const int rows = itemCount();
    if (rows != m_sourceIdsRows) {
        m_sourceIds.clear();
        for (int row = 0; row < rows; ++row) {
            QPair<quint64, quint64> source;
            if (FileIdentity(m_items->text(row, COL_SOURCE), source))
                m_sourceIds.insert(source);
        }
        m_sourceIdsRows = rows;
    }
    return m_sourceIds.contains(id);
}

BatchConverter::BatchConverter(QObject *parent)
    : QObject(parent), m_engine(std::make_unique<ConversionEngine>()), m_caption(AppTitle())
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &BatchConverter::tick);
    connect(m_engine.get(), &ConversionEngine::Progress, this, &BatchConverter::onProgress);
    connect(m_engine.get(), &ConversionEngine::Done, this, &BatchConverter::onDone);
    connect(m_engine.get(), &ConversionEngine::Error, this, &BatchConverter::onError);
}

BatchConverter::~BatchConverter()
{
    m_engine->disconnect(this);
    m_engine->Shutdown();
}

ScenarioEditorModel *BatchConverter::scenarioEditor()
{
    if (m_editor)
        return m_editor;
    if (ScenarioEditorModel *programEditor = ::qm::scenarioEditor())
        return programEditor;
    if (!m_ownEditor)
        m_ownEditor = std::make_unique<ScenarioEditorModel>();
    return m_ownEditor.get();
}

int BatchConverter::itemCount() const { return m_items ? m_items->rowCount() : 0; }

QString BatchConverter::totalText(int row, int count)
{
    return QStringLiteral("Total (%1/%2)").arg(row).arg(count);
}

void BatchConverter::Log(const QString &text)
{
    const QString line = LogLine(text);
    m_log += line;
    emit logAppended(line);
}

QString BatchConverter::cell(int column) const
{
    return m_items ? m_items->text(m_row - 1, column) : QString();
}

void BatchConverter::drawProgress(const QString &text, bool percent)
{
    if (m_items)
        m_items->DrowProgress(m_row - 1, text, percent);
}

void BatchConverter::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

bool BatchConverter::Start()
{
    if (m_running)
        return false;
    if (!m_destination.endsWith(QLatin1Char('/')))
        m_destination += QLatin1Char('/');
    m_errorBoxShown = false;
    emit stateChanged();

    if (!IsFolder(m_destination)) {
        const QString question = QStringLiteral("The folder ") + m_destination +
                                 QStringLiteral(" not exist.\r\nWould you like to create it?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
        if (CreateFolderPath(m_destination) != 0) {
            prompt().tell(QStringLiteral("The path: ") + m_destination +
                          QStringLiteral(" cannot be created."));
            return false;
        }
    }

    // A Scenario deleted since the list was filled: never run with the settings left over from
    // another one.
    const auto scenarioMissing = [this] {
        prompt().tell(QStringLiteral("The Scenario '") + m_scenarioName +
                      QStringLiteral("' cannot be found. Choose another Scenario."));
        return false;
    };
    if (!m_scenarioName.isEmpty() && !ScenarioExists(m_scenarioName))
        return scenarioMissing();

    emit scenarioMadeDefault();

    ScenarioEditorModel *editor = scenarioEditor();
    if (!m_scenarioName.isEmpty() && !editor->handOver(m_scenarioName, false))
        return scenarioMissing();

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
    m_sourceIdsRows = -1;
    emit runningChanged(true);

    const ScenarioRecord settings = editor->record();
    WriteScenarioSettings(settings, *m_engine);
    m_nameTemplate = m_templateOverride.isEmpty() ? settings.Prefix : m_templateOverride;
    m_convertToEntry = settings.ConvertTo;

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
    m_count = itemCount();
    m_runMax = std::max(1, m_count * 100);
    if (m_row > m_count || m_aborted) {
        endRun();
        return;
    }

    m_itemErrorCell.clear();
    m_progressTotal = totalText(m_row, m_count);
    m_progressCurrent = QStringLiteral("Preparing...");
    drawProgress(m_progressCurrent, false);
    m_itemValue = 0;
    m_itemText = QStringLiteral("0 %");
    emit stateChanged();

    const QString source = cell(COL_SOURCE);
    const QString display = cell(ColFile);
    const QString templateName =
        OutputFileName(m_nameTemplate, m_row, display, m_convertToEntry, source);
    m_currentOutput = m_destination + templateName;

    if (templateName.isEmpty()) {
        Log(QStringLiteral(" - Not converted: the name template gives no file name for ") +
            display);
        prompt().tell(QStringLiteral("The name template of the Scenario gives no file name for ") +
                      display + QStringLiteral(".\r\n\r\nChoose another name template."));
        failItem(kNotConverted);
        return;
    }

    // Two items of one run never share an output: the later one gets a numbered name.
    const QString name = DistinctOutputName(templateName, m_usedNames);
    m_usedNames.insert(name);
    if (name != templateName)
        Log(QStringLiteral(" - The output name ") + templateName +
            QStringLiteral(" is taken by an earlier item; writing ") + name);
    const QString output = m_destination + name;
    m_currentOutput = output;

    // Only a file the user agreed to overwrite is ever replaced; any other file found at the
    // end (one another program wrote meanwhile) is kept and the item fails.
    engine::ExistingDestination existing = engine::ExistingDestination::Keep;
    if (FileExists(output)) {
        // Writing over the item's own source would destroy it: refuse the item.
        if (SameFile(output, source)) {
            Log(QStringLiteral(" - Not converted: the output file is the source file ") + source);
            prompt().tell(QStringLiteral("The output file is the source file itself:\r\n") +
                          source +
                          QStringLiteral("\r\n\r\nChoose another destination folder or name "
                                         "template; this file was not converted."));
            failItem(kNotConverted);
            return;
        }
        // So would writing over the source of another item (a.mp4 to a.avi beside a.avi).
        if (isSourceOfRun(output)) {
            Log(QStringLiteral(" - Not converted: the output file is the source of another item ") +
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
            finishItem(true, true);
            return;
        case PromptAnswer::Yes:
            existing = engine::ExistingDestination::Replace;
            break;
        default:
            m_aborted = true;
            finishItem(true, true);
            return;
        }
        if (m_aborted) { // Abort came while the question was open
            finishItem(true, true);
            return;
        }
    }

    m_engine->setDestinationFile(output);
    m_engine->setExistingDestination(existing);
    m_itemValue = 0;
    Log(QStringLiteral(" - Opening ") + GetFileNameFromPath(source));

    if (m_engine->OpenSource(source) != 0) {
        prompt().tell(kOpenError);
        Log(kOpenError);
        // No conversion starts, so no Done follows: the run goes on with the next item.
        failItem(kOpenError);
        return;
    }

    m_sourceLength = m_engine->SourceLength().toInt();
    m_engine->setSourceFile(source);

    QString shownName = GetFileNameFromPath(source);
    if (shownName.size() > 50)
        shownName = shownName.left(50) + QStringLiteral("...");
    m_progressCurrent = QStringLiteral("Converting - ") + shownName;

    if (cell(COL_RANGE_ALL) == QLatin1String("0")) {
        if (!cell(COL_RANGE_START_TIME).isEmpty()) {
            m_engine->setStartFrom(RoundHalfEven(LeadingNumber(cell(COL_RANGE_START_TIME))));
            m_engine->setLength(RoundHalfEven(LeadingNumber(cell(COL_RANGE_LENGTH_TIME))));
        }
        if (!cell(COL_RANGE_MB).isEmpty())
            m_engine->setSizeLimitMB(RoundHalfEven(LeadingNumber(cell(COL_RANGE_MB))));
    }

    m_engine->setWriteTags(true);
    m_engine->setTagTitle(
        ExpandNameTemplate(cell(COL_TAG_TITLE), m_row, display, m_convertToEntry));
    m_engine->setTagAuthor(
        ExpandNameTemplate(cell(COL_TAG_AUTH), m_row, display, m_convertToEntry));
    m_engine->setTagComment(
        ExpandNameTemplate(cell(COL_TAG_COMMENT), m_row, display, m_convertToEntry));

    m_engine->PrepareConvert();
    Log(QStringLiteral(" - Start convert..."));
    m_timer.start();
    m_elapsed = 1;
    m_position = 0;
    m_converting = true;
    emit stateChanged();
    emit itemStarted(m_row, GetFileNameFromPath(source));
    m_engine->StartConvert();
}

void BatchConverter::failItem(const QString &cellText)
{
    m_timer.stop();
    m_timeLeft = QStringLiteral("Time Left: ") + SecondsToTimeText(0);
    drawProgress(cellText, false);
    setRunFailed(true);
    ++m_failedCount;
    const int row = m_row;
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
    finishItem(!m_engine->DestinationFile().isEmpty(), false);
}

void BatchConverter::finishItem(bool outputPresent, bool skipped)
{
    m_timeLeft = QStringLiteral("Time Left: ") + SecondsToTimeText(0);
    const bool failed = !m_aborted && (!m_itemErrorCell.isEmpty() || !outputPresent);
    QString cellText = QStringLiteral("Done.");
    if (m_aborted)
        cellText = QStringLiteral("Aborted.");
    else if (!m_itemErrorCell.isEmpty())
        cellText = m_itemErrorCell; // an engine error is not shown as "Done."
    else if (!outputPresent)
        cellText = QStringLiteral("Cannot convert.");
    drawProgress(cellText, false);
    const int row = m_row;
    ++m_row;
    m_timer.stop();

    if (!outputPresent) {
        m_errorLink = true;
        setRunFailed(true);
        m_progressCurrent = kCannotConvert;
        Log(kCannotConvert);
    }
    if (!m_aborted && !RunFailed())
        Log(QStringLiteral(" - Success."));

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
    if (code == 6 || message.contains(QLatin1String("Audio encoding failed")))
        return;
    m_timer.stop();
    setRunFailed(true);

    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    m_itemErrorCell = QStringLiteral("Conversion Error") + codeText;
    drawProgress(m_itemErrorCell, false);
    m_progressCurrent = message + codeText;

    const qsizetype crlf = message.indexOf(QLatin1String("\r\n"));
    QString firstLine = crlf < 0 ? QString() : message.left(crlf + 1);
    firstLine.remove(QStringLiteral("Error"), Qt::CaseSensitive);
    Log(firstLine + codeText);

    WriteTextFile(message, LastErrorPath());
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
    drawProgress(QString::number(percent), true);
    const int count = std::max(1, m_count);
    m_runValue = m_row * 100 + percent - 100;
    m_runText = QString::number(std::lround(double(m_runValue) / count)) + QStringLiteral(" %");
    setCaption(QLatin1Char('(') + m_runText + QStringLiteral(") ") + AppTitle());
    emit stateChanged();
}

void BatchConverter::tick()
{
    ++m_elapsed;
    // elapsed / done * (length - done), counted from the range start when the item has one.
    const double start = std::max(0.0, m_engine->StartFrom());
    double length = m_sourceLength - start;
    if (m_engine->Length() > 0)
        length = std::min(length, m_engine->Length());
    const double done = m_position - start;
    qint64 left = 0;
    if (done > 0)
        left = std::max<qint64>(0, std::llround(m_elapsed / done * (length - done)));
    m_timeLeft = QStringLiteral("Time Left: ") + SecondsToTimeText(left);
    emit stateChanged();
}

void BatchConverter::endRun()
{
    m_timer.stop();
    m_timeLeft = QStringLiteral("Time Left: ") + QStringLiteral("0:00:00");
    emit restoreRequested();
    if (!m_aborted && !RunFailed())
        Log(QStringLiteral(" - Done."));

    m_running = false;
    m_converting = false;
    const bool aborted = m_aborted;
    const bool failed = RunFailed();
    m_progressCurrent = QStringLiteral("Ready");
    setCaption(AppTitle());
    emit runningChanged(false);
    if (aborted)
        m_progressCurrent = QStringLiteral("Aborted");
    emit stateChanged();

    if (!aborted && m_runEndEvents) {
        EndOfRunChoices choices = m_endChoices;
        choices.destinationFolder = m_destination;
        DoEndEvents(choices, RunOutcome{aborted, failed});
    }
    emit runFinished(aborted, failed);
}

bool BatchConverter::Abort()
{
    if (!m_running)
        return false;
    const QString question = QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '));
    if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    AbortNow();
    return true;
}

void BatchConverter::AbortNow()
{
    if (!m_running || m_aborted)
        return;
    m_aborted = true;
    Log(QStringLiteral("Aborted"));
    m_engine->Abort();
    m_timer.stop();
    setCaption(AppTitle());
    emit abortRequested();
    emit stateChanged();
}

} // namespace qm
