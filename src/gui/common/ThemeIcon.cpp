#include "gui/common/ThemeIcon.h"

#include <QFile>

namespace qm {

QIcon bundledIcon(const QString &name)
{
    QIcon icon;
    const QString file = name + QStringLiteral(".png");
    for (const QString &folder :
         {QStringLiteral(":/icons/theme/16x16/"), QStringLiteral(":/icons/theme/"),
          QStringLiteral(":/icons/theme/32x32/")}) {
        if (QFile::exists(folder + file))
            icon.addFile(folder + file);
    }
    return icon;
}

QIcon themeIcon(const QString &name)
{
    // The desktop's theme first, so the program looks like the rest of the desktop.
    return QIcon::fromTheme(name, bundledIcon(name));
}

} // namespace qm
