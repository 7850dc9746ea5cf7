// The emitter: its live and visible particles as points with the emitted radius, the points
// mode its children and tag choose, whether its children render themselves, and instances
// of a shape list placed by the particle matrices.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/registry/ModuleManager.h"
#include "plugin/tag/PointShapes.h"
#include "plugin/translators/BuiltinTranslatorFactory.h"
#include "plugin/translators/CreateTranslator.h"
#include "plugin/translators/EmitterTranslator.h"
#include "plugin/translators/OstrelInstancer.h"

using namespace translator_fixture;

namespace {

constexpr UInt32 kLive = PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE;

class EmitterTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
    emitter = static_cast<ParticleObject*>(Add(Oparticle, "emitter"));
  }
  void TearDown() override {
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  BaseContainer* Settings() {
    BaseTag* tag = emitter->GetTag(kOstrelObjectTagId);
    if (!tag) tag = emitter->MakeTag(kOstrelObjectTagId);
    return tag->GetDataInstance();
  }
  EmitterTranslator* Translate(BaseObject* object) {
    auto* t = dynamic_cast<EmitterTranslator*>(CreateTranslator(object, &context, true));
    if (t) graph.AddTranslator(t);
    return t;
  }
  void Export(AbstractTranslator* t, Int32 keys = 1) {
    context.SetMotionKeyCount(keys);
    t->EnsureNode();
    t->PrepareMotionKeys(keys);
    for (Int32 k = 0; k < keys; ++k) t->Export(k);
  }

  ParticleObject* emitter = nullptr;
};

TEST_F(EmitterTest, LiveVisibleParticlesBecomePointsOfTheEmittedRadius) {
  Settings()->SetInt32(POINT_SHAPE, 1);
  context.SetUnitScale(0.01);
  emitter->SetParticles({kLive, PARTICLEFLAGS_ALIVE, kLive, 0},
                        {MatrixMove(Vector(100, 0, 0)), MatrixMove(Vector(200, 0, 0)), MatrixMove(Vector(0, 0, 300)),
                         MatrixMove(Vector(400, 0, 0))});
  EmitterTranslator* t = Translate(emitter);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetParticleCount(), 2u);
  EXPECT_EQ(t->GetStoredRenderMode(), AbstractParticleTranslator::kRenderPoints);
  Export(t);
  OtNode* node = t->GetNode();
  ASSERT_NE(node, nullptr);
  const OtArray* points = OxNodeGetArray(node, OtString("points"));
  ASSERT_EQ(OxArrayGetNumElements(points), 2u);
  EXPECT_EQ(OxArrayGetVec(points, 0), (OtVector{1.0f, 0.0f, 0.0f}));
  // Renderer space: z mirrored.
  EXPECT_EQ(OxArrayGetVec(points, 1), (OtVector{0.0f, 0.0f, -3.0f}));
  const OtArray* radius = OxNodeGetArray(node, OtString("radius"));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 0), 1.0f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(radius, 1), 1.0f);
  EXPECT_EQ(OxNodeGetInt(node, OtString("mode")), 1);
}

TEST_F(EmitterTest, PointsModeFollowsChildrenAndEnabledEmittersHideThem) {
  auto t = std::make_unique<EmitterTranslator>(emitter, &context);
  EXPECT_EQ(t->GetPointsMode(), AbstractParticleTranslator::kPointsShapeList);
  BaseObject* child = Add(Ocube, "shape", emitter);
  EXPECT_EQ(t->GetPointsMode(), AbstractParticleTranslator::kPointsChildShapes);
  EXPECT_EQ(t->GetRenderMode(), AbstractParticleTranslator::kRenderInstances);
  EXPECT_FALSE(t->ShouldExportChild(child));
  emitter->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, false);
  EXPECT_TRUE(t->ShouldExportChild(child));
}

TEST_F(EmitterTest, EmitterWithoutShapesInstancesNothing) {
  emitter->SetParticles({kLive}, {Matrix()});
  EmitterTranslator* t = Translate(emitter);
  Export(t);
  EXPECT_TRUE(t->GetShapes().empty());
  EXPECT_EQ(t->GetInstancer()->GetInstanceCount(), 0);
  EXPECT_EQ(t->GetNode(), nullptr);
}

