/*
 * libFuzzer entry that passes every input to fuzzCliArguments.
 */
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::fuzz::fuzzCliArguments(data, size);
    return 0;
}
