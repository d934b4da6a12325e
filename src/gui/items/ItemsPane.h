#pragma once

#include "gui/items/ItemsListsTreeWidget.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace qm {

class EmptyListPanel;
class ItemsGridView;
class ItemsList;
class ItemsListsTree;

// The items area of the main window: the grid `cGrid1` over the open list and the empty-list
// panel `picEmptyMsg` laid over it. It owns the open list, which it registers as the main
// window's list, and the Items Lists tree; it makes the tree's widget `cTreeView1` and leaves it
// hidden for the window to place (the main window puts it in its tree column). The widget ends
// with the pane wherever it was placed.
class ItemsPane : public QWidget {
    Q_OBJECT
public:
    explicit ItemsPane(QWidget *parent = nullptr);
    ~ItemsPane() override;

    ItemsList *itemsList() const { return m_list; }
    ItemsListsTree *listsTree() const { return m_tree; }
    ItemsGridView *grid() const { return m_grid; }
    EmptyListPanel *emptyPanel() const { return m_empty; }
    ItemsListsTreeWidget *treeWidget() const { return m_treeWidget; }

    // Builds the tree from the Items List folder option and opens its selected list.
    void openFirstList();
    // Grid lines, hot tracking and the bar colour from the options.
    void applyOptions();

    // "Add from Local...": the open dialog, then the adding window. Returns the rows added.
    int addFilesFromLocal();
    // Files dropped on the grid, the empty-list panel or its labels.
    int addDroppedFiles(const QStringList &paths);

signals:
    void cellDoubleClicked(int row, int column);
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeEmptyPanel();
    int addCandidates(const QStringList &candidates);

    ItemsList *m_list;
    ItemsListsTree *m_tree;
    ItemsGridView *m_grid;
    EmptyListPanel *m_empty;
    QPointer<ItemsListsTreeWidget> m_treeWidget;
};

} // namespace qm
