// Application services of the host.
#pragma once
#include "c4d_types.h"

// Version number of the running host (for example 2024400).
Int32 GetC4DVersion();
