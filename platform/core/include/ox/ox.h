// The renderer core's public API, one header per area.
#pragma once
#include "ox/version.h"
