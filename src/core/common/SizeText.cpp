/*
 * Turns a byte count into size text: up to 999 as whole bytes, above that divided by the first
 * power of 1024 that leaves at most 999, with fewer decimals as the number grows.
 */
#include "core/common/SizeText.h"

#include <QLocale>

#include <cmath>

namespace qm {

namespace {

QString formatSizeNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (value >= 100) // nearbyint rounds halves to the even neighbour
        return locale.toString(std::nearbyint(value), 'f', 0);
    if (value >= 10)
        return locale.toString(value, 'f', 1);
    return locale.toString(value, 'f', 2);
}

} // namespace

QString formatFileSize(double bytes)
{
    if (std::isnan(bytes))
        bytes = 0;
    if (bytes <= 999) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(std::round(bytes), 'f', 0) + QStringLiteral(" bytes");
    }
    static const char *const units[] = {" KB", " MB", " GB", " TB", " PB", " EB", " ZB", " YB"};
    double divisor = 1024;
    // Unit i goes with divisor 1024^(i+1): 2000000 exceeds 999*1024 but not 999*1048576, so it
    // stops at MB and gives 1.907 as "1.91 MB".
    for (int i = 0; i < 7; ++i, divisor *= 1024) {
        if (bytes <= 999 * divisor)
            return formatSizeNumber(bytes / divisor) + QLatin1String(units[i]);
    }
    return formatSizeNumber(bytes / divisor) + QLatin1String(units[7]);
}

} // namespace qm
