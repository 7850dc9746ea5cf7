/*
 * Builds the quad scene node by node and tears it down again. SetUp creates the universe first,
 * since the nodes live in it, then links camera, shader and outputs through the options node.
 * Tests alter the finished scene through the stored node pointers or the helpers before they
 * render.
 */
#include "support/CoreQuadScene.h"

namespace testsupport {

OtNode* AddQuadMesh(OtUniverse* universe, const char* name, float half, float z) {
  OtNode* quad = OxNode(universe, "polymesh", name);
  OtArray* vlist = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
  OtArray* uvlist = OxArrayAllocate(4, 1, OX_TYPE_VECTOR2);
  OtArray* vidxs = OxArrayAllocate(4, 1, OX_TYPE_UINT);
  // Counter-clockwise as seen from +z, which makes the face point that way; the uvs below follow
  // the same corner order.
  const OtVector corners[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
  const OtVector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint32_t i = 0; i < 4; ++i) {
    OxArraySetVec(vlist, i, corners[i]);
    OxArraySetVec2(uvlist, i, uvs[i]);
    OxArraySetUInt(vidxs, i, i);
  }
  OtArray* nsides = OxArrayAllocate(1, 1, OX_TYPE_UINT);
  OxArraySetUInt(nsides, 0, 4);
  OxNodeSetArray(quad, "vlist", vlist);
  OxNodeSetArray(quad, "vidxs", vidxs);
  // Corner i uses position i and uv i, so the uv indices equal the vertex indices, in an array of
  // their own.
  OxNodeSetArray(quad, "uvidxs", OxArrayCopy(vidxs));
  OxNodeSetArray(quad, "uvlist", uvlist);
  OxNodeSetArray(quad, "nsides", nsides);
  return quad;
}

void CoreQuadSceneTest::SetUp() {
  OxBegin();
  universe_ = OxUniverse();
  options_ = OxUniverseGetOptions(universe_);
  capture_ = AddCaptureDriver(universe_);
  OxNode(universe_, "closest_filter", "filter");
  camera_ = OxNode(universe_, "ortho_camera", "cam");
  OtMatrix m{};
  for (int i = 0; i < 4; ++i) m.data[i][i] = 1.0f;
  // The last row holds the translation: an otherwise identity matrix places the camera at z = 3,
  // in front of the quad at z = 0.
  m.data[3][2] = 3.0f;
  OxNodeSetMatrix(camera_, "matrix", m);
  OxNodeSetPtr(options_, "camera", camera_);
  sky_ = OxNode(universe_, "skydome_light", "sky");
  quad_ = AddQuadMesh(universe_, "quad", 1.0f, 0.0f);
  surface_ = Surface("surface", 1, 1, 1);
  OxNodeSetPtr(quad_, "shader", surface_);
  OxNodeSetInt(options_, "xres", kSize);
  OxNodeSetInt(options_, "yres", kSize);
  // One sample per pixel, together with the closest filter, keeps neighbouring pixels from
  // blending.
  OxNodeSetInt(options_, "AA_samples", 1);
  // The last two words name the filter and driver nodes, so they have to match the names those
  // nodes were created with.
  SetOutputs({"RGBA RGBA filter capture"});
}

void CoreQuadSceneTest::TearDown() {
  // The universe goes before the session ends, and the stored node pointers are invalid from here
  // on.
  OxUniverseDestroy(universe_);
  OxEnd();
}

OtNode* CoreQuadSceneTest::Surface(const char* name, float r, float g, float b) {
  OtNode* surface = OxNode(universe_, "standard_surface", name);
  OxNodeSetFlt(surface, "base", 1.0f);
  OxNodeSetRGB(surface, "base_color", r, g, b);
  return surface;
}

// Replaces the whole list: a test that adds an AOV must repeat the beauty line to keep it.
void CoreQuadSceneTest::SetOutputs(const std::vector<std::string>& lines) {
  OtArray* outputs = OxArrayAllocate(static_cast<uint32_t>(lines.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < lines.size(); ++i) OxArraySetStr(outputs, static_cast<uint32_t>(i), lines[i].c_str());
  OxNodeSetArray(options_, "outputs", outputs);
}

}  // namespace testsupport
