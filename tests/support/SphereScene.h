// A small scene that the core's ray caster really renders: a test module translates sphere
// primitives (lambert, colour per sphere) and lights (point lights); the renderer's own
// translators export the render settings and the camera. SphereSceneTest builds the document
// (camera at z -400, a sphere at the origin, a light up left) with the renderer's video post
// and a host render call of kSceneWidth × kSceneHeight into a float RGBA bitmap.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "c4d.h"
#include "c4d_render.h"
#include "support/CoreFixture.h"

class AbstractRenderer;
class BaseObject;
class BaseVideoPost;

namespace testsupport {

constexpr Int32 kSceneWidth = 48;
constexpr Int32 kSceneHeight = 36;

// The host's render thread of a render call; stops when asked to.
struct SceneRenderThread : BaseThread {
  Bool TestBreak() override { return stop; }
  bool stop = false;
};

// Registers the renderer's video post (once per process), the test module and the built-in
// module. The lambert colour of a sphere is (0.8, 0.6, 0.4) unless the sphere's name is
// "red" (1, 0, 0).
void InstallSphereSceneModules();

class SphereSceneTest : public CoreTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a sphere of the radius at x.
  BaseObject* AddSphere(const char* name, Float x, Float radius);
  // The renderer's context prepared as the video post prepares a frame of the kind, with
  // the alpha layer allocated in the render.
  void PrepareFrame(AbstractRenderer& renderer, Int32 kind);
  // Reads the RGBA buffer's row y as four floats per pixel.
  std::vector<float> ImageRow(Int32 y) const;

  BaseDocument* doc = nullptr;
  BaseVideoPost* videoPost = nullptr;
  BaseObject* camera = nullptr;
  BaseObject* sphere = nullptr;
  MultipassBitmap* image = nullptr;
  std::unique_ptr<Render> render;
  VideoPostStruct call;
  SceneRenderThread hostThread;
  Int32 alphaLayer = -1;
};

}  // namespace testsupport
