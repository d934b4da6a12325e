#pragma once

#include <QIcon>

namespace qm {

// The picture of an effect icon index (17, 21..30), shared by the effects menu, the Effects List
// and the effect editor: a coloured tile with the effect's mark. A null icon for other indexes.
QIcon effectIcon(int index);

} // namespace qm
