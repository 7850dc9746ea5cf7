// The `host` program exports examples to scene files (OSC and USD text) and looks to MaterialX
// files from the command line. The renderer core alone (no plug-in) loads those files into a
// fresh universe, renders them through a file driver, and the picture matches the one
// `host -render` makes of the document. Readers nobody here wrote (tests/readers) read the
// USD and MaterialX files as other programs would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "c4d.h"
#include "ox/materialx.h"
#include "ox/ox.h"
#include "support/OutsideReaders.h"
#include "support/LinearPictures.h"
#include "support/RenderScript.h"

namespace scene_export_test {  // this file's helpers and tests, apart from its neighbours'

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

// A linear value in the sRGB encoding, 8 bits.
int Encoded(double linear) {
  const double v = std::clamp(linear / 255.0, 0.0, 1.0);
  const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255.0));
}

// Whether an encoded value is within `tolerance` of what an 8-bit linear value stood for:
// the linear value is half a step either way, which the encoding stretches in the darks.
bool MatchesLinear(int linear, int encoded, int tolerance) {
  return encoded >= Encoded(linear - 0.5) - tolerance && encoded <= Encoded(linear + 0.5) + tolerance;
}

// Renders a scene file with the core alone: its own filter, a PNG driver added here, and
// what `prepare` changes of the loaded universe.
bool RenderSceneFile(const fs::path& scene, const fs::path& image,
                     const std::function<void(OtUniverse*)>& prepare = nullptr) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  bool ok = OxSceneLoad(universe, scene.string().c_str(), nullptr);
  if (ok && prepare) prepare(universe);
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

struct Comparison {
  int coverageA = 0, coverageB = 0, compared = 0, differing = 0;
};

// Pixels of two pictures of one size compared where both are fully covered; `encodeA`: the
// first picture holds linear values, compared after the display's sRGB encoding.
Comparison Compare(const BaseBitmap& a, const BaseBitmap& b, bool encodeA, int tolerance) {
  Comparison c;
  for (Int32 y = 0; y < a.GetBh(); ++y)
    for (Int32 x = 0; x < a.GetBw(); ++x) {
      c.coverageA += a.GetAlphaPixel(x, y) > 127;
      c.coverageB += b.GetAlphaPixel(x, y) > 127;
      std::uint16_t pa[3], pb[3];
      a.GetPixel(x, y, &pa[0], &pa[1], &pa[2]);
      b.GetPixel(x, y, &pb[0], &pb[1], &pb[2]);
      // Edge pixels are partly covered: their colours depend on how each side applies alpha.
      if (a.GetAlphaPixel(x, y) != 255 || b.GetAlphaPixel(x, y) != 255) continue;
      ++c.compared;
      for (int i = 0; i < 3; ++i)
        if (encodeA ? !MatchesLinear(pa[i], pb[i], tolerance) : std::abs(pa[i] - pb[i]) > tolerance) {
          ++c.differing;
          break;
        }
    }
  return c;
}

// Exports an example with the host's command-line scene export; 65471: every node type but
// the drivers. Empty on failure (the test has failed then).
void ExportScene(const std::string& example, const fs::path& file, const char* format) {
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelSceneExport",
                                         "scene=" + example + ";filename=" + file.string() + ";format=" + format +
                                             ";startFrame=0;endFrame=0;mask=65471"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(file)) << Joined(run.lines);
}

void ExportLook(const std::string& example, const fs::path& stem) {
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                         "scene=" + example + ";filename=" + stem.string() + ";format=mtlx;mtlx_mode=look;look=main"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  ASSERT_TRUE(fs::exists(stem.string() + ".mtlx")) << Joined(run.lines);
}

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

