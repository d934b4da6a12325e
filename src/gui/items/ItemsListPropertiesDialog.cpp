/*
 * Builds the Items List properties dialog and runs its OK, Cancel and folder-link actions, while
 * the rename itself is done by the ItemsListProperties member made from the tree, name and path.
 * showItemsListProperties is the entry point used with the main window. It refuses a missing pane,
 * an empty path and the tree's main node. It closes a dialog still open from an earlier call, then
 * shows a new non-modal dialog that deletes itself on close. The open dialog is tracked in a
 * function-local QPointer, which turns null once that dialog is destroyed.
 */
#include "gui/items/ItemsListPropertiesDialog.h"

#include "core/common/DestinationFolder.h"
#include "core/items/ItemsListsTree.h"
#include "gui/app/MainWindow.h"
#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/common/WindowHelpers.h"
#include "gui/items/ItemsPane.h"
#include "gui/items/MainWindowItems.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace qm {

namespace {
// Height of the path box, in text lines.
constexpr int kPathLines = 3;

// Holds the one open dialog; QPointer clears itself when the dialog is deleted, so a later call
// never sees a dangling pointer.
QPointer<ItemsListPropertiesDialog> &openDialog()
{
    static QPointer<ItemsListPropertiesDialog> dialog;
    return dialog;
}
} // namespace

ItemsListPropertiesDialog::ItemsListPropertiesDialog(ItemsListsTree *tree, const QString &name,
                                                     const QString &path, QWidget *parent)
    : QDialog(parent), m_properties(tree, name, path)
{
    setObjectName(QStringLiteral("g_frmDirProperties"));
    setWindowTitle(QStringLiteral("Items List Properties"));

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("picTitle"));
    band->setAutoFillBackground(true);
    auto *title =
        makeTitleLabel(QStringLiteral("Properties"), QStringLiteral("lblTitle"), 1.2, band);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(title);
    colorTitleBandFromOptions(band, title);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("TabStrip1"));
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("TabGeneral"));
    tabs->addTab(general, QStringLiteral("Information"));

    m_name = new QLineEdit(name, general);
    m_name->setObjectName(QStringLiteral("txtFolderName"));
    // The name box starts disabled until setNameEditable enables it; the key filter is parented to
    // the box, so it is deleted with it.
    m_name->setEnabled(false);
    m_name->installEventFilter(new NumbersOnlyKeyFilter(m_name));
    m_contain = new QLabel(general);
    m_contain->setObjectName(QStringLiteral("lblContain"));
    m_path = new QPlainTextEdit(path, general);
    m_path->setObjectName(QStringLiteral("txtPath"));
    m_path->setReadOnly(true);
    // The fixed height fits kPathLines lines, the frame on both sides and 8 pixels of margin.
    m_path->setFixedHeight(m_path->fontMetrics().lineSpacing() * kPathLines +
                           2 * m_path->frameWidth() + 8);
    auto *link =
        new QLabel(QStringLiteral("<a href=\"open\">Open destination folder</a>"), general);
    link->setObjectName(QStringLiteral("lblOpenDestinationDestinationFolder"));
    link->setToolTip(QStringLiteral("Open destination folder"));
    // Any link activation opens the folder; the "open" href itself is not checked.
    connect(link, &QLabel::linkActivated, this, &ItemsListPropertiesDialog::openListFolder);

    auto *form = new QFormLayout(general);
    form->addRow(QStringLiteral("Items List Name:"), m_name);
    form->addRow(new QLabel(QStringLiteral("This items list contains:"), general));
    form->addRow(m_contain);
    form->addRow(QStringLiteral("Path:"), m_path);
    form->addRow(link);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &ItemsListPropertiesDialog::okClicked);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    applyProfileBackColor(this);
}

void ItemsListPropertiesDialog::setNameEditable(bool editable)
{
    // okClicked reads m_editName to decide whether a rename is attempted at all.
    m_editName = editable;
    m_name->setEnabled(editable);
}

void ItemsListPropertiesDialog::setContainText(const QString &text) { m_contain->setText(text); }

void ItemsListPropertiesDialog::okClicked()
{
    // Without an editable name, OK only accepts.
    if (!m_editName) {
        accept();
        return;
    }
    QString trimmed;
    // rename hands back the trimmed name through the pointer, and every branch writes it into the
    // box so the user sees the name that was used.
    const ListRenameResult result = m_properties.rename(m_name->text(), &trimmed);
    switch (result) {
    case ListRenameResult::Renamed:
    case ListRenameResult::Unchanged:
    // Gone closes the dialog just as a successful rename does.
    case ListRenameResult::Gone:
        m_name->setText(trimmed);
        accept();
        return;
    // An illegal name keeps the dialog open and shows the filter's hint as a tooltip just below
    // the name box.
    case ListRenameResult::Illegal:
        m_name->setText(trimmed);
        m_name->setFocus();
        QToolTip::showText(m_name->mapToGlobal(QPoint(0, m_name->height())),
                           NumbersOnlyKeyFilter::hintText(), m_name);
        return;
    // An empty, already existing or failed name keeps the dialog open with focus on the name, and
    // no message is shown.
    case ListRenameResult::Empty:
    case ListRenameResult::Exists:
    case ListRenameResult::Failed:
        m_name->setText(trimmed);
        m_name->setFocus();
        return;
    }
}

void ItemsListPropertiesDialog::openListFolder()
{
    // The folder comes from m_properties and the opening is not recorded in history.
    openDestinationFolder(m_properties.folder(), RecordInHistory::No);
}

ItemsListPropertiesDialog *showItemsListProperties(MainWindow *main, const QString &name,
                                                   const QString &path)
{
    ItemsPane *pane = main ? itemsPaneOf(main) : nullptr;
    // No pane, an empty path or the tree's main node yields null and no dialog.
    if (!pane || path.isEmpty() || ItemsListsTree::isMainNode(path))
        return nullptr;
    // With WA_DeleteOnClose the earlier dialog is deleted on close, which also clears the QPointer
    // before the new dialog is stored.
    if (ItemsListPropertiesDialog *earlier = openDialog())
        earlier->close();
    auto *dialog = new ItemsListPropertiesDialog(pane->listsTree(), name, path, main);
    // The dialog deletes itself when closed, so the returned pointer is only valid while it stays
    // open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameEditable(true);
    // Recorded so the next call can close it first.
    openDialog() = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace qm
