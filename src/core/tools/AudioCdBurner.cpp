/*
 * Converts each listed item, one at a time, into a 44.1 kHz stereo WAV in a "tmpcd" subfolder of
 * the base folder through a ConversionEngine, then adds the WAV files as tracks to a CdBurner and
 * burns them to the selected drive. Control passes through signals: start, convertNextTrack, a
 * background source open, onSourceOpened, the conversion, onEngineDone and doneHandling, which
 * queues the next convertNextTrack. After the last item, endConversion adds the tracks and
 * burnDisk starts the burn, which ends in onBurnFinished or onBurnError and then endBurn. The
 * m_running, m_opening, m_converting and m_burning flags gate each handler, so late signals from a
 * finished stage are dropped. Everything shown lives in m_shown and is announced with
 * stateChanged.
 */
#include "core/tools/AudioCdBurner.h"

#include "core/common/Dialogs.h"
#include "core/common/EditionProfile.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/TimeText.h"
#include "core/conversion/ConversionEngine.h"
#include "core/conversion/ConversionJob.h"
#include "core/conversion/ConversionLog.h"
#include "core/conversion/EngineErrorReport.h"
#include "core/conversion/RunFailedFlag.h"
#include "core/conversion/RunQuestions.h"
#include "core/conversion/TimeLeft.h"
#include "core/tools/CdBurner.h"
#include "core/tools/CdBurnerWaveFile.h"
#include "core/tools/VideoJoinerNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

const QString kCannotConvert =
    QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
const QString kOpenError = QStringLiteral("Error opening the source file.");
const QString kReady = QStringLiteral("Ready.");
// The disc limit used by both the size check and its text.
constexpr int kDiscMinutes = 80;
// Bytes of CD audio a second as the capacity display counts them.
constexpr double kCapacityBytesPerSecond = 153535;
// KB/s of single speed, for the "(10x)" of a speed entry.
constexpr int kSingleSpeedKBs = 176;
constexpr qint64 kDataSectorBytes = 2048;

// For example, totalText(2, 5) gives "Total (2/5)".
QString totalText(int item, int count)
{
    return QStringLiteral("Total (%1/%2)").arg(item).arg(count);
}

QString percentText(int percent) { return QString::number(percent) + QStringLiteral(" %"); }

// WAV, 44100 Hz, stereo, no video; everything else as the format's default.
ScenarioRecord cdAudioSettings()
{
    ScenarioRecord s;
    // Every field first gets a neutral value by its kind: "-1" for text fields and "As Default"
    // for the others. The CD-specific fields are then overwritten.
    for (ScenarioField field : allScenarioFields())
        s.setValue(field, scenarioFieldKindOf(field) == ScenarioFieldKind::Text
                              ? QStringLiteral("-1")
                              : QStringLiteral("As Default"));
    s.manualRes = 0;
    s.prefix = QStringLiteral("[file_name]");
    s.convertTo = QStringLiteral("WAV - Waveform Audio Format");
    s.videoCodec = QStringLiteral("Empty");
    s.audioSample = QStringLiteral("44.1 KHz (CD)");
    s.audioSampleHz = QStringLiteral("44100");
    s.audioChannels = QStringLiteral("Stereo");
    return s;
}

} // namespace

CdDataSize cdDataSize(qint64 totalSeconds, int itemCount)
{
    CdDataSize size;
    // Example: 4830 s is 80.5 minutes, which shows as 81 and is too big. 4790 s is 79.83 minutes,
    // which shows as 80 and fits.
    const double minutes = double(totalSeconds) / 60.0;
    size.minutes = int(std::lround(minutes));
    // The bar value stays within 0..kBarMaximum even when the minutes go past it.
    size.barValue = std::clamp(size.minutes, 0, CdDataSize::kBarMaximum);
    // The check uses the unrounded minutes, so 80.4 minutes is too big although it displays as
    // "80".
    size.tooBig = minutes > kDiscMinutes;
    size.text =
        size.tooBig
            ? QStringLiteral("Data is to big (more then 80 min). Please remove some tracks.")
            : QStringLiteral("Data Size: %1 files, %2 Min / %3 Min.")
                  .arg(itemCount)
                  .arg(size.minutes)
                  .arg(kDiscMinutes);
    return size;
}

