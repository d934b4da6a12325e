#pragma once

#include "core/tools/AudioCdBurner.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace qm {

class CdBurner;
class ItemsModel;
class MainWindow;
class RunProgressPanel;

// The Audio CD Burner g_frmVideoCDBurner ("Video To Audio CD Burner"): a thin view over an
// AudioCdBurner that turns every row of the main window's items grid into a track of an audio
// CD, or of a CUE/BIN disc image. Closing is refused while a run goes; closing lets go of the
// drives and removes the temporary WAV files.
//
// Controls (objectNames): cboDrv, cboSpeed, cmdOpenCD, cmdClose, lblDiskSize, lblDiskCapacity,
// lblState, lblOpenDestinationDestinationFolder, lblDataSize, prgSize, txtToPath (hidden),
// chkPlaySound, chkTurnOffComputer, chkOpenDestinationFolder ("Open the CD door", hidden),
// cmdStart, cmdAbort, cmdExit, lblProgressCurrent, XP_ProgressBarCurrent, lblProgressTotal,
// XP_ProgressBar1, lblFPS, lblTimeLeft, lblError, cTabControl1 (TabProperties, TabLog), txtLog.
class AudioCdBurnerWindow : public QDialog {
    Q_OBJECT
public:
    // `items` is the grid to burn (the main window's list when nullptr); `burner` the drives
    // (the writers libburn finds and the disc-image target when nullptr; not owned otherwise).
    explicit AudioCdBurnerWindow(ItemsModel *items, CdBurner *burner = nullptr,
                                 QWidget *parent = nullptr);
    ~AudioCdBurnerWindow() override;

    AudioCdBurner &run() { return *m_run; }
    void startClicked();
    void abortClicked();

signals:
    void captionChanged(const QString &caption);
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void load();
    void refresh();
    void showDrives();
    void showDataSize();
    void appendLog(const QString &line);
    void followRunning(bool running);
    void followBurning(bool burning);
    void showItemProgress(quint64 id, int item, const QString &text, bool percent);
    ItemsModel *items() const;

    ItemsModel *m_items;
    CdBurner *m_burner;
    std::unique_ptr<CdBurner> m_ownBurner;
    std::unique_ptr<AudioCdBurner> m_run;
    QComboBox *m_drives = nullptr;
    QComboBox *m_speeds = nullptr;
    QPushButton *m_openCd = nullptr;
    QPushButton *m_closeCd = nullptr;
    QLabel *m_browse = nullptr;
    QLabel *m_diskSize = nullptr;
    QLabel *m_diskCapacity = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_dataSize = nullptr;
    QProgressBar *m_sizeBar = nullptr;
    QComboBox *m_toPath = nullptr;
    QCheckBox *m_playSound = nullptr;
    QCheckBox *m_openDoor = nullptr;
    QCheckBox *m_turnOff = nullptr;
    RunProgressPanel *m_panel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_abort = nullptr;
    QPushButton *m_exit = nullptr;
    bool m_filling = false;
};

// Opens the burner (not modal) over the main window's list.
void showAudioCdBurnerWindow(MainWindow *main);

} // namespace qm
