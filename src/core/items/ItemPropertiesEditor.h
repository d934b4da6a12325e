#pragma once

#include "core/items/ItemProperties.h"

#include <QObject>

namespace qm {

class ItemsList;

// The logic of the item properties dialog over an Items List: which item it shows, stepping
// to the previous and next item, the Apply state and writing the item back. It follows its
// item by identity, so rows that move or come in while it is open do not make it write into
// another item. The user is asked and told through Prompt.
class ItemPropertiesEditor : public QObject {
    Q_OBJECT
public:
    // Shows `row` (0-based) of the list, selecting it.
    ItemPropertiesEditor(ItemsList *list, int row, QObject *parent = nullptr);

    // The row shown (0-based); -1 when the list no longer holds the item.
    int row() const;
    const ItemPropertiesValues &values() const { return m_values; }
    bool hasItem() const { return m_id != 0 && row() >= 0; }

    bool canGoNext() const;
    bool canGoBack() const;

    bool applyEnabled() const { return m_applyEnabled; }
    // The user changed something on the dialog: Apply is enabled.
    void markChanged() { setApplyEnabled(true); }

    // Apply and OK: checks the entry (a refused one is told and nothing is written), writes
    // the range and tag cells, saves the list and disables Apply. False when refused.
    bool apply(const RangeEntry &entry, const ItemTags &tags);

    // Next (+1) and Back (-1); nothing happens without an item there. With unsaved changes the user
    // is asked "Save changes?": Yes writes them as apply() does (a refused entry keeps the dialog
    // on this item), No leaves them unwritten and Apply enabled. True when another item is shown
    // now.
    bool step(int delta, const RangeEntry &entry, const ItemTags &tags);

signals:
    // Another item is shown: values(), canGoNext() and canGoBack() changed.
    void itemShown();
    void applyEnabledChanged(bool enabled);

private:
    void show(int row);
    void setApplyEnabled(bool enabled);

    ItemsList *m_list;
    quint64 m_id = 0;
    ItemPropertiesValues m_values;
    bool m_applyEnabled = false;
};

} // namespace qm
