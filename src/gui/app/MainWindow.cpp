/*
 * Builds the main window's fixed layout: a top band for the top toolbar, a splitter with the
 * lists-tree column and the main column (title, items area beside the right panel, bottom panel),
 * and a status bar with three text panels and a progress bar. Sizes are kept in twips and turned
 * into pixels. Other parts plug in later through setCentralContent, the set…Toolbar methods and
 * adoptListsTree. load() runs start-up in a set order, and arrange/applyView re-apply the edition
 * profile and options. Closing asks first, then unload saves the size and scenario and closes the
 * other top-level windows.
 */
#include "gui/app/MainWindow.h"

#include "core/app/FirstStart.h"
#include "core/common/AppPaths.h"
#include "core/common/AppState.h"
#include "core/common/EditionProfile.h"
#include "core/common/Prompt.h"
#include "core/common/TimeText.h"
#include "core/items/ItemsList.h"
#include "core/settings/AppOptions.h"
#include "gui/app/MainCommands.h"
#include "gui/app/RightPanel.h"
#include "gui/app/SplashWindow.h"
#include "gui/app/ToolWindowSetup.h"
#include "gui/common/OleColor.h"
#include "gui/common/WindowHelpers.h"
#include "gui/conversion/MainWindowConversion.h"
#include "gui/items/ItemsListsTreeWidget.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/scenarios/DestinationScenarioGroup.h"
#include "gui/scenarios/ScenarioEditorHookup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

namespace {
// Fixed sizes of the areas, in twips.
constexpr int kTopBandHeight = 600;
constexpr int kTallTopBandHeight = 900; // the edition's toolbar style is not 1
constexpr int kToolbarLeft = 240;
constexpr int kToolbarTop = 120;
constexpr int kTitleHeight = 375;
constexpr int kTitleToGrid = 160;
constexpr int kGridToBottomPanel = 20;
constexpr int kTreeWidth = 2535;
constexpr int kLeastTreeWidth = 1000;
constexpr int kResizerWidth = 100;
constexpr int kRightPanelGap = 40;
constexpr int kBottomPanelHeight = 2415;
constexpr int kToolsHostHeight = 760;
constexpr int kSideMargin = 120;
constexpr int kBottomMargin = 60;

// Auto-fill is turned on so that palette colours and background pictures set later on the band are
// actually painted.
QFrame *makeBand(const QString &name, QWidget *parent)
{
    auto *band = new QFrame(parent);
    band->setObjectName(name);
    band->setAutoFillBackground(true);
    return band;
}
} // namespace

// Widgets are built first and arrange() runs last, because it reads the top band, the splitter,
// the tree column, both title panels and the control panel.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_edition(editionProfile())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(appTitle());
    // Areas may shrink to nothing; the window has no minimum size of its own.
    setMinimumSize(1, 1);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("picMain"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildTopBand();
    layout->addWidget(m_topBand);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("splTree"));
    // Neither column may collapse to zero width, so dragging the handle stops at the tree column's
    // minimum width.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(twipsToPixels(kResizerWidth));
    m_splitter->setContentsMargins(twipsToPixels(kSideMargin), 0, twipsToPixels(kSideMargin),
                                   twipsToPixels(kBottomMargin));
    m_splitter->addWidget(buildTreeColumn());
    m_splitter->addWidget(buildMainColumn());
    // When the window is resized, only the main column grows or shrinks; the tree column keeps its
    // width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // handle(1) is the handle between the two columns; a splitter never shows the handle at index
    // 0.
    QSplitterHandle *resizer = m_splitter->handle(1);
    resizer->setObjectName(QStringLiteral("picResizer"));
    resizer->setCursor(Qt::SizeHorCursor);
    layout->addWidget(m_splitter, 1);

    setCentralWidget(central);
    buildStatusBar();
    arrange();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildTopBand()
{
    m_topBand = makeBand(QStringLiteral("cToolbarHost1"), this);
    m_topBandLayout = new QVBoxLayout(m_topBand);
    m_topBandLayout->setContentsMargins(twipsToPixels(kToolbarLeft), twipsToPixels(kToolbarTop), 0,
                                        0);
    m_topBandLayout->setSpacing(0);
    // The stretch keeps the toolbar, which setTopToolbar inserts at index 0, pinned to the top of
    // the band.
    m_topBandLayout->addStretch(1);
}

