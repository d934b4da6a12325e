#pragma once

#include <QString>

namespace qm {

// A byte count as size text: up to 999 "N bytes"; above that the first unit (KB, MB ... YB,
// powers of 1024) whose limit of 999 units the count does not exceed, written with no decimals
// from 100 up (halves to the even neighbour), one decimal from 10 up and two below 10, with the
// decimal separator of the user's locale: 1000 gives "0.98 KB", 10240 "10.0 KB".
QString formatFileSize(double bytes);

} // namespace qm