// The cube as OSC and the hierarchy (a cube under a moved null, a polygon object, two
// materials) as USD text.
TEST(SceneExport, TheExportedFilesRenderAsTheDocumentDoes) {
  const struct Case {
    const char* example;
    const char* format;
    const char* file;
  } cases[] = {{"cube.json", "OSC", "cube.osc"}, {"hierarchy.json", "USD", "hierarchy.usda"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path folder = testsupport::TempPath("scene_export");
    fs::remove_all(folder);
    const fs::path scene = folder / c.file;
    ExportScene(kExamples + c.example, scene, c.format);
    if (HasFatalFailure()) return;

    const fs::path exported = folder / "exported.png";
    ASSERT_TRUE(RenderSceneFile(scene, exported));
    const fs::path reference = folder / "reference.png";
    // The host's picture without the display view: the core's driver writes no view either.
    nlohmann::json document = nlohmann::json::parse(std::ifstream(kExamples + c.example));
    testsupport::WithoutDisplayView(document);
    const fs::path linear = folder / "linear.json";
    std::ofstream(linear) << document.dump();
    const auto render = testsupport::RenderScript(linear.string(), reference);
    ASSERT_EQ(render.status, 0) << Joined(render.lines);

    const Picture a = Load(exported);
    const Picture b = Load(reference);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->GetBw(), b->GetBw());
    ASSERT_EQ(a->GetBh(), b->GetBh());
    // The core's driver writes linear values; the host's picture went through the display's
    // sRGB encoding. The host's value lies within 2 of 255 of the encoded range that each
    // linear 8-bit value stands for.
    const Comparison compared = Compare(*a, *b, true, 2);
    EXPECT_GT(compared.coverageA, 1000);
    EXPECT_EQ(compared.coverageA, compared.coverageB);
    EXPECT_GT(compared.compared, 1000);
    EXPECT_EQ(compared.differing, 0);
    std::uint16_t r, g, b2;
    a->GetPixel(a->GetBw() / 2, a->GetBh() / 2, &r, &g, &b2);
    if (std::string(c.example) == "cube.json") {
      EXPECT_GT(r, 20);
      EXPECT_GE(r, 2 * g) << "the red cube";
    }
    fs::remove_all(folder);
  }
}

// A document in the host's OCIO colour management names its configuration beside itself and
// only its rendering space: the scene takes the file and the spaces the document has in force
// (the display and view the configuration gives), and the document renders with them.
TEST(SceneExport, ADocumentsOcioColourManagementReachesTheScene) {
  const fs::path folder = testsupport::TempPath("ocio_document");
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(TAMRIK_SOURCE_DIR) / "platform" / "core" / "ocio" / "config.ocio", folder / "config.ocio");
  nlohmann::json document = nlohmann::json::parse(std::ifstream(kExamples + "cube.json"));
  document["settings"]["2"] = {{"50050", 1}, {"50030", {{"file", "config.ocio"}}}, {"50033", "ACEScg"}};
  document["renderData"][0]["videoPosts"][0]["parameters"] = {{"1107", 1905715192}};
  const fs::path file = folder / "managed.json";
  std::ofstream(file) << document.dump();

  const fs::path scene = folder / "managed.osc";
  ExportScene(file.string(), scene, "OSC");
  if (HasFatalFailure()) return;
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
  const auto* manager = static_cast<const OtNode*>(OxNodeGetPtr(OxUniverseGetOptions(universe), "color_manager"));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(fs::path(OxNodeGetStr(manager, "config").str()), folder / "config.ocio");
  EXPECT_EQ(OxNodeGetStr(manager, "color_space_linear").str(), std::string("ACEScg"));
  EXPECT_EQ(OxNodeGetStr(manager, "color_space_narrow").str(), std::string("sRGB"));
  OxUniverseDestroy(universe);
  OxEnd();

  const auto render = testsupport::RenderScript(file.string(), folder / "managed.png");
  EXPECT_EQ(render.status, 0) << Joined(render.lines);
  EXPECT_TRUE(fs::exists(folder / "managed.png"));
  fs::remove_all(folder);
}

