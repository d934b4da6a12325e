#pragma once

#include <QMainWindow>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QToolBar;

namespace qm {

class DestinationScenarioGroup;

// The main window "frmMain".
//
// Layout, top to bottom (objectNames in brackets; other parts find them with findChild):
//   title band     [picTitle] holding [lblTitle]: the application title (option displayTitle)
//   middle         [picItems]: the items area; fill it with setCentralContent()
//                  [PicControl]: the right-hand preview panel (empty, hidden for now)
//   bottom panel   [picButtom]: the Destination/Scenario group (DestinationScenarioGroup):
//                  "Destination:" [txtToPath] (editable) [cmdSelectPath] "...",
//                  link [lblOpenDestinationDestinationFolder]; "Converting Scenario:"
//                  [cboScens] [cmdEditScen] "Edit", link [lblScenInfo]; buttons [cmdWizard],
//                  [cmdConvert], [cmdAbort]
//   status bar     [cStatusBar1] with panels [StatusPanel1] "0 Items.",
//                  [StatusPanel2] "Total Time Length: 00:00:00", [StatusPanel3] "Ready."
//
// load() runs the load sequence; closing asks "Are you sure you want to exit ..." and, on Yes,
// stores the size (normal state only) and "MainScen", emits unloading() and closes every other
// window of the program.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The load sequence: Scens folder, options, icon, size, caption, destination combo, status
    // bar, Scenario combo height. Start-up calls it once before showing the window.
    void load();

    // Applies the view options of AppOptions and the edition's back colour: window size (stored
    // twips, 0 or less gives 14205 x 7935), the title band (displayTitle) and the right-hand
    // panel (displayPlayer). load() runs it; the Options dialog runs it again after OK.
    void setAppView();

    // Re-applies everything the Options dialog changes, after its OK: view, colours, the grid's
    // lines and hot tracking; a changed Items List folder rebuilds the lists and opens the first.
    void applyOptions(bool listsFolderChanged);
    // The title texts take the font colour chosen in the Options dialog at once, before its OK.
    void setTitleTextColor(const QColor &color);

    // The command bars, built by the window's commands: the top toolbar `tlbrTop` goes into the
    // top band, the tools toolbar `cControlToolBar` into its hidden host in the bottom panel, the
    // Items Lists toolbar `tlbrProjects` under the lists tree.
    void setTopToolbar(QToolBar *bar);
    void setToolsToolbar(QToolBar *bar);
    void setListsTreeToolbar(QToolBar *bar);
    // The list toolbar `tlbrList`: a band at the top of the bottom panel.
    void setListToolbar(QToolBar *bar);

    // The right-hand panel `PicControl`: the preview area and the information grid.
    QWidget *rightPanel() const { return m_controlPanel; }

    // Puts the widget (e.g. the items grid) into the items area, replacing what was there.
    void setCentralContent(QWidget *content);
    QWidget *itemsArea() const { return m_itemsArea; }

    DestinationScenarioGroup *choicesGroup() const { return m_choices; }
    QComboBox *scenarioCombo() const;
    QComboBox *destinationCombo() const;
    QPushButton *convertButton() const { return m_convertButton; }
    QPushButton *abortButton() const { return m_abortButton; }

    // Status bar panels, counted from 1 ("0 Items.", total time, "Ready.").
    QLabel *statusPanel(int index) const;
    void setStatusPanelText(int index, const QString &text);

    // Selects the Scenario stored as "MainScen" in cboScens when the list holds it (else
    // leaves the current choice). The Scenario list calls it after filling the combo.
    void selectMainScen();

    // Shows the window, minimises and hides it; a tray icon (when the desktop has a tray)
    // brings it back. Used for the "-st" start.
    void startHidden();
    // Shows the window again in its normal state (the tray icon's "Show").
    void showFromTray();
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // Unloads as after a confirmed exit (size, "MainScen", other windows closed) and closes,
    // without the question: the program was told to end (a termination signal).
    void exitWithoutAsking();

signals:
    // The exit was confirmed: the Scenario editor and other windows unload now.
    void exitConfirmed();
    // The window unloads after the exit was confirmed and its settings were stored; release
    // engines here.
    void unloading();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildBottomPanel();
    void buildStatusBar();
    void unload();
    void closeOtherWindows();

    QFrame *m_titlePanel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_itemsArea = nullptr;
    QWidget *m_controlPanel = nullptr;
    QFrame *m_bottomPanel = nullptr;
    DestinationScenarioGroup *m_choices = nullptr;
    QPushButton *m_convertButton = nullptr;
    QPushButton *m_abortButton = nullptr;
    QLabel *m_panels[3] = {};
    QSystemTrayIcon *m_tray = nullptr;
    bool m_unloaded = false;
};

} // namespace qm
