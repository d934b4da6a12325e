/*
 * libFuzzer entry that passes every input to fuzzScript.
 */
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::fuzz::fuzzScript(data, size);
    return 0;
}