// What a USD program shows of the hierarchy: two meshes with their points, the cube where the
// null moved it, each bound to its own material of the document's colour.
TEST(SceneExport, AUsdReaderFindsTheMeshesTheirPlacesAndTheirMaterials) {
  const fs::path folder = testsupport::TempPath("usd_export");
  fs::remove_all(folder);
  const fs::path scene = folder / "hierarchy.usda";
  ExportScene(kExamples + "hierarchy.json", scene, "USD");
  if (HasFatalFailure()) return;

  RUN_OUTSIDE_READER(reader, "usd_summary.mjs", {scene.string()});
  ASSERT_EQ(reader.run.status, 0) << Joined(reader.run.lines);
  const nlohmann::json summary = nlohmann::json::parse(Joined(reader.run.lines));
  std::map<std::string, nlohmann::json> meshes;
  for (const auto& mesh : summary["meshes"]) meshes[mesh["path"].get<std::string>()] = mesh;
  ASSERT_EQ(meshes.size(), 2u) << summary.dump(1);
  ASSERT_TRUE(meshes.count("/Null/Cube")) << summary.dump(1);
  ASSERT_TRUE(meshes.count("/Quad")) << summary.dump(1);
  // The points the renderer gives each mesh, read by the core from the same file.
  std::map<std::string, int> rendererPoints;
  OxBegin();
  OtUniverse* universe = OxUniverse();
  EXPECT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
  for (const char* name : {"/Null/Cube", "/Quad"})
    if (const OtNode* mesh = OxNodeLookUpByName(universe, name))
      rendererPoints[name] = static_cast<int>(OxArrayGetNumElements(OxNodeGetArray(mesh, "vlist")));
  OxUniverseDestroy(universe);
  OxEnd();
  EXPECT_EQ(rendererPoints["/Null/Cube"], 8);
  EXPECT_EQ(meshes["/Null/Cube"]["positions"], 8);
  EXPECT_EQ(meshes["/Null/Cube"]["triangles"], 12);
  EXPECT_EQ(meshes["/Quad"]["positions"], 4);
  EXPECT_EQ(meshes["/Quad"]["triangles"], 2);

  for (const auto& node : summary["nodes"])
    if (node["path"] == "/Null/Cube") {
      const auto at = node["translation"].get<std::vector<double>>();
      ASSERT_EQ(at.size(), 3u);
      // The example's cube sits at (-120, 40, 0) centimetres; the file holds metres.
      EXPECT_NEAR(at[0], -1.2, 1e-5);
      EXPECT_NEAR(at[1], 0.4, 1e-5);
      EXPECT_NEAR(at[2], 0, 1e-3);
    }
  const int cubeMaterial = meshes["/Null/Cube"]["material"];
  const int quadMaterial = meshes["/Quad"]["material"];
  EXPECT_GE(cubeMaterial, 0);
  EXPECT_GE(quadMaterial, 0);
  EXPECT_NE(cubeMaterial, quadMaterial);
  std::map<int, std::vector<double>> diffuse;
  for (const auto& material : summary["materials"]) diffuse[material["id"].get<int>()] = material["diffuseColor"].get<std::vector<double>>();
  ASSERT_EQ(diffuse.size(), 2u);
  EXPECT_GT(diffuse[cubeMaterial][0], 4 * diffuse[cubeMaterial][2]) << "red";
  EXPECT_GT(diffuse[quadMaterial][2], 4 * diffuse[quadMaterial][0]) << "blue";
  fs::remove_all(folder);
}

// The scene export window with "replace" on, as a user exports the selected cube: OSC or USD.
std::string ReplacingAnswers(const char* format, const std::string& file) {
  return std::string(R"json({ "steps": [
    { "dialog": "Ostrel Scene Export", "set": 5012, "value": ")json") + format + R"json(" },
    { "dialog": "Ostrel Scene Export", "set": 1001, "value": ")json" + file + R"json(" },)json" +
         // The binary switch shows in the USD format's group alone.
         (std::string(format) == "USD" ? R"json(
    { "dialog": "Ostrel Scene Export", "set": 5020, "value": false },)json" : "") + R"json(
    { "dialog": "Ostrel Scene Export", "set": 1023, "value": "Partial (Lights, Shapes and Shaders)" },
    { "dialog": "Ostrel Scene Export", "set": 1024, "value": true },
    { "dialog": "Ostrel Scene Export", "set": 1015, "value": "Current Frame" },
    { "dialog": "Ostrel Scene Export", "press": 4001 },
    { "dialog": "Ostrel Scene Export", "wait": "closed", "timeout": 120 } ] })json";
}

