#pragma once

#include "core/tools/VideoJoiner.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qm {

class DestinationScenarioGroup;
class ItemsModel;
class MainWindow;
class RunProgressPanel;

// The Video Joiner g_frmVideoJoiner: a thin view over a VideoJoiner that joins every row of the
// main window's items grid into one file. The three phase captions lblBridge, lblJoining and
// lblConverting show the current phase in bold. Closing is refused while a run goes; closing
// empties the temporary folder of the destination shown.
//
// Controls (objectNames): txtToPath, cmdSelectPath, lblOpenDestinationDestinationFolder,
// cboScens, cmdEditScen (DestinationScenarioGroup), cboBridges, cmdEditBridge,
// lblSetAsDefaultFormat, txtJoinedFileName, chkJoinCopy, chkPlaySound,
// chkOpenDestinationFolder, chkTurnOffComputer, cmdStart, cmdAbort, cmdExit, lblBridge,
// lblJoining, lblConverting, lblProgressCurrent, XP_ProgressBarCurrent, lblProgressTotal,
// XP_ProgressBar1, lblFPS, lblTimeLeft, lblError, cTabControl1 (TabProperties, TabLog), txtLog.
class VideoJoinerWindow : public QDialog {
    Q_OBJECT
public:
    // `items` is the grid to join (the main window's list when nullptr).
    explicit VideoJoinerWindow(ItemsModel *items, QWidget *parent = nullptr);
    ~VideoJoinerWindow() override;

    VideoJoiner &joiner() { return m_joiner; }
    void startClicked();
    void abortClicked();
    void setAsDefault();
    // The Scenario editor was closed: both lists are filled again (a Scenario may have been
    // added, renamed or removed), keeping the entries shown where they still exist.
    void scenariosEdited();

signals:
    void captionChanged(const QString &caption);
    void defaultScenarioChanged(const QString &name);
    void editScenarioRequested(const QString &name);
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void load();
    void refresh();
    void showPhase(VideoJoiner::Phase phase);
    void appendLog(const QString &line);
    void followRunning(bool running);
    ItemsModel *items() const;

    VideoJoiner m_joiner;
    ItemsModel *m_items;
    QString m_defaultScenario;
    DestinationScenarioGroup *m_choices = nullptr;
    QComboBox *m_bridges = nullptr;
    QPushButton *m_editBridge = nullptr;
    QLabel *m_setAsDefault = nullptr;
    QLineEdit *m_nameTemplate = nullptr;
    QCheckBox *m_joinCopy = nullptr;
    QCheckBox *m_playSound = nullptr;
    QCheckBox *m_openDestination = nullptr;
    QCheckBox *m_turnOff = nullptr;
    QLabel *m_phaseLabels[3] = {};
    RunProgressPanel *m_panel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_abort = nullptr;
    QPushButton *m_exit = nullptr;
};

// Opens the joiner modal over the main window's list, wired to the main window (caption,
// default Scenario, the Scenario editor).
void showVideoJoinerWindow(MainWindow *main);

} // namespace qm