QString cdSpeedText(int speedKBs)
{
    if (speedKBs == CdBurner::kFastestSpeed)
        return QStringLiteral("Max.");
    // Integer division: 1764 gives "1764 KB/s (10x)", and 1800 also gives "(10x)".
    return QStringLiteral("%1 KB/s (%2x)").arg(speedKBs).arg(speedKBs / kSingleSpeedKBs);
}

QString cdCapacityText(qint64 bytes)
{
    // The number of minutes is rounded to the nearest whole minute.
    return QString::number(std::lround(double(bytes) / kCapacityBytesPerSecond / 60.0)) +
           QStringLiteral(" Min");
}

QString cdDriveKey(const QString &driveName)
{
    const qsizetype colon = driveName.indexOf(QLatin1Char(':'));
    // For example, "E: Writer" gives "E". A name with no colon, or with the colon first, gives its
    // first character, and an empty name gives an empty key, which means no drive.
    return colon > 0 ? driveName.left(colon) : driveName.left(1);
}

AudioCdBurner::AudioCdBurner(CdBurner *burner, QObject *parent)
    : QObject(parent), m_burner(burner), m_engine(std::make_unique<ConversionEngine>()),
      m_settings(cdAudioSettings()), m_caption(appTitle())
{
    // Ticks once a second while a run lasts, feeding the time-left display.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AudioCdBurner::tick);
    connect(m_engine.get(), &ConversionEngine::progress, this, &AudioCdBurner::onProgress);
    connect(m_engine.get(), &ConversionEngine::done, this, &AudioCdBurner::onEngineDone);
    connect(m_engine.get(), &ConversionEngine::error, this, &AudioCdBurner::onEngineError);
    connect(m_engine.get(), &ConversionEngine::sourceOpened, this, &AudioCdBurner::onSourceOpened);
    // The burner's signals are handled only while m_burning is set.
    connect(m_burner, &CdBurner::burnProgress, this, &AudioCdBurner::onBurnProgress);
    connect(m_burner, &CdBurner::closingSession, this,
            [this] { onBurnStep(QStringLiteral("Closing session...")); });
    connect(m_burner, &CdBurner::closingTrack, this,
            [this] { onBurnStep(QStringLiteral("Closing track...")); });
    connect(m_burner, &CdBurner::cachingTrack, this,
            [this] { onBurnStep(QStringLiteral("Caching track...")); });
    connect(m_burner, &CdBurner::writingTrack, this,
            [this] { onBurnStep(QStringLiteral("Writing track...")); });
    connect(m_burner, &CdBurner::burnFinished, this, &AudioCdBurner::onBurnFinished);
    connect(m_burner, &CdBurner::burnError, this, &AudioCdBurner::onBurnError);
    m_shown.progressCurrent = kReady;
    m_shown.progressTotal = totalText(0, 0);
    // The burner shows no estimate: the time left stays at its end text through the run.
    m_shown.timeLeft = timeLeftAtEndText();
}

AudioCdBurner::~AudioCdBurner()
{
    // Disconnecting before shutdown keeps signals sent while the engine stops from reaching this
    // object's handlers during destruction.
    m_burner->disconnect(this);
    m_engine->disconnect(this);
    m_engine->shutdown();
}

void AudioCdBurner::log(const QString &text) { emit logAppended(appendLogLine(m_log, text)); }

void AudioCdBurner::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

void AudioCdBurner::setBaseFolder(const QString &folder)
{
    // The trailing slash lets tempFolder() and the image default append names directly.
    m_baseFolder = withTrailingSlash(folder);
}

QString AudioCdBurner::tempFolder() const { return m_baseFolder + QStringLiteral("tmpcd/"); }

QString AudioCdBurner::wavPath(int item) const
{
    // Only the name is lower case: the folders are the user's and keep their spelling.
    const auto nameOf = [this](int i) { return m_items.at(i - 1).displayName.toLower(); };
    const QString name = nameOf(item);
    // Two items of one list with the same name (from two folders, or one file twice) each get a
    // file of their own, so no track is ever burnt with another item's sound.
    for (int earlier = 1; earlier < item; ++earlier) {
        if (nameOf(earlier) == name)
            return tempFolder() + name + QStringLiteral(" (%1).wav").arg(item);
    }
    return tempFolder() + name + QStringLiteral(".wav");
}

