/*
 * Renders a texture on a quad and reads the centre colour back through an image file. The first
 * call for a universe builds camera, light, surface, quad and output; later calls find them by
 * name, so they only link the new texture and render again.
 */
#include "support/TexturedQuadRender.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "c4d_bitmap.h"
#include "c4d_file.h"
#include "support/CoreQuadScene.h"

Vector RenderTexturedQuadCentre(OtUniverse* universe, OtNode* texture, const std::string& imageFile) {
  OtNode* options = OxUniverseGetOptions(universe);
  // The camera's presence stands for the whole scene. The driver's file name is set only when it
  // is missing, so later calls with the same universe must pass the same imageFile.
  OtNode* camera = OxNodeLookUpByName(universe, OtString("cam"));
  if (!camera) {
    camera = OxNode(universe, OtString("persp_camera"), OtString("cam"));
    OtMatrix m;
    for (int i = 0; i < 4; ++i) m.data[i][i] = 1.0f;
    // The fourth row holds the translation, which puts the camera at z = 3.
    m.data[3][2] = 3.0f;  // looking down -Z at the quad
    OxNodeSetMatrix(camera, OtString("matrix"), m);
    OxNode(universe, OtString("gaussian_filter"), OtString("filter"));
    OxNode(universe, OtString("skydome_light"), OtString("sky"));
    OtNode* surface = OxNode(universe, OtString("standard_surface"), OtString("surface"));
    OxNodeSetFlt(surface, OtString("base"), 1.0f);
    OtNode* mesh = testsupport::AddQuadMesh(universe, "quad", 0.5f, 1.5f);
    OxNodeSetPtr(mesh, OtString("shader"), surface);
    OtNode* driver = OxNode(universe, OtString("driver_exr"), OtString("out"));
    OxNodeSetStr(driver, OtString("filename"), OtString(imageFile.c_str()));
    OxNodeSetPtr(options, OtString("camera"), camera);
    OxNodeSetInt(options, OtString("xres"), 16);
    OxNodeSetInt(options, OtString("yres"), 16);
    OxNodeSetInt(options, OtString("AA_samples"), 1);
    OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
    OxArraySetStr(outputs, 0, OtString("RGBA RGBA filter out"));
    OxNodeSetArray(options, OtString("outputs"), outputs);
  }
  // Done on every call, since the surface outlives the texture a test passes in.
  OxNodeLink(texture, OtString("base_color"), OxNodeLookUpByName(universe, OtString("surface")));
  OtRenderSession* session = OxRenderSession(universe);
  if (OxRenderBegin(session, OX_RENDER_MODE_CAMERA, nullptr, nullptr) == OX_SUCCESS) {
    // The deadline keeps a render that never finishes from hanging the test run; the status is
    // polled every 2 ms until then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (OxRenderGetStatus(session) == OX_RENDER_STATUS_RENDERING && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  OxRenderSessionDestroy(session);
  BaseBitmap* image = BaseBitmap::Alloc();
  Vector colour(-1.0);
  if (image->InitFromFile(Filename(String(imageFile.c_str()))) == IMAGERESULT_OK) {
    Float32 r = 0, g = 0, b = 0;
    // With 16 pixels a side the exact centre lies on the corner between pixels 7 and 8; this takes
    // the one after it on both axes.
    image->GetPixelFloat(8, 8, &r, &g, &b);
    // Rounding absorbs small sampling differences, so tests can compare exactly: 0.4968 becomes
    // 0.5.
    colour = Vector(std::round(r * 100) / 100, std::round(g * 100) / 100, std::round(b * 100) / 100);
  }
  BaseBitmap::Free(image);
  return colour;
}
