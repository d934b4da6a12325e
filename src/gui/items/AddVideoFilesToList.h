#pragma once

#include <QStringList>

class QWidget;

namespace qm
{

class ItemsModel;

// Adds the files to the target grid through the adding window `frmStat` (progress, Cancel),
// then saves the main window's Items List and updates its status bar, whatever grid was
// filled. Returns when done; the window stays responsive meanwhile. Returns the rows added;
// -1 when another add is still running (the call is then refused).
int AddVideoFilesToList(const QStringList &candidates, ItemsModel *target, QWidget *owner);

// True while an add is running.
bool isAddingFiles();

} // namespace qm
