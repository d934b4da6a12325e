/*
 * Carries out the rename asked for by the Items List properties dialog. rename trims the typed
 * name and refuses it, through prompt(), when it is empty, illegal, taken or the list has left the
 * tree. Otherwise it renames the .flst file with renameWithoutReplacing, and only then updates its
 * own name and path and tells the tree.
 */
#include "core/items/ItemsListProperties.h"

#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/items/ItemsListsTree.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace qm {

namespace {
constexpr int kMessagePadding = 42;

QString padded(const char *text)
{
    return QString::fromLatin1(text) + QString(kMessagePadding, ' ');
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// True when anything is at the path, a dangling link included.
bool anythingAt(const QString &path)
{
    // QFileInfo::exists follows links and is false for a link whose target is gone, so isSymLink
    // is needed to count such a link as taking the name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
bool inTree(const ItemsListsTree &tree, const QString &key)
{
    for (const ItemsListsTree::Node &node : tree.children())
        if (node.key == key)
            return true;
    return false;
}
} // namespace

QString emptyListNameText() { return padded("Empty Item Name."); }
QString illegalListNameText() { return padded("Illegal Item Name."); }
QString listNameExistsText()
{
    return QStringLiteral("Folder name already exists, please select a different name.");
}

bool renameWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the kernel fail with EEXIST rather than replace a file at `to`, with
    // no gap between check and rename.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    int failure = errno;
    // File systems that cannot promise "no replace" in one step: check, then rename.
    if (failure == EINVAL || failure == ENOSYS) {
        // Reported as EEXIST, the same error renameat2 would give.
        if (anythingAt(to)) {
            failure = EEXIST;
        } else if (std::rename(source.constData(), target.constData()) == 0) {
            return true;
        } else {
            failure = errno;
        }
    }
    if (error)
        *error = errnoText(failure);
    return false;
}

ItemsListProperties::ItemsListProperties(ItemsListsTree *tree, const QString &name,
                                         const QString &path)
    : m_tree(tree), m_name(name), m_path(path)
{}

QString ItemsListProperties::folder() const { return getFolderFromPath(m_path); }

QString ItemsListProperties::pathForName(const QString &name) const
{
    return folder() + name + QStringLiteral(".flst");
}

ListRenameResult ItemsListProperties::rename(const QString &typed, QString *trimmed)
{
    // Every check below uses the trimmed name, and it is handed back even when refused.
    const QString name = typed.trimmed();
    if (trimmed)
        *trimmed = name;
    // A name of blanks only would leave a hidden ".flst" file: as empty as no name at all.
    if (name.isEmpty()) {
        prompt().tell(emptyListNameText());
        return ListRenameResult::Empty;
    }
    if (!isLegalItemName(name)) {
        prompt().tell(illegalListNameText());
        return ListRenameResult::Illegal;
    }
    // The dialog may have stayed open while the list was renamed or removed from the tree.
    if (m_tree && !inTree(*m_tree, m_path)) {
        prompt().tell(QStringLiteral("The Items List '") + m_path +
                      QStringLiteral("' is no longer in the Items Lists; nothing was renamed."));
        return ListRenameResult::Gone;
    }
    // Without a tree, the name given at construction counts as current. The comparison is exact,
    // so a change of case alone is a rename.
    const QString current = m_tree ? m_tree->listText(m_path) : m_name;
    if (name == current)
        return ListRenameResult::Unchanged;
    // Checked first so the user gets the "already exists" message; renameWithoutReplacing still
    // refuses if something appears there in between.
    const QString target = pathForName(name);
    if (anythingAt(target)) {
        prompt().tell(listNameExistsText());
        return ListRenameResult::Exists;
    }
    QString reason;
    if (!renameWithoutReplacing(m_path, target, &reason)) {
        prompt().tell(QStringLiteral("The Items List '") + current +
                      QStringLiteral("' cannot be renamed to '") + name + QStringLiteral("': ") +
                      reason + QStringLiteral(".\r\n\r\nThe list and its file keep their name."));
        return ListRenameResult::Failed;
    }
    // Name and path change only after the file is renamed; the tree gets the old path to find its
    // node.
    const QString oldPath = m_path;
    m_path = target;
    m_name = name;
    if (m_tree)
        m_tree->listRenamed(oldPath, target, name);
    return ListRenameResult::Renamed;
}

} // namespace qm
