/*
 * Keeps the properties dialog tied to one item by its id, not its row: every action looks the row
 * up again through the model, checks the entry, writes it back and tracks whether Apply is
 * enabled. Until show() runs, m_id stays 0 and row() gives -1.
 */
#include "core/items/ItemPropertiesEditor.h"

#include "core/common/Prompt.h"
#include "core/items/ItemsList.h"

namespace qm {

ItemPropertiesEditor::ItemPropertiesEditor(ItemsList *list, int row, QObject *parent)
    : QObject(parent), m_list(list)
{
    if (m_list && row >= 0 && row < m_list->rowCount())
        show(row);
}

int ItemPropertiesEditor::row() const
{
    // The row is found from the id on each call, so a row moved or inserted above shifts the
    // answer with it.
    return m_list && m_id != 0 ? m_list->model()->rowOfItem(m_id) : -1;
}

bool ItemPropertiesEditor::canGoNext() const
{
    const int r = row();
    // r >= 0 is tested first, so a null m_list is never dereferenced.
    return r >= 0 && r + 1 < m_list->rowCount();
}

bool ItemPropertiesEditor::canGoBack() const { return row() > 0; }

bool ItemPropertiesEditor::apply(const RangeEntry &entry, const ItemTags &tags)
{
    // The check runs before the row lookup, so a refused entry is told even when the item has left
    // the list.
    if (const QString refusal = rangeEntryError(entry); !refusal.isEmpty()) {
        prompt().tell(refusal);
        return false;
    }
    const int r = row();
    if (r < 0)
        return true; // the item left the list: there is nothing to write into
    ItemsModel *model = m_list->model();
    ItemRow written = model->row(r);
    writeItemProperties(written, entry, tags);
    for (int column : itemPropertiesColumns())
        model->setText(r, column, written[column]);
    m_list->saveGridToFile();
    // Rereading the stored row makes values() show what was written, as readItemProperties reads
    // it.
    m_values = readItemProperties(model->row(r));
    setApplyEnabled(false);
    return true;
}

bool ItemPropertiesEditor::step(int delta, const RangeEntry &entry, const ItemTags &tags)
{
    const int r = row();
    const int target = r + delta;
    if (r < 0 || target < 0 || target >= m_list->rowCount())
        return false;
    // Only an enabled Apply asks; Yes with a refused entry stops the step, while No skips apply()
    // and leaves Apply enabled.
    if (m_applyEnabled &&
        prompt().ask(QString::fromLatin1(kSaveChanges), PromptButtons::YesNo) ==
            PromptAnswer::Yes &&
        !apply(entry, tags))
        return false;
    show(target);
    return true;
}

void ItemPropertiesEditor::show(int r)
{
    m_list->selectRow(r);
    m_id = m_list->model()->itemId(r);
    m_values = readItemProperties(m_list->model()->row(r));
    emit itemShown();
}

void ItemPropertiesEditor::setApplyEnabled(bool enabled)
{
    if (m_applyEnabled == enabled)
        return;
    m_applyEnabled = enabled;
    emit applyEnabledChanged(enabled);
}

} // namespace qm
