#pragma once

#include <QIcon>
#include <QString>

namespace qm {

// An icon by its freedesktop name ("document-open", "edit-delete"): from the desktop's icon
// theme, else from the bundled subset (":/icons/theme/<name>.png").
QIcon themeIcon(const QString &name);

} // namespace qm
