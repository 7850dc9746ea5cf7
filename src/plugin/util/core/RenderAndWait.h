// The blocking render loop shared by the renderer's own checks and the exporters.
#pragma once
#include "ox/ox.h"

// Renders the session once and waits for its end; the result is the core's render result
// (OX_SUCCESS, OX_INTERRUPT, OX_ERROR, ...). Mode 0 reports an interruption as OX_INTERRUPT,
// mode 1 as OX_SUCCESS; a failed render gives OX_ERROR, a render that cannot begin the
// core's code.
int RenderAndWait(OtRenderSession* session, int mode);
