// The `host` program exports the cube example to a scene file from the command line; the
// renderer core alone (no plug-in) loads that file into a fresh universe, renders it through
// a file driver, and the picture matches the one `host -render` makes of the document.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <pugixml.hpp>

#include "c4d.h"
#include "ox/ox.h"
#include "support/RenderScript.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using Picture = std::unique_ptr<BaseBitmap, BitmapDeleter>;

Picture Load(const fs::path& file) {
  Picture picture(BaseBitmap::Alloc());
  if (picture->InitFromFile(Filename(String(file.string()))) != IMAGERESULT_OK) picture.reset();
  return picture;
}

// An 8-bit linear value in the sRGB encoding, 8 bits again.
std::uint16_t Encoded(std::uint16_t linear) {
  const double v = linear / 255.0;
  const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint16_t>(std::lround(encoded * 255.0));
}

// Renders a scene file with the core alone: its own filter, a PNG driver added here.
bool RenderSceneFile(const fs::path& scene, const fs::path& image) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  bool ok = OxSceneLoad(universe, scene.string().c_str(), nullptr);
  if (ok) {
    OtNode* driver = OxNode(universe, "driver_png", "png");
    OxNodeSetStr(driver, "filename", image.string());
    OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
    OxArraySetStr(outputs, 0, "RGBA RGBA default_filter png");
    OxNodeSetArray(OxUniverseGetOptions(universe), "outputs", outputs);
    OtRenderSession* session = OxRenderSession(universe);
    ok = OxRenderBegin(session, OX_RENDER_MODE_CAMERA) == OX_SUCCESS;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ok && OxRenderGetStatus(session) == OX_RENDER_STATUS_RENDERING && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    OxRenderSessionDestroy(session);
  }
  OxUniverseDestroy(universe);
  OxEnd();
  return ok;
}

TEST(SceneExport, TheExportedCubeRendersAsTheDocumentDoes) {
  const fs::path folder = testsupport::TempPath("scene_export");
  fs::remove_all(folder);
  const fs::path scene = folder / "cube.osc";
  // 65471: every node type but the drivers.
  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
       "scene=" + testsupport::kCubeExample + ";filename=" + scene.string() + ";startFrame=0;endFrame=0;mask=65471"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(scene)) << Joined(run.lines);

  const fs::path exported = folder / "exported.png";
  ASSERT_TRUE(RenderSceneFile(scene, exported));
  const fs::path reference = folder / "reference.png";
  const auto render = testsupport::RenderScript(testsupport::kCubeExample, reference);
  ASSERT_EQ(render.status, 0) << Joined(render.lines);

  const Picture a = Load(exported);
  const Picture b = Load(reference);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->GetBw(), b->GetBw());
  ASSERT_EQ(a->GetBh(), b->GetBh());
  // The core's driver writes linear values; the host's picture went through the display's
  // sRGB encoding. After the same encoding both agree within 4 of 255: the linear 8-bit
  // values lose up to half a step, which the encoding stretches to 2 levels in the darks.
  constexpr int kTolerance = 4;
  int coverageA = 0, coverageB = 0, differing = 0, compared = 0;
  for (Int32 y = 0; y < a->GetBh(); ++y)
    for (Int32 x = 0; x < a->GetBw(); ++x) {
      coverageA += a->GetAlphaPixel(x, y) > 127;
      coverageB += b->GetAlphaPixel(x, y) > 127;
      std::uint16_t ra, ga, ba, rb, gb, bb;
      a->GetPixel(x, y, &ra, &ga, &ba);
      ra = Encoded(ra), ga = Encoded(ga), ba = Encoded(ba);
      b->GetPixel(x, y, &rb, &gb, &bb);
      // Edge pixels are partly covered: their colours depend on how each side applies alpha.
      if (a->GetAlphaPixel(x, y) != 255 || b->GetAlphaPixel(x, y) != 255) continue;
      ++compared;
      if (std::abs(ra - rb) > kTolerance || std::abs(ga - gb) > kTolerance || std::abs(ba - bb) > kTolerance) ++differing;
    }
  EXPECT_GT(coverageA, 1000);
  EXPECT_EQ(coverageA, coverageB);
  EXPECT_GT(compared, 1000);
  EXPECT_EQ(differing, 0);
  std::uint16_t r, g, b2;
  a->GetPixel(a->GetBw() / 2, a->GetBh() / 2, &r, &g, &b2);
  EXPECT_GT(r, 20);
  EXPECT_GE(r, 2 * g) << "the red cube";
  fs::remove_all(folder);
}

