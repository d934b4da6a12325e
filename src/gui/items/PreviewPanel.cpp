/*
 * Builds the preview over the items list from three parts: a PreviewController whose players draw
 * into the screen widget, a FileInfoPanel whose rows fill the info grid, and a PlayerBar placed in
 * the player strip. Those widgets are looked up by object name in the window's right panel, so
 * they must exist before the panel is built. installPreviewPanel needs the items pane first, and
 * returns the panel already built on a later call, found by its object name.
 */
#include "gui/items/PreviewPanel.h"

#include "core/items/FileInfoPanel.h"
#include "core/items/ItemsList.h"
#include "core/items/PreviewController.h"
#include "gui/app/MainWindow.h"
#include "gui/items/ExternalPlayerWindow.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"
#include "gui/items/PlayerBar.h"
#include "gui/items/PreviewPlayerFactory.h"

#include <QTableWidget>
#include <QVBoxLayout>

namespace qm {

namespace {
const QString kObjectName = QStringLiteral("PreviewPanel");

// The parts of the main window's right panel, by their names.
QWidget *screenOf(MainWindow *main)
{
    return main->rightPanel()->findChild<QWidget *>(QStringLiteral("picScreen"));
}
QWidget *playerStripOf(MainWindow *main)
{
    return main->rightPanel()->findChild<QWidget *>(QStringLiteral("picPlayerBar"));
}
QTableWidget *infoGridOf(MainWindow *main)
{
    return main->rightPanel()->findChild<QTableWidget *>(QStringLiteral("cGridInfo"));
}
} // namespace

PreviewPanel::PreviewPanel(MainWindow *main, ItemsList *list)
    // A child of the screen, so the player ends before the screen it draws into.
    : QObject(screenOf(main)), m_main(main), m_list(list),
      m_controller(new PreviewController(previewPlayerFactory(screenOf(main)), this)),
      m_info(new FileInfoPanel(list, this)),
      m_bar(new PlayerBar(m_controller, PlayerBar::External::With, playerStripOf(main))),
      m_grid(infoGridOf(main))
{
    setObjectName(kObjectName);
    m_controller->followList(list);

    auto *layout = new QVBoxLayout(playerStripOf(main));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);

    connect(m_bar, &PlayerBar::externalRequested, this, &PreviewPanel::playExternal);
    connect(m_info, &FileInfoPanel::rowsChanged, this, &PreviewPanel::showInfo);
    // The window unloads: the preview stops with it.
    connect(main, &MainWindow::unloading, m_controller, &PreviewController::playStop);
    // Fills the grid at once from the rows the info panel already holds; rowsChanged covers later
    // changes.
    showInfo(m_info->rows());
}

void PreviewPanel::playExternal()
{
    // An empty list gives -1 without asking for the selection, and a negative selected row does
    // nothing; otherwise the row's COL_SOURCE text is what the external player opens.
    const int row = m_list->rowCount() > 0 ? m_list->selectedRow() : -1;
    if (row >= 0)
        openExternalPlayer(m_list->model()->text(row, COL_SOURCE), m_main);
}

void PreviewPanel::showInfo(const QList<FileInfoRow> &rows)
{
    // Updates are off while the grid is cleared and refilled, so it repaints once. clearContents
    // keeps the columns and headers, and setRowCount sizes the table to the rows. For example, 3
    // rows give rows 0 to 2, each with the property in column 0 and the value in column 1.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(rows[r].property));
        m_grid->setItem(r, 1, new QTableWidgetItem(rows[r].value));
    }
    m_grid->setUpdatesEnabled(true);
}

PreviewPanel *installPreviewPanel(MainWindow *main)
{
    if (PreviewPanel *existing = previewPanelOf(main))
        return existing;
    // Without the items pane there is no list to follow, so nothing is built.
    ItemsPane *pane = itemsPaneOf(main);
    if (!pane)
        return nullptr;
    return new PreviewPanel(main, pane->itemsList());
}

PreviewPanel *previewPanelOf(const MainWindow *main)
{
    return main ? main->findChild<PreviewPanel *>(kObjectName) : nullptr;
}

} // namespace qm