void AudioCdBurner::clearTempFolder() const
{
    // Only the WAV files the burner wrote: "tmpcd" may hold files of the user's own. The
    // folder goes when nothing else is left in it.
    for (const QString &path : std::as_const(m_madeFiles))
        QFile::remove(path);
    m_madeFiles.clear();
    // QDir::rmdir removes only an empty folder, so the user's own files keep it in place.
    QDir().rmdir(tempFolder());
}

void AudioCdBurner::load()
{
    log(QStringLiteral("Loading properties..."));
    if (!isFolder(tempFolder()))
        createFolderPath(tempFolder());
    m_driveNames.clear();
    const int count = m_burner->driveCount();
    // Drive numbers are 1-based.
    for (int number = 1; number <= count; ++number)
        m_driveNames << m_burner->driveName(number);
    emit drivesChanged();
    // The first drive is selected by default. With no drives, -1 puts the object into the "No CD
    // writer" state.
    selectDrive(m_driveNames.isEmpty() ? -1 : 0);
    m_shown.progressTotal = totalText(0, itemCount());
    log(QStringLiteral("Ready."));
    log(QString::number(itemCount()) + QStringLiteral(" items to convert."));
    emit stateChanged();
}

QString AudioCdBurner::driveKey() const
{
    return m_drive >= 0 && m_drive < m_driveNames.size() ? cdDriveKey(m_driveNames.at(m_drive))
                                                         : QString();
}

void AudioCdBurner::selectDrive(int index)
{
    // An out-of-range index becomes -1, meaning no drive.
    m_drive = index >= 0 && index < m_driveNames.size() ? index : -1;
    m_speeds.clear();
    const QString key = driveKey();
    // Without a drive, only the fastest entry is offered.
    if (key.isEmpty()) {
        m_speeds << qMakePair(cdSpeedText(CdBurner::kFastestSpeed), CdBurner::kFastestSpeed);
        m_speed = 0;
        m_diskSize.clear();
        m_diskCapacity.clear();
        m_diskState = QStringLiteral("No CD writer was found.");
        m_diskStateOk = false;
        emit drivesChanged();
        emit stateChanged();
        return;
    }
    const int count = m_burner->speedCount(key);
    for (int number = 1; number <= count; ++number) {
        const int speed = m_burner->speedAt(number);
        m_speeds << qMakePair(cdSpeedText(speed), speed);
    }
    // The fastest entry is always last and is selected by default.
    m_speeds << qMakePair(cdSpeedText(CdBurner::kFastestSpeed), CdBurner::kFastestSpeed);
    m_speed = int(m_speeds.size()) - 1;
    m_diskSize = QString::number(m_burner->diskSize(key));
    // The drive counts the audio bytes of 2352-byte sectors; the minutes shown count the 2048
    // bytes a data sector holds, so a blank 80-minute disc shows "80 Min".
    m_diskCapacity =
        cdCapacityText(m_burner->diskCapacity(key) * kDataSectorBytes / kCdSectorBytes);
    const QString state = m_burner->diskState(key);
    // An empty state text means the disc is ready.
    m_diskStateOk = state.isEmpty();
    m_diskState = m_diskStateOk ? QStringLiteral("OK - Ready to be burn.") : state;
    emit drivesChanged();
    emit stateChanged();
}

void AudioCdBurner::selectSpeed(int index)
{
    // An out-of-range index keeps the previous choice.
    if (index >= 0 && index < m_speeds.size())
        m_speed = index;
}

void AudioCdBurner::openTray()
{
    if (!driveKey().isEmpty())
        m_burner->openTray(driveKey());
}

void AudioCdBurner::closeTray()
{
    if (!driveKey().isEmpty())
        m_burner->closeTray(driveKey());
}