// After an export that replaces the selected cube by a procedural of the written file, the
// document renders the cube from the file: the same picture as before, for both formats.
TEST(SceneExport, AnObjectReplacedByItsExportedFileLooksAsBefore) {
  const fs::path folder = testsupport::TempPath("replace_export");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string example = kExamples + "cube_selected.json";
  const fs::path before = folder / "before.png";
  ASSERT_EQ(testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", example, "-oimage", before.string()}).status, 0);
  const Picture reference = Load(before);
  ASSERT_TRUE(reference);
  for (const auto& [format, file] : {std::pair{"OSC", "cube.osc"}, std::pair{"USD", "cube.usda"}}) {
    SCOPED_TRACE(format);
    const fs::path answers = folder / (std::string(format) + ".json"), after = folder / (std::string(format) + ".png");
    const fs::path saved = folder / (std::string(format) + "_saved.json");
    std::ofstream(answers) << ReplacingAnswers(format, (folder / file).string());
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", example, "-command", "1032533",
                                           "-answers", answers.string(), "-save", saved.string(), "-oimage",
                                           after.string()},
                                          folder.string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    // The cube is gone from the document; a procedural object stands in its place.
    const nlohmann::json document = nlohmann::json::parse(std::ifstream(saved));
    bool cube = false, procedural = false;
    for (const auto& object : document["objects"]) {
      cube |= object["name"] == "Cube";
      procedural |= object["type"] == 1032509;
    }
    EXPECT_FALSE(cube);
    EXPECT_TRUE(procedural) << document.dump(1);
    const Picture picture = Load(after);
    ASSERT_TRUE(picture);
    const Comparison compared = Compare(*reference, *picture, false, 3);
    EXPECT_GT(compared.coverageA, 1000);
    EXPECT_EQ(compared.coverageA, compared.coverageB) << Joined(run.lines);
    EXPECT_EQ(compared.differing, 0) << Joined(run.lines);
  }
  fs::remove_all(folder);
}

// A float attribute of the first prim of the schema in a USD text file; NaN when missing.
double UsdFloat(const std::string& text, const std::string& schema, const std::string& attribute) {
  const size_t prim = text.find("def " + schema + " ");
  if (prim == std::string::npos) return std::nan("");
  const size_t end = text.find("\n    }", prim);
  const size_t at = text.find("float " + attribute + " = ", prim);
  if (at == std::string::npos || at > end) return std::nan("");
  return std::stod(text.substr(at + attribute.size() + 9));
}

// The cube's camera with a 50 mm lens on a 36 mm sensor and a 300 x 100 area light: a USD
// program finds the lens, the sensor and the light's size in the file.
TEST(SceneExport, AUsdFileHoldsTheCamerasLensAndTheRectLightsSize) {
  constexpr int kFocalLength = 1003, kLightType = 90002, kArea = 8, kAreaShape = 100015, kRectangle = 1;
  constexpr int kSizeX = 100010, kSizeY = 100011;
  const fs::path folder = testsupport::TempPath("usd_camera");
  fs::remove_all(folder);
  fs::create_directories(folder);
  nlohmann::json document = nlohmann::json::parse(std::ifstream(kExamples + "cube.json"));
  for (auto& object : document["objects"]) {
    if (object["name"] == "Camera") object["parameters"][std::to_string(kFocalLength)] = 50.0;
    if (object["name"] == "Sun")
      object["parameters"] = {{std::to_string(kLightType), kArea}, {std::to_string(kAreaShape), kRectangle},
                              {std::to_string(kSizeX), 300.0}, {std::to_string(kSizeY), 100.0}};
  }
  const fs::path source = folder / "lens.json", scene = folder / "lens.usda";
  std::ofstream(source) << document.dump(2);
  ExportScene(source.string(), scene, "USD");
  if (HasFatalFailure()) return;
  std::ifstream in(scene);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NEAR(UsdFloat(text, "Camera", "focalLength"), 50.0, 0.01) << text;
  EXPECT_NEAR(UsdFloat(text, "Camera", "horizontalAperture"), 36.0, 0.01);
  EXPECT_NEAR(UsdFloat(text, "Camera", "verticalAperture"), 36.0 * 240 / 320, 0.01);
  // In the file's units, those of its points: the 200-unit cube's first corner tells them.
  const size_t points = text.find("point3f[] points = [(");
  ASSERT_NE(points, std::string::npos);
  const double perUnit = std::fabs(std::stod(text.substr(points + 21))) / 100.0;
  EXPECT_NEAR(UsdFloat(text, "RectLight", "inputs:width"), 300.0 * perUnit, 1e-4);
  EXPECT_NEAR(UsdFloat(text, "RectLight", "inputs:height"), 100.0 * perUnit, 1e-4);
  fs::remove_all(folder);
}