TEST(MaterialExport, TheHostProgramWritesTheCubesMaterialToAnOscFileTheCoreReads) {
  const fs::path folder = testsupport::TempPath("material_export");
  fs::remove_all(folder);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                         "scene=" + testsupport::kCubeExample + ";filename=" + (folder / "m").string() +
                                             ";format=osc;materials=Red"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path file = folder / "m.osc";
  ASSERT_TRUE(fs::exists(file)) << Joined(run.lines);

  OxBegin();
  OtUniverse* universe = OxUniverse();
  EXPECT_TRUE(OxSceneLoad(universe, file.string().c_str(), nullptr));
  const OtNode* red = OxNodeLookUpByName(universe, "/Red|main");
  ASSERT_NE(red, nullptr);
  EXPECT_TRUE(OxNodeIs(red, "standard_surface"));
  const OtRGB colour = OxNodeGetRGB(red, "base_color");
  EXPECT_NEAR(colour.r, 0.8f, 1e-6f);
  EXPECT_NEAR(colour.g, 0.1f, 1e-6f);
  // Shader nodes only: no shape, camera or light came along.
  int nodes = 0;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE | OX_NODE_CAMERA | OX_NODE_LIGHT);
  while (!OxNodeIteratorFinished(it)) nodes += OxNodeIteratorGetNext(it) != nullptr;
  OxNodeIteratorDestroy(it);
  EXPECT_EQ(nodes, 0);
  OxUniverseDestroy(universe);
  OxEnd();
  fs::remove_all(folder);
}

// The look "main" of a MaterialX export gives the cube the standard surface that a scene
// export of the same document gives it.
TEST(MaterialExport, TheHostProgramWritesTheCubesLookToAValidMaterialxFile) {
  const fs::path folder = testsupport::TempPath("materialx_export");
  fs::remove_all(folder);
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                         "scene=" + testsupport::kCubeExample + ";filename=" + (folder / "look").string() +
                                             ";format=mtlx;mtlx_mode=look;look=main"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  const fs::path file = folder / "look.mtlx";
  ASSERT_TRUE(fs::exists(file)) << Joined(run.lines);
  const auto lint = testsupport::RunProgram("/usr/bin/xmllint", {"--noout", file.string()});
  EXPECT_EQ(lint.status, 0) << Joined(lint.lines);

  const fs::path scene = folder / "cube.osc";
  const auto sceneRun = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
       "scene=" + testsupport::kCubeExample + ";filename=" + scene.string() + ";startFrame=0;endFrame=0;mask=65471"});
  ASSERT_EQ(sceneRun.status, 0) << Joined(sceneRun.lines);
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
  const OtNode* cube = OxNodeLookUpByName(universe, "/Cube");
  ASSERT_NE(cube, nullptr);
  const auto* rendered = static_cast<const OtNode*>(OxNodeGetPtr(cube, "shader"));
  ASSERT_NE(rendered, nullptr);
  const OtRGB colour = OxNodeGetRGB(rendered, "base_color");
  OxUniverseDestroy(universe);
  OxEnd();

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.string().c_str()));
  const pugi::xml_node root = doc.child("materialx");
  const pugi::xml_node assign =
      root.find_child_by_attribute("look", "name", "main").find_child_by_attribute("materialassign", "geom", "Cube");  // relative by default
  ASSERT_TRUE(assign) << Joined(run.lines);
  const pugi::xml_node material = root.find_child_by_attribute("surfacematerial", "name", assign.attribute("material").value());
  const pugi::xml_node surface = root.find_child_by_attribute(
      "standard_surface", "name", material.find_child_by_attribute("input", "name", "surfaceshader").attribute("nodename").value());
  ASSERT_TRUE(surface);
  float r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(surface.find_child_by_attribute("input", "name", "base_color").attribute("value").value(), "%f, %f, %f",
                        &r, &g, &b),
            3);
  EXPECT_FLOAT_EQ(r, colour.r);
  EXPECT_FLOAT_EQ(g, colour.g);
  EXPECT_FLOAT_EQ(b, colour.b);
  fs::remove_all(folder);
}

}  // namespace
