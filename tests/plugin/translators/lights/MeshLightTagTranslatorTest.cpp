// Mesh-light tags: the light's mesh, its name, intensity scaling, the tag index among tags of
// its type and the dirty link to the mesh's translator.
#include <memory>

#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/geometry/FloorTranslator.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/lights/MeshLightTagTranslator.h"
#include "plugin/util/ids/HashName.h"

namespace mesh_light_tag_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The tag addresses its intensity by the hash of "entry.parameter", cast to the signed type that
// container ids use.
const Int32 kIntensityId = static_cast<Int32>(HashName("mesh_light.intensity"));

class MeshLightTagTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    doc_fixture::RegisterTestGenerators();  // the mesh-light tag type
  }
  // A square of four points and one polygon, the least that gives the geometry translator a
  // polymesh. The document takes the object over.
  PolygonObject* Plane(const char* name) {
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    mesh->SetName(String(name));
    const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (Int32 i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    doc->InsertObject(mesh, nullptr, nullptr);
    return mesh;
  }
  // The object's translator (registered) exported, then the light's.
  OtNode* ExportLight(BaseObject* object, AbstractTranslator* meshTranslator, MeshLightTagTranslator& light) {
    // The mesh comes first, so its node exists when the light looks for it. The graph takes the
    // mesh's translator over, while the light stays with the test, which keeps it on the stack.
    // Null stands for an object without a translator.
    if (meshTranslator) {
      graph.AddTranslator(meshTranslator);
      meshTranslator->EnsureNode();
      meshTranslator->PrepareMotionKeys(1);
      meshTranslator->Export(0);
    }
    (void)object;
    light.Init();
    light.EnsureNode();
    OtNode* node = light.GetNode();
    // A light that gets no node is not exported, and null is handed back for the caller to check.
    if (node) {
      light.PrepareMotionKeys(1);
      light.Export(0);
    }
    return node;
  }
};

TEST_F(MeshLightTagTest, LightsThePolymeshOfItsObject) {
  PolygonObject* plane = Plane("Plane");
  BaseTag* tag = plane->MakeTag(kMeshLightTagId);
  tag->GetDataInstance()->SetFloat(kIntensityId, 2.0);
  auto* mesh = new GeometryTranslator(plane, &context);
  MeshLightTagTranslator light(tag, &context);
  OtNode* node = ExportLight(plane, mesh, light);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "mesh_light"));
  EXPECT_EQ(light.GetElementPath().GetUtf8(), "Plane_MeshLight");
  EXPECT_EQ(std::string(OxNodeGetName(node).c_str()), "/Plane_MeshLight");
  EXPECT_EQ(OxNodeGetPtr(node, "mesh"), mesh->GetNode());
  EXPECT_EQ(light.GetMeshTranslator(), mesh);
  // The pair names the mesh first and the light second: the light depends on the mesh, not the
  // other way round.
  EXPECT_TRUE(graph.HasDependencyPair(mesh, &light));
  EXPECT_TRUE(light.IsMeshLight());
  EXPECT_EQ(light.GetLightObject(), plane);
}

TEST_F(MeshLightTagTest, IntensityFollowsTheSceneScaleAndRenderability) {
  struct Case {
    Float unitScale;
    bool renderable;
    float intensity;
  };
  // An intensity of 2 at scale 1.0 is multiplied by (100 x 1)² = 10000, giving 20000. At 0.01 the
  // factor is 1, and an object switched off gives 0 whatever the scale.
  for (const Case& c : {Case{0.01, true, 2.0f}, Case{1.0, true, 20000.0f}, Case{0.01, false, 0.0f}}) {
    context.SetUnitScale(c.unitScale);
    PolygonObject* plane = Plane("Plane");
    BaseTag* tag = plane->MakeTag(kMeshLightTagId);
    tag->GetDataInstance()->SetFloat(kIntensityId, 2.0);
    // No translator is made for the plane here, so the intensity has to come out right even
    // without a mesh to light.
    MeshLightTagTranslator light(tag, &context);
    light.EnsureNode();
    ASSERT_NE(light.GetNode(), nullptr);
    // Hidden after its node was made (an unrenderable object makes no light at all).
    if (!c.renderable) plane->SetRenderMode(MODE_OFF);
    light.PrepareMotionKeys(1);
    light.Export(0);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(light.GetNode(), "intensity"), c.intensity) << c.unitScale;
  }
}

// The floor has a translator and a node, but not a polymesh. The light keeps its node with an
// empty mesh, and the warning is given once.
TEST_F(MeshLightTagTest, OnlyAPolymeshIsAMesh) {
  BaseObject* floor = Add(Ofloor, "Floor");
  BaseTag* tag = floor->MakeTag(kMeshLightTagId);
  auto* floorTranslator = new FloorTranslator(floor, &context);
  MeshLightTagTranslator light(tag, &context);
  OtNode* node = ExportLight(floor, floorTranslator, light);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxNodeGetPtr(node, "mesh"), nullptr);
  EXPECT_EQ(RendererMessageCount(": only polymesh is valid in a mesh light!"), 1);
  light.Export(1);  // later steps do not warn again
  EXPECT_EQ(RendererMessageCount(": only polymesh is valid in a mesh light!"), 1);
}

// Newer tags go to the front, so the mesh-light tag made last has index 0 and the one made first
// has index 1. The object tag between them must not be counted, or the index would not lead GetTag
// back to the same tag.
TEST_F(MeshLightTagTest, TagIndexCountsTagsOfItsTypeOnly) {
  PolygonObject* plane = Plane("Plane");
  BaseTag* second = plane->MakeTag(kMeshLightTagId);
  plane->MakeTag(kOstrelObjectTagId);  // another type in front
  BaseTag* first = plane->MakeTag(kMeshLightTagId);
  MeshLightTagTranslator firstLight(first, &context);
  MeshLightTagTranslator secondLight(second, &context);
  EXPECT_EQ(firstLight.GetTagIndex(), 0);
  EXPECT_EQ(secondLight.GetTagIndex(), 1);
  EXPECT_EQ(plane->GetTag(kMeshLightTagId, secondLight.GetTagIndex()), second);
}

TEST_F(MeshLightTagTest, AChangedMeshMarksTheLight) {
  PolygonObject* plane = Plane("Plane");
  BaseTag* tag = plane->MakeTag(kMeshLightTagId);
  auto* mesh = new GeometryTranslator(plane, &context);
  MeshLightTagTranslator light(tag, &context);
  ExportLight(plane, mesh, light);
  mesh->StoreDirtySnapshot();
  light.StoreDirtySnapshot();
  // Makes sure both snapshots agree with the scene first; otherwise the dirty state below could be
  // left over from the export.
  EXPECT_FALSE(light.ProbeDirty());
  plane->GetPointW()[0] = Vector(0, 1, 0);
  plane->SetDirty(DIRTYFLAGS_DATA);
  // Both translators have to forget their earlier answers. The tag itself is unchanged, so the
  // light can learn of the moved point only through the mesh's translator.
  mesh->InvalidateDirtyState();
  light.InvalidateDirtyState();
  EXPECT_TRUE(light.IsDirty());
  EXPECT_NE(light.GetDirtyFlags() & kDirtyData, 0);
}

}  // namespace

}  // namespace mesh_light_tag_translator_test