// A scatter of a cube over the four corners of a plane: the exported instancer places the
// cube four times and names nothing else, so every instance shows the cube.
TEST(SceneExport, AScattersInstancerPlacesOnlyItsObjects) {
  const fs::path folder = testsupport::TempPath("scatter_export");
  fs::remove_all(folder);
  const fs::path scene = folder / "scatter.osc";
  ExportScene(kExamples + "scatter_cubes.json", scene, "OSC");
  if (HasFatalFailure()) return;
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
  int instancers = 0;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* node = OxNodeIteratorGetNext(it);
    if (!node || !OxNodeIs(node, "instancer")) continue;
    ++instancers;
    const OtArray* nodes = OxNodeGetArray(node, "nodes");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(OxArrayGetNumElements(nodes), 1u);
    const auto* shown = static_cast<const OtNode*>(OxArrayGetPtr(nodes, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(OxNodeIs(shown, "polymesh"));
    EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "instance_matrix")), 4u);
  }
  OxNodeIteratorDestroy(it);
  EXPECT_EQ(instancers, 1);
  OxUniverseDestroy(universe);
  OxEnd();
  fs::remove_all(folder);
}

// The scatter of the cube over the plane's surface, 80 points asked for, with each overlap
// test: off keeps them all; a radius of 50 keeps fewer, none nearer another than that; the
// shape bounds (the 40-unit cube) keep fewer, no two cubes of the instancer in one another;
// the bounds as uniform spheres (the cube's inner sphere) keep centres 40 apart, and corners of
// cubes may then reach into one another.
TEST(SceneExport, AScattersOverlapRemovalThinsItsInstances) {
  const testsupport::RunFolder folder("scatter_overlap_export");
  const struct Case {
    const char* name;
    int mode, scaleMode;
    bool perAxis;    // the spacing along the farthest axis (boxes), else between centres
    double spacing;  // the least distance kept between instances
  } cases[] = {{"off", 0, 0, false, 0.0},
               {"radius", 1, 0, false, 50.0},
               {"shape bounds", 2, 0, true, 40.0},
               {"shape bounds as spheres", 2, 1, false, 40.0}};
  std::ifstream in(kExamples + "scatter_cubes.json");
  const nlohmann::json example = nlohmann::json::parse(in);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json document = example;
    for (nlohmann::json& object : document["objects"])
      if (object["name"] == "Scatter")
        object["parameters"].update(
            {{"201", 3}, {"235", 1}, {"236", 80}, {"241", c.mode}, {"234", 50.0}, {"243", c.scaleMode}});
    const std::string stem = std::to_string(c.mode) + "_" + std::to_string(c.scaleMode);
    const fs::path input = folder.path / (stem + ".json");
    const fs::path scene = folder.path / (stem + ".osc");
    std::ofstream(input) << document.dump(1);
    ExportScene(input.string(), scene, "OSC");
    if (HasFatalFailure()) return;
    OxBegin();
    OtUniverse* universe = OxUniverse();
    ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
    std::vector<Vector> places;
    OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_SHAPE);
    while (!OxNodeIteratorFinished(it)) {
      const OtNode* node = OxNodeIteratorGetNext(it);
      if (!node || !OxNodeIs(node, "instancer")) continue;
      const OtArray* matrices = OxNodeGetArray(node, "instance_matrix");
      for (uint32_t i = 0; matrices && i < OxArrayGetNumElements(matrices); ++i) {
        const OtMatrix m = OxArrayGetMtx(matrices, i);
        // The renderer measures in metres, the document in centimetres.
        places.emplace_back(100.0 * m[3][0], 100.0 * m[3][1], 100.0 * m[3][2]);
      }
    }
    OxNodeIteratorDestroy(it);
    OxUniverseDestroy(universe);
    OxEnd();
    if (c.mode == 0) {
      EXPECT_EQ(places.size(), 80u);
      continue;
    }
    EXPECT_LT(places.size(), 80u);
    EXPECT_GT(places.size(), 4u);
    double nearest = 1e9, nearestPerAxis = 1e9;
    for (size_t a = 0; a < places.size(); ++a)
      for (size_t b = a + 1; b < places.size(); ++b) {
        const Vector d = places[a] - places[b];
        nearest = std::min(nearest, d.GetLength());
        nearestPerAxis = std::min(nearestPerAxis, std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}));
      }
    EXPECT_GE(c.perAxis ? nearestPerAxis : nearest, c.spacing - 1e-3) << places.size() << " instances";
    if (c.scaleMode == 1) {
      EXPECT_LT(nearestPerAxis, c.spacing) << "spheres alone decide";
    }
  }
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
  // Valid for the MaterialX library itself, not only XML.
  RUN_OUTSIDE_READER(reader, "mtlx_check.mjs", {file.string()});
  EXPECT_EQ(reader.run.status, 0) << Joined(reader.run.lines);
  fs::remove_all(folder);
}

