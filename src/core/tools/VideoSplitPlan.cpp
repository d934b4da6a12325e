/*
 * Turns a source length, a split mode and the number box text into a part length and the start
 * second of each part, or into a refusal message that leaves the plan without parts.
 */
#include "core/tools/VideoSplitPlan.h"

#include <cmath>

namespace qm {

namespace {

// The nearest whole number, halves to the even one, whatever rounding mode the process runs in.
double roundHalfEven(double value)
{
    const double down = std::floor(value);
    // Only a fraction of exactly .5 takes the even path; every other value goes to std::round,
    // whose away-from-zero halves never reach it.
    if (value - down != 0.5)
        return std::round(value);
    // 12.5 has floor 12, which is even, so it stays 12; 13.5 has floor 13, which is odd, so it
    // becomes 14.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

} // namespace

QString sourceTooSmallMessage()
{
    return QStringLiteral("Source file length is to small.") + QString(7, QLatin1Char(' '));
}

VideoSplitPlan planVideoSplit(int totalSeconds, SplitMode mode, const QString &numberText)
{
    VideoSplitPlan plan;
    bool isNumber = false;
    // The text is trimmed first, so " 6 " is accepted as 6.
    const int number = numberText.trimmed().toInt(&isNumber);
    if (!isNumber || number < 1) {
        plan.message =
            mode == SplitMode::ByParts
                ? QStringLiteral("The number of parts must be a whole number above 0.")
                : QStringLiteral("The seconds of a part must be a whole number above 0.");
        return plan;
    }
    if (mode == SplitMode::ByParts) {
        // 100 s in 8 parts gives 12.5, which rounds to 12; 3 s in 8 parts gives 0.375, which
        // rounds to 0 and is refused as too small.
        plan.partLength = int(roundHalfEven(double(totalSeconds) / number));
        if (plan.partLength < 1) {
            plan.message = sourceTooSmallMessage();
            return plan;
        }
    } else {
        // A source equal to the part length is refused too: 60 s in 60-second parts gives no
        // split.
        if (totalSeconds <= number) {
            plan.message = sourceTooSmallMessage();
            return plan;
        }
        plan.partLength = number;
    }
    // The start is a qint64 so that adding partLength close to the int limit cannot overflow. 100
    // s with 14-second parts gives 0, 14, ..., 98, which is eight starts.
    for (qint64 start = 0; start < totalSeconds; start += plan.partLength)
        plan.starts << int(start);
    return plan;
}

} // namespace qm
