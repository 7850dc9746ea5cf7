#pragma once
// Test-only view of the operator graph a render applies. The plug-in never includes this
// header.
#pragma GCC visibility push(default)
#include <functional>

#include "ox/types.h"

// Applies the universe's operator graph as a render does before it reads the scene, calls
// `inspect` while the edits hold, and undoes them as the render does.
void OxTestingWithOperatorsApplied(OtUniverse* universe, const std::function<void()>& inspect);
#pragma GCC visibility pop