// The look of four materials users export most (plain, textured at half strength, emissive,
// transmissive): the MaterialX library validates it and generates a shader for each; read
// back by the renderer and given to the shapes the look names, the scene renders as before.
TEST(MaterialExport, TheFourMaterialsLookValidatesGeneratesShadersAndReadsBackToTheSamePicture) {
  const fs::path folder = testsupport::TempPath("materialx_four");
  fs::remove_all(folder);
  const std::string example = kExamples + "materials.json";
  ExportLook(example, folder / "look");
  if (HasFatalFailure()) return;
  const fs::path look = folder / "look.mtlx";
  const fs::path scene = folder / "materials.osc";
  ExportScene(example, scene, "OSC");
  if (HasFatalFailure()) return;

  const fs::path before = folder / "before.png";
  ASSERT_TRUE(RenderSceneFile(scene, before));
  const fs::path after = folder / "after.png";
  int assigned = 0;
  ASSERT_TRUE(RenderSceneFile(scene, after, [&](OtUniverse* universe) {
    std::map<std::string, OtNode*> surfaces;
    const auto collect = [](const char* name, OtNode* surface, OtNode*, OtNode*, void* data) {
      (*static_cast<std::map<std::string, OtNode*>*>(data))[name] = surface;
    };
    ASSERT_EQ(OxMaterialxReadMaterials(universe, look.string().c_str(), collect, &surfaces), 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(look.string().c_str()));
    const pugi::xml_node root = doc.child("materialx");
    for (pugi::xml_node assign : root.child("look").children("materialassign")) {
      OtNode* shape = OxNodeLookUpByName(universe, ("/" + std::string(assign.attribute("geom").value())).c_str());
      ASSERT_NE(shape, nullptr) << assign.attribute("geom").value();
      // Materials are reported by their own names, which the elements keep as "uiname".
      const pugi::xml_node material = root.find_child_by_attribute("surfacematerial", "name", assign.attribute("material").value());
      const char* name = material.attribute("uiname") ? material.attribute("uiname").value() : material.attribute("name").value();
      ASSERT_NE(surfaces[name], nullptr) << name;
      OxNodeSetPtr(shape, "shader", surfaces[name]);
      ++assigned;
    }
  }));
  EXPECT_EQ(assigned, 5);  // the four cubes and the floor, which shares the textured cube's material
  const Picture a = Load(before);
  const Picture b = Load(after);
  ASSERT_TRUE(a && b);
  const Comparison compared = Compare(*a, *b, false, 1);
  EXPECT_GT(compared.compared, 1000);
  EXPECT_EQ(compared.differing, 0);

  RUN_OUTSIDE_READER(reader, "mtlx_check.mjs", {look.string()});
  const std::string output = Joined(reader.run.lines);
  EXPECT_EQ(reader.run.status, 0) << output;
  EXPECT_NE(output.find(": valid MaterialX 1.3"), std::string::npos) << output;
  int shaders = 0;
  for (const std::string& line : reader.run.lines) shaders += line.find(": GLSL pixel shader of") != std::string::npos;
  EXPECT_EQ(shaders, 4) << output;
  fs::remove_all(folder);
}

