#pragma once

#include "core/common/EditionProfile.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QToolBar;
class QVBoxLayout;

namespace qm {

class DestinationScenarioGroup;
class RightPanel;

// The main window "frmMain".
//
// Layout, top to bottom (objectNames in brackets; other parts find them with findChild; sizes
// in twips, 15 to a pixel):
//   top band       [cToolbarHost1], 600 high (900 when the edition's toolbar style is not 1):
//                  the top toolbar, 240 from the left and 120 from the top
//   splitter       [splTree]: the lists-tree column, the bar [picResizer] (100 wide) and the
//                  main column; the tree column shows only when the edition's lists-tree
//                  switch is 1, 2535 wide at first and never narrower than 1000 when dragged
//     tree column  [picTitleProject] holding [lblListName] (the open list's name, beside the
//                  title band), the tree [cTreeView1], under it [froTreeControl] holding the
//                  Items Lists toolbar
//     main column  title band [picTitle] holding [lblTitle] (375 high; option displayTitle),
//                  160 below it [picItems]: the items area (setCentralContent()) with the
//                  right-hand panel [PicControl] (RightPanel) beside it,
//                  bottom panel [picButtom] (2415 high): the list toolbar as a band at its
//                  top, the Destination/Scenario group (DestinationScenarioGroup): "Destination:"
//                  [txtToPath] (editable) [cmdSelectPath] "...", link
//                  [lblOpenDestinationDestinationFolder]; "Converting Scenario:" [cboScens]
//                  [cmdEditScen] "Edit", link [lblScenInfo]; the separator lines [Line1] and
//                  [Line2]; buttons [cmdWizard], [cmdConvert], [cmdAbort]; the hidden tools
//                  toolbar host [cControlHost] (760 high)
//   status bar     [cStatusBar1] with panels [StatusPanel1] "0 Items.",
//                  [StatusPanel2] "Total Time Length: 00:00:00", [StatusPanel3] "Ready." and
//                  the hidden progress bar [prgStatus]
// The areas keep these sizes as the window is resized; the window has no minimum size.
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

    // The look and the size: the view options (title band, preview, colours: see applyView())
    // and the stored window size (twips; 0 or less gives 14205 x 7935). load() runs it.
    void setAppView();

    // Re-applies everything the Options dialog changes, after its OK: the title band
    // (displayTitle), the preview (displayPlayer), the colours, the grid's lines and hot
    // tracking; a changed Items List folder rebuilds the lists and opens the first. The window
    // keeps the size the user gave it.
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
    QWidget *rightPanel() const;
    RightPanel *previewPanel() const { return m_controlPanel; }

    // The edition values the layout and the look follow: the lists-tree switch, the toolbar
    // style, the back colour and the skin pictures. editionProfile() unless set otherwise (by
    // another edition or a test); setting it arranges the window and applies the view again.
    const EditionProfile &edition() const { return m_edition; }
    void setEdition(const EditionProfile &edition);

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
    void buildTopBand();
    QWidget *buildTreeColumn();
    QWidget *buildMainColumn();
    void buildBottomPanel();
    void buildStatusBar();
    // Shows and sizes the areas that follow the edition and the options.
    void arrange();
    // Title band, preview, colours and skin pictures from the options and the edition.
    void applyView();
    void applyColors();
    void applySkinPictures();
    void adoptListsTree();
    void unload();
    void closeOtherWindows();

    EditionProfile m_edition;
    QFrame *m_topBand = nullptr;
    QVBoxLayout *m_topBandLayout = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_treeColumn = nullptr;
    QVBoxLayout *m_treeColumnLayout = nullptr;
    QFrame *m_listTitlePanel = nullptr;
    QLabel *m_listNameLabel = nullptr;
    QFrame *m_treeControl = nullptr;
    QPointer<QWidget> m_treeWidget;
    QMetaObject::Connection m_listNameFollow;
    bool m_treeWasShown = false;
    QFrame *m_titlePanel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_itemsArea = nullptr;
    RightPanel *m_controlPanel = nullptr;
    QFrame *m_bottomPanel = nullptr;
    QVBoxLayout *m_bottomLayout = nullptr;
    QFrame *m_lines[2] = {};
    QFrame *m_toolsHost = nullptr;
    QProgressBar *m_progress = nullptr;
    QPixmap m_toolbarPicture;
    DestinationScenarioGroup *m_choices = nullptr;
    QPushButton *m_convertButton = nullptr;
    QPushButton *m_abortButton = nullptr;
    QLabel *m_panels[3] = {};
    QSystemTrayIcon *m_tray = nullptr;
    bool m_unloaded = false;
};

} // namespace qm
