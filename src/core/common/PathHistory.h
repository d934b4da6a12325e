#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The history of chosen folders: AppDir/PathHistory, one folder a line, newest first, at most
// kPathHistoryLimit lines. The GUI fills its destination combos from it
// (gui/common/PathHistoryCombo.h).

constexpr int kPathHistoryLimit = 16;

// appDir() + "/PathHistory".
QString pathHistoryFile();

// The folders of the history in file order. A missing file is created empty first.
QStringList loadPathHistory();
QStringList loadPathHistory(const QString &historyFile);

// The history in the order it is offered as destinations: the folders that exist, newest first,
// then those that no longer exist (an unplugged disk may come back), newest first. Nothing is
// dropped; the file keeps its own order.
QStringList offeredPathHistory();
QStringList offeredPathHistory(const QString &historyFile);

// Puts the folder at the top of the history, drops an equal line further down (exact, case
// sensitive comparison) and keeps the first 16 lines. An empty folder text is not recorded.
// When the file exists but cannot be read, nothing is written. False when the history could not
// be read or written (a full disk): the first such failure of a process is told through
// prompt(), and the file is left as it was.
bool savePathHistory(const QString &folder);
bool savePathHistory(const QString &folder, const QString &historyFile);

} // namespace qm