bool AudioCdBurner::chooseImagePath()
{
    // The image place is asked for once per object; later runs reuse it without asking.
    if (!m_imagePath.isEmpty())
        return true;
    FileDialogSettings &settings = fileDialogSettings();
    settings.filter = {{QStringLiteral("CUE sheet (*.cue)"), QStringLiteral("*.cue")}};
    settings.title = QStringLiteral("Save the disc image as");
    settings.defaultExtension = QStringLiteral("cue");
    const FileDialogResult r = dialogs().showSaveFileDialog(
        m_baseFolder + QStringLiteral("Audio CD.cue"), DialogCentre::Owner);
    // Cancelling, or choosing no name, stops start() before anything runs.
    if (r.cancelled || r.fileNames.isEmpty() || r.fileNames.first().isEmpty())
        return false;
    const QString path = r.fileNames.first();
    // Declining to overwrite also stops start().
    if (QFileInfo::exists(path) &&
        prompt().ask(QStringLiteral("The file ") + path +
                         QStringLiteral(" is already exists, overwrite it?"),
                     PromptButtons::YesNo) != PromptAnswer::Yes)
        return false;
    m_imagePath = path;
    return true;
}

bool AudioCdBurner::start()
{
    // A second start while a run is in progress is refused.
    if (m_running)
        return false;
    // Start hides the error link of an earlier run, also when no image place is chosen.
    m_shown.errorLink = false;
    emit stateChanged();
    const QString key = driveKey();
    // Only a drive that writes an image file asks for a place to put it.
    if (!key.isEmpty() && m_burner->writesImage(key)) {
        if (!chooseImagePath())
            return false;
        m_burner->setImagePath(m_imagePath);
    }
    m_messageShown = false;
    setRunFailed(false);
    // m_current is the 1-based item being converted; a value past the count ends the conversion
    // stage.
    m_current = 1;
    m_shown.progressTotal = totalText(1, itemCount());
    m_running = true;
    m_cancelled = false;
    m_burnSucceeded = false;
    m_lastTrack = 0;
    m_shown.itemValue = 0;
    m_shown.itemText = percentText(0);
    m_shown.runValue = 0;
    m_shown.runText = percentText(0);
    if (!isFolder(tempFolder()))
        createFolderPath(tempFolder());
    emit runningChanged(true);
    emit stateChanged();
    // The first item starts inside start() itself; every later item is queued from doneHandling.
    convertNextTrack();
    return true;
}

AudioCdBurner::Answer AudioCdBurner::askOverwrite(const QString &path)
{
    // No existing file or Yes gives Go, No gives Keep, and any other answer gives Cancel.
    if (!fileExists(path))
        return Answer::Go;
    const PromptAnswer answer = askOverwriteOutput(path);
    if (answer == PromptAnswer::Yes)
        return Answer::Go;
    return answer == PromptAnswer::No ? Answer::Keep : Answer::Cancel;
}

void AudioCdBurner::showItemProgress(int item, const QString &text, bool percent)
{
    if (item >= 1 && item <= itemCount())
        emit itemProgress(m_items.at(item - 1).id, item, text, percent);
}

engine::Job AudioCdBurner::wavJob(int item) const
{
    engine::Job job = makeJob(m_settings, m_items.at(item - 1), tempFolder(), item).job;
    job.destination = wavPath(item).toStdString();
    return job;
}