QWidget *MainWindow::buildTreeColumn()
{
    m_treeColumn = new QWidget(this);
    m_treeColumn->setObjectName(QStringLiteral("picTreeColumn"));
    m_treeColumn->setMinimumWidth(twipsToPixels(kLeastTreeWidth));
    m_treeColumnLayout = new QVBoxLayout(m_treeColumn);
    m_treeColumnLayout->setContentsMargins(0, 0, 0, 0);
    m_treeColumnLayout->setSpacing(0);

    m_listTitlePanel = makeBand(QStringLiteral("picTitleProject"), m_treeColumn);
    m_listTitlePanel->setFixedHeight(twipsToPixels(kTitleHeight));
    // The horizontal policy is Ignored so that a long list name cannot widen the tree column.
    m_listTitlePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_listNameLabel =
        makeTitleLabel(QString(), QStringLiteral("lblListName"), 1.0, m_listTitlePanel);
    m_listNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *listTitleLayout = new QHBoxLayout(m_listTitlePanel);
    listTitleLayout->setContentsMargins(6, 0, 6, 0);
    listTitleLayout->addWidget(m_listNameLabel);
    m_treeColumnLayout->addWidget(m_listTitlePanel);
    // The order here (title panel, spacing, stretch, tree control) is what adoptListsTree counts
    // on when it takes the item two places after the title panel.
    m_treeColumnLayout->addSpacing(twipsToPixels(kTitleToGrid));

    // The tree itself comes with the items area (adoptListsTree()); until then the place is
    // kept by the stretch.
    m_treeColumnLayout->addStretch(1);

    m_treeControl = makeBand(QStringLiteral("froTreeControl"), m_treeColumn);
    m_treeControl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *treeControlLayout = new QHBoxLayout(m_treeControl);
    treeControlLayout->setContentsMargins(0, 0, 0, 0);
    m_treeColumnLayout->addWidget(m_treeControl);
    return m_treeColumn;
}

QWidget *MainWindow::buildMainColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("picMainColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titlePanel = makeBand(QStringLiteral("picTitle"), column);
    m_titlePanel->setFixedHeight(twipsToPixels(kTitleHeight));
    m_titlePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_titleLabel = makeTitleLabel(appTitle(), QStringLiteral("lblTitle"), 1.0, m_titlePanel);
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *titleLayout = new QHBoxLayout(m_titlePanel);
    titleLayout->setContentsMargins(8, 0, 8, 0);
    titleLayout->addWidget(m_titleLabel);
    layout->addWidget(m_titlePanel);
    layout->addSpacing(twipsToPixels(kTitleToGrid));

    auto *middle = new QHBoxLayout;
    middle->setSpacing(twipsToPixels(kRightPanelGap));
    m_itemsArea = new QWidget(column);
    m_itemsArea->setObjectName(QStringLiteral("picItems"));
    // Ignored in both directions: the grid's size hints never push the window larger, and it takes
    // whatever space the layout leaves.
    m_itemsArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *itemsLayout = new QVBoxLayout(m_itemsArea);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_controlPanel = new RightPanel(column);
    // The right panel keeps its hinted width and takes the full height of the row.
    m_controlPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    middle->addWidget(m_itemsArea, 1);
    middle->addWidget(m_controlPanel);
    layout->addLayout(middle, 1);
    layout->addSpacing(twipsToPixels(kGridToBottomPanel));

    buildBottomPanel();
    layout->addWidget(m_bottomPanel);
    return column;
}

