// Scatter objects: the points the scatter object generates become instances of its children
// by their shape index, with colours and unit radii, sampled anew per motion key (a varying
// count is reported once), and a changed object or dependency gathers the instances again.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_mograph.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/translators/particles/OstrelScatterTranslator.h"
#include "plugin/translators/geometry/ParticleChannel.h"

namespace ostrel_scatter_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// An effector that switches off a scripted number of points per run (the last number
// repeats), so that the scatter object answers a different count per motion key.
constexpr Int32 kDroppingEffectorId = 1999683;
std::deque<Int32>* g_drops = nullptr;
struct DroppingEffector : ObjectData {
  static NodeData* Alloc() { return NewObjClear<DroppingEffector>(); }
  Bool IsInstanceOf(const GeListNode*, Int32 type) const override { return type == Obaseeffector; }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type != MSG_EXECUTE_EFFECTOR || !g_drops) return ObjectData::Message(node, type, data);
    MoData* mo = static_cast<EffectorMessage*>(data)->data;
    const Int32 drop = g_drops->front();
    if (g_drops->size() > 1) g_drops->pop_front();
    auto* flags = static_cast<Int32*>(mo->GetArray(MODATA_FLAGS));
    for (Int32 i = 0; i < drop && i < mo->GetCount(); ++i) flags[i] &= ~MOGENFLAG_CLONE_ON;
    ++requests;
    return true;
  }
  static inline int requests = 0;
};

class ScatterTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    if (!FindPlugin(kOstrelScatterObjectId))
      RegisterObjectPlugin(kOstrelScatterObjectId, String("Scatter"), OBJECT_GENERATOR | OBJECT_INPUT,
                           &OstrelScatter::Alloc, String(), nullptr, 0);
    if (!FindPlugin(kDroppingEffectorId))
      RegisterObjectPlugin(kDroppingEffectorId, String("Dropper"), 0, &DroppingEffector::Alloc, String(), nullptr, 0);
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
    // The surface: four points 10 apart along x (not rendered itself), one point on each.
    surface = PolygonObject::Alloc(4, 1);
    const Vector points[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 10}, {30, 0, 0}};
    std::copy(std::begin(points), std::end(points), surface->GetPointW());
    surface->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    surface->SetRenderMode(MODE_OFF);
    doc->InsertObject(surface, nullptr, nullptr);
    scatter = Add(kOstrelScatterObjectId, "Scatter");
    scatter->GetDataInstance()->SetLink(SCATTER_SURFACE, surface);
    scatter->GetDataInstance()->SetInt32(SCATTER_MODE, kScatterVertices);
    for (const char* name : {"A", "B"}) shapes.push_back(Add(Ocube, name, scatter));
    // The first shape has a display colour of its own.
    shapes[0]->GetDataInstance()->SetInt32(ID_BASEOBJECT_USECOLOR, ID_BASEOBJECT_USECOLOR_ALWAYS);
    shapes[0]->GetDataInstance()->SetVector(ID_BASEOBJECT_COLOR, Vector(0, 0.5, 1));
    g_drops = &drops;
  }
  void TearDown() override {
    graph.Clear(true);
    g_drops = nullptr;
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  void ExportDocument(Int32 keys = 1) {
    context.SetMotionKeyCount(keys);
    for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext())
      if (!context.FindTranslator(o))
        if (AbstractTranslator* t = CreateTranslator(o, &context, true)) graph.AddTranslator(t);
    graph.OrderByDependencies();
    for (size_t i = 0; i < graph.Size(); ++i) {
      graph.At(i)->EnsureNode();
      graph.At(i)->PrepareMotionKeys(graph.At(i) == Scatter() ? keys : 1);
    }
    for (Int32 key = 0; key < keys; ++key)
      for (size_t i = 0; i < graph.Size(); ++i)
        if (key == 0 || graph.At(i) == Scatter()) graph.At(i)->Export(key);
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  }
  OstrelScatterTranslator* Scatter() {
    return dynamic_cast<OstrelScatterTranslator*>(context.FindTranslator(scatter));
  }

  std::deque<Int32> drops{0};
  PolygonObject* surface = nullptr;
  BaseObject* scatter = nullptr;
  std::vector<BaseObject*> shapes;
};

