// A small core scene for shading, AOV and imager tests: an orthographic camera that sees the
// quad -1..1 (in the z = 0 plane, uv 0..1) whole in a 16 x 16 image, so that pixel (x, y)
// shows u = (x + 0.5) / 16 and v = 1 - (y + 0.5) / 16; a sky of radiance 1 lights it evenly
// (a pixel shows the surface's reflectance); the surface "surface" is a standard_surface of
// weight 1 and colour white; the beauty goes to a capturing driver "capture".
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ox/ox.h"
#include "support/CoreRenderCapture.h"

namespace testsupport {

// A square polymesh of half size `half` in the plane z, facing +z, with uv 0..1 from its
// bottom-left corner (one uv per corner).
OtNode* AddQuadMesh(OtUniverse* universe, const char* name, float half, float z);

class CoreQuadSceneTest : public ::testing::Test {
 public:
  static constexpr int kSize = 16;

 protected:
  void SetUp() override;
  void TearDown() override;

  OtNode* Surface(const char* name, float r, float g, float b);
  OtNode* Node(const char* entry, const char* name) { return OxNode(universe_, entry, name); }
  void SetOutputs(const std::vector<std::string>& lines);
  CapturedRender Render() { return RenderCaptured(universe_); }
  // The u of pixel column x.
  static float U(int x) { return (static_cast<float>(x) + 0.5f) / kSize; }

  OtUniverse* universe_ = nullptr;
  OtNode* options_ = nullptr;
  OtNode* camera_ = nullptr;
  OtNode* quad_ = nullptr;
  OtNode* sky_ = nullptr;
  OtNode* surface_ = nullptr;
  OtNode* capture_ = nullptr;
};

}  // namespace testsupport
