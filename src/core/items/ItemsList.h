#pragma once

#include "core/items/ItemsModel.h"

#include <QItemSelectionModel>
#include <QObject>

#include <functional>

namespace qm
{

// The open Items List: the grid's rows and selection, the file they are saved to, and the
// list commands of the items grid. Every command that changes rows, marks or order saves the
// list. The status bar and the empty-list panel follow the signals below.
class ItemsList : public QObject
{
    Q_OBJECT
public:
    explicit ItemsList(QObject *parent = nullptr);

    ItemsModel *model() const { return m_model; }
    QItemSelectionModel *selection() const { return m_selection; }
    int rowCount() const { return m_model->rowCount(); }

    // The file the grid is saved to ("" when no list is open) and its shown name.
    QString listPath() const { return m_path; }
    QString listName() const { return m_name; }

    // Opens a list: fills the grid from the file, dropping records whose source is gone.
    void LoadItemsList(const QString &path, const QString &name);
    // Leaves the grid empty with no list open (the tree's root was clicked).
    void closeList();
    // Writes all rows to the open list's file (atomically). False when nothing was written.
    bool SaveGridToFile();

    // The current row (0-based), -1 when none.
    int selectedRow() const;
    // Makes a row current and selects it alone.
    void selectRow(int row);

    void ReplaceRow(int offset);
    void MoveUp();
    void MoveDown();
    void MoveToFirst();
    void MoveToLast();
    void MarkUnmarkAll();
    void MarkAllItems(bool marked);
    bool AnyItemMarked() const { return m_model->AnyItemMarked(); }
    void RemoveSelectedItems();
    void RemoveAllItems();

    void DrowProgress(int row, const QString &text, bool percent)
    {
        m_model->DrowProgress(row, text, percent);
    }
    QString GetTotalTimeText() const { return m_model->GetTotalTimeText(); }
    void DisplayGridInfoStatusBar();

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
    void setAddOrDrag(const QString &text);

    ItemsModel *m_model;
    QItemSelectionModel *m_selection;
    QString m_path, m_name;
    QString m_status[3];
    bool m_emptyShown = true;
    QString m_addOrDrag;
    std::function<QString()> m_previewFile;
    std::function<void()> m_stopPreview;
};

// The main window's list: AddVideoFilesToList saves it whatever grid it fills.
ItemsList *mainItemsList();
void setMainItemsList(ItemsList *list);

extern const char *const kAddOrDragFiles; // "Add or Drag and Drop files to here."
extern const char *const kAddOrDragAudio; // "Add or Drag and Drop audio items to here."

} // namespace qm
