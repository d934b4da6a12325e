#pragma once

#include "core/items/ItemsModel.h"

#include <QItemSelectionModel>
#include <QObject>

class QFileSystemWatcher;

#include <functional>

namespace qm {

struct ItemsListReadResult;

// The open Items List: the grid's rows and selection, the file they are saved to, and the
// list commands of the items grid. Every command that changes rows, marks or order saves the
// list. The status bar and the empty-list panel follow the signals below.
class ItemsList : public QObject {
    Q_OBJECT
public:
    explicit ItemsList(QObject *parent = nullptr);

    ItemsModel *model() const { return m_model; }
    QItemSelectionModel *selection() const { return m_selection; }
    int rowCount() const { return m_model->rowCount(); }

    // The file the grid is saved to ("" when no list is open) and its shown name.
    QString listPath() const { return m_path; }
    QString listName() const { return m_name; }

    // Opens a list: fills the grid from the file. Records whose source is missing now (a drive
    // not mounted, a share not up) are not shown but kept: every save writes them back after
    // the shown rows. A file that cannot be read as a list (unreadable, too large, not a list,
    // reading interrupted) opens empty and is never saved over; the user is told once.
    void loadItemsList(const QString &path, const QString &name);
    // Leaves the grid empty with no list open (the tree's root was clicked).
    void closeList();
    // Writes all rows and the kept hidden records to the open list's file (atomically), holding
    // the file's lock ("<file>.lock") so two programs never write it at once. When another
    // program changed the file since it was read or written here and only added records, they
    // are taken into the grid first, so neither side loses the other's additions; when it also
    // removed, changed or moved records, the user is asked whether to keep this grid or take
    // the other program's list. False when nothing was written; a failed write (the lock held
    // by another program, a full disk) is told once (until a save succeeds again) and leaves
    // the grid as it is, with unsaved changes.
    bool saveGridToFile();
    // True when the grid holds changes a save could not write.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Looks at the open list's file: when another program changed it, reloads it (no unsaved
    // changes here) or saves through saveGridToFile, which keeps both sides' additions and asks
    // on a conflict. The list's file is watched, so this runs by itself when the file changes.
    void checkForOtherChanges();
    // Records kept from the file but not shown, because their source is missing.
    const QList<ItemRow> &hiddenRows() const { return m_hidden; }
    // False when the open file could not be read as a list: it is then never written.
    bool canSave() const { return !m_path.isEmpty() && !m_saveRefused; }

    // The current row (0-based), -1 when none.
    int selectedRow() const;
    // Makes a row current and selects it alone.
    void selectRow(int row);

    void replaceRow(int offset);
    void moveUp();
    void moveDown();
    void moveToFirst();
    void moveToLast();
    void markUnmarkAll();
    void markAllItems(bool marked);
    bool anyItemMarked() const { return m_model->anyItemMarked(); }
    void removeSelectedItems();
    void removeAllItems();

    void drawProgress(int row, const QString &text, ProgressText kind)
    {
        m_model->drawProgress(row, text, kind);
    }
    QString getTotalTimeText() const { return m_model->getTotalTimeText(); }
    void displayGridInfoStatusBar();

    // Status bar panels 1 to 3.
    QString statusText(int panel) const;
    bool emptyPanelShown() const { return m_emptyShown; }
    QString addOrDragText() const { return m_addOrDrag; }
    // Shows the empty-list panel exactly when the grid has no rows.
    void updateEmptyPanel();
    void setEmptyPanelShown(bool shown);

    // The preview (when any): the file it has loaded and how to stop it.
    void setPreviewHooks(std::function<QString()> loadedFile, std::function<void()> stop);

signals:
    void statusTextChanged(int panel, const QString &text);
    void emptyPanelChanged(bool shown);
    void addOrDragTextChanged(const QString &text);
    // The information panel should show this row (-1: clear it).
    void infoRefreshRequested(int row);
    void listOpened(const QString &path, const QString &name);
    // A list is being read (true) or has been read (false): the window shows a busy pointer.
    void busyChanged(bool busy);

private:
    void setStatus(int panel, const QString &text);
    enum class DiskChange { None, Additions, Conflict, Unreadable };
    // How the file on disk differs from m_diskBytes; `disk` gets it when it differs.
    DiskChange diskChange(ItemsListReadResult *disk) const;
    // Takes the records in `disk` that were not in m_diskBytes into the grid; `disk` becomes
    // the file as known here.
    void takeOtherAdditions(ItemsListReadResult &disk);
    // Asks whether to keep this grid over the other program's changes (true) or to take them.
    bool keepMineOverTheirs() const;
    // Shows the file's list again, keeping the current row where it can.
    void reloadFromDisk();
    void watchFile();
    bool failSave(const QString &reason);
    void appendLoadedRow(ItemRow row);
    void reportSaveFailure(const QString &reason);
    void setAddOrDrag(const QString &text);

    ItemsModel *m_model;
    QItemSelectionModel *m_selection;
    QString m_path, m_name;
    QList<ItemRow> m_hidden;
    QByteArray m_diskBytes; // the file as last read or written here
    bool m_saveRefused = false;
    bool m_saveFailureTold = false;
    bool m_unsaved = false;
    bool m_checking = false; // a check runs (it may ask, and the question runs events)
    QFileSystemWatcher *m_watcher = nullptr;
    QString m_status[3];
    bool m_emptyShown = true;
    QString m_addOrDrag;
    std::function<QString()> m_previewFile;
    std::function<void()> m_stopPreview;
};

// The main window's list: addVideoFilesToList saves it whatever grid it fills.
ItemsList *mainItemsList();
void setMainItemsList(ItemsList *list);

extern const char *const kAddOrDragFiles; // "Add or Drag and Drop files to here."
extern const char *const kAddOrDragAudio; // "Add or Drag and Drop audio items to here."

} // namespace qm
