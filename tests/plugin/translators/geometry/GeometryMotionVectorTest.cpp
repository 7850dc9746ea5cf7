// Vector motion blur of polygon meshes: every "vlist" key holds the points of one copy taken
// at the frame time, moved along motion vectors from vertex maps or a vertex-colour map.
#include <string>
#include <vector>

#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "support/TranslatorFixture.h"

namespace geometry_motion_vector_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Setting ids are hashes of the full parameter name. A misspelt name still compiles and quietly
// addresses a different entry.
Int32 Setting(const char* name) { return static_cast<Int32>(HashName(name)); }

constexpr Int32 kTransformMotionSetting = 1203;
constexpr Int32 kDeformationMotionSetting = 1204;
constexpr Int32 kObjectMotionBlur = 1104;
// At 24 frames per second, half a frame is 0.5 / 24, about 0.0208 seconds.
constexpr Int32 kFps = 24;

// Motion blur is switched on for the render here and for the single object in ObjectTag. The tests
// drive their translators by hand through TranslateTwoSteps, without a graph.
class MotionVectorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    EnableMotionBlur();
    BaseContainer* settings = context.GetVideoPostSettings();
    settings->SetBool(kTransformMotionSetting, true);
    settings->SetBool(kDeformationMotionSetting, true);
    doc->SetFps(kFps);
    context.SetRenderTime(BaseTime(0.0));
  }

  // Three points on the x axis, one triangle.
  PolygonObject* Triangle() {
    auto* mesh = static_cast<PolygonObject*>(Add(Opolygon, "Tri"));
    mesh->ResizeObject(3, 1);
    // Point i lies at (i, 0, 0), so point 1 starts at (1, 0, 0) and point 2 at (2, 0, 0), the
    // positions the tests reckon from.
    for (Int32 i = 0; i < 3; ++i) mesh->GetPointW()[i] = Vector(i, 0, 0);
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2);
    return mesh;
  }
  // Returns the tag's own container rather than a copy, so settings written later still reach the
  // tag. The topology test relies on this when it switches motion vectors off.
  BaseContainer* ObjectTag(BaseObject* mesh) {
    BaseTag* tag = mesh->MakeTag(kOstrelObjectTagId, mesh->GetLastTag());
    BaseContainer* data = tag->GetDataInstance();
    data->SetBool(kObjectMotionBlur, true);
    data->SetBool(Setting("polymesh.use_motion_vector"), true);
    return data;
  }
  // The tag is sized by the values, not by the mesh, so a test can pass a map that is shorter than
  // the list of points.
  BaseTag* VertexMap(PolygonObject* mesh, const char* name, std::vector<Float32> values) {
    auto* tag = VariableTag::Alloc(Tvertexmap, static_cast<Int32>(values.size()));
    tag->SetName(String(name));
    std::copy(values.begin(), values.end(), static_cast<Float32*>(tag->GetLowlevelDataAddressW()));
    mesh->InsertTag(tag, mesh->GetLastTag());
    return tag;
  }
  // Two steps: the frame, then half a frame later.
  OtNode* TranslateTwoSteps(GeometryTranslator& translator, PolygonObject* mesh, bool growBetweenSteps = false) {
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (!node) return nullptr;
    // Room for both keys is made before the first export. The document time is then set ahead of
    // each Export, since a step is sampled at the time the document shows.
    translator.PrepareMotionKeys(2);
    doc->SetTime(BaseTime(0.0));
    translator.Export(0);
    // Key 0 is already written at this point, so the mesh goes from 3 to 5 points between two keys
    // of the same shutter.
    if (growBetweenSteps) mesh->ResizeObject(5, 1);
    doc->SetTime(BaseTime(0.5 / kFps));
    translator.Export(1);
    return node;
  }
  static OtVector Key(OtNode* node, uint32_t key, uint32_t point) {
    const OtArray* vlist = OxNodeGetArray(node, "vlist");
    // Keys lie one after another in the array: with 3 points, point 1 of key 1 is element 1 * 3 +
    // 1 = 4.
    return OxArrayGetVec(vlist, key * OxArrayGetNumElements(vlist) + point);
  }
};

