#pragma once

#include <QStringList>

class QWidget;

namespace qm {

class ItemsModel;

// Adds the files to the target grid through the adding window `frmStat` (progress, Cancel),
// then saves the main window's Items List and updates its status bar, whatever grid was
// filled. Returns when done; the window stays responsive meanwhile. Returns the rows added
// (those of adds queued meanwhile included); -1 without a target. A call made while another
// add runs (a second Add or drop) is queued: it returns 0 at once and its files are added
// right after the running add, by that add's call.
int addVideoFilesToList(const QStringList &candidates, ItemsModel *target, QWidget *owner);

// True while an add is running.
bool isAddingFiles();

} // namespace qm
