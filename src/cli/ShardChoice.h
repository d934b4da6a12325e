#pragma once

#include <QString>

#include <optional>

namespace qm::cli {

// "--shard K/N": this run converts the share K of N of a list, so that N runs (on one machine or
// several) convert every item exactly once. An item's position is counted from 0 in the order
// the files and Items Lists give their items; share K takes the positions whose remainder by N
// is K - 1, so share 1 takes the first item.
struct ShardChoice {
    int index = 1; // K, from 1
    int count = 1; // N

    bool takes(qsizetype position) const { return position % count == index - 1; }
    bool isWholeList() const { return count == 1; }
};

// "K/N" with whole numbers 1 <= K <= N; nothing for any other text.
std::optional<ShardChoice> parseShardChoice(const QString &text);

} // namespace qm::cli
