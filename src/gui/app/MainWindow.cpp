#include "gui/app/MainWindow.h"

#include "core/app/FirstStart.h"
#include "core/common/AppPaths.h"
#include "core/common/AppState.h"
#include "core/common/EditionProfile.h"
#include "core/common/Prompt.h"
#include "core/common/TimeText.h"
#include "core/settings/AppOptions.h"
#include "gui/app/SplashWindow.h"
#include "gui/common/OleColor.h"
#include "gui/common/WindowHelpers.h"
#include "gui/conversion/MainWindowConversion.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/scenarios/DestinationScenarioGroup.h"
#include "gui/scenarios/ScenarioEditorHookup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(appTitle());

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("picMain"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 6, 8, 4);
    layout->setSpacing(6);

    m_titlePanel = new QFrame(central);
    m_titlePanel->setObjectName(QStringLiteral("picTitle"));
    m_titlePanel->setFixedHeight(twipsToPixels(375));
    m_titleLabel = makeTitleLabel(appTitle(), QStringLiteral("lblTitle"), 1.0, m_titlePanel);
    auto *titleLayout = new QHBoxLayout(m_titlePanel);
    titleLayout->setContentsMargins(8, 0, 8, 0);
    titleLayout->addWidget(m_titleLabel);
    layout->addWidget(m_titlePanel);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(twipsToPixels(40));
    m_itemsArea = new QWidget(central);
    m_itemsArea->setObjectName(QStringLiteral("picItems"));
    auto *itemsLayout = new QVBoxLayout(m_itemsArea);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_controlPanel = new QWidget(central);
    m_controlPanel->setObjectName(QStringLiteral("PicControl"));
    m_controlPanel->setFixedWidth(twipsToPixels(3480));
    m_controlPanel->hide();
    middle->addWidget(m_itemsArea, 1);
    middle->addWidget(m_controlPanel);
    layout->addLayout(middle, 1);

    buildBottomPanel();
    layout->addWidget(m_bottomPanel);
    setCentralWidget(central);
    buildStatusBar();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildBottomPanel()
{
    m_bottomPanel = new QFrame(this);
    m_bottomPanel->setObjectName(QStringLiteral("picButtom"));
    m_bottomPanel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(m_bottomPanel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);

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

    grid->addWidget(m_choices, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(wizardButton);
    buttons->addStretch(1);
    buttons->addWidget(m_convertButton);
    buttons->addWidget(m_abortButton);
    grid->addLayout(buttons, 1, 0);
}

QComboBox *MainWindow::scenarioCombo() const { return m_choices->scenarioCombo(); }

QComboBox *MainWindow::destinationCombo() const { return m_choices->destinationCombo(); }

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("cStatusBar1"));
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
    bar->addWidget(m_panels[2], 1);
}

QLabel *MainWindow::statusPanel(int index) const
{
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
    while (QLayoutItem *item = itemsLayout->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (content)
        itemsLayout->addWidget(content);
}

void MainWindow::setAppView()
{
    applyProfileBackColor(this);
    const AppOptions &o = appOptions();
    resize(twipsToPixels(mainWidthOrDefault(o.mainWidth)),
           twipsToPixels(mainHeightOrDefault(o.mainHeight)));
    m_titlePanel->setVisible(o.displayTitle);
    m_controlPanel->setVisible(o.displayPlayer);
}

void MainWindow::applyOptions(bool listsFolderChanged)
{
    setAppView();
    if (ItemsPane *pane = itemsPaneOf(this)) {
        pane->applyOptions();
        if (listsFolderChanged)
            pane->openFirstList();
    }
}

void MainWindow::setTitleTextColor(const QColor &color)
{
    QPalette p = m_titleLabel->palette();
    p.setColor(QPalette::WindowText, color);
    m_titleLabel->setPalette(p);
}

void MainWindow::setTopToolbar(QToolBar *bar)
{
    bar->setParent(centralWidget());
    static_cast<QVBoxLayout *>(centralWidget()->layout())->insertWidget(0, bar);
}

void MainWindow::setToolsToolbar(QToolBar *bar)
{
    bar->setParent(m_bottomPanel);
    bar->hide();
}

void MainWindow::setListsTreeToolbar(QToolBar *bar)
{
    bar->setParent(this);
    bar->hide();
}

void MainWindow::setListToolbar(QToolBar *bar)
{
    bar->setParent(m_bottomPanel);
    static_cast<QGridLayout *>(m_bottomPanel->layout())->addWidget(bar, 2, 0);
}

void MainWindow::load()
{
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
    fillMainScenarioCombo(this);
    selectMainScen();

    showStatus(QStringLiteral("Loading properties..."));
    loadScenarioEditor(this);

    setStatusPanelText(2, QStringLiteral("Total Time Length: ") + QStringLiteral("00:00:00"));

    // The items grid, its empty-list panel and the first Items List.
    installItemsPane(this);
    // Convert, Abort, Wizard and the "Converter" command.
    installConverterCommands(this);
}

void MainWindow::selectMainScen()
{
    const int index = scenarioCombo()->findText(loadMainScen());
    if (index >= 0)
        scenarioCombo()->setCurrentIndex(index);
}

void MainWindow::startHidden()
{
    show();
    setWindowState(windowState() | Qt::WindowMinimized);
    // Hidden only behind a tray icon: on a desktop without a tray the window stays minimised on
    // the task bar, or nothing could ever bring it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    hide();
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
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        showFromTray();
                });
    }
    m_tray->show();
}

void MainWindow::showFromTray()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
    activateWindow();
    if (m_tray)
        m_tray->hide();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    const QString question =
        QStringLiteral("Are you sure you want to exit '") + appTitle() + QStringLiteral("' ?");
    if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes) {
        g_exiting = false;
        event->ignore();
        return;
    }
    g_exiting = true;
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
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        isVisible())
        saveWidthHeight(pixelsToTwips(width()), pixelsToTwips(height()));
    saveMainScen(scenarioCombo()->currentText());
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
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        w->close();
    }
}

} // namespace qm