TEST_F(EmitterTest, ShapeListInstancesSitAtTheParticlesWithTheShapesOrientation) {
  // The shape (one quad, one node) lies elsewhere, turned a quarter about z and twice as large.
  PolygonObject* shape = PolygonObject::Alloc(4, 1);
  shape->SetName(String("shape"));
  const Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (Int32 i = 0; i < 4; ++i) shape->GetPointW()[i] = corners[i];
  shape->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  doc->InsertObject(shape, nullptr, nullptr);
  shape->SetMg(Matrix(Vector(500, 0, 0), Vector(0, 2, 0), Vector(-2, 0, 0), Vector(0, 0, 2)));
  InExcludeData list;
  list.InsertObject(shape, 1);
  Settings()->SetData(POINT_SHAPE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  Settings()->SetInt32(POINT_SHAPE, AbstractParticleTranslator::kPointsShapeList);
  emitter->SetParticles({kLive, kLive}, {MatrixMove(Vector(10, 0, 0)), MatrixMove(Vector(0, 20, 0))});
  EmitterTranslator* t = Translate(emitter);
  ASSERT_EQ(t->GetStoredRenderMode(), AbstractParticleTranslator::kRenderInstances);
  Export(t);
  OtNode* instancer = t->GetInstancer()->GetNode();
  ASSERT_NE(instancer, nullptr);
  const OtArray* nodes = OxNodeGetArray(instancer, OtString("nodes"));
  ASSERT_EQ(OxArrayGetNumElements(nodes), 1u);
  const OtArray* matrices = OxNodeGetArray(instancer, OtString("instance_matrix"));
  ASSERT_EQ(OxArrayGetNumElements(matrices), 2u);
  const OtMatrix second = OxArrayGetMtx(matrices, 1);
  EXPECT_FLOAT_EQ(second[3][0], 0.0f);
  EXPECT_FLOAT_EQ(second[3][1], 20.0f);
  EXPECT_FLOAT_EQ(second[0][1], 2.0f);  // the shape's turned, doubled x axis
  EXPECT_FLOAT_EQ(second[1][0], -2.0f);
}

TEST_F(EmitterTest, ShapeAndAttributeChangesMarkInstancesDirty) {
  BaseObject* shape = Add(Ocube, "shape");
  BaseObject* other = Add(Ocube, "other");
  InExcludeData list;
  list.InsertObject(shape, 1);
  Settings()->SetData(POINT_SHAPE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  Settings()->SetInt32(POINT_SHAPE, AbstractParticleTranslator::kPointsShapeList);
  emitter->SetParticles({kLive}, {Matrix()});
  EmitterTranslator* t = Translate(emitter);
  Export(t);
  // As the job after an export: every translator keeps its state, the instanced shapes'
  // translators too.
  const auto snapshotAll = [&] {
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  };
  snapshotAll();
  const auto dirtyAfter = [&](const std::function<void()>& edit) {
    edit();
    // The pass computes every translator's state; the emitter's reads its shapes'.
    for (size_t i = 0; i < graph.Size(); ++i) {
      if (graph.At(i) == t) continue;
      graph.At(i)->SetDirtyFlags(0);
      graph.At(i)->ComputeDirtyFlags();
    }
    t->SetDirtyFlags(0);
    t->ComputeDirtyFlags();
    const Int32 flags = t->GetDirtyFlags();
    snapshotAll();
    return flags;
  };
  // Nothing changed: neither bit.
  EXPECT_EQ(dirtyAfter([] {}) & 0xC000, 0);
  // Only a shape attribute: shapes and attributes.
  EXPECT_EQ(dirtyAfter([&] {
              Settings()->SetBool(POINT_SWITCH_A, true);
              Settings()->SetBool(1637020971, true);  // matte
            }) & 0xC000,
            0xC000);
  Settings()->SetBool(POINT_SWITCH_A, false);
  // Another shape in the list: the shapes are gathered again.
  EXPECT_EQ(dirtyAfter([&] {
              InExcludeData two;
              two.InsertObject(shape, 1);
              two.InsertObject(other, 1);
              Settings()->SetData(POINT_SHAPE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, two));
            }) & 0xC000,
            AbstractParticleTranslator::kShapesChanged);
}

}  // namespace
