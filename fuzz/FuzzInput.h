#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

// The input as a QByteArray that owns a copy (a reader may keep it past the call).
QByteArray inputBytes(const uint8_t *data, size_t size);

// The input cut at every '\0' (an empty input is one empty part).
QList<QByteArray> inputParts(const uint8_t *data, size_t size);

// Stops the fuzz run: prints the broken promise and aborts, so the input is kept as a finding.
[[noreturn]] void brokenPromise(const char *target, const char *what);

} // namespace qm::fuzz
