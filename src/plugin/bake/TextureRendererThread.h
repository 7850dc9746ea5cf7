// The host thread on which the bake texture window runs a bake; it posts the result to the
// window (core message 1041323 with 1077) when the bake ends, whatever the result.
#pragma once
#include "c4d.h"

class TextureRenderer;

class TextureRendererThread : public C4DThread {
public:
  TextureRendererThread() = default;
  // Interrupts a running bake and waits for it: Main uses the renderer.
  ~TextureRendererThread() override;

  void SetRenderer(TextureRenderer* renderer) { _renderer = renderer; }
  void Main() override;
  const Char* GetThreadName() override { return "Bake texture thread"; }
  // Asks the running bake to stop; returns at once.
  void Interrupt();
  // Interrupts and waits until the thread has ended.
  void InterruptAndWait();

private:
  TextureRenderer* _renderer = nullptr;  // not owned
};
