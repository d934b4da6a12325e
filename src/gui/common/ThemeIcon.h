#pragma once

#include <QIcon>
#include <QString>

namespace qm {

// An icon by its freedesktop name ("document-open", "edit-delete"): from the desktop's icon
// theme, else from the bundled subset (":/icons/theme/<name>.png" at 22x22, with 16x16 and
// 32x32 beside it in ":/icons/theme/16x16/" and ":/icons/theme/32x32/").
QIcon themeIcon(const QString &name);

// Only the bundled subset: a null icon for a name that is not bundled.
QIcon bundledIcon(const QString &name);

} // namespace qm
