// The emitter: its live and visible particles as points with the emitted radius, the points
// mode its children and tag choose, whether its children render themselves, and instances
// of a shape list placed by the particle matrices.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_basematerial.h"
#include "c4d_basetag.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/particles/EmitterTranslator.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/ids/PluginIds.h"

namespace emitter_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

constexpr UInt32 kLive = PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE;

class EmitterTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    RegisterCustomDataTypesAndGuis();  // the object tag's trace-set lists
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
    // As a render does: every registered translator has its node before any exports.
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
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

// A group's tag that chose the points entry sets the particles below it; a group's tag for
// every entry leaves them to their own settings.
TEST_F(EmitterTest, AGroupsTagThatChosePointsSetsTheParticlesBelowIt) {
  BaseObject* chosen = Add(Onull, "chosen");
  BaseObject* every = Add(Onull, "every");
  emitter->Remove();
  emitter->InsertUnder(chosen);
  auto* other = static_cast<ParticleObject*>(Add(Oparticle, "other", every));
  for (BaseObject* group : {chosen, every}) {
    BaseContainer* settings = group->MakeTag(kOstrelObjectTagId)->GetDataInstance();
    settings->SetInt32(POINT_SHAPE, 2);
    if (group == chosen) settings->SetInt32(OSTREL_TAG_ENTRY, ParamIdHash("points"));  // as choosing "points" leaves it
  }
  const auto t = std::make_unique<EmitterTranslator>(emitter, &context);
  EXPECT_EQ(t->GetHostObject(false), chosen->GetTag(kOstrelObjectTagId));
  EXPECT_EQ(t->GetPointsMode(), 2);
  const auto below = std::make_unique<EmitterTranslator>(other, &context);
  EXPECT_EQ(below->GetHostObject(false), nullptr);
  EXPECT_EQ(below->GetPointsMode(), AbstractParticleTranslator::kPointsShapeList);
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
  // What is placed is the shape's own mesh.
  const auto* placed = static_cast<const OtNode*>(OxArrayGetPtr(nodes, 0));
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(OxNodeIs(placed, OtString("polymesh")));
  EXPECT_NE(OxNodeGetName(placed).str().find("shape"), std::string::npos) << OxNodeGetName(placed).str();
  const OtArray* matrices = OxNodeGetArray(instancer, OtString("instance_matrix"));
  ASSERT_EQ(OxArrayGetNumElements(matrices), 2u);
  const OtMatrix second = OxArrayGetMtx(matrices, 1);
  EXPECT_FLOAT_EQ(second[3][0], 0.0f);
  EXPECT_FLOAT_EQ(second[3][1], 20.0f);
  EXPECT_FLOAT_EQ(second[0][1], 2.0f);  // the shape's turned, doubled x axis
  EXPECT_FLOAT_EQ(second[1][0], -2.0f);
}

