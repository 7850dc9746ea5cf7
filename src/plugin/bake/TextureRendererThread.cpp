/*
 * Runs one bake through the renderer it was given, frees the clone before showing the result, and
 * posts nothing when no renderer was set.
 */
#include "plugin/bake/TextureRendererThread.h"

#include "plugin/bake/TextureRenderer.h"

TextureRendererThread::~TextureRendererThread() { InterruptAndWait(); }

void TextureRendererThread::Main() {
  if (!_renderer) return;
  const Int32 result = _renderer->Bake();
  _renderer->FreeClone();
  _renderer->ShowResult(result);
  // The cast through UInt32 stops sign extension: a result of -1 is posted as 0xFFFFFFFF.
  SpecialEventAdd(kBakeTextureWindowId, kBakeResultMessage, static_cast<UInt64>(static_cast<UInt32>(result)));
}

void TextureRendererThread::Interrupt() {
  if (_renderer) _renderer->Interrupt();
}

void TextureRendererThread::InterruptAndWait() {
  if (!IsRunning()) return;
  Interrupt();
  End(true);
}