void MainWindow::buildBottomPanel()
{
    m_bottomPanel = makeBand(QStringLiteral("picButtom"), this);
    m_bottomPanel->setFrameShape(QFrame::StyledPanel);
    m_bottomPanel->setFixedHeight(twipsToPixels(kBottomPanelHeight));
    m_bottomPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_bottomLayout = new QVBoxLayout(m_bottomPanel);
    m_bottomLayout->setContentsMargins(8, 2, 8, 6);
    m_bottomLayout->setSpacing(3);

    // These are the two separator lines around the scenario choices; applyColors paints them in
    // the application colour.
    for (int i = 0; i < 2; ++i) {
        m_lines[i] = new QFrame(m_bottomPanel);
        m_lines[i]->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        m_lines[i]->setFrameShape(QFrame::HLine);
        m_lines[i]->setFrameShadow(QFrame::Plain);
    }
    m_choices = new DestinationScenarioGroup(m_bottomPanel);

    auto *wizardButton = new QPushButton(QStringLiteral("Wizard"), m_bottomPanel);
    wizardButton->setObjectName(QStringLiteral("cmdWizard"));
    m_convertButton = new QPushButton(QStringLiteral("Convert"), m_bottomPanel);
    m_convertButton->setObjectName(QStringLiteral("cmdConvert"));
    m_convertButton->setToolTip(QStringLiteral("Convert the video list to selected scenario"));
    QFont bold = m_convertButton->font();
    bold.setBold(true);
    m_convertButton->setFont(bold);
    m_abortButton = new QPushButton(QStringLiteral("Abort"), m_bottomPanel);
    m_abortButton->setObjectName(QStringLiteral("cmdAbort"));
    for (QPushButton *b : {wizardButton, m_convertButton, m_abortButton})
        b->setMinimumWidth(twipsToPixels(1400));

    m_toolsHost = makeBand(QStringLiteral("cControlHost"), m_bottomPanel);
    m_toolsHost->setFixedHeight(twipsToPixels(kToolsHostHeight));
    auto *toolsLayout = new QHBoxLayout(m_toolsHost);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    // The host starts hidden; setToolsToolbar adds a bar to it but does not show it.
    m_toolsHost->hide();

    // The list toolbar band goes in first (setListToolbar()).
    m_bottomLayout->addWidget(m_lines[0]);
    m_bottomLayout->addWidget(m_choices);
    m_bottomLayout->addWidget(m_lines[1]);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(wizardButton);
    buttons->addStretch(1);
    buttons->addWidget(m_convertButton);
    buttons->addWidget(m_abortButton);
    m_bottomLayout->addLayout(buttons);
    m_bottomLayout->addWidget(m_toolsHost);
    m_bottomLayout->addStretch(1);
}

QComboBox *MainWindow::scenarioCombo() const { return m_choices->scenarioCombo(); }

QComboBox *MainWindow::destinationCombo() const { return m_choices->destinationCombo(); }

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("cStatusBar1"));
    // These are placeholder texts, which load() sets again.
    const char *texts[3] = {"0 Items.", "", "Ready."};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(QString::fromLatin1(texts[i]), bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
    }
    m_panels[0]->setMinimumWidth(150);
    m_panels[1]->setMinimumWidth(300);
    bar->addWidget(m_panels[0]);
    bar->addWidget(m_panels[1]);
    // Only the third panel stretches, so the first two keep their minimum widths at the left.
    bar->addWidget(m_panels[2], 1);
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("prgStatus"));
    m_progress->hide();
    // The progress bar sits on the permanent (right-hand) side and stays hidden until something
    // shows it.
    bar->addPermanentWidget(m_progress);
}

QLabel *MainWindow::statusPanel(int index) const
{
    // Panels are numbered 1 to 3, and any other index gives nullptr. For example, index 0 or 4
    // makes setStatusPanelText do nothing.
    return index >= 1 && index <= 3 ? m_panels[index - 1] : nullptr;
}

void MainWindow::setStatusPanelText(int index, const QString &text)
{
    if (QLabel *panel = statusPanel(index))
        panel->setText(text);
}

