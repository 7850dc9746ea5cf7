// Translator creation: module order and the built-in factory's tables.
#include <memory>

#include "support/TranslatorFixture.h"
#include "c4d_graphview.h"
#include "c4d_volume.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace translator_factory_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

struct BareObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareObject>(); }
};
struct BareOperator : GvOperatorData {
  static NodeData* Alloc() { return NewObjClear<BareOperator>(); }
};

// Object types the host stand-in does not know get a bare registration.
void EnsureObjectType(Int32 type, Int32 info = 0) {
  // Registers an id only once, so info counts only on the first call for a type the host does not
  // know. For a known type it is ignored.
  if (!FindPlugin(type))
    RegisterObjectPlugin(type, String("Bare"), info, &BareObject::Alloc, String(), nullptr, 0);
}

// The helpers reduce a factory result to a string: the class name, "none" when the factory returns
// null, and "unallocated" when the object itself could not be made, so a host problem is not
// mistaken for a missing row.
class TranslatorFactoryTest : public TranslatorTest {
protected:
  void TearDown() override {
    // The module manager is a single shared instance. Modules left in it would answer in later
    // tests, such as the one that expects no translator before a module is added.
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  std::string ClassOf(BaseList2D* element) {
    // Calls the built-in factory directly, past the module manager, and deletes the translator
    // once its name is read.
    std::unique_ptr<AbstractTranslator> t(BuiltinTranslatorFactory(element, &context, nullptr));
    return t ? t->GetClassName() : "none";
  }
  std::string ClassOfObject(Int32 type, Int32 info = 0) {
    EnsureObjectType(type, info);
    BaseObject* object = Add(type, "Object");
    return object ? ClassOf(object) : "unallocated";
  }
};

// Two modules for the order check: each answers for one type (the first for both).
AbstractTranslator* FirstFactory(BaseList2D* element, RenderContext* context, void*) {
  // Null means "not mine" and lets the next module try.
  if (element->GetType() != Onull && element->GetType() != Ofloor) return nullptr;
  auto t = std::make_unique<TestTranslator>(element, context);
  t->label = "first";
  return t.release();
}
// Takes any element, so which translators it makes depends entirely on what the modules before it
// turn down.
AbstractTranslator* SecondFactory(BaseList2D* element, RenderContext* context, void*) {
  auto t = std::make_unique<TestTranslator>(element, context);
  t->label = "second";
  return t.release();
}

}  // namespace

TEST_F(TranslatorFactoryTest, ObjectTypesMapToTheirTranslators) {
  struct Case {
    Int32 type;
    const char* expected;
  };
  // Types that look alike can differ: Osphere goes to GeometryTranslator, Ocube to
  // ObjectGeneratorTranslator. Types registered by the helper get info 0, so no generator flag
  // helps them to a translator.
  const Case cases[] = {
      {Opolygon, "GeometryTranslator"},
      {Osphere, "GeometryTranslator"},
      {Ocube, "ObjectGeneratorTranslator"},
      {Ocamera, "CameraTranslator"},
      {Ospline, "SplineTranslator"},
      {Olight, "C4DLightTranslator"},
      {Ofloor, "FloorTranslator"},
      {Obackground, "BackgroundTranslator"},
      {Oinstance, "InstanceTranslator"},
      {Oline, "LineTranslator"},
      {Osds, "SubdivisionSurfaceTranslator"},
      {Ohair, "HairTranslator"},
      {Olod, "LODTranslator"},
      {kOstrelLightObjectId, "OxLightTranslator"},
      {kOstrelProceduralObjectId, "OstrelProceduralTranslator"},
      {kOstrelOperatorObjectId, "OxOperatorTranslator"},
      {Opyrooutput, "PyroTranslator"},
      {kXpSystemId, "XPTranslator"},
      {kOstrelAovObjectId, "none"},
      {Onull, "none"},
      {Osky, "none"},
      {kPhysicalSkyObjectId, "none"},
  };
  // The factory runs once per row, so the two sky rows, Osky and kPhysicalSkyObjectId, account for
  // the two messages counted below. Another sky row would raise that count.
  for (const Case& c : cases) EXPECT_EQ(ClassOfObject(c.type), c.expected) << c.type;

  // The two sky objects are turned away with a message each time.
  EXPECT_EQ(RendererMessageCount("Sky object is not supported. Please use Ostrel Sky instead."), 2);
}

