#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace qm {

class ItemsList;

// The Items Lists tree: a root node for the Items List folder and one child per list file.
// The selected child is the open list; its key (the file's full path) is where the grid is
// saved. The tree may stay hidden; it is built all the same.
class ItemsListsTree : public QObject {
    Q_OBJECT
public:
    struct Node {
        QString key;
        QString text;
    };

    explicit ItemsListsTree(ItemsList *list, QObject *parent = nullptr);

    // The folder text for the option value: AppDir + "/Main/" when empty, always ending in "/".
    static QString listsFolder(const QString &option);
    // True when the key begins with "##MAIN" (any case): the root.
    static bool isMainNode(const QString &key);
    // "New Items List " + the smallest n >= 1 whose ".flst" file does not exist in the folder.
    static QString newItemsListName(const QString &folder);

    // Rebuilds the tree from the folder and selects the first list (creating one when the
    // folder holds none). The caller then opens it with nodeClick(selectedKey()).
    void setTree(const QString &folder);

    QString folder() const { return m_folder; }
    Node root() const { return m_root; }
    const QList<Node> &children() const { return m_children; }
    QString selectedKey() const { return m_selected; }
    QString selectedText() const;
    // The shown name of the list with that key; "" when no list of the tree has it.
    QString listText(const QString &key) const;

    // Root: clears the grid. A list: selects and opens it.
    void nodeClick(const QString &key);

    void newItemsList();
    void renameItemsList();
    void removeItemsList();
    void itemsListProperties();

    // The list's file was renamed on disk: its node takes the new key and text, and when it is
    // the open list, the list is opened again from the new file (at the same row), so the
    // window's list title follows and every later save goes to the new file.
    void listRenamed(const QString &oldKey, const QString &newKey, const QString &newText);

signals:
    void treeChanged();
    void selectionChanged(const QString &key);
    // The Items List properties dialog should open for this list.
    void propertiesRequested(const QString &name, const QString &path);

private:
    void select(const QString &key);
    int childIndex(const QString &key) const;

    ItemsList *m_list;
    QString m_folder;
    Node m_root;
    QList<Node> m_children;
    QString m_selected;
};

} // namespace qm
