#pragma once

#include "core/conversion/EndOfRun.h"
#include "core/conversion/RunDisplay.h"
#include "core/items/Item.h"
#include "core/scenarios/ScenarioRecord.h"
#include "engine/Job.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

namespace qm {

class CdBurner;
class ConversionEngine;

// What the burner window shows of the list's playing time against an 80-minute disc.
struct CdDataSize {
    int minutes = 0;     // rounded
    int barValue = 0;    // prgSize runs from 0 to kBarMaximum
    bool tooBig = false; // more than 80 minutes: the bar is red and the text bold
    QString text;        // lblDataSize
    static constexpr int kBarMaximum = 83;
};
CdDataSize cdDataSize(qint64 totalSeconds, int itemCount);

// A write speed entry: "1764 KB/s (10x)"; the fastest entry is "Max.".
QString cdSpeedText(int speedKBs);
// A disc capacity in bytes as minutes of audio: "80 Min".
QString cdCapacityText(qint64 bytes);
// The key of a drive from its display name: the text before the first ':' ("A: ..." gives "A").
QString cdDriveKey(const QString &driveName);

// The run of the Audio CD Burner: every item, in order, converted with fixed settings (WAV,
// 44100 Hz, stereo, no video) to "<base>/tmpcd/<file>.wav", then handed as tracks to the
// CdBurner and burnt on the chosen drive at the chosen speed. Every job is made by makeJob and
// runs on this object's ConversionEngine; the burner's events come back as the texts below.
//
// The WAV files stay after the run, so a failed burn can be tried again (answer No to the
// overwrite question); clearTempFolder() removes them and the folder when the window closes.
// An abort during the conversion removes them at once.
class AudioCdBurner : public QObject, public RunDisplayReadout {
    Q_OBJECT
public:
    // `burner` is not owned and must outlive this object.
    explicit AudioCdBurner(CdBurner *burner, QObject *parent = nullptr);
    ~AudioCdBurner() override;

    // --- what a run works on ---
    void setItems(const QList<Item> &items) { m_items = items; }
    int itemCount() const { return int(m_items.size()); }
    // txtToPath: the folder the temporary folder goes in.
    void setBaseFolder(const QString &folder);
    QString baseFolder() const { return m_baseFolder; }
    QString tempFolder() const;
    // The WAV file of item `item` (1-based): the temporary folder + its File cell + ".wav", the
    // name in lower case; " (item)" before ".wav" when an earlier item has the same name.
    QString wavPath(int item) const;
    void setEndOfRunChoices(const EndOfRunChoices &choices) { m_endChoices = choices; }
    void setRunEndEvents(bool on) { m_runEndEvents = on; }
    // Where the disc-image target writes its CUE sheet; asked at Start when not set.
    void setImagePath(const QString &cuePath) { m_imagePath = cuePath; }
    QString imagePath() const { return m_imagePath; }

    // --- drives ---
    // Logs "Loading properties...", makes the temporary folder, lists the drives and selects
    // the first one.
    void load();
    QStringList driveNames() const { return m_driveNames; }
    int selectedDrive() const { return m_drive; }
    QString driveKey() const;
    // Reads the speeds, disc size, capacity and state of drive `index` (0-based).
    void selectDrive(int index);
    // The speed entries of the drive, the last one "Max." (the fastest).
    QList<QPair<QString, int>> speeds() const { return m_speeds; }
    int selectedSpeed() const { return m_speed; }
    void selectSpeed(int index);
    QString diskSizeText() const { return m_diskSize; }
    QString diskCapacityText() const { return m_diskCapacity; }
    // "OK - Ready to be burn." when the disc can be burnt (stateOk), else the drive's reason.
    QString diskStateText() const { return m_diskState; }
    bool diskStateOk() const { return m_diskStateOk; }
    void openTray();
    void closeTray();

    // --- operations ---
    // Start: false when nothing started (the image target without a place for the image).
    bool start();
    // Abort: asks "Abort operation?"; on Yes stops the conversion or the burn.
    bool abort();
    void abortNow();
    void tick();
    // Deletes the WAV files and the temporary folder (when the window closes).
    void clearTempFolder() const;
    bool canClose() const { return !m_running; }
    void log(const QString &text);

    // --- run state ---
    bool isRunning() const { return m_running; }
    bool isBurning() const { return m_burning; }
    bool isCancelled() const { return m_cancelled; }
    int currentItem() const { return m_current; }
    bool burnSucceeded() const { return m_burnSucceeded; }
    ConversionEngine &engine() { return *m_engine; }

    // --- what the window shows ---
    // The progress texts and bars: RunDisplayReadout.
    QString caption() const { return m_caption; }
    QString logText() const { return m_log; }

signals:
    void stateChanged();
    void drivesChanged();
    void logAppended(const QString &line);
    void runningChanged(bool running);
    // The burn runs: every control that could start or stop something else is disabled.
    void burningChanged(bool burning);
    void captionChanged(const QString &caption);
    // The grid's progress cell of an item: a text, or a number of percent.
    void itemProgress(quint64 itemId, int item, const QString &text, bool percent);
    void restoreRequested();
    void abortRequested();
    void runFinished(bool aborted, bool failed);

private:
    enum class Answer { Go, Keep, Cancel };
    Answer askOverwrite(const QString &path);
    bool chooseImagePath();
    void setCaption(const QString &caption);
    void showItemProgress(int item, const QString &text, bool percent);
    engine::Job wavJob(int item) const;
    void convertNextTrack();
    void onSourceOpened(int result);
    void onProgress(int percent, double position, double fps);
    void onEngineDone();
    void onEngineError(int code, const QString &message);
    void doneHandling(bool outputMissing);
    void endConversion();
    void burnDisk();
    void onBurnProgress(int percent, int track);
    void onBurnStep(const QString &text);
    void onBurnFinished();
    void onBurnError(int code, const QString &text);
    void endBurn();
    void stopRun(const QString &text);

    CdBurner *m_burner;
    std::unique_ptr<ConversionEngine> m_engine;
    QList<Item> m_items;
    QString m_baseFolder;
    QString m_imagePath;
    EndOfRunChoices m_endChoices;
    bool m_runEndEvents = true;
    ScenarioRecord m_settings;

    QStringList m_driveNames;
    int m_drive = -1;
    QList<QPair<QString, int>> m_speeds;
    int m_speed = -1;
    QString m_diskSize;
    QString m_diskCapacity;
    QString m_diskState;
    bool m_diskStateOk = false;

    int m_current = 1;
    bool m_cancelled = false;
    bool m_messageShown = false;
    bool m_running = false;
    bool m_burning = false;
    bool m_burnSucceeded = false;
    bool m_opening = false;
    bool m_converting = false;
    int m_elapsed = 0;
    double m_position = 0;  // seconds of the current item converted
    int m_sourceLength = 0; // seconds of the current item
    int m_lastTrack = 0;
    QList<int> m_trackItems; // the item (1-based) of each track
    QString m_burnKey;
    engine::Job m_job;
    QTimer m_timer;

    QString m_caption;
    QString m_log;
    // The WAV files the burner wrote in its temporary folder (the only ones it removes).
    mutable QSet<QString> m_madeFiles;
};

} // namespace qm
