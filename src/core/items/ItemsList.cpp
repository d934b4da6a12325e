/*
 * Keeps an items grid in step with its list file on disk. Loading splits the rows into those whose
 * source file exists, shown in the model, and the rest, kept in m_hidden and written after them on
 * every save. m_diskBytes holds the bytes last read or written; each save and each watcher signal
 * compares the file with them to tell no change, records added by another program (merged in), an
 * unreadable file, or a conflicting edit (the user chooses). The move, mark and remove actions
 * save right after changing the grid, and a failed save marks the list unsaved and is told once
 * until a save succeeds or a list is loaded.
 */
#include "core/items/ItemsList.h"

#include "core/common/FileLock.h"
#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsListFile.h"
#include "core/items/ItemsListReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>

namespace qm {

const char *const kAddOrDragFiles = "Add or Drag and Drop files to here.";
const char *const kAddOrDragAudio = "Add or Drag and Drop audio items to here.";

namespace {
// Set by setMainItemsList; mainItemsList gives null until then.
ItemsList *g_mainList = nullptr;

// An empty path counts as missing before the file system is asked.
bool isExistingFile(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }
} // namespace

ItemsList *mainItemsList() { return g_mainList; }
void setMainItemsList(ItemsList *list) { g_mainList = list; }

ItemsList::ItemsList(QObject *parent)
    : QObject(parent), m_model(new ItemsModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_addOrDrag(QString::fromLatin1(kAddOrDragAudio))
{}

void ItemsList::loadItemsList(const QString &path, const QString &name)
{
    m_path = path;
    m_name = name;
    emit listOpened(path, name);
    emit busyChanged(true);
    // One read decides both what is shown and the state later saves start from.
    ItemsListReadResult read = readItemsListFile(path);
    m_hidden.clear();
    // An unusable read sets m_saveRefused; the message at the end tells that the list is shown
    // empty and its file left as it is.
    m_saveRefused = !read.usable();
    m_saveFailureTold = false;
    m_unsaved = false;
    // The bytes read become the reference that diskChange compares the file with.
    m_diskBytes = read.bytes;
    // Moves the watch to the new path, or only clears it when the path is empty.
    watchFile();
    QList<ItemRow> shown;
    for (ItemRow &row : read.rows) {
        // Rows whose source file is gone are kept out of the grid but not dropped, so saving does
        // not lose them.
        if (isExistingFile(row[COL_SOURCE]))
            shown.append(std::move(row));
        else
            m_hidden.append(std::move(row));
    }
    m_model->setRows(std::move(shown));
    emit busyChanged(false);
    if (m_model->rowCount() > 0) {
        setEmptyPanelShown(false);
        setAddOrDrag(QString::fromLatin1(kAddOrDragFiles));
        // The first row is selected whole, through its Type cell, so the info panel can show row
        // 0.
        m_selection->setCurrentIndex(m_model->index(0, ColType),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
        displayGridInfoStatusBar();
        emit infoRefreshRequested(0);
    } else {
        setAddOrDrag(QString::fromLatin1(kAddOrDragAudio));
        setEmptyPanelShown(true);
        displayGridInfoStatusBar();
        emit infoRefreshRequested(-1);
    }
    // Interrupted: the program is stopping, nobody to tell.
    if (m_saveRefused && read.status != ItemsListStatus::Interrupted)
        prompt().tell(read.message +
                      QStringLiteral("\r\n\r\nThe list is shown empty and its file is "
                                     "left as it is."));
}

void ItemsList::appendLoadedRow(ItemRow row)
{
    // The same split as loading: a missing source goes to m_hidden.
    if (isExistingFile(row[COL_SOURCE]))
        m_model->appendRow(std::move(row));
    else
        m_hidden.append(std::move(row));
}

void ItemsList::closeList()
{
    m_path.clear();
    m_name.clear();
    m_hidden.clear();
    m_diskBytes.clear();
    m_saveRefused = false;
    m_unsaved = false;
    // With m_path now empty, watchFile clears the watched paths and returns.
    watchFile();
    m_model->clear();
    updateEmptyPanel();
    displayGridInfoStatusBar();
    emit infoRefreshRequested(-1);
}

bool ItemsList::saveGridToFile()
{
    if (!canSave())
        return false;
    // The lock stays held from the disk check through the write, except while a conflict is asked
    // about.
    FileLock lock(m_path);
    if (!lock.locked())
        return failSave(lock.error());
    ItemsListReadResult disk;
    // Before writing, the file is compared with what was last read or written here.
    switch (diskChange(&disk)) {
    case DiskChange::None:
        break;
    case DiskChange::Additions:
        // Their new records are merged into this list and then written out with it.
        takeOtherAdditions(disk);
        break;
    case DiskChange::Unreadable:
        return failSave(QStringLiteral("the file was changed by another program and can no "
                                       "longer be read as an Items List"));
    case DiskChange::Conflict:
        // No lock is held while the user thinks it over.
        lock.unlock();
        if (!keepMineOverTheirs()) {
            // No takes their file: the list is reloaded from disk and nothing is written.
            reloadFromDisk();
            return false;
        }
        // Their file becomes the one known here, so the next look finds it unchanged (or asks
        // again when it changed once more meanwhile).
        m_diskBytes = disk.bytes;
        // The retry locks and checks again; each further conflict asks again, so it ends when the
        // file is unchanged or the user answers No.
        return saveGridToFile();
    }
    QList<ItemRow> rows = m_model->rows();
    rows.append(m_hidden);
    // Hidden rows follow the shown ones; the text ends with CRLF and is stored as UTF-8.
    const QByteArray bytes = (ItemsListFile::listText(rows) + QStringLiteral("\r\n")).toUtf8();
    QString reason;
    if (!writeFileAtomically(m_path, bytes, &reason))
        return failSave(reason);
    // The written bytes become the new reference, so the watcher's signal for this very save finds
    // the file unchanged.
    m_diskBytes = bytes;
    m_saveFailureTold = false;
    m_unsaved = false;
    return true;
}

bool ItemsList::failSave(const QString &reason)
{
    // Marking unsaved makes the next outside change be answered by saving (merge or ask) rather
    // than by reloading.
    m_unsaved = true;
    reportSaveFailure(reason);
    return false;
}

ItemsList::DiskChange ItemsList::diskChange(ItemsListReadResult *disk) const
{
    QFile file(m_path);
    if (!file.exists())
        return DiskChange::None; // removed meanwhile: written anew
    // Cheap test first: a different size means a change without reading, and equal bytes mean none
    // without parsing.
    if (QFileInfo(file).size() == m_diskBytes.size() && file.open(QIODevice::ReadOnly) &&
        file.readAll() == m_diskBytes)
        return DiskChange::None;
    *disk = readItemsListFile(m_path);
    if (!disk->usable())
        return DiskChange::Unreadable;
    if (disk->bytes == m_diskBytes)
        return DiskChange::None;
    // Only additions when every record known here is still on disk, unchanged and in the
    // same order, with the other program's records between or after them.
    const QList<ItemRow> known = parseItemsListText(decodeText(m_diskBytes)).rows;
    // k counts the known records found, in order, among those on disk: known A,B against disk
    // A,X,B gives k = 2, additions; against B,A it gives k = 1, a conflict. An empty known list
    // makes any readable change additions.
    qsizetype k = 0;
    for (const ItemRow &row : disk->rows) {
        if (k < known.size() &&
            ItemsListFile::recordText(row) == ItemsListFile::recordText(known[k]))
            ++k;
    }
    return k == known.size() ? DiskChange::Additions : DiskChange::Conflict;
}

void ItemsList::takeOtherAdditions(ItemsListReadResult &disk)
{
    // Records on disk that were not in the file as known here were added by the other
    // program; compared as written, each known record matches one on disk.
    QHash<QString, int> known;
    // Counts each known record text, so equal records on disk are matched one for one against the
    // known copies.
    for (const ItemRow &row : parseItemsListText(decodeText(m_diskBytes)).rows)
        ++known[ItemsListFile::recordText(row)];
    // Every record shown or hidden here, so an added record equal to one already here is not
    // appended twice.
    QSet<QString> ours;
    for (const ItemRow &row : m_model->rows())
        ours.insert(ItemsListFile::recordText(row));
    for (const ItemRow &row : m_hidden)
        ours.insert(ItemsListFile::recordText(row));
    const int before = rowCount();
    for (ItemRow &row : disk.rows) {
        const QString text = ItemsListFile::recordText(row);
        auto k = known.find(text);
        // Uses up one known copy: a record known once that appears twice on disk leaves its second
        // copy as a candidate addition, appended only when no equal record is here.
        if (k != known.end() && k.value() > 0) {
            --k.value();
            continue;
        }
        if (!ours.contains(text))
            appendLoadedRow(std::move(row));
    }
    // Their bytes become the reference; the save that follows writes the merged list over them.
    m_diskBytes = disk.bytes;
    // The panel and status bar are refreshed only when the row count changed.
    if (rowCount() != before) {
        updateEmptyPanel();
        displayGridInfoStatusBar();
    }
}

bool ItemsList::keepMineOverTheirs() const
{
    const QString question =
        QStringLiteral("The Items List '") + m_path +
        QStringLiteral("' was changed by another program, and the changes made here are not "
                       "saved yet.\r\n\r\nYes: keep the list shown here and save it over the "
                       "other program's changes.\r\nNo: take the other program's list; the "
                       "changes made here are dropped.");
    // Yes keeps this list; any other answer takes theirs.
    return prompt().ask(question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void ItemsList::reloadFromDisk()
{
    // The selection is kept by position, held to the new last row; a first row or no selection is
    // left to loadItemsList, which selects row 0.
    const int row = selectedRow();
    loadItemsList(m_path, m_name);
    if (row > 0 && rowCount() > 0) {
        selectRow(qMin(row, rowCount() - 1));
        emit infoRefreshRequested(selectedRow());
    }
}

void ItemsList::checkForOtherChanges()
{
    // m_checking makes a watcher signal handled while a check is still running be ignored.
    if (m_checking || !canSave())
        return;
    m_checking = true;
    // A file renamed over the watched one is a new file: watch it anew.
    if (m_watcher && !m_watcher->files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher->addPath(m_path);
    ItemsListReadResult disk;
    const DiskChange change = diskChange(&disk);
    // An unreadable file is told when a save needs it.
    if (change == DiskChange::Additions || change == DiskChange::Conflict) {
        // With unsaved edits, the save path merges or asks; without them, the file on disk simply
        // replaces the list shown.
        if (m_unsaved)
            saveGridToFile();
        else
            reloadFromDisk();
    }
    m_checking = false;
}

void ItemsList::watchFile()
{
    if (!m_watcher) {
        if (m_path.isEmpty())
            return;
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
                &ItemsList::checkForOtherChanges);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                &ItemsList::checkForOtherChanges);
    }
    // Everything watched is cleared first, so switching lists stops watching the old file and
    // folder.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (m_path.isEmpty())
        return;
    // The folder tells of a file renamed over the list (how every save replaces it).
    const QFileInfo info(m_path);
    // Each path is added only if it exists now; a list file that appears later is picked up by
    // checkForOtherChanges through the folder's signal.
    if (info.absoluteDir().exists())
        m_watcher->addPath(info.absolutePath());
    if (info.exists())
        m_watcher->addPath(m_path);
}

void ItemsList::reportSaveFailure(const QString &reason)
{
    // One message per run of failures; a successful save or a load resets the flag.
    if (m_saveFailureTold)
        return;
    m_saveFailureTold = true;
    prompt().tell(QStringLiteral("Cannot save the Items List '") + m_path + QStringLiteral("': ") +
                  reason + QStringLiteral(".\r\n\r\nThe file is left as it was."));
}

int ItemsList::selectedRow() const
{
    const QModelIndex cur = m_selection->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

void ItemsList::selectRow(int row)
{
    // An out-of-range row clears the selection rather than leaving a stale one.
    if (row < 0 || row >= rowCount()) {
        m_selection->clear();
        return;
    }
    m_selection->setCurrentIndex(m_model->index(row, ColType),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Swaps the selected row with the one offset away, and the selection follows the moved item.
void ItemsList::replaceRow(int offset)
{
    const int s = selectedRow();
    const int t = s + offset;
    if (s < 0 || t < 0 || t >= rowCount())
        return;
    m_model->swapRows(s, t);
    selectRow(t);
}

void ItemsList::moveUp()
{
    if (rowCount() == 0)
        return;
    if (selectedRow() >= 1)
        replaceRow(-1);
    // The save runs even when nothing moved.
    saveGridToFile();
}

void ItemsList::moveDown()
{
    if (rowCount() == 0)
        return;
    const int s = selectedRow();
    if (s >= 0 && s < rowCount() - 1)
        replaceRow(+1);
    saveGridToFile();
}

void ItemsList::moveToFirst()
{
    if (rowCount() == 0)
        return;
    const int s = selectedRow();
    // Swaps with row 0: selected row 3 trades places with row 0, and rows 1 and 2 stay where they
    // are.
    if (rowCount() >= 2 && s >= 0)
        replaceRow(-s);
    saveGridToFile();
}

void ItemsList::moveToLast()
{
    if (rowCount() == 0)
        return;
    const int s = selectedRow();
    const int last = rowCount() - 1;
    if (rowCount() > 1 && s >= 0 && s != last)
        replaceRow(last - s);
    saveGridToFile();
}

// Marks all when none is marked, otherwise unmarks all.
void ItemsList::markUnmarkAll() { markAllItems(!anyItemMarked()); }

void ItemsList::markAllItems(bool marked)
{
    m_model->setAllMarks(marked);
    saveGridToFile();
}

void ItemsList::removeSelectedItems()
{
    QSet<int> chosen;
    // selectedIndexes gives one index per cell, so the set keeps each row once.
    for (const QModelIndex &i : m_selection->selectedIndexes())
        chosen.insert(i.row());
    if (rowCount() > 0 && m_previewFile && m_stopPreview) {
        // Stop the preview before its file leaves the list.
        const QString playing = m_previewFile();
        if (!playing.isEmpty()) {
            // The current row is checked together with the selected rows, since it can lie outside
            // the selection.
            bool hit = m_model->text(selectedRow(), COL_SOURCE) == playing;
            for (int r : chosen)
                hit = hit || m_model->text(r, COL_SOURCE) == playing;
            if (hit)
                m_stopPreview();
        }
    }
    const int current = selectedRow();
    // The current row was noted before removal; afterwards it is held to the new last row, so
    // current 5 with 3 rows left selects row 2.
    m_model->removeRowsAt(QList<int>(chosen.cbegin(), chosen.cend()));
    if (rowCount() == 0) {
        m_selection->clear();
        emit infoRefreshRequested(-1);
    } else {
        selectRow(qBound(0, current, rowCount() - 1));
        emit infoRefreshRequested(selectedRow());
    }
    setStatus(1, QString::number(rowCount()) + QStringLiteral(" Items."));
    // Panel 3 is the status message, set back to "Ready." after the removal.
    setStatus(3, QStringLiteral("Ready."));
    updateEmptyPanel();
    saveGridToFile();
}

void ItemsList::removeAllItems()
{
    if (rowCount() == 0)
        return;
    const QString question =
        QStringLiteral("Remove all the items from the list?") + QString(43, QLatin1Char(' '));
    if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    m_model->clear();
    m_selection->clear();
    saveGridToFile();
    setEmptyPanelShown(true);
    displayGridInfoStatusBar();
    emit infoRefreshRequested(-1);
}

void ItemsList::displayGridInfoStatusBar()
{
    setStatus(1, QString::number(rowCount()) + QStringLiteral(" Items."));
    setStatus(2, QStringLiteral("Total Time Length: ") + getTotalTimeText());
}

QString ItemsList::statusText(int panel) const
{
    // Panels are numbered 1 to 3; any other number gives an empty string.
    return panel >= 1 && panel <= 3 ? m_status[panel - 1] : QString();
}

void ItemsList::setStatus(int panel, const QString &text)
{
    // This file passes only panels 1 to 3, each kept in m_status[panel - 1]; a signal is sent only
    // on a real change.
    if (m_status[panel - 1] == text)
        return;
    m_status[panel - 1] = text;
    emit statusTextChanged(panel, text);
}

void ItemsList::updateEmptyPanel() { setEmptyPanelShown(rowCount() == 0); }

void ItemsList::setEmptyPanelShown(bool shown)
{
    // Emits only on a real change, as setStatus and setAddOrDrag do.
    if (m_emptyShown == shown)
        return;
    m_emptyShown = shown;
    emit emptyPanelChanged(shown);
}

void ItemsList::setAddOrDrag(const QString &text)
{
    if (m_addOrDrag == text)
        return;
    m_addOrDrag = text;
    emit addOrDragTextChanged(text);
}

void ItemsList::setPreviewHooks(std::function<QString()> loadedFile, std::function<void()> stop)
{
    // removeSelectedItems uses the hooks only when both are set.
    m_previewFile = std::move(loadedFile);
    m_stopPreview = std::move(stop);
}

} // namespace qm