void MainWindow::setCentralContent(QWidget *content)
{
    QLayout *itemsLayout = m_itemsArea->layout();
    // Every item is removed. Old widgets go through deleteLater, so they are destroyed only once
    // control returns to the event loop. Passing nullptr just leaves the area empty.
    while (QLayoutItem *item = itemsLayout->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (content)
        itemsLayout->addWidget(content);
}

QWidget *MainWindow::rightPanel() const { return m_controlPanel; }

void MainWindow::setEdition(const EditionProfile &edition)
{
    // The stored profile has to change before arrange() and applyView() run, because both read
    // m_edition.
    m_edition = edition;
    arrange();
    applyView();
}

void MainWindow::arrange()
{
    // The band height depends on the edition: 600 twips when the toolbar-style feature is on, and
    // 900 otherwise.
    const int topBand = featureOn(m_edition.toolbarStyle) ? kTopBandHeight : kTallTopBandHeight;
    m_topBand->setFixedHeight(twipsToPixels(topBand));

    // The tree column: when it comes back it has its first width again.
    const bool treeShown = featureOn(m_edition.featureListsTree);
    m_treeColumn->setVisible(treeShown);
    // Sizes are reset only when the column goes from hidden to shown. The tree gets kTreeWidth and
    // the main column gets the rest, clamped at 0 when the splitter is narrower than the tree
    // width.
    if (treeShown && !m_treeWasShown) {
        const int tree = twipsToPixels(kTreeWidth);
        m_splitter->setSizes({tree, qMax(0, m_splitter->width() - tree)});
    }
    m_treeWasShown = treeShown;

    // Both title bands and the player follow the current options, so each call re-reads
    // appOptions().
    const bool titleShown = appOptions().displayTitle;
    m_titlePanel->setVisible(titleShown);
    m_listTitlePanel->setVisible(titleShown);
    m_controlPanel->setPlayerShown(appOptions().displayPlayer);
}

void MainWindow::setAppView()
{
    applyView();
    const AppOptions &o = appOptions();
    // The window size comes from the saved options; the …OrDefault helpers supply the size when
    // none is saved.
    resize(twipsToPixels(mainWidthOrDefault(o.mainWidth)),
           twipsToPixels(mainHeightOrDefault(o.mainHeight)));
}

void MainWindow::applyView()
{
    // The order matters: layout first, then colours, then pictures. Pictures are set after colours
    // so they paint over the plain colours.
    arrange();
    applyColors();
    applySkinPictures();
}

void MainWindow::applyColors()
{
    const AppOptions &o = appOptions();
    const QColor appColor = optionColor(o.appColor);
    const QColor fontColor = optionColor(o.fontColor);
    setTitleBandColors(m_titlePanel, m_titleLabel, appColor, fontColor);
    setTitleBandColors(m_listTitlePanel, m_listNameLabel, appColor, fontColor);
    for (QFrame *line : m_lines) {
        QPalette pal = line->palette();
        pal.setColor(QPalette::WindowText, appColor);
        line->setPalette(pal);
    }
    m_choices->setLinkColor(appColor);

    // These are the areas that take the edition's back colour, or that are reset to default
    // palettes when it has none.
    QWidget *const areas[] = {this,      centralWidget(), m_splitter->handle(1), m_bottomPanel,
                              m_topBand, m_treeControl,   m_treeColumn,          m_toolsHost};
    bool ok = false;
    // backColor is a text field. When it does not parse as an integer, every area drops back to
    // the default palette; otherwise the number is read as an OLE colour.
    const qint64 backValue = m_edition.backColor.toLongLong(&ok);
    if (!ok) {
        // The design colours (and no skin picture left from an earlier view).
        for (QWidget *w : areas)
            w->setPalette(QPalette());
        // The info grid paints its cells with the Base role, so it is reset separately from the
        // areas above.
        m_controlPanel->infoGrid()->setPalette(QPalette());
        m_choices->setComboColors(QColor(), QColor());
        return;
    }
    const QColor back = oleColorToQColor(backValue);
    for (QWidget *w : areas)
        setBackgroundColor(w, back);
    setBackgroundColor(m_controlPanel->infoGrid(), back, QPalette::Base);
    // Combo boxes take the application colour, with a text colour chosen to stay readable on it.
    m_choices->setComboColors(appColor, readableTextColor(fontColor, appColor));
}

void MainWindow::applySkinPictures()
{
    const QPixmap background = loadSkinPicture(m_edition.skinBackground);
    setBackgroundPicture(centralWidget(), background);
    setBackgroundPicture(m_splitter->handle(1), background);
    setBackgroundPicture(m_bottomPanel, loadSkinPicture(m_edition.skinBottom));
    const QPixmap title = loadSkinPicture(m_edition.skinTitle);
    setBackgroundPicture(m_titlePanel, title);
    setBackgroundPicture(m_listTitlePanel, title);
    m_toolbarPicture = loadSkinPicture(m_edition.skinToolbar);
    // The toolbar picture is applied only when it loaded (height at least 1). Otherwise the top
    // band, tree control and info grid keep the colours applyColors gave them.
    if (m_toolbarPicture.height() >= 1) {
        setBackgroundPicture(m_topBand, m_toolbarPicture);
        setBackgroundPicture(m_treeControl, m_toolbarPicture);
        setBackgroundPicture(m_controlPanel->infoGrid(), m_toolbarPicture, QPalette::Base);
    }
}

void MainWindow::applyOptions(bool listsFolderChanged)
{
    applyView();
    // Before load() installs the items pane, there is no pane, and only the view is refreshed.
    if (ItemsPane *pane = itemsPaneOf(this)) {
        pane->applyOptions();
        // When the lists folder has changed, the pane reopens its first list, since the list shown
        // may belong to the old folder.
        if (listsFolderChanged)
            pane->openFirstList();
    }
}

void MainWindow::setTitleTextColor(const QColor &color)
{
    // Both titles sit on the application-colour band, so the requested colour is adjusted to stay
    // readable against it.
    const QColor band = optionColor(appOptions().appColor);
    for (QLabel *title : {m_titleLabel, m_listNameLabel}) {
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, readableTextColor(color, band));
        title->setPalette(p);
    }
}

