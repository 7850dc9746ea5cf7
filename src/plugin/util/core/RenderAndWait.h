// The blocking render loop shared by the renderer's own checks and the exporters.
#pragma once
#include "ox/ox.h"

// Render result codes.
inline constexpr int kRenderSuccess = 0;
inline constexpr int kRenderInterrupted = 6;
inline constexpr int kRenderError = 9;

// Renders the session once and waits for its end. Mode 0 reports an interruption as 6,
// mode 1 as success; a failed render gives 9, a render that cannot begin the core's code.
int RenderAndWait(OtRenderSession* session, int mode);
