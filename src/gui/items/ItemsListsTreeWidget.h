#pragma once

#include <QTreeWidget>

namespace qm {

class ItemsListsTree;

// `cTreeView1`: shows the Items Lists tree (root and one node per list); a click opens the list.
class ItemsListsTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit ItemsListsTreeWidget(ItemsListsTree *tree, QWidget *parent = nullptr);

    // The key of a node (root: "##MAINITEMS" + folder; list: its file path).
    static QString keyOf(const QTreeWidgetItem *item);

private:
    void rebuild();
    void followSelection(const QString &key);

    ItemsListsTree *m_tree;
};

} // namespace qm