void MainWindow::setTopToolbar(QToolBar *bar)
{
    bar->setParent(m_topBand);
    // The bar is inserted at index 0, ahead of the stretch, and aligned top-left, so it stays at
    // its own size.
    m_topBandLayout->insertWidget(0, bar, 0, Qt::AlignLeft | Qt::AlignTop);
}

void MainWindow::setToolsToolbar(QToolBar *bar)
{
    bar->setParent(m_toolsHost);
    m_toolsHost->layout()->addWidget(bar);
}

void MainWindow::setListsTreeToolbar(QToolBar *bar)
{
    bar->setParent(m_treeControl);
    m_treeControl->layout()->addWidget(bar);
}

void MainWindow::setListToolbar(QToolBar *bar)
{
    bar->setParent(m_bottomPanel);
    // The bar is inserted at index 0, so the list toolbar sits above Line1 at the top of the
    // bottom panel.
    m_bottomLayout->insertWidget(0, bar);
}

void MainWindow::adoptListsTree()
{
    ItemsPane *pane = itemsPaneOf(this);
    if (!pane)
        return;
    // The tree goes into the tree column in the stretch's place; it stays the pane's to end.
    if (QWidget *tree = pane->treeWidget(); tree && tree != m_treeWidget) {
        m_treeWidget = tree;
        tree->setParent(m_treeColumn);
        tree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        // Counting from the title panel, +1 is the spacing and +2 is the stretch that was keeping
        // the tree's place. The stretch's layout item is deleted and the tree takes its slot with
        // stretch 1.
        const int place = m_treeColumnLayout->indexOf(m_listTitlePanel) + 2;
        delete m_treeColumnLayout->takeAt(place);
        m_treeColumnLayout->insertWidget(place, tree, 1);
        tree->show();
    }
    ItemsList *list = pane->itemsList();
    m_listNameLabel->setText(list->listName());
    // The previous connection is dropped first, so the label follows only the list the pane holds
    // now. Disconnecting a connection that was never made does nothing.
    disconnect(m_listNameFollow);
    m_listNameFollow =
        connect(list, &ItemsList::listOpened, m_listNameLabel,
                [this](const QString &, const QString &name) { m_listNameLabel->setText(name); });
}

