#pragma once

namespace qm {

// Registers the Items List properties dialog (for "Items List Properties" and "Rename Items
// List") and the Notes window (for "Notes") with the main window's tool windows.
void registerItemsListPropertiesWindow();
void registerNotesWindow();
void registerListAndNotesWindows();

} // namespace qm
