/*
 * Assembles the items area by creating the open list, the lists tree over it, the grid, the
 * empty-list panel and the tree widget, and wiring their signals together. The grid shares the
 * list's model and selection model, so a selection made in the grid is the list's own selection.
 * The empty-list panel floats over the grid outside the layout. placeEmptyPanel places it again
 * after every show, pane or window resize, emptyPanelChanged signal and add. Files from the open
 * dialog and from drops all end in addCandidates.
 */
#include "gui/items/ItemsPane.h"

#include "core/items/ItemsAdder.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListsTree.h"
#include "core/settings/AppOptions.h"
#include "gui/common/WindowHelpers.h"
#include "gui/items/AddVideoFilesToList.h"
#include "gui/items/EmptyListPanel.h"
#include "gui/items/ItemIcons.h"
#include "gui/items/ItemsGridView.h"
#include "gui/items/ItemsListsTreeWidget.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>

namespace qm {

ItemsPane::ItemsPane(QWidget *parent)
    : QWidget(parent), m_list(new ItemsList(this)), m_tree(new ItemsListsTree(m_list, this)),
      m_grid(new ItemsGridView(this)), m_empty(new EmptyListPanel(this)),
      m_treeWidget(new ItemsListsTreeWidget(m_tree, this))
{
    setObjectName(QStringLiteral("ItemsPane"));
    // Registers this list as the main list; the destructor clears that only while it is still this
    // one.
    setMainItemsList(m_list);
    m_grid->setModel(m_list->model());
    m_grid->setSelectionModel(m_list->selection());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    // The tree widget starts hidden and is not in this layout.
    m_treeWidget->hide();

    // The panel is a child outside the layout, raised so it paints above the grid.
    m_empty->raise();
    m_empty->setVisible(m_list->emptyPanelShown());
    m_empty->setAddOrDragText(m_list->addOrDragText());
    connect(m_list, &ItemsList::busyChanged, this, [](bool busy) {
        // Each busy true pushes an override cursor and each false pops one, so the signals must
        // come in pairs.
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    connect(m_list, &ItemsList::emptyPanelChanged, this, [this](bool) { placeEmptyPanel(); });
    connect(m_list, &ItemsList::addOrDragTextChanged, m_empty, &EmptyListPanel::setAddOrDragText);
    connect(m_grid, &ItemsGridView::filesDropped, this, &ItemsPane::addDroppedFiles);
    connect(m_empty, &EmptyListPanel::filesDropped, this, &ItemsPane::addDroppedFiles);
    connect(m_grid, &ItemsGridView::cellDoubleClicked, this, &ItemsPane::cellDoubleClicked);
    connect(m_grid, &ItemsGridView::contextMenuWanted, this, &ItemsPane::contextMenuWanted);
    applyOptions();
}

ItemsPane::~ItemsPane()
{
    if (mainItemsList() == m_list)
        setMainItemsList(nullptr);
    // Placed elsewhere, the tree's widget would outlive the tree it shows.
    if (m_treeWidget && m_treeWidget->parent() != this)
        delete m_treeWidget;
}

void ItemsPane::openFirstList()
{
    m_tree->setTree(ItemsListsTree::listsFolder(appOptions().toPath));
    // Opens the selected list only when it is not already loaded.
    if (!m_tree->selectedKey().isEmpty() && m_list->listPath() != m_tree->selectedKey())
        m_tree->nodeClick(m_tree->selectedKey());
    placeEmptyPanel();
}

void ItemsPane::applyOptions()
{
    const AppOptions &o = appOptions();
    m_grid->setGridLines(o.displayGridLine);
    m_grid->setHotTracking(o.displayGridHotTrack);
    m_grid->setAppColor(colorFromOption(o.appColor, palette().color(QPalette::Highlight)));
}

int ItemsPane::addFilesFromLocal()
{
    // The panel is hidden while the file dialog is up; on cancel placeEmptyPanel shows it again.
    m_empty->hide();
    const QStringList files = chooseFilesToAdd();
    if (files.isEmpty()) {
        placeEmptyPanel();
        return 0;
    }
    return addCandidates(files);
}

int ItemsPane::addDroppedFiles(const QStringList &paths)
{
    // Dropped paths pass through existingNonEmptyFiles before the shared add path.
    return addCandidates(existingNonEmptyFiles(paths));
}

int ItemsPane::addCandidates(const QStringList &candidates)
{
    if (candidates.isEmpty())
        return 0; // while an add runs, this one is queued behind it
    const int added = addVideoFilesToList(candidates, m_list->model(), window());
    placeEmptyPanel();
    return added;
}

void ItemsPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The main window's height decides whether the panel fits.
    if (window() != this)
        window()->installEventFilter(this);
    placeEmptyPanel();
}

void ItemsPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEmptyPanel();
}

bool ItemsPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Resize)
        placeEmptyPanel();
    // The event is never consumed here.
    return QWidget::eventFilter(watched, event);
}

void ItemsPane::placeEmptyPanel()
{
    // Centred over the grid, 200 twips right of the middle; hidden in a window under 6000 twips
    // high, else shown while the grid has no rows.
    constexpr int kRightOfMiddle = 200;
    constexpr int kLeastWindowHeight = 6000;
    const QRect g = m_grid->geometry();
    // For example a grid at left 0 and 800 wide with a 300-wide panel gives 400 - 150 = 250, plus
    // 200 twips in pixels.
    const int x = g.left() + g.width() / 2 - m_empty->width() / 2 + twipsToPixels(kRightOfMiddle);
    // The top sits at a third of the grid height minus half the panel, for example 600 high and a
    // panel of 100 gives 200 - 50 = 150, but never less than 30 pixels below the grid top.
    const int y = g.top() + qMax(30, g.height() / 3 - m_empty->height() / 2);
    m_empty->move(x, y);
    const bool tallEnough =
        window()->height() >= twipsToPixels(kLeastWindowHeight) || window() == this;
    m_empty->setVisible(m_list->emptyPanelShown() && m_list->rowCount() == 0 && tallEnough);
    // Raised again so it stays above the grid.
    m_empty->raise();
}

} // namespace qm
