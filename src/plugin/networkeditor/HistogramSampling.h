// Sampling of one shader node's colour over the texture space for the histogram. The main
// thread prepares a source: a private copy of the node's material with the viewport shader
// set up on the copied node, so the threads never touch the user's network or document. The
// render thread splits the rows over eight sample threads, hands the picture to the graph,
// recounts and posts the histogram event. Every thread is joined before its source goes.
#pragma once
#include <array>

#include "c4d.h"
#include "plugin/networkeditor/OstrelHistogram.h"

class GvNode;

// The histogram event: the counts changed (posted from the render thread).
enum : Int32 { HISTOGRAM_EVENT = 1038094, HISTOGRAM_EVENT_COUNTED = 1056 };

// What one run samples. Made and freed on the main thread.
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

class HistogramSampleThread : public C4DThread {
public:
  ~HistogramSampleThread() override { End(true); }
  // The rows first to last (exclusive) of a width x height float picture; stops when owner
  // is asked to stop.
  void SetBand(BaseShader* shader, BaseBitmap* pixels, Int32 width, Int32 height, Int32 first, Int32 last,
               C4DThread* owner);
  void Main() override;
  Bool TestDBreak() override { return _owner && _owner->TestBreak(); }
  const Char* GetThreadName() override { return "HistogramSampleThread"; }

private:
  BaseShader* _shader = nullptr;
  BaseBitmap* _pixels = nullptr;
  Int32 _width = 0, _height = 0, _first = 0, _last = 0;
  C4DThread* _owner = nullptr;
};

class HistogramRenderThread : public C4DThread {
public:
  static constexpr Int32 kSampleThreads = 8;

  ~HistogramRenderThread() override { End(true); }
  // Set while the thread is not running.
  void SetJob(OstrelHistogram* histogram, BaseShader* shader, Int32 width, Int32 height);
  void Main() override;
  const Char* GetThreadName() override { return "HistogramRenderThread"; }

private:
  // The sampled float picture; null without a shader.
  HistogramBitmap Sample();

  OstrelHistogram* _histogram = nullptr;
  BaseShader* _shader = nullptr;
  Int32 _width = 0, _height = 0;
  std::array<HistogramSampleThread, kSampleThreads> _samplers;
};
