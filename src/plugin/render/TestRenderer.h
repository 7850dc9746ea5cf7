// The IPR window's test render: one complete, final-quality render of the active document,
// shown in the window's image area. It clones the active document and hands the clone to the
// host's document render on its own thread, with render settings that make the render video
// post run this renderer's job (render kind 13); the display driver draws the buckets into
// the image area.
//
// Start and Stop run on the host's main thread; TestRenderThread::Main on its own thread,
// blocked in the host's render, whose job runs on the host's render thread. The user's
// document is never touched: everything renders from the clone. The job's context belongs
// to the render thread (it is made and replaced there); the main thread reaches the render
// only through the thread's stop flag and the session that doRender publishes under
// _sessionLock while the core renders.
#pragma once
#include <mutex>

#include "c4d_thread.h"
#include "plugin/render/IPRenderer.h"

class BaseDocument;
class IPRImageArea;
class TestRenderer;

class TestRenderThread : public C4DThread {
public:
  TestRenderThread() = default;
  ~TestRenderThread() override;
  Bool TestBreak() override { return stop || C4DThread::TestBreak(); }
  void Main() override;
  const Char* GetThreadName() override { return "TestRenderThread"; }

  std::atomic<bool> stop{true};
  BaseDocument* document = nullptr;  // the clone being rendered; owned while the thread runs
  TestRenderer* renderer = nullptr;
};

class TestRenderer : public IPRenderer {
public:
  TestRenderer();
  ~TestRenderer() override;

  // The window's image area; set before every Start.
  void SetImageArea(IPRImageArea* area) { _imageArea = area; }
  IPRImageArea* GetTestImageArea() const { return _imageArea; }

  // Starts a test render of the active document; nothing without an image area.
  Int32 Start() override;
  void Stop(bool keepOutputs = false) override;
  void CreateTranslators() override;
  void initTranslators() override;
  void BeginSession() override;
  void Cleanup() override;
  void exportScene() override;
  Int32 render() override;
  Int32 doRender() override;

private:
  friend class TestRenderThread;
  // The thread's end: back to stopped, the window told.
  void FinishThread();

  TestRenderThread _thread;
  IPRImageArea* _imageArea = nullptr;
  std::mutex _sessionLock;
  OtRenderSession* _liveSession = nullptr;  // the session the core renders right now
};
