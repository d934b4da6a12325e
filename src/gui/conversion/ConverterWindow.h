#pragma once

#include "core/conversion/BatchConverter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qm {

class DestinationScenarioGroup;
class RunProgressPanel;
class ItemsModel;

// The converter g_frmVideoConverter ("Convert many types of Video Files"): a thin view over a
// BatchConverter that converts every row of the main window's items grid with one Scenario
// into one destination folder. Loaded once and kept; Exit and closing only hide it, and closing
// is refused while a run goes (Exit disabled).
//
// The code that opens it hands the destination and the Scenario over as values (setChoices)
// and connects the signals; the window never looks into another window. Its lists (the path
// history and the Scenarios of the store) are filled again each time it is shown and at each
// hand-over, so a Scenario made since it was loaded is offered.
//
// Controls (objectNames): the Destination/Scenario group (DestinationScenarioGroup: txtToPath,
// cmdSelectPath, lblOpenDestinationDestinationFolder, cboScens, cmdEditScen, lblScenInfo) with
// the link lblSetAsDefaultFormat, lblProgressCurrent,
// XP_ProgressBarCurrent, lblProgressTotal, XP_ProgressBar1, lblFPS, lblTimeLeft, cTabControl1
// with the pages TabProperties and TabLog, txtLog, lblError, chkPlaySound,
// chkOpenDestinationFolder, chkTurnOffComputer, cmdStart, cmdAbort, cmdExit.
class ConverterWindow : public QDialog {
    Q_OBJECT
public:
    // `items` is the grid to convert (the main window's list when nullptr).
    explicit ConverterWindow(ItemsModel *items, QWidget *parent = nullptr);
    ~ConverterWindow() override;

    BatchConverter &converter() { return m_converter; }

    // The hand-over from the opener: the Scenario lists are filled again from the store, the
    // destination (kept as it is when empty) and the Scenario are shown. `scenarioName` is
    // also the opener's own choice, which "Set as default" compares with.
    void setChoices(const QString &destinationFolder, const QString &scenarioName);
    // The editor asked for by Edit has gone: the Scenarios are listed again; the Scenario OK
    // was pressed on (or, with none, the opener's choice) is chosen and made the default.
    void scenarioEdited(const QString &acceptedName);

    // cmdStart, cmdAbort, "Set as default" and Edit, as the buttons and links run them. Start
    // refuses, with a message, a Scenario that is no longer in the store or cannot be read.
    void startClicked();
    void abortClicked();
    void setAsDefault();
    void editScenario();

    DestinationScenarioGroup *choicesGroup() const { return m_choices; }
    QComboBox *scenarioCombo() const;
    QComboBox *destinationCombo() const;

signals:
    // A run began (true) or ended (false).
    void runningChanged(bool running);
    // The caption of a run ("(45 %) Quillmoor 1.0"; the application title at its end).
    void captionChanged(const QString &caption);
    // "Set as default" (or Start) stored this Scenario as "MainScen".
    void defaultScenarioChanged(const QString &name);
    // Edit or "Scenario Properties": the opener shows its editor over this window and calls
    // scenarioEdited() when it has gone.
    void editScenarioRequested(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void load();
    void refresh();
    void refreshSetAsDefault();
    void followRunning(bool running);
    void followCaption(const QString &caption);
    void makeDefault(const QString &name);
    void appendLog(const QString &line);
    void updateEndChoices();
    ItemsModel *items() const;

    BatchConverter m_converter;
    ItemsModel *m_items;
    // The opener's Scenario: "Set as default" is offered for any other.
    QString m_defaultScenario;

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

} // namespace qm
