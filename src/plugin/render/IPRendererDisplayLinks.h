// What the interactive renderer's callbacks ask of the IPR display synchroniser. The
// synchroniser comes with the IPR view; until it is part of the build these calls do nothing.
#pragma once

class IPRDisplaySync;

namespace ipr_display {

inline void BeginPass(IPRDisplaySync*) {}
// code: 0 pass delivered, 6 interrupted, 9 failed.
inline void PassReady(IPRDisplaySync*, int) {}
inline void SetRedrawRate(IPRDisplaySync*, int) {}
inline void ReapTimeoutThreads(IPRDisplaySync*) {}

}  // namespace ipr_display
