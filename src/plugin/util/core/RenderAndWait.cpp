#include "plugin/util/core/RenderAndWait.h"

#include "c4d.h"
#include "plugin/util/core/RendererFolders.h"

namespace {

constexpr int kStatusPaused = 1;
constexpr int kStatusFinished = 4;
constexpr int kStatusFailed = 5;
constexpr int kRenderModeFree = 1;

}  // namespace

int RenderAndWait(OtRenderSession* session, int mode) {
  OxRenderSetHintBool(session, OtString("progressive"), false);
  int result = OxRenderBegin(session, mode, RenderUpdateStatusCallback, nullptr);
  if (result != kRenderSuccess) return result;
  int status = OxRenderGetStatus(session);
  while (status != kStatusPaused && status != kStatusFinished && status != kStatusFailed) {
    GeSleep(100);
    status = OxRenderGetStatus(session);
  }
  if (status == kStatusFailed) result = kRenderError;
  if (status == kStatusPaused && mode != kRenderModeFree) result = kRenderInterrupted;
  OxRenderEnd(session);
  return result;
}
