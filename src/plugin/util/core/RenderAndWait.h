// The blocking render loop shared by the renderer's own checks and the exporters.
#pragma once
#include "ox/ox.h"

// Renders the session once and waits for its end; the result is the core's render result
// (OX_SUCCESS, OX_INTERRUPT, OX_ERROR, ...). OX_RENDER_MODE_CAMERA reports an interruption as
// OX_INTERRUPT, OX_RENDER_MODE_FREE as OX_SUCCESS; a failed render gives OX_ERROR, a render
// that cannot begin the core's code.
int RenderAndWait(OtRenderSession* session, int mode);

// Whether a render status is one a render ends in: paused (interrupted), finished or failed.
inline bool IsRenderOver(int status) {
  return status == OX_RENDER_STATUS_PAUSED || status == OX_RENDER_STATUS_FINISHED || status == OX_RENDER_STATUS_FAILED;
}
