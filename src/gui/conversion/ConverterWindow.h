#pragma once

#include "core/conversion/BatchConverter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace qm {

class ItemsModel;
class MainWindow;

// The converter g_frmVideoConverter ("Convert many types of Video Files"): a thin view over a
// BatchConverter that converts every row of the main window's items grid with one Scenario
// into one destination folder. Loaded once and kept; Exit and closing only hide it, and closing
// is refused while a run goes (Exit disabled).
//
// Controls (objectNames): txtToPath, cmdSelectPath, lblOpenDestinationDestinationFolder,
// cboScens, lblSetAsDefaultFormat, lblScenInfo, cmdEditScen, lblProgressCurrent,
// XP_ProgressBarCurrent, lblProgressTotal, XP_ProgressBar1, lblFPS, lblTimeLeft, cTabControl1
// with the pages TabProperties and TabLog, txtLog, lblError, chkPlaySound,
// chkOpenDestinationFolder, chkTurnOffComputer, cmdStart, cmdAbort, cmdExit.
class ConverterWindow : public QDialog {
    Q_OBJECT
public:
    // `items` is the grid to convert (the main window's list when nullptr); `main` the main
    // window whose Convert button, caption and Scenario combo follow the run (may be nullptr).
    explicit ConverterWindow(ItemsModel *items, MainWindow *main, QWidget *parent = nullptr);
    ~ConverterWindow() override;

    BatchConverter &converter() { return m_converter; }

    // cmdStart, cmdAbort and the other commands, as the buttons and links run them.
    void startClicked();
    void abortClicked();
    void setAsDefault();
    void editScenario();
    void selectPath();
    void openDestinationFolder();

    QComboBox *scenarioCombo() const { return m_cboScens; }
    QComboBox *destinationCombo() const { return m_txtToPath; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void load();
    void refresh();
    void refreshSetAsDefault();
    void runningChanged(bool running);
    void captionChanged(const QString &caption);
    void appendLog(const QString &line);
    void updateEndChoices();
    ItemsModel *items() const;

    BatchConverter m_converter;
    ItemsModel *m_items;
    MainWindow *m_main;

    QComboBox *m_txtToPath = nullptr;
    QComboBox *m_cboScens = nullptr;
    QLabel *m_lblSetAsDefault = nullptr;
    QLabel *m_lblProgressCurrent = nullptr;
    QProgressBar *m_barCurrent = nullptr;
    QLabel *m_lblProgressTotal = nullptr;
    QProgressBar *m_barTotal = nullptr;
    QLabel *m_lblFPS = nullptr;
    QLabel *m_lblTimeLeft = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_txtLog = nullptr;
    QLabel *m_lblError = nullptr;
    QCheckBox *m_chkPlaySound = nullptr;
    QCheckBox *m_chkOpenDest = nullptr;
    QCheckBox *m_chkTurnOff = nullptr;
    QPushButton *m_cmdStart = nullptr;
    QPushButton *m_cmdAbort = nullptr;
    QPushButton *m_cmdExit = nullptr;
};

} // namespace qm
