/*
 * Mirrors an ItemsListsTree as a one-level tree widget: a root item with one child per list, each
 * item carrying its node key under KeyRole. It rebuilds on treeChanged and moves its current item
 * on selectionChanged. A click goes back to the model through nodeClick with the clicked item's
 * key, so the model stays the source of the selection.
 */
#include "gui/items/ItemsListsTreeWidget.h"

#include "core/items/ItemsListsTree.h"

namespace qm {

namespace {
// Custom data role holding each item's node key, next to the display text in column 0.
constexpr int KeyRole = Qt::UserRole + 1;
}

ItemsListsTreeWidget::ItemsListsTreeWidget(ItemsListsTree *tree, QWidget *parent)
    : QTreeWidget(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("cTreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(m_tree, &ItemsListsTree::treeChanged, this, &ItemsListsTreeWidget::rebuild);
    connect(m_tree, &ItemsListsTree::selectionChanged, this,
            &ItemsListsTreeWidget::followSelection);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { m_tree->nodeClick(keyOf(item)); });
    rebuild();
}

QString ItemsListsTreeWidget::keyOf(const QTreeWidgetItem *item)
{
    // A null item gives an empty key.
    return item ? item->data(0, KeyRole).toString() : QString();
}

void ItemsListsTreeWidget::rebuild()
{
    clear();
    // With an empty root key the widget stays empty.
    if (m_tree->root().key.isEmpty())
        return;
    auto *root = new QTreeWidgetItem(this, QStringList{m_tree->root().text});
    root->setData(0, KeyRole, m_tree->root().key);
    for (const auto &node : m_tree->children()) {
        auto *child = new QTreeWidgetItem(root, QStringList{node.text});
        child->setData(0, KeyRole, node.key);
    }
    root->setExpanded(true);
    // Reselects the model's selected key, since clear wiped the current item.
    followSelection(m_tree->selectedKey());
}

void ItemsListsTreeWidget::followSelection(const QString &key)
{
    QTreeWidgetItemIterator it(this);
    // Linear search over all items in which the first match becomes current; an unknown key leaves
    // the current item as it was.
    for (; *it; ++it) {
        if (keyOf(*it) == key) {
            setCurrentItem(*it);
            return;
        }
    }
}

} // namespace qm
