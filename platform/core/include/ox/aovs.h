#pragma once
// The AOVs (render outputs) the renderer declares: name, value type code and, for AOVs
// computed from light paths, their light-path expression.
#pragma GCC visibility push(default)
#include <cstdint>

#include "ox/strings.h"
#include "ox/types.h"

struct OtAOVIterator;

// Every declared AOV, in the renderer's order (null universe: the default universe).
OtAOVIterator* OxUniverseGetAOVIterator(const OtUniverse* universe);
// The next AOV; false (outputs untouched) when the iterator is finished. `expression` is
// the empty string for AOVs without a light-path expression.
bool OxAOVIteratorGetNext(OtAOVIterator* iter, OtString* name, uint8_t* type, OtString* expression);
bool OxAOVIteratorFinished(const OtAOVIterator* iter);
void OxAOVIteratorDestroy(OtAOVIterator* iter);
#pragma GCC visibility pop