void MainWindow::load()
{
    // Start-up order: the scenarios folder and options come first, because setAppView and the
    // scenario combo read them.
    ensureScensFolder();
    getOptions();
    setFormIcon32(this, QStringLiteral("AAA"));
    setAppView();
    setWindowTitle(appTitle());
    m_titleLabel->setText(appTitle());

    m_choices->loadDestinations();

    showStatus(QStringLiteral("Loading GUI..."));
    setStatusPanelText(1, QStringLiteral("0 Items."));
    setStatusPanelText(3, QStringLiteral("Ready."));

    showStatus(QStringLiteral("Loading bars..."));
    showStatus(QStringLiteral("Loading player..."));
    showStatus(QStringLiteral("Loading scenarios..."));
    // The combo must be filled before selectMainScen looks up the saved scenario in it.
    fillMainScenarioCombo(this);
    selectMainScen();

    showStatus(QStringLiteral("Loading properties..."));
    loadScenarioEditor(this);

    setStatusPanelText(2, QStringLiteral("Total Time Length: ") + QStringLiteral("00:00:00"));

    // The items grid, its empty-list panel and the first Items List; the lists tree goes into
    // the tree column.
    installItemsPane(this);
    // The items pane must exist before adoptListsTree, which returns early without one.
    adoptListsTree();
    // Convert, Abort and Wizard.
    installConverterCommands(this);
    // The windows the commands open, then menus, toolbars, popup menus and every command key.
    installToolWindows(this);
    // Main commands come last: the tool windows are registered first, so their commands start
    // enabled, and the converter commands are already in place.
    installMainCommands(this);
}

void MainWindow::selectMainScen()
{
    const int index = scenarioCombo()->findText(loadMainScen());
    // If the saved scenario is not in the combo (findText returns -1), the current selection
    // stays.
    if (index >= 0)
        scenarioCombo()->setCurrentIndex(index);
}

void MainWindow::startHidden()
{
    // The window is shown and then minimised, so it exists on screen even if no tray is available.
    show();
    setWindowState(windowState() | Qt::WindowMinimized);
    // Hidden only behind a tray icon: on a desktop without a tray the window stays minimised on
    // the task bar, or nothing could ever bring it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    hide();
    // The tray icon and its menu are created once; later calls only show the same icon again.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setObjectName(QStringLiteral("trayIcon"));
        m_tray->setToolTip(appTitle());
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("Show"), this, &MainWindow::showFromTray);
        menu->addAction(QStringLiteral("Exit"), this, &QWidget::close);
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A single click or a double click on the tray icon brings the window back.
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        showFromTray();
                });
    }
    m_tray->show();
}

void MainWindow::showFromTray()
{
    // The minimised flag is cleared before showNormal so the window comes back restored rather
    // than still iconised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
    activateWindow();
    if (m_tray)
        m_tray->hide();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // After unload, a close goes through without asking; exitWithoutAsking relies on this when it
    // calls close().
    if (m_unloaded) {
        event->accept();
        return;
    }
    const QString question =
        QStringLiteral("Are you sure you want to exit '") + appTitle() + QStringLiteral("' ?");
    // Any answer other than Yes cancels the close and clears g_exiting.
    if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes) {
        g_exiting = false;
        event->ignore();
        return;
    }
    g_exiting = true;
    // Order: the exit flag is set, listeners hear exitConfirmed, then unload saves state and
    // closes the other windows.
    emit exitConfirmed();
    unload();
    event->accept();
}

void MainWindow::exitWithoutAsking()
{
    if (!m_unloaded) {
        g_exiting = true;
        emit exitConfirmed();
        unload();
    }
    close();
}

void MainWindow::unload()
{
    m_unloaded = true;
    const Qt::WindowStates state = windowState();
    // The size is saved only when the window is visible and neither minimised, maximised nor
    // full-screen, so a maximised size is never stored as the normal size. Pixels are turned back
    // into twips for storage.
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        isVisible())
        saveWidthHeight(pixelsToTwips(width()), pixelsToTwips(height()));
    saveMainScen(scenarioCombo()->currentText());
    // unloading is emitted after the size and scenario are saved and before the other windows are
    // closed.
    emit unloading();
    closeOtherWindows();
    if (m_tray)
        m_tray->hide();
}

void MainWindow::closeOtherWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == this || !w->isWindow())
            continue;
        const Qt::WindowType type = w->windowType();
        // Popups, tooltips and the desktop are skipped; only ordinary top-level windows other than
        // this one are asked to close.
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        w->close();
    }
}

} // namespace qm
