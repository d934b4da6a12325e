#pragma once

#include <QString>

namespace qm {

class ItemsListsTree;

// What OK of the Items List properties dialog came to.
enum class ListRenameResult {
    Renamed,   // the file, the tree node and the open list carry the new name
    Unchanged, // the name is the list's name already: nothing to do
    Empty,     // refused: no name (or blanks only)
    Illegal,   // refused: the name holds a character a file name may not hold
    Exists,    // refused: something of that name is in the Items List folder already
    Gone,      // the list is no longer in the tree (removed meanwhile)
    Failed,    // the file could not be renamed on disk; nothing changed
};

// The messages of the refusals, as the user reads them.
QString emptyListNameText();   // "Empty Item Name." and 42 blanks
QString illegalListNameText(); // "Illegal Item Name." and 42 blanks
QString listNameExistsText();  // "Folder name already exists, please select a different name."

// The Items List properties of one list: its shown name and its ".flst" file, and the rename
// the dialog's OK asks for.
class ItemsListProperties {
public:
    ItemsListProperties(ItemsListsTree *tree, const QString &name, const QString &path);

    QString name() const { return m_name; }
    QString path() const { return m_path; }
    // The folder that holds the list, with its '/'.
    QString folder() const;

    // The file path a list of that name would have: the list's folder, the name and ".flst".
    QString pathForName(const QString &name) const;

    // Renames the list to `typed` (blanks at both ends dropped): the file on disk first, then
    // the tree node; the open list follows, so its saves go to the new file. A refusal or a
    // failure is told through prompt() and changes nothing. `trimmed` (when given) receives the
    // name without its outer blanks, for the dialog to show.
    ListRenameResult rename(const QString &typed, QString *trimmed = nullptr);

private:
    ItemsListsTree *m_tree;
    QString m_name;
    QString m_path;
};

// Renames a file without ever replacing one at the new path. False when it was not renamed;
// `error` (when given) says why ("File exists", "Read-only file system").
bool renameWithoutReplacing(const QString &from, const QString &to, QString *error = nullptr);

} // namespace qm
