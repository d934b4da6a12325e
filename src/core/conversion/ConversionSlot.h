#pragma once

#include "core/conversion/ConversionEngine.h"
#include "core/items/Item.h"
#include "engine/Job.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace qm {

// One place of a run where an item converts: its own engine and the state of the item it holds.
// A run has one slot for each simultaneous conversion; the first slot's engine is the
// converter's engine().
struct ConversionSlot {
    std::unique_ptr<ConversionEngine> engine = std::make_unique<ConversionEngine>();

    bool active = false;     // holds an item, from taking it until its end
    bool opening = false;    // the item's source is being probed
    bool converting = false; // startConvert was called and its Done has not come yet
    Item item;
    engine::Job job;
    QString output;    // the item's output path
    QString errorCell; // the grid text of an engine error in this item
    int sourceLength = 0;
    double position = 0;
    int percent = 0;
    double fps = 0;
    mutable int cachedRow = -1; // the item's row, for cachedLayout
    mutable quint64 cachedLayout = ~0ull;

    // Forgets the item before the slot takes the next one.
    void clearItem()
    {
        opening = converting = false;
        item = Item{};
        job = engine::Job{};
        output.clear();
        errorCell.clear();
        sourceLength = 0;
        position = 0;
        percent = 0;
        fps = 0;
        cachedRow = -1;
        cachedLayout = ~0ull;
    }
};

} // namespace qm
