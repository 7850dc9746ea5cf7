// The host component classes of node-material previews and of the viewport material.
#pragma once
#include "maxon/result.h"

// Registers the swatch and gradient preview providers, the viewport material and the
// viewport texture provider with the host; the node space keeps the registrations until the
// module is freed. The first failure is returned.
maxon::Result<void> RegisterPreviewComponentClasses();
