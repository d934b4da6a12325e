#include "core/app/HelpTopics.h"

#include "core/common/AppPaths.h"
#include "core/common/ShellOpen.h"

namespace qm {

bool openHelpTopic(const QString &topic)
{
    Q_UNUSED(topic);
    openWithShell(appDir() + QStringLiteral("/help/index.html"));
    return true;
}

bool openSupportPage()
{
    openWithShell(appDir() + QStringLiteral("/help/support.html"));
    return true;
}

} // namespace qm
