/*
 * Parses the text of --shard: each number must have one to nine digits, so toInt cannot overflow
 * an int, and K must lie in 1..N, so "0/3" and "4/3" give nothing.
 */
#include "ShardChoice.h"

#include <QRegularExpression>

namespace qm::cli {

std::optional<ShardChoice> parseShardChoice(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const ShardChoice choice{match.captured(1).toInt(), match.captured(2).toInt()};
    if (choice.index < 1 || choice.index > choice.count)
        return std::nullopt;
    return choice;
}

} // namespace qm::cli