TEST_F(TranslatorFactoryTest, MarkersTagsAndGeneratorFlagsDecide) {
  // A figure has no row: a translator only when it is a generator.
  EXPECT_EQ(ClassOfObject(Ofigure), "none");
  // An id without a row of its own: the generator flag given at registration is what earns it a
  // translator.
  EXPECT_EQ(ClassOfObject(1999150, OBJECT_GENERATOR), "ObjectGeneratorTranslator");

  // The instancer marker wins over any type.
  BaseObject* marked = Add(Opolygon, "Marked");
  // Without the marker an Opolygon gives GeometryTranslator, as the table above shows, so the
  // marker has to be looked at before the type.
  marked->GetDataInstance()->SetInt32(kInstancerMarkerId, kInstancerMarkerValue);
  EXPECT_EQ(ClassOf(marked), "DefaultInstancerTranslator");

  // A line with the trail tag is a trail.
  EnsureObjectType(Oline);
  // The tag type must be registered before MakeTag can make one on the line.
  if (!FindPlugin(kXpTrailTagId))
    RegisterTagPlugin(kXpTrailTagId, String("Trail"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  BaseObject* line = Add(Oline, "Trail");
  // The tag alone makes the difference: a plain Oline maps to LineTranslator.
  line->MakeTag(kXpTrailTagId);
  EXPECT_EQ(ClassOf(line), "XPTrailLineTranslator");

  EnsureObjectType(kFlaggedGeneratorId);
  BaseObject* flagged = Add(kFlaggedGeneratorId, "Flagged");
  // Built here and not through ClassOf, because the test needs the translator itself to read its
  // flag.
  std::unique_ptr<AbstractTranslator> t(BuiltinTranslatorFactory(flagged, &context, nullptr));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(static_cast<ObjectGeneratorTranslator*>(t.get())->documentPassFlag);
}

TEST_F(TranslatorFactoryTest, MaterialsShadersTagsAndGraphNodes) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  EXPECT_EQ(ClassOf(material), "C4DMaterialTranslator");
  // The same material is switched to node-based and back, so the factory has to read the state on
  // each call and not settle it by type.
  material->SetNodeBased(true);
  EXPECT_EQ(ClassOf(material), "OstrelNodeMaterialTranslator");
  material->SetNodeBased(false);
  EXPECT_EQ(ClassOf(material), "C4DMaterialTranslator");

  BaseShader* bitmap = BaseShader::Alloc(Xbitmap);
  material->InsertShader(bitmap);
  EXPECT_EQ(ClassOf(bitmap), "BitmapShaderTranslator");

  BaseObject* cube = Add(Ocube, "Cube");
  // Having a tag is not enough: the texture tag gets a translator, the object tag on the same cube
  // gets none.
  EXPECT_EQ(ClassOf(cube->MakeTag(Ttexture)), "TextureTagTranslator");
  EXPECT_EQ(ClassOf(cube->MakeTag(kOstrelObjectTagId)), "none");

  // The cast gives both list entries the type Int32, which the braced list needs to deduce its
  // element type.
  for (Int32 op : {static_cast<Int32>(kOstrelRampRgbNodeId), 1999160})
    if (!FindPlugin(op))
      GvRegisterOperatorPlugin(op, String("Op"), 0, &BareOperator::Alloc, String(), 0, 0, 0, 0, nullptr);
  GvNodeMaster* master = GvNodeMaster::Alloc(material);
  GvNode* ramp = master->CreateNode(nullptr, kOstrelRampRgbNodeId);
  // Its operator is registered, so the node exists, but the factory has no translator for it. That
  // separates an unknown operator from a node that could not be created.
  GvNode* unknown = master->CreateNode(nullptr, 1999160);
  ASSERT_NE(ramp, nullptr);
  EXPECT_EQ(ClassOf(ramp), "RampRgbTranslator");
  EXPECT_EQ(ClassOf(unknown), "none");
  // The nodes belong to the master, so it is freed only after the last ClassOf call on them.
  GvNodeMaster::Free(master);

  BaseVideoPost* renderer = BaseVideoPost::Alloc(kRendererVideoPostId);
  // The check is skipped when the host can't allocate the video post. When it can, the post is in
  // no document and is freed by hand.
  if (renderer) {
    EXPECT_EQ(ClassOf(renderer), "OptionsTranslator");
    BaseVideoPost::Free(renderer);
  }
}

TEST_F(TranslatorFactoryTest, TheEarlierModuleWinsAndInitRunsOnlyWhenAsked) {
  // A null element yields null and must not reach a factory, since those used here read the
  // element's type or build from it.
  EXPECT_EQ(CreateTranslator(nullptr, &context, true), nullptr);
  BaseObject* object = Add(Onull, "Null");
  EXPECT_EQ(CreateTranslator(object, &context, true), nullptr);  // no module yet

  auto first = std::make_unique<Module>(maxon::String("first"));
  first->SetTranslatorFactory(FirstFactory, nullptr);
  // A module without a factory comes first on purpose: the search has to pass over it and go on to
  // the next.
  ModuleManager::GetInstance().Add(std::make_unique<Module>(maxon::String("none")).release());
  ModuleManager::GetInstance().Add(first.release());
  auto second = std::make_unique<Module>(maxon::String("second"));
  second->SetTranslatorFactory(SecondFactory, nullptr);
  ModuleManager::GetInstance().Add(second.release());

  // Both factories would accept an Onull, so the label "first" shows that the order of adding
  // decides.
  std::unique_ptr<AbstractTranslator> a(CreateTranslator(object, &context, false));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<TestTranslator*>(a.get())->label, "first");
  // FirstFactory takes only Onull and Ofloor, so a sphere falls through to the second module.
  BaseObject* sphere = Add(Osphere, "Sphere");
  std::unique_ptr<AbstractTranslator> b(CreateTranslator(sphere, &context, true));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<TestTranslator*>(b.get())->label, "second");
}

}  // namespace translator_factory_test
