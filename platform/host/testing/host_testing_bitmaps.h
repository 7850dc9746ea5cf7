// Test controls of bitmap saves: a save that breaks off half way.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

namespace hosttest {

// The next BaseBitmap::Save writes the first half of the image file straight to the path it
// is given and then fails with IMAGERESULT_FILEERROR, as a save that writes in place does
// when the disk fills or the program dies during it.
void BreakNextBitmapSave();

}  // namespace hosttest
#pragma GCC visibility pop
