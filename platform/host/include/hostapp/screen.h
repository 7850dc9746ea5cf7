// The screen the host program's windows show on. Services of the host program; plug-ins
// never include this header.
#pragma once
#pragma GCC visibility push(default)

#include "c4d_types.h"

namespace hostapp {

// The screen's pixel ratio (its pixels per unit of the windows' coordinates, 2 on a
// high-density screen): every user area made from then on answers it (GeUserArea::GetPixelRatio)
// and lays out and takes the pointer in those units. 1 until set; a ratio below 1 is refused.
bool SetScreenPixelRatio(Float ratio);
Float ScreenPixelRatio();

}  // namespace hostapp
#pragma GCC visibility pop
