#include "core/tools/CameraBackend.h"
