#include "engine/EngineVersion.h"

#include <cstdio>

int main()
{
    std::printf("quillmoor-cli on %s\n", qm::engine::libraryVersions());
    return 0;
}
