#include "JobCount.h"

#include "core/settings/RegistryRoutines.h"

#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace qm::cli {

namespace {

constexpr int kMaxStoredChoice = 4; // the Options dialog offers 1 to 4 and Automatic (0)

} // namespace

int automaticJobCount() { return std::clamp(QThread::idealThreadCount(), 1, kMaxAutomaticJobs); }

int parseJobCount(const QString &text)
{
    if (text == QLatin1String("auto"))
        return automaticJobCount();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(text).hasMatch())
        return 0;
    const int count = text.toInt();
    return count >= 1 && count <= kMaxJobs ? count : 0;
}

int storedSimultaneousConversions()
{
    RegistryRoutines settings;
    settings.subkey = QStringLiteral("General");
    const QString stored =
        settings.getRegistryValue(QStringLiteral("SimultaneousConversions")).toString().trimmed();
    bool ok = false;
    const int choice = stored.toInt(&ok);
    if (!ok || choice < 0 || choice > kMaxStoredChoice)
        return 1;
    return choice == 0 ? automaticJobCount() : choice;
}

int effectiveJobCount(int given) { return given > 0 ? given : storedSimultaneousConversions(); }

} // namespace qm::cli