void AudioCdBurner::convertNextTrack()
{
    const int count = itemCount();
    // Each item adds 100 to the run bar, so 3 items give 300. The maximum is at least 1 when the
    // list is empty.
    m_shown.runMax = std::max(1, count * 100);
    // An empty list, or a cancel, goes straight on to endConversion.
    if (m_current > count || m_cancelled) {
        endConversion();
        return;
    }
    m_shown.progressTotal = totalText(m_current, count);
    m_shown.progressCurrent = QStringLiteral("Preparing...");
    m_shown.itemValue = 0;
    m_shown.itemText = percentText(0);
    showItemProgress(m_current, QStringLiteral("Preparing..."), false);
    emit stateChanged();

    m_job = wavJob(m_current);
    switch (askOverwrite(wavPath(m_current))) {
    case Answer::Keep: // the WAV file of an earlier run is burnt as it is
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
    log(QStringLiteral(" - Opening ") + getFileNameFromPath(m_items.at(m_current - 1).sourcePath));
    // m_opening ties the next sourceOpened result to this request; a result that arrives while it
    // is clear is dropped.
    m_opening = true;
    m_engine->openSourceInBackground(m_items.at(m_current - 1).sourcePath);
}

void AudioCdBurner::onSourceOpened(int result)
{
    if (!m_opening)
        return;
    m_opening = false;
    // A run ended by stopRun or endBurn while the open was pending ignores the opened source.
    if (!m_running)
        return;
    if (m_cancelled) {
        doneHandling(false);
        return;
    }
    if (result != 0) {
        prompt().tell(kOpenError);
        log(kOpenError);
        showItemProgress(m_current, kOpenError, false);
        // Nothing is burnt without this item; Start can be used again.
        setRunFailed(true);
        // The run ends without burning; WAV files already made stay in place.
        stopRun(kOpenError);
        return;
    }
    m_shown.progressCurrent =
        QStringLiteral("Converting - ") +
        shortenedFileName(getFileNameFromPath(m_items.at(m_current - 1).sourcePath));
    log(QStringLiteral(" - Start convert..."));
    m_timer.start();
    m_elapsed = 1;
    m_position = 0;
    m_sourceLength = m_engine->sourceLength().toInt();
    // The file is recorded when its conversion starts, so clearTempFolder() removes it even if the
    // conversion fails.
    m_madeFiles.insert(QString::fromStdString(m_job.destination));
    m_converting = true;
    m_engine->startConvert(m_job);
    emit stateChanged();
}

void AudioCdBurner::onProgress(int percent, double position, double fps)
{
    // Reports of 0 percent are skipped and leave the display as it is.
    if (!m_converting || percent == 0)
        return;
    m_position = position;
    m_shown.fps = QStringLiteral("FPS:") + QString::number(fps);
    m_shown.itemValue = percent;
    m_shown.itemText = percentText(percent);
    // Example: item 2 of 4 at 50 percent gives runValue 150, and 150 / 4 = 37.5 rounds to "38 %".
    m_shown.runValue = (m_current - 1) * 100 + percent;
    m_shown.runText =
        percentText(int(std::lround(double(m_shown.runValue) / std::max(1, itemCount()))));
    showItemProgress(m_current, QString::number(percent), true);
    setCaption(QLatin1Char('(') + m_shown.runText + QStringLiteral(") ") + appTitle());
    emit stateChanged();
}

void AudioCdBurner::onEngineDone()
{
    if (!m_converting)
        return;
    m_converting = false;
    // An empty destination file means the conversion produced no output.
    doneHandling(m_engine->destinationFile().isEmpty());
}

void AudioCdBurner::doneHandling(bool outputMissing)
{
    m_shown.timeLeft = timeLeftAtEndText();
    const int item = m_current;
    // The counter moves on first, so the queued convertNextTrack takes the next item. A failed
    // item does not stop the run.
    ++m_current;
    m_timer.stop();
    // A failed item keeps the error its cell shows.
    if (m_cancelled || !outputMissing)
        showItemProgress(item, m_cancelled ? QStringLiteral("Aborted.") : QStringLiteral("Done."),
                         false);
    if (outputMissing && !m_cancelled) {
        m_shown.errorLink = true;
        setRunFailed(true);
        m_shown.progressCurrent = kCannotConvert;
        log(kCannotConvert);
    }
    // "Success." is logged only while no item of the run has failed, so after one failure later
    // items log nothing.
    if (!m_cancelled && !runFailed())
        log(QStringLiteral(" - Success."));
    emit stateChanged();
    // Queued, so the next item starts after the current signal handler returns instead of nesting
    // inside the engine's signal.
    QMetaObject::invokeMethod(this, &AudioCdBurner::convertNextTrack, Qt::QueuedConnection);
}

void AudioCdBurner::onEngineError(int code, const QString &message)
{
    // Errors during the burn are not handled here; burn errors arrive through onBurnError.
    if (!m_running || m_burning)
        return;
    // An ignored error neither stops the timer nor marks the run as failed.
    if (EngineErrorReport::ignored(code, message))
        return;
    m_timer.stop();
    setRunFailed(true);
    const EngineErrorReport report(code, message);
    m_shown.progressCurrent = report.currentText();
    log(report.logText());
    report.writeLastError();
    showItemProgress(m_current, QStringLiteral("Conversion Error (") + QString::number(code) + ')',
                     false);
    emit stateChanged();
    // m_messageShown is reset in start(), so at most one error message is shown per run.
    report.tellOnce(m_messageShown);
}

void AudioCdBurner::endConversion()
{
    m_timer.stop();
    m_shown.timeLeft = timeLeftAtEndText();
    emit restoreRequested();
    if (!m_cancelled && !runFailed())
        log(QStringLiteral(" - Done."));
    setCaption(appTitle());
    // Only a cancelled run removes its WAV files; otherwise they stay for the burn and for later
    // runs.
    if (m_cancelled) {
        clearTempFolder();
        stopRun(QStringLiteral("Aborted"));
        return;
    }
    m_shown.progressCurrent = kReady;
    m_burner->clearTracks();
    m_trackItems.clear();
    // Every item is offered as a track, including items kept from an earlier run or whose
    // conversion failed. An item that addTrack refuses is logged and left out of m_trackItems.
    for (int item = 1; item <= itemCount(); ++item) {
        // The tags as the conversion wrote them: the placeholders filled in.
        const engine::Job job = wavJob(item);
        if (m_burner->addTrack(wavPath(item), QString::fromStdString(job.tagTitle),
                               QString::fromStdString(job.tagAuthor)))
            m_trackItems << item;
        else
            log(QStringLiteral("Cannot add ") + wavPath(item));
    }
    burnDisk();
}

void AudioCdBurner::burnDisk()
{
    const int tracks = m_burner->trackCount();
    // With no tracks added, the run stops without asking the drive.
    if (tracks == 0) {
        prompt().tell(QStringLiteral("Nothing to burn."));
        log(QStringLiteral("Nothing to burn."));
        stopRun(kReady);
        return;
    }
    m_burnKey = driveKey();
    // Never on a guess: a drive that is gone, or a disc that cannot take the tracks, is said
    // before anything is written; the WAV files stay for another try.
    const QString state = m_burnKey.isEmpty() ? QStringLiteral("No CD writer was found.")
                                              : m_burner->diskState(m_burnKey);
    if (!state.isEmpty()) {
        const QString text = QStringLiteral("Cannot burn: ") + state;
        log(text);
        prompt().tell(text);
        setRunFailed(true);
        stopRun(text);
        return;
    }
    m_shown.runMax = tracks;
    m_shown.runValue = 0;
    m_shown.runText = QStringLiteral("0/%1").arg(tracks);
    m_burner->setBurnFlag(true);
    m_burning = true;
    emit burningChanged(true);
    m_shown.progressTotal = QStringLiteral("Burning... please wait.");
    log(QStringLiteral(" - Start burning %1 tracks...").arg(tracks));
    emit stateChanged();
    // An invalid speed index falls back to the fastest speed.
    const int speed = m_speed >= 0 && m_speed < m_speeds.size() ? m_speeds.at(m_speed).second
                                                                : CdBurner::kFastestSpeed;
    m_burner->burn(m_burnKey, speed);
}

void AudioCdBurner::onBurnProgress(int percent, int track)
{
    if (!m_burning)
        return;
    m_shown.itemValue = std::clamp(percent, 0, 100);
    m_shown.itemText = percentText(m_shown.itemValue);
    // When the burner moves to a new track, the item of the previous track is marked "Burnt.". For
    // example, when track 2 starts, track 1's item is marked and m_lastTrack becomes 2.
    if (track != m_lastTrack) {
        m_shown.progressCurrent =
            QStringLiteral("Files: %1/%2").arg(m_lastTrack + 1).arg(itemCount());
        if (m_lastTrack >= 1 && m_lastTrack <= m_trackItems.size())
            showItemProgress(m_trackItems.at(m_lastTrack - 1), QStringLiteral("Burnt."), false);
        m_lastTrack = track;
    }
    if (track >= 1 && track <= m_trackItems.size()) {
        showItemProgress(m_trackItems.at(track - 1), QString::number(m_shown.itemValue), true);
        // The run bar counts finished tracks against runMax, which burnDisk set to the track
        // count.
        m_shown.runValue = track - 1;
        m_shown.runText = QStringLiteral("%1/%2").arg(track).arg(m_trackItems.size());
    }
    emit stateChanged();
}

void AudioCdBurner::onBurnStep(const QString &text)
{
    if (!m_burning)
        return;
    m_shown.progressCurrent = text;
    log(text);
    emit stateChanged();
}

void AudioCdBurner::onBurnFinished()
{
    if (!m_burning)
        return;
    m_shown.runValue = m_shown.runMax;
    m_shown.runText = QStringLiteral("%1/%1").arg(m_trackItems.size());
    m_shown.itemValue = 100;
    m_shown.itemText = percentText(100);
    // Marks the current track and every later one as burnt, including tracks that never reported
    // progress; max(1, ...) covers a burn that reported none.
    for (int track = std::max(1, m_lastTrack); track <= m_trackItems.size(); ++track)
        showItemProgress(m_trackItems.at(track - 1), QStringLiteral("Burnt."), false);
    m_shown.progressCurrent = QStringLiteral("Finished.");
    log(QStringLiteral("Finished."));
    m_burnSucceeded = true;
    // The tray opens after a successful burn, before the end-of-run events.
    m_burner->openTray(m_burnKey);
    endBurn();
}

void AudioCdBurner::onBurnError(int code, const QString &text)
{
    if (!m_burning)
        return;
    // An abort the user asked for is not a failure; any other error, or Aborted without a cancel,
    // fails the run.
    if (code == CdBurner::Aborted && m_cancelled) {
        m_shown.progressCurrent = QStringLiteral("Aborted");
    } else {
        setRunFailed(true);
        m_shown.progressCurrent =
            QStringLiteral("Error:") + text + '(' + QString::number(code) + ')';
        log(m_shown.progressCurrent);
        if (m_lastTrack >= 1 && m_lastTrack <= m_trackItems.size())
            showItemProgress(m_trackItems.at(m_lastTrack - 1),
                             QStringLiteral("Burn Error (") + QString::number(code) + ')', false);
    }
    endBurn();
}

void AudioCdBurner::endBurn()
{
    m_burning = false;
    m_running = false;
    m_shown.progressTotal = kReady;
    const bool aborted = m_cancelled;
    const bool failed = runFailed();
    emit burningChanged(false);
    emit runningChanged(false);
    emit stateChanged();
    // End-of-run events happen only after a successful, not-aborted burn, and only when
    // m_runEndEvents is set.
    if (m_burnSucceeded && !aborted && m_runEndEvents) {
        EndOfRunChoices choices = m_endChoices;
        const QString key = m_burnKey;
        CdBurner *burner = m_burner;
        // The action captures the burner and drive key by value, not this object.
        choices.secondBoxAction = [burner, key] { burner->openTray(key); };
        doEndEvents(choices, RunOutcome{aborted, failed});
    }
    // The run counts as failed also when the burn did not succeed.
    emit runFinished(aborted, failed || !m_burnSucceeded);
}

// Ends a run before or instead of the burn: Start can be used again.
void AudioCdBurner::stopRun(const QString &text)
{
    m_timer.stop();
    m_running = false;
    // Clearing these flags makes late engine signals for this run be dropped.
    m_opening = m_converting = false;
    m_shown.progressCurrent = text;
    setCaption(appTitle());
    emit runningChanged(false);
    emit stateChanged();
    // A run that ends here always reports failure.
    emit runFinished(m_cancelled, true);
}

bool AudioCdBurner::abort()
{
    if (!m_running)
        return false;
    if (!confirmAbortOperation())
        return false;
    abortNow();
    return true;
}

void AudioCdBurner::abortNow()
{
    // A second abort, or an abort with no run in progress, does nothing.
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    log(QStringLiteral("Aborted"));
    // Only the stage in progress is told to stop. Its own end handler, such as onBurnError with
    // Aborted or onEngineDone with m_cancelled set, finishes the run.
    if (m_burning)
        m_burner->abortBurn();
    else
        m_engine->abort();
    m_timer.stop();
    setCaption(appTitle());
    emit abortRequested();
    emit stateChanged();
}

void AudioCdBurner::tick()
{
    ++m_elapsed;
    // The conversion of the current item is estimated as the joiner does; the burn itself
    // reports no position to estimate from.
    m_shown.timeLeft = m_converting
                           ? qm::timeLeftText(secondsLeft(m_elapsed, m_position, m_sourceLength))
                           : timeLeftAtEndText();
    emit stateChanged();
}

} // namespace qm