// A scene export with relative paths off (the default) writes the volume's file resolved, as
// it writes textures: the renderer finds it whatever folder it loads the scene from.
TEST(SceneExport, AVolumesRelativeFileIsWrittenResolved) {
  const fs::path folder = testsupport::TempPath("volume_export");
  fs::remove_all(folder);
  const fs::path scene = folder / "fog.osc";
  ExportScene(kExamples + "vdb_volume.json", scene, "OSC");
  if (HasFatalFailure()) return;
  OxBegin();
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, scene.string().c_str(), nullptr));
  const OtNode* fog = OxNodeLookUpByName(universe, "/Fog");
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fs::path(OxNodeGetStr(fog, "filename").str()), fs::path(kExamples) / "fog.vdb");
  OxUniverseDestroy(universe);
  OxEnd();
  fs::remove_all(folder);
}

// A MaterialX export to a relative file name writes it beside the scene, where a user looks
// (it once went to the host's preferences folder), whatever folder the host runs in.
TEST(MaterialExport, ARelativeFileNameIsWrittenBesideTheScene) {
  const struct Case {
    const char* items;
  } cases[] = {{"format=mtlx;mtlx_mode=material;materials=Red"}, {"format=mtlx;mtlx_mode=look;look=main"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const fs::path folder = testsupport::TempPath("materialx_relative");
    fs::remove_all(folder);
    fs::create_directories(folder / "scenes");
    fs::create_directories(folder / "work");
    fs::copy_file(testsupport::kCubeExample, folder / "scenes" / "cube.json");
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport",
                                           "scene=" + (folder / "scenes" / "cube.json").string() +
                                               ";filename=rel.mtlx;" + c.items},
                                          (folder / "work").string());
    ASSERT_EQ(run.status, 0) << Joined(run.lines);
    EXPECT_TRUE(fs::exists(folder / "scenes" / "rel.mtlx")) << Joined(run.lines);
    EXPECT_FALSE(fs::exists(folder / "work" / "rel.mtlx"));
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((folder / "scenes" / "rel.mtlx").string().c_str()));
    if (!HasFailure()) fs::remove_all(folder);
  }
}

// A command-line material export that cannot write a file names on one error line every item
// it lacks and fails, and the usage names every item; it once exited 0 with nothing written,
// asking for one missing item at a time.
TEST(MaterialExport, ACommandLineExportMissingItemsNamesThemAllAndFails) {
  const fs::path folder = testsupport::TempPath("materialx_missing");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string scene = "scene=" + testsupport::kCubeExample + ";filename=" + (folder / "m.mtlx").string();
  const struct Case {
    std::string items;
    std::vector<std::string> named;
  } cases[] = {
      {scene, {"format=osc|mtlx", "mtlx_mode=look|material", "materials=NAME,..."}},
      {scene + ";format=mtlx", {"mtlx_mode=look|material", "materials=NAME,... (unless mtlx_mode=look)"}},
      {scene + ";format=mtlx;mtlx_mode=material", {"materials=NAME,..."}},
      {scene + ";format=osc;materials=Blue", {"it has none named \"Blue\""}},
      {"scene=" + testsupport::kCubeExample + ";format=mtlx;mtlx_mode=look", {"filename=OUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelMaterialExport", c.items});
    EXPECT_EQ(run.status, 1) << Joined(run.lines);
    int lines = 0;
    for (const std::string& line : run.lines)
      if (line.find("ERROR | Nothing exported: the material export needs ") != std::string::npos) {
        ++lines;
        for (const std::string& item : c.named) EXPECT_NE(line.find(item), std::string::npos) << item << "\n" << line;
      }
    EXPECT_EQ(lines, 1) << Joined(run.lines);
    EXPECT_TRUE(fs::is_empty(folder));
  }
  const auto help = testsupport::RunHost({"-help"});
  std::string usage;
  for (const std::string& line : help.lines)
    if (line.find("-ostrelMaterialExport") != std::string::npos) usage = line;
  for (const char* item : {"scene=", "filename=", "format=osc|mtlx", "mtlx_mode=look|material", "materials=", "look="})
    EXPECT_NE(usage.find(item), std::string::npos) << item << "\n" << Joined(help.lines);
  fs::remove_all(folder);
}

}  // namespace

}  // namespace scene_export_test
