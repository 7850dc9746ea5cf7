// The settings of the colour manager that renderer settings choose (kColorManagerKindId,
// its node entry's id): copying them from one set of renderer settings into another, so that a
// render made apart from the document (a swatch, a written texture) manages colour as the
// document does.
#pragma once
#include "c4d.h"

// The renderer settings' Int32 of the chosen colour manager.
inline constexpr Int32 kColorManagerKindId = 1107;

// Copies, as raw container data under their host ids, the parameters of the colour
// manager that `from` chooses which the description shows; a parameter `from` does not
// hold, and the parameters of other managers, keep the target's values. Nothing when the
// chosen manager is not registered.
void CopyShownColorManagerSettings(const BaseContainer& from, BaseContainer& to);