TEST_F(EmitterTest, InstancesCarryTheTagsShapeFlagsAndTraceSets) {
  BaseObject* shape = Add(Ocube, "shape");
  InExcludeData list;
  list.InsertObject(shape, 1);
  Settings()->SetData(POINT_SHAPE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  Settings()->SetInt32(POINT_SHAPE, AbstractParticleTranslator::kPointsShapeList);
  Settings()->SetBool(POINT_SWITCH_A, true);
  OstrelArrayData sets;
  sets.elementDataType = DA_STRING;
  sets.values = {GeData(String("glass")), GeData(String("fog"))};
  Settings()->SetData(1258713085, GeData(kOstrelArrayDataType, sets));
  emitter->SetParticles({kLive, kLive}, {Matrix(), MatrixMove(Vector(1, 0, 0))});
  EmitterTranslator* t = Translate(emitter);
  Export(t);
  EXPECT_EQ(t->GetShapeAttributes().traceSets, (std::vector<std::string>{"glass", "fog"}));
  OtNode* instancer = t->GetInstancer()->GetNode();
  ASSERT_NE(instancer, nullptr);
  EXPECT_TRUE(OxNodeGetArray(instancer, "instance_opaque") != nullptr);
  const OtArray* lists = OxNodeGetArray(instancer, "instance_trace_sets");
  ASSERT_EQ(OxArrayGetNumElements(lists), 1u);  // one list for every entry
  const OtArray* names = OxArrayGetArray(lists, 0);
  ASSERT_EQ(OxArrayGetNumElements(names), 2u);
  EXPECT_STREQ(OxArrayGetStr(names, 1).c_str(), "fog");

  // An empty list adds no trace sets.
  Settings()->SetData(1258713085, GeData(kOstrelArrayDataType, OstrelArrayData()));
  ShapeAttributes read;
  t->ReadShapeAttributes(read);
  EXPECT_EQ(read.flags & ShapeAttributes::kTraceSets, 0);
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


// An emitter rendering its generator cache: a cache root holding two quads, the emitter's
// child shape making the points mode "children".
class EmitterCacheTest : public EmitterTest {
protected:
  void SetUp() override {
    EmitterTest::SetUp();
    Add(Ocube, "shape", emitter);
    BaseObject* root = BaseObject::Alloc(Onull);
    for (Int32 i = 0; i < 2; ++i) {
      PolygonObject* quad = PolygonObject::Alloc(4, 1);
      quad->SetName(String(i == 0 ? "a" : "b"));
      const Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
      for (Int32 c = 0; c < 4; ++c) quad->GetPointW()[c] = corners[c];
      quad->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
      quad->SetMg(MatrixMove(Vector(10.0 * (i + 1), 0, 0)));
      quad->InsertUnderLast(root);
    }
    emitter->SetCache(root);
  }
  std::vector<AbstractTranslator*> CacheTranslators(EmitterTranslator* t) {
    std::vector<AbstractTranslator*> linked;
    for (AbstractTranslator* l : t->GetLinkedTranslators())
      if (l && l->IsPropagatingLinker(t)) linked.push_back(l);
    return linked;
  }
  // One pass of the interactive renderer: every translator's state, the emitter's last.
  Int32 DirtyAfter(EmitterTranslator* t, const std::function<void()>& edit) {
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
    edit();
    t->SetDirtyFlags(0);
    t->ComputeDirtyFlags();
    return t->GetDirtyFlags();
  }
};

TEST_F(EmitterCacheTest, CacheObjectsRenderThemselvesWithoutAScale) {
  EmitterTranslator* t = Translate(emitter);
  ASSERT_EQ(t->GetStoredRenderMode(), AbstractParticleTranslator::kRenderCache);
  Export(t);
  EXPECT_EQ(t->GetNode(), nullptr);
  EXPECT_EQ(t->GetInstancer()->GetNode(), nullptr);
  EXPECT_TRUE(t->GetOwnedClones().empty());
  // The cache list holds the root and its children, each knowing its place.
  ASSERT_EQ(t->GetCacheList().size(), 3u);
  EXPECT_EQ(t->GetCacheList()[2]->GetDataInstance()->GetInt32(kCacheIndexId), 2);
  const auto linked = CacheTranslators(t);
  ASSERT_EQ(linked.size(), 2u);
  for (size_t i = 0; i < linked.size(); ++i) {
    EXPECT_EQ(linked[i]->GetElement(), t->GetCacheList()[i + 1]);
    EXPECT_TRUE(linked[i]->GetExplicitName().rfind(t->GetShortNodeName() + "|", 0) == 0) << linked[i]->GetExplicitName();
  }
}

// Without copies the cache objects carry the emitter's materials through their own tags; the
// emitter still keeps them, so that an unchanged scene leaves it clean and a changed one not.
TEST_F(EmitterCacheTest, CacheObjectsWithoutCopiesFollowTheMaterialsOnly) {
  BaseMaterial* red = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* blue = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(red);
  doc->InsertMaterial(blue);
  auto* texture = static_cast<TextureTag*>(emitter->MakeTag(Ttexture));
  texture->SetMaterial(red);
  EmitterTranslator* t = Translate(emitter);
  Export(t);
  ASSERT_TRUE(t->GetOwnedClones().empty());
  EXPECT_EQ(t->GetMaterialAssignment().unrestrictedMaterials, (std::vector<BaseList2D*>{red}));

  constexpr Int32 kMaterialsChanged = AbstractParticleTranslator::kShapesChanged | kDirtyCache;
  EXPECT_EQ(DirtyAfter(t, [] {}) & kMaterialsChanged, 0);
  EXPECT_EQ(DirtyAfter(t, [&] { texture->SetMaterial(blue); }) & kMaterialsChanged, kMaterialsChanged);
}

TEST_F(EmitterCacheTest, ScaledCopiesCarryTheMaterialsAndFollowTheirChanges) {
  BaseMaterial* red = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* blue = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(red);
  doc->InsertMaterial(blue);
  auto* texture = static_cast<TextureTag*>(emitter->MakeTag(Ttexture));
  texture->SetMaterial(red);
  BaseTag* mask = renderer_elements::AddObjectMaskTag(emitter, "mask", 0);
  ASSERT_NE(mask, nullptr);
  Settings()->SetFloat(1544413730, 2.0);  // radius scale
  Settings()->SetBool(POINT_SWITCH_A, true);
  OstrelArrayData sets;
  sets.elementDataType = DA_STRING;
  sets.values = {GeData(String("glass"))};
  Settings()->SetData(1258713085, GeData(kOstrelArrayDataType, sets));
  EmitterTranslator* t = Translate(emitter);
  Export(t);

  // Copies, scaled about their own place, carrying the mask and texture tags first.
  ASSERT_EQ(t->GetOwnedClones().size(), 2u);
  BaseObject* copy = t->GetOwnedClones()[1];
  EXPECT_EQ(copy->GetMg().off, Vector(20, 0, 0));
  EXPECT_EQ(copy->GetMg().v1, Vector(2, 0, 0));
  ASSERT_NE(copy->GetFirstTag(), nullptr);
  EXPECT_EQ(copy->GetFirstTag()->GetType(), kOstrelObjectMaskTagId);
  EXPECT_EQ(copy->GetFirstTag()->GetNext()->GetType(), Ttexture);
  // Their attribute text holds the settings' shape flags and trace sets.
  const auto linked = CacheTranslators(t);
  ASSERT_EQ(linked.size(), 2u);
  const std::string text = linked[0]->GetAttributeText().GetUtf8();
  EXPECT_NE(text.find("matte 0\ntrace_sets 1 1 STRING\n \"glass\"\n"), std::string::npos) << text;
  // The copy's shape takes them when it exports (the job applies them at key 0).
  Export(linked[0]);
  ASSERT_NE(linked[0]->GetNode(), nullptr);
  linked[0]->ApplyNodeAttributes();
  const OtArray* traceSets = OxNodeGetArray(linked[0]->GetNode(), "trace_sets");
  ASSERT_EQ(OxArrayGetNumElements(traceSets), 1u);
  EXPECT_STREQ(OxArrayGetStr(traceSets, 0).c_str(), "glass");
  // The emitter itself shades nothing; it keeps the materials it handed on.
  EXPECT_EQ(t->GetMaterialAssignment().shader, nullptr);
  EXPECT_EQ(t->GetMaterialAssignment().unrestrictedMaterials, (std::vector<BaseList2D*>{red}));

  constexpr Int32 kMaterialsChanged = AbstractParticleTranslator::kShapesChanged | kDirtyCache;
  EXPECT_EQ(DirtyAfter(t, [] {}) & 0xC008, 0);
  EXPECT_EQ(DirtyAfter(t, [&] { texture->SetMaterial(blue); }) & kMaterialsChanged, kMaterialsChanged);
  t->Export(0);
  EXPECT_EQ(t->GetMaterialAssignment().unrestrictedMaterials, (std::vector<BaseList2D*>{blue}));
  EXPECT_EQ(DirtyAfter(t, [&] { mask->SetDirty(DIRTYFLAGS_DATA); }) & kMaterialsChanged, kMaterialsChanged);
  t->Export(0);
  EXPECT_EQ(DirtyAfter(t, [&] { Settings()->SetBool(1637020971, true); }) & 0xC000, 0xC000);  // matte

  // The cache moves: the copies follow at the next export, still scaled.
  static_cast<BaseObject*>(emitter->GetCache()->GetDown()->GetNext())->SetMg(MatrixMove(Vector(0, 5, 0)));
  t->Export(0);
  EXPECT_EQ(copy->GetMg().off, Vector(0, 5, 0));
  EXPECT_EQ(copy->GetMg().v2, Vector(0, 2, 0));
}

}  // namespace

}  // namespace emitter_translator_test
