/*
 * Runs one render to its end on the calling thread by starting it and then polling its status
 * every 100 ms.
 */
#include "plugin/util/core/RenderAndWait.h"

#include "c4d.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/ids/RenderHintNames.h"

int RenderAndWait(OtRenderSession* session, int mode) {
  OxRenderSetHintBool(session, RenderHintNames::kProgressive, false);
  int result = OxRenderBegin(session, mode, RenderUpdateStatusCallback, nullptr);
  if (result != OX_SUCCESS) return result;
  int status = OxRenderGetStatus(session);
  while (!IsRenderOver(status)) {
    GeSleep(100);
    status = OxRenderGetStatus(session);
  }
  if (status == OX_RENDER_STATUS_FAILED) result = OX_ERROR;
  // In free mode a paused render keeps the success result of the begin.
  if (status == OX_RENDER_STATUS_PAUSED && mode != OX_RENDER_MODE_FREE) result = OX_INTERRUPT;
  OxRenderEnd(session);
  return result;
}
