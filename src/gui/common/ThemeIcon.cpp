#include "gui/common/ThemeIcon.h"

namespace qm {

QIcon themeIcon(const QString &name)
{
    return QIcon::fromTheme(
        name, QIcon(QStringLiteral(":/icons/theme/") + name + QStringLiteral(".png")));
}

} // namespace qm
