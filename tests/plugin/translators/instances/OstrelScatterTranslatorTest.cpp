// Scatter objects: generated points become instances of the object's children by their
// shape index, with colours and unit radii, sampled anew per motion key (a varying count is
// reported once), and a changed object or dependency gathers the instances again.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/registry/ModuleManager.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/translators/framework/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/instances/OstrelInstancer.h"
#include "plugin/translators/instances/OstrelScatterTranslator.h"
#include "plugin/translators/particles/ParticleChannel.h"

using namespace translator_fixture;

namespace {

// What the scatter stand-in answers to 1901: one entry per request, the last one repeated.
struct ScatterAnswers {
  std::deque<UInt32> counts{4};
  std::vector<Int32> shapeIndices{0, 1, -1, 2};  // cycled
  bool colors = true;
  int requests = 0;
};
ScatterAnswers* g_scatter = nullptr;

struct ScatterStandIn : ObjectData {
  static NodeData* Alloc() { return NewObjClear<ScatterStandIn>(); }
  Bool Message(GeListNode*, Int32 type, void* data) override {
    auto* request = static_cast<BaseContainer*>(data);
    if (type != MSG_OSTREL_REQUEST || !g_scatter || request->GetInt32(OSTREL_REQUEST_CODE) != 1901) return true;
    ++g_scatter->requests;
    const UInt32 n = g_scatter->counts.front();
    if (g_scatter->counts.size() > 1) g_scatter->counts.pop_front();
    auto* points = new ScatterPointData;
    points->Resize(n);
    for (UInt32 i = 0; i < n; ++i) {
      points->matrices[i].off = Vector(10.0 * i, 0, 0);
      points->colors[i] = Vector(0, 0.5, 1);
      points->shapeIndices[i] = g_scatter->shapeIndices[i % g_scatter->shapeIndices.size()];
    }
    points->hasColors = g_scatter->colors;
    request->SetVoid(OSTREL_REQUEST_ANSWER1, points);
    return true;
  }
};

class ScatterTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    if (!FindPlugin(kOstrelScatterObjectId))
      RegisterObjectPlugin(kOstrelScatterObjectId, String("Scatter"), OBJECT_GENERATOR, &ScatterStandIn::Alloc,
                           String(), nullptr, 0);
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
    g_scatter = &answers;
    scatter = Add(kOstrelScatterObjectId, "Scatter");
    for (const char* name : {"A", "B"}) shapes.push_back(Add(Ocube, name, scatter));
  }
  void TearDown() override {
    graph.Clear(true);
    g_scatter = nullptr;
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

  ScatterAnswers answers;
  BaseObject* scatter = nullptr;
  std::vector<BaseObject*> shapes;
};

TEST_F(ScatterTest, PointsBecomeInstancesOfTheChildTheirIndexNames) {
  ExportDocument();
  OstrelScatterTranslator* t = Scatter();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetParticleCount(), 4u);
  // Index -1 and an index equal to the number of shapes give no shape.
  const std::vector<BaseObject*> expected = {shapes[0], shapes[1], nullptr, nullptr};
  EXPECT_EQ(t->GetParticleShapes(), expected);
  OstrelInstancer* instancer = t->GetInstancer();
  EXPECT_EQ(instancer->GetInstanceCount(), 4);
  // Each cube gives two records (its generator and the polygon node of its cache); only the
  // two points with a shape get entries.
  EXPECT_EQ(instancer->GetEntries().size(), 4u);
  OtNode* node = instancer->GetNode();
  ASSERT_NE(node, nullptr);
  const OtArray* matrices = OxNodeGetArray(node, "instance_matrix");
  ASSERT_EQ(OxArrayGetNumElements(matrices), 4u);
  EXPECT_FLOAT_EQ(OxArrayGetMtx(matrices, 3)[3][0], 10.0f);  // the second point's place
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

TEST_F(ScatterTest, PointsWithoutColoursMakeNoColourChannel) {
  answers.colors = false;
  ExportDocument();
  EXPECT_EQ(Scatter()->FindChannel(ParticleChannel::kColor), nullptr);
  EXPECT_EQ(OxNodeGetArray(Scatter()->GetInstancer()->GetNode(), "instance_display_color"), nullptr);
}

TEST_F(ScatterTest, ACountThatVariesBetweenKeysIsReportedOnce) {
  answers.counts = {100, 100, 98, 97};
  answers.shapeIndices = {0};
  ExportDocument(3);
  EXPECT_EQ(RendererMessageCount(
                "Scatter: number of samples varies between motion keys, which can result in incorrect motion blur"),
            1);
  EXPECT_EQ(Scatter()->GetExportCount(), 97);
  EXPECT_GE(answers.requests, 4);  // every key sampled anew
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