TEST_F(ScatterTest, PointsBecomeInstancesOfTheChildTheirIndexNames) {
  // Ranges of the point indices pick the shapes: the first two points A, the last two B.
  scatter->GetDataInstance()->SetInt32(POINT_SHAPE_PICK_MODE, SHAPE_PICK_RANGES);
  ExportDocument();
  OstrelScatterTranslator* t = Scatter();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetParticleCount(), 4u);
  const std::vector<BaseObject*> expected = {shapes[0], shapes[0], shapes[1], shapes[1]};
  EXPECT_EQ(t->GetParticleShapes(), expected);
  OstrelInstancer* instancer = t->GetInstancer();
  EXPECT_EQ(instancer->GetInstanceCount(), 4);
  // Each cube gives two records, its generator and the polygon node of its cache; only the
  // polygon node is drawn, so every point gets one entry and the node names no empty node.
  EXPECT_EQ(instancer->GetEntries().size(), 4u);
  OtNode* node = instancer->GetNode();
  ASSERT_NE(node, nullptr);
  const OtArray* nodes = OxNodeGetArray(node, "nodes");
  ASSERT_EQ(OxArrayGetNumElements(nodes), 2u);
  for (uint32_t i = 0; i < 2; ++i) EXPECT_NE(OxArrayGetPtr(nodes, i), nullptr) << i;
  const OtArray* matrices = OxNodeGetArray(node, "instance_matrix");
  ASSERT_EQ(OxArrayGetNumElements(matrices), 4u);
  EXPECT_FLOAT_EQ(OxArrayGetMtx(matrices, 1)[3][0], 10.0f);  // the second point's place
  const OtArray* colors = OxNodeGetArray(node, "instance_display_color");
  ASSERT_NE(colors, nullptr);
  EXPECT_NEAR(OxArrayGetRGB(colors, 0).b, 1.0f, 1e-4);
  // Every radius is 1 whatever the points hold.
  ParticleChannel* radius = t->FindChannel(ParticleChannel::kRadius);
  ASSERT_NE(radius, nullptr);
  for (UInt32 i = 0; i < radius->count; ++i) EXPECT_EQ(radius->As<float>()[i], 1.0f);
  // The children are instanced only.
  EXPECT_FALSE(t->ShouldExportChild(shapes[0]));
  EXPECT_EQ(context.FindTranslator(shapes[0]) ? context.FindTranslator(shapes[0])->GetNode() : nullptr, nullptr);
}

TEST_F(ScatterTest, AnIndexOutsideTheShapesGivesNoShape) {
  ExportDocument();
  OstrelScatterTranslator* t = Scatter();
  ASSERT_NE(t, nullptr);
  // The points of the next step as the object answers them (cyclic: A, B, A, B), the last
  // two indices outside the two shapes: -1 (the picker's "none") and the shape count.
  ScatterPointData* points = t->GetPointData();
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->count, 4u);
  points->shapeIndices[2] = -1;
  points->shapeIndices[3] = 2;
  std::vector<BaseObject*> picked;
  t->PickShapes(shapes, picked);
  EXPECT_EQ(picked, (std::vector<BaseObject*>{shapes[0], shapes[1], nullptr, nullptr}));
}

TEST_F(ScatterTest, PointsWithoutColoursMakeNoColourChannel) {
  shapes[0]->GetDataInstance()->SetInt32(ID_BASEOBJECT_USECOLOR, ID_BASEOBJECT_USECOLOR_OFF);
  ExportDocument();
  EXPECT_EQ(Scatter()->FindChannel(ParticleChannel::kColor), nullptr);
  EXPECT_EQ(OxNodeGetArray(Scatter()->GetInstancer()->GetNode(), "instance_display_color"), nullptr);
}

TEST_F(ScatterTest, ACountThatVariesBetweenKeysIsReportedOnce) {
  // 100 points over the surface, of which an effector drops none, none, 2 and then 3.
  BaseContainer* data = scatter->GetDataInstance();
  data->SetInt32(SCATTER_MODE, kScatterSurface);
  data->SetInt32(SCATTER_COUNT, 100);
  data->SetInt32(POINT_SHAPE_PICK_MODE, SHAPE_PICK_CYCLIC);
  BaseObject* dropper = Add(kDroppingEffectorId, "Dropper");
  InExcludeData list;
  list.InsertObject(dropper, 1);
  data->SetData(SCATTER_EFFECTORS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  drops = {0, 0, 2, 3};
  DroppingEffector::requests = 0;
  ExportDocument(3);
  EXPECT_EQ(RendererMessageCount(
                "Scatter: number of samples varies between motion keys, which can result in incorrect motion blur"),
            1);
  EXPECT_EQ(Scatter()->GetExportCount(), 97);
  EXPECT_GE(DroppingEffector::requests, 4);  // every key sampled anew
}

TEST_F(ScatterTest, AChangedObjectGathersTheInstancesAgain) {
  ExportDocument();
  OstrelScatterTranslator* t = Scatter();
  t->SetDirtyFlags(0);
  t->ComputeDirtyFlags();
  EXPECT_EQ(t->GetDirtyFlags() & 0x4000, 0);
  scatter->GetDataInstance()->SetInt32(300, 7);
  scatter->SetDirty(DIRTYFLAGS_DATA);
  t->SetDirtyFlags(0);
  t->ComputeDirtyFlags();
  EXPECT_NE(t->GetDirtyFlags() & 0x4000, 0);
  EXPECT_FALSE(t->NeedsPolling());
  scatter->GetDataInstance()->SetInt32(214, 2);
  EXPECT_TRUE(t->NeedsPolling());
}

}  // namespace

}  // namespace ostrel_scatter_translator_test
