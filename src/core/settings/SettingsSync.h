#pragma once

class QSettings;

namespace qm {

// Writes a settings store's changes to its file and checks what reached the disk. Qt's own
// writer loses a failed write (a full disk) and replaces the file anyway, with a short or empty
// one: when the file read back lacks keys the store holds, the old file is put back whole and
// the sync reports failure. True when the file holds the store's keys.
bool syncSettings(QSettings &store);

} // namespace qm
