#pragma once

#include <QStringList>

namespace qm {

// The output file-name templates offered in the Scenario editor, in list order.
const QStringList &nameTemplateEntries();

} // namespace qm
