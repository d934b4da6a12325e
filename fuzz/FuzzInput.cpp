/*
 * Turns libFuzzer's raw bytes into Qt byte arrays, whole or split at each '\0', and aborts with a
 * message when a check fails.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace qm::fuzz {

QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QList<QByteArray> inputParts(const uint8_t *data, size_t size)
{
    return inputBytes(data, size).split('\0');
}

void brokenPromise(const char *target, const char *what)
{
    std::fprintf(stderr, "fuzz %s: %s\n", target, what);
    std::abort();
}

} // namespace qm::fuzz
