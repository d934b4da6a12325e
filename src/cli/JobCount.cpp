/*
 * Works out how many items a run converts at once, from the --jobs text or the stored option,
 * through simultaneousConversionSlots.
 */
#include "JobCount.h"

#include "core/settings/AppOptions.h"

#include <QRegularExpression>

namespace qm::cli {

int automaticJobCount() { return simultaneousConversionSlots(kSimultaneousAutomatic); }

int parseJobCount(const QString &text)
{
    if (text == QLatin1String("auto"))
        return automaticJobCount();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    // One to three digits only, so "+4", " 4" or "1000" give 0 at once. "017" passes, becomes 17
    // and fails the range.
    if (!digits.match(text).hasMatch())
        return 0;
    const int count = text.toInt();
    return count >= 1 && count <= kMaxJobs ? count : 0;
}

int storedSimultaneousConversions()
{
    return simultaneousConversionSlots(appOptions().simultaneousConversions);
}

int effectiveJobCount(int given) { return given > 0 ? given : storedSimultaneousConversions(); }

} // namespace qm::cli
