// What one histogram sampling reads: a private copy of the sampled node's material with the
// viewport shader set up on the copied node, so the sampling threads never touch the user's
// network or document. Made and freed on the main thread, while no sampling runs.
#pragma once
#include "c4d.h"

class GvNode;

class HistogramSource {
public:
  HistogramSource() = default;
  HistogramSource(const HistogramSource&) = delete;
  HistogramSource& operator=(const HistogramSource&) = delete;
  ~HistogramSource() { Release(); }

  // Copies the node's material and prepares the viewport shader on the copied node; empty
  // (nothing to sample) for a null node, a node outside a material network or a failure.
  void Prepare(GvNode* node);
  void Release();
  BaseShader* GetShader() const { return _shader; }

private:
  BaseList2D* _copy = nullptr;
  BaseShader* _shader = nullptr;
};
