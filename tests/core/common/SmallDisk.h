#pragma once

// Moved to tests/support; this forward stays until tests/core/items includes it from there.
#include "../../support/SmallDisk.h"
