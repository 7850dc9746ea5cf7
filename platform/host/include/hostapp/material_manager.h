// The material manager of the host program's window: it shows a swatch of every material of
// the active document. Once open, every turn of the main loop (hostapp::RunMainLoopStep)
// renders the swatch of each plug-in material the manager has not shown yet and of each whose
// data changed or that asked for a new preview (BaseMaterial::Update) since its last swatch,
// through the host's swatch loop (hosttest::RenderMaterialSwatch describes it), on the main
// thread's turn with the image request on a preview thread, and then tells the windows that the
// material's preview changed (EVMSG_MATERIALPREVIEW, the material under the first parameter);
// a material the user selects in it is posted as EVMSG_MATERIALSELECTION (both c4d_general.h).
// The host's own materials draw their swatches from their channels and are left out. Main
// thread only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

namespace hostapp {

// The manager's swatches are this many pixels square.
inline constexpr Int32 kMaterialManagerSwatchSize = 64;

void OpenMaterialManager();
// Closes it and forgets the swatches it showed.
void CloseMaterialManager();
bool IsMaterialManagerOpen();
// How many swatches the manager rendered since it opened.
Int32 MaterialManagerSwatchCount();

}  // namespace hostapp
#pragma GCC visibility pop
