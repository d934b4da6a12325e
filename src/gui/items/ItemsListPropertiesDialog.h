#pragma once

#include "core/items/ItemsListProperties.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qm {

class ItemsListsTree;
class MainWindow;

// The Items List properties dialog `g_frmDirProperties` ("Items List Properties"): one tab
// "Information" with the list's name [txtFolderName] (digits and '-' typed only, as every name
// box of the program), the line [lblContain], the list's file [txtPath] (read only), the link
// [lblOpenDestinationDestinationFolder] that opens the folder holding the list, and [cmdOk] /
// [cmdCancel]. OK renames the list it was opened for (ItemsListProperties::rename) and closes,
// unless the name was refused or the rename failed: then it stays open on the name.
class ItemsListPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    ItemsListPropertiesDialog(ItemsListsTree *tree, const QString &name, const QString &path,
                              QWidget *parent = nullptr);

    // Only an editable name is renamed on OK; otherwise OK just closes.
    void setNameEditable(bool editable);
    void setContainText(const QString &text);

    const ItemsListProperties &properties() const { return m_properties; }

private:
    void okClicked();
    void openListFolder();

    ItemsListProperties m_properties;
    bool m_editName = false;
    QLineEdit *m_name;
    QLabel *m_contain;
    QPlainTextEdit *m_path;
};

// Opens the dialog (not modal) for a list of the main window's Items Lists tree, name editable.
// One dialog at a time: a dialog still open for another request is closed first.
ItemsListPropertiesDialog *showItemsListProperties(MainWindow *main, const QString &name,
                                                   const QString &path);

} // namespace qm
