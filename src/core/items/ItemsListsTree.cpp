/*
 * Builds and keeps a flat tree of Items List files: one root node keyed "##MAINITEMS" followed by
 * the folder, and one child per file whose name contains ".flst", keyed by its full path and shown
 * without its extension. setTree scans the folder and selects a list, and nodeClick turns a click
 * into loading or closing the linked ItemsList. New, remove and rename keep m_children, m_selected
 * and the open list in step. treeChanged follows each change to the child set, and
 * selectionChanged is emitted only when the selected key really changes.
 */
#include "core/items/ItemsListsTree.h"

#include "core/common/AppPaths.h"
#include "core/common/FileSystem.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsList.h"
#include "core/items/ItemsListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {
const QString kRootText = QStringLiteral("Items Lists");

// Creates the file, or truncates an existing one to zero length; returns false when it cannot be
// opened for writing.
bool createEmptyFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}
} // namespace

ItemsListsTree::ItemsListsTree(ItemsList *list, QObject *parent) : QObject(parent), m_list(list) {}

QString ItemsListsTree::listsFolder(const QString &option)
{
    // A blank or whitespace-only option falls back to the Main folder under the application
    // directory; any other value is kept as given, untrimmed.
    QString folder = option.trimmed().isEmpty() ? appDir() + QStringLiteral("/Main/") : option;
    // The folder is used as a prefix of each list's path, so it must end with "/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool ItemsListsTree::isMainNode(const QString &key)
{
    // Root keys are "##MAINITEMS" plus the folder (see setTree), so this prefix test matches the
    // root whatever folder follows.
    return key.startsWith(QLatin1String("##MAIN"), Qt::CaseInsensitive);
}

QString ItemsListsTree::newItemsListName(const QString &folder)
{
    // Counts up until a name is free: with "New Items List 1.flst" and "New Items List 2.flst"
    // present, n reaches 3. The loop has no bound and ends only on a free name.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("New Items List %1.flst").arg(n);
        if (!QFileInfo::exists(folder + name))
            return name;
    }
}

void ItemsListsTree::setTree(const QString &folder)
{
    m_folder = folder;
    m_children.clear();
    m_selected.clear();
    QDir dir(folder);
    // A missing folder, or one with no files at all (hidden and system files count), gets its path
    // created and an empty new list file written into it.
    if (!dir.exists() || dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) {
        createFolderPath(folder);
        createEmptyFile(folder + newItemsListName(folder));
    }
    m_root = {QStringLiteral("##MAINITEMS") + folder, kRootText};
    // Sorted by name; hidden files are listed. A name qualifies if it contains ".flst" anywhere,
    // in any case, not only as its ending.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : files) {
        if (!name.contains(QLatin1String(".flst"), Qt::CaseInsensitive))
            continue;
        m_children.append({folder + name, getNameWithoutExtension(name)});
    }
    emit treeChanged();
    // The folder exists but held no list, for example only other files: a new list is made, which
    // also selects and opens it, so the selection below is skipped.
    if (m_children.isEmpty() && dir.exists()) {
        newItemsList();
        return;
    }
    // With no children (the folder still missing) the root is selected instead.
    select(m_children.isEmpty() ? m_root.key : m_children.first().key);
}

QString ItemsListsTree::selectedText() const
{
    // Any key other than the root is looked up among the children; an unknown or empty key gives
    // "".
    if (m_selected == m_root.key)
        return m_root.text;
    const int i = childIndex(m_selected);
    return i >= 0 ? m_children.at(i).text : QString();
}

QString ItemsListsTree::listText(const QString &key) const
{
    const int i = childIndex(key);
    return i >= 0 ? m_children.at(i).text : QString();
}

void ItemsListsTree::nodeClick(const QString &key)
{
    if (key.isEmpty())
        return;
    select(key);
    if (!m_list)
        return;
    // Clicking the root closes the open list instead of loading anything.
    if (isMainNode(key)) {
        m_list->closeList();
        return;
    }
    const int i = childIndex(key);
    // A key that is not in the tree still loads, named after its file name without the extension.
    m_list->loadItemsList(key, i >= 0 ? m_children.at(i).text
                                      : getNameWithoutExtension(getFileNameFromPath(key)));
}

void ItemsListsTree::newItemsList()
{
    // Does nothing until setTree has given a folder.
    if (m_folder.isEmpty())
        return;
    const QString name = newItemsListName(m_folder);
    const QString path = m_folder + name;
    // If the file cannot be created, the tree is left unchanged.
    if (!createEmptyFile(path))
        return;
    m_children.append({path, getNameWithoutExtension(name)});
    emit treeChanged();
    // Selects the new list and loads it into the ItemsList.
    nodeClick(path);
}

void ItemsListsTree::renameItemsList()
{
    // The root cannot be renamed, nor a child whose text equals the root's text; renaming goes
    // through the properties request.
    if (isMainNode(m_selected) || selectedText() == kRootText)
        return;
    itemsListProperties();
}

void ItemsListsTree::removeItemsList()
{
    // The root, an empty selection and the last remaining list are never removed.
    if (m_selected.isEmpty() || isMainNode(m_selected) || m_children.size() < 2)
        return;
    const QString path = m_selected;
    // Only when the file splits into more than one piece must the user confirm; otherwise it is
    // removed without asking.
    const QList<QStringView> pieces = splitItemRecords(readTextFile(path));
    if (pieces.size() > 1) {
        const QString question = QStringLiteral("This operation will erase the '") +
                                 getFileNameFromPath(path) + QStringLiteral("', are you sure?");
        if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
    }
    QFile::remove(path);
    const int i = childIndex(path);
    if (i >= 0)
        m_children.removeAt(i);
    emit treeChanged();
    // The last remaining list is then selected and opened. m_selected still holds the removed path
    // until nodeClick's select replaces it.
    if (!m_children.isEmpty())
        nodeClick(m_children.last().key);
}

void ItemsListsTree::itemsListProperties()
{
    if (m_selected.isEmpty() || isMainNode(m_selected))
        return;
    emit propertiesRequested(selectedText(), m_selected);
}

void ItemsListsTree::listRenamed(const QString &oldKey, const QString &newKey,
                                 const QString &newText)
{
    const int i = childIndex(oldKey);
    if (i < 0)
        return;
    // The node keeps its position; only its key and text change.
    m_children[i] = {newKey, newText};
    const bool wasSelected = m_selected == oldKey;
    if (wasSelected)
        m_selected = newKey;
    emit treeChanged();
    if (wasSelected)
        emit selectionChanged(newKey);
    // Only the open list is reloaded. The old selected row is restored only if it still exists
    // among the reloaded rows.
    if (m_list && m_list->listPath() == oldKey) {
        const int row = m_list->selectedRow();
        m_list->loadItemsList(newKey, newText);
        if (row >= 0 && row < m_list->rowCount())
            m_list->selectRow(row);
    }
}

void ItemsListsTree::select(const QString &key)
{
    // Reselecting the current key emits nothing.
    if (m_selected == key)
        return;
    m_selected = key;
    emit selectionChanged(key);
}

int ItemsListsTree::childIndex(const QString &key) const
{
    for (int i = 0; i < m_children.size(); ++i)
        if (m_children.at(i).key == key)
            return i;
    return -1;
}

} // namespace qm