TEST_F(MotionVectorTest, EachKeyMovesTheFrameCopyAlongItsVectors) {
  struct Case {
    const char* label;
    Int32 dataType, mapType, unit;
    Float scale;
    bool perPointColors;
    // Point 1 (1, 0, 0) moves by its vector (1, 2, 3) times this at the second key.
    Float expectedFactor;
    int warnings;
  };
  // A vector per second covers just the time since the frame, 0.0208 of its length. A vector per
  // frame covers half a frame, 0.5, and a scale of 2 makes that 1.0.
  const Float halfFrameInSeconds = 0.5 / kFps;
  // Each row fills in the scalar maps and the colour map, by name and by link; dataType and
  // mapType choose among them. Values per polygon corner give no single vector for a point, so the
  // mesh stays still and a warning is sent. The unknown lookup 7 also leaves it still, but
  // silently.
  const Case cases[] = {
      {"scalar maps by name, per frame", 0, 1, 0, 1.0, true, 0.5, 0},
      {"scalar maps by link, per frame, scale 2", 0, 0, 0, 2.0, true, 1.0, 0},
      {"scalar maps, per second", 0, 1, 1, 1.0, true, halfFrameInSeconds, 0},
      {"colour map by name", 1, 1, 0, 1.0, true, 0.5, 0},
      {"colour map by link", 1, 0, 0, 1.0, true, 0.5, 0},
      {"colour map per polygon corner", 1, 1, 0, 1.0, false, 0.0, 1},
      {"unknown map lookup", 0, 7, 0, 1.0, true, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The per-corner row leaves a warning behind, which would break the 0 expected by the row
    // after it.
    rendererMessages.clear();
    PolygonObject* mesh = Triangle();
    BaseContainer* settings = ObjectTag(mesh);
    settings->SetInt32(Setting("polymesh.motion_vector_map_datatype"), c.dataType);
    settings->SetInt32(Setting("polymesh.motion_vector_map_type"), c.mapType);
    settings->SetInt32(Setting("polymesh.motion_vector_unit"), c.unit);
    settings->SetFloat(Setting("polymesh.motion_vector_scale"), c.scale);
    const char* axes[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
      const std::string name = std::string("mv") + axes[axis];
      // Point 1's vector is (1, 2, 3); the map holds only two values, so point 2 stays.
      BaseTag* map = VertexMap(mesh, name.c_str(), {0.0f, static_cast<Float32>(axis + 1)});
      settings->SetString(Setting((std::string("polymesh.motion_vector") + axes[axis] + "_name").c_str()), String(name.c_str()));
      settings->SetLink(Setting((std::string("polymesh.motion_vector") + axes[axis] + "_map").c_str()), map);
    }
    // Sized by the 3 points or, for corner values, by the single polygon.
    VertexColorTag* colors = VertexColorTag::Alloc(c.perPointColors ? 3 : 1, c.perPointColors);
    colors->SetName(String("velocity"));
    if (c.perPointColors) colors->SetPointColor(1, ColorA32(1, 2, 3, 1));
    mesh->InsertTag(colors, mesh->GetLastTag());
    settings->SetString(Setting("polymesh.motion_vector_map_name"), String("velocity"));
    settings->SetLink(Setting("polymesh.motion_vector_map"), colors);

    GeometryTranslator translator(mesh, &context);
    OtNode* node = TranslateTwoSteps(translator, mesh);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(OxArrayGetNumKeys(OxNodeGetArray(node, "vlist")), 2);
    // Key 0 is taken at the frame time itself, so no vector has had time to move the point.
    EXPECT_EQ(Key(node, 0, 1), (OtVector{1, 0, 0}));
    const OtVector moved = Key(node, 1, 1);
    // In the first row the factor is 0.5, so the point ends at (1 + 0.5, 2 * 0.5, -3 * 0.5) =
    // (1.5, 1, -1.5).
    EXPECT_NEAR(moved.x, 1.0 + 1.0 * c.expectedFactor, 1e-5);
    EXPECT_NEAR(moved.y, 2.0 * c.expectedFactor, 1e-5);
    EXPECT_NEAR(moved.z, -3.0 * c.expectedFactor, 1e-5);  // z negated
    // This holds for the colour rows too, where point 1 alone was given a colour.
    EXPECT_EQ(Key(node, 1, 2), (OtVector{2, 0, 0}));
    EXPECT_EQ(RendererMessageCount("Motion vector map must be a per point map: velocity"), c.warnings);
  }
}

// A mesh that grows within the shutter keeps the frame's topology in every key, without the
// changing-topology warning; the copy lives until the snapshot.
TEST_F(MotionVectorTest, ATopologyChangeWithinTheShutterKeepsTheFramesCopy) {
  PolygonObject* mesh = Triangle();
  BaseContainer* settings = ObjectTag(mesh);
  settings->SetInt32(Setting("polymesh.motion_vector_map_type"), 1);
  settings->SetString(Setting("polymesh.motion_vectorx_name"), String("mvx"));
  // Only the x name is set, so y and z stay. Half a frame along a vector of 2 is a shift of 1,
  // which takes point 0 from (0, 0, 0) to (1, 0, 0).
  VertexMap(mesh, "mvx", {2.0f, 2.0f, 2.0f});
  GeometryTranslator translator(mesh, &context);
  OtNode* node = TranslateTwoSteps(translator, mesh, true);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "vlist")), 3u);
  EXPECT_EQ(Key(node, 1, 0), (OtVector{1, 0, 0}));
  EXPECT_EQ(RendererMessageCount("has changing topology"), 0);
  EXPECT_NE(translator.GetMotionVectorSource(), nullptr);
  // The snapshot lets go of the copy, so it may not come before the last key has been exported.
  translator.StoreDirtySnapshot();
  EXPECT_EQ(translator.GetMotionVectorSource(), nullptr);

  // Without motion vectors the same growth is warned about once.
  settings->SetBool(Setting("polymesh.use_motion_vector"), false);
  // The first run left the mesh at 5 points. Without going back to 3, the resize between the steps
  // would change nothing and no warning would be due.
  mesh->ResizeObject(3, 1);
  GeometryTranslator plain(mesh, &context);
  ASSERT_NE(TranslateTwoSteps(plain, mesh, true), nullptr);
  EXPECT_EQ(plain.GetMotionVectorSource(), nullptr);
  // Messages were not cleared in between; as the first run is known to have sent 0, this one comes
  // from the second.
  EXPECT_EQ(RendererMessageCount("has changing topology"), 1);
}

}  // namespace

}  // namespace geometry_motion_vector_test
