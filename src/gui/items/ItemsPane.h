#pragma once

#include <QStringList>
#include <QWidget>

namespace qm {

class EmptyListPanel;
class ItemsGridView;
class ItemsList;
class ItemsListsTree;
class ItemsListsTreeWidget;

// The items area of the main window: the Items Lists tree (shown only when the edition enables
// it), the grid `cGrid1` over the open list and the empty-list panel `picEmptyMsg` laid over it.
// It owns the open list and registers it as the main window's list.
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
    ItemsListsTreeWidget *m_treeWidget;
};

} // namespace qm
