#pragma once

#include "core/tools/VideoSplitter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm {

class DestinationScenarioGroup;
class MainWindow;
class RunProgressPanel;

// The Video Splitter g_frmVideoSplitter: a thin view over a VideoSplitter that cuts one item of
// the main window's grid into parts. Modal; closing is refused while a split goes (Exit
// disabled).
//
// Controls (objectNames): ptnSplitByParts with txtSplitParts ("6"), ptnSplitBySecs with
// txtSplitSecs ("60"), the Destination/Scenario group (txtToPath, cmdSelectPath,
// lblOpenDestinationDestinationFolder, cboScens, cmdEditScen, lblScenInfo) with the link
// lblSetAsDefaultFormat, chkPlaySound, chkOpenDestinationFolder, chkTurnOffComputer,
// cmdStart, cmdAbort, cmdExit, lblProgressCurrent, XP_ProgressBarCurrent, lblProgressTotal,
// XP_ProgressBar1, lblFPS, lblTimeLeft, lblError, cTabControl1 (TabProperties, TabLog) and txtLog.
class VideoSplitterWindow : public QDialog {
    Q_OBJECT
public:
    // `itemCount` is the grid's count for the log; the item is the one to split.
    VideoSplitterWindow(const Item &item, int row, int itemCount, QWidget *parent = nullptr);
    ~VideoSplitterWindow() override;

    VideoSplitter &splitter() { return m_splitter; }
    // The opener's destination and Scenario ("Set as default" compares with the latter).
    void setChoices(const QString &destinationFolder, const QString &scenarioName);
    void scenarioEdited(const QString &acceptedName);

    void startClicked();
    void abortClicked();
    void setAsDefault();

    // How showVideoSplitterWindow runs the window (exec() when not set); tests look at it.
    using ModalRunner = std::function<void(VideoSplitterWindow *)>;
    static void setModalRunner(ModalRunner runner);

signals:
    void captionChanged(const QString &caption);
    void runningChanged(bool running);
    void defaultScenarioChanged(const QString &name);
    void editScenarioRequested(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void refresh();
    void followRunning(bool running);
    void appendLog(const QString &line);
    void refreshSetAsDefault();
    void makeDefault(const QString &name);

    VideoSplitter m_splitter;
    QString m_defaultScenario;

    QRadioButton *m_byParts = nullptr;
    QRadioButton *m_bySeconds = nullptr;
    QLineEdit *m_parts = nullptr;
    QLineEdit *m_seconds = nullptr;
    DestinationScenarioGroup *m_choices = nullptr;
    QLabel *m_setAsDefaultLabel = nullptr;
    RunProgressPanel *m_panel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_playSoundBox = nullptr;
    QCheckBox *m_openDestinationBox = nullptr;
    QCheckBox *m_turnOffBox = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_abortButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};

// Opens the splitter modally over the main window for the item selected in its grid (the first
// when none is selected); the main window's caption and Scenario follow the splitter.
void showVideoSplitterWindow(MainWindow *main);

} // namespace qm
