/*
 * Opens a local path by handing it to the desktop as a file URL.
 */
#include "platform/DesktopShellOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qm {

void DesktopShellOpener::open(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace qm
