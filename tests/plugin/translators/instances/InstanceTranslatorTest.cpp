// Instance objects: "ginstance" nodes of the referenced hierarchy with their matrices and
// names, nested instances, loops, render copies (and the document left as it was), light
// copies, the dirty link to the referenced translator, and the places of instanced objects
// that carry a scale of their own (procedurals, volumes) at any render unit scale.
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "host_testing_registry.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/translators/instances/InstanceTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/ValueConversions.h"

namespace instance_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

std::string NodeName(OtNode* node) { return node ? OxNodeGetStr(node, "name").c_str() : ""; }

class InstanceTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    doc_fixture::RegisterTestGenerators();
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
  }
  void TearDown() override {
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  PolygonObject* Quad(const char* name, BaseObject* parent = nullptr) {
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    mesh->SetName(String(name));
    const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (Int32 i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    if (parent)
      mesh->InsertUnderLast(parent);
    else
      doc->InsertObject(mesh, nullptr, nullptr);
    return mesh;
  }
  BaseObject* Instance(const char* name, BaseObject* referenced) {
    BaseObject* instance = Add(Oinstance, name);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, referenced);
    return instance;
  }
  // Translators of every top-level object, registered, then one export at step 0.
  void ExportDocument() {
    for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext())
      if (!context.FindTranslator(o))
        if (AbstractTranslator* t = CreateTranslator(o, &context, true)) graph.AddTranslator(t);
    // As the render job: every node is ensured before any translator exports, and every
    // translator is exported, with a node or not.
    for (size_t i = 0; i < graph.Size(); ++i) {
      graph.At(i)->EnsureNode();
      graph.At(i)->PrepareMotionKeys(1);
    }
    for (size_t i = 0; i < graph.Size(); ++i) {
      graph.At(i)->PreExport();
      graph.At(i)->Export(0);
    }
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  }
  InstanceTranslator* InstanceOf(BaseObject* instance) {
    return dynamic_cast<InstanceTranslator*>(context.FindTranslator(instance));
  }
  std::vector<OtNode*> SubNodes(InstanceTranslator* t) {
    std::vector<OtNode*> nodes;
    for (AbstractTranslator* linked : t->GetPropagatingLinked())
      if (linked->IsA("InstanceSubTranslator") && linked->GetNode()) nodes.push_back(linked->GetNode());
    return nodes;
  }
  static OtMatrix Converted(const Matrix& m, Float unitScale) {
    OtMatrix out;
    ConvertMatrixToOx(m, out, true, unitScale);
    return out;
  }
  static void ExpectMatrix(OtNode* node, const Matrix& expected, Float unitScale = 1.0) {
    const OtArray* keys = OxNodeGetArray(node, "matrix");
    ASSERT_NE(keys, nullptr);
    const OtMatrix got = OxArrayGetMtx(keys, 0);
    const OtMatrix want = Converted(expected, unitScale);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.data[r][c], want.data[r][c], 1e-5) << r << "," << c;
  }
};

TEST_F(InstanceTest, InstanceOfAMeshPointsAtTheMeshNode) {
  PolygonObject* mesh = Quad("Mesh");
  BaseObject* instance = Instance("Inst", mesh);
  instance->SetRelPos(Vector(10, 0, 0));
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetInstanceMode(), 0);
  OtNode* node = t->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "ginstance"));
  EXPECT_EQ(NodeName(node), "/Inst|Mesh");
  EXPECT_EQ(OxNodeGetPtr(node, "node"), context.FindTranslator(mesh)->GetNode());
  EXPECT_FALSE(OxNodeGetBool(node, "inherit_xform"));
  ExpectMatrix(node, instance->GetMg());
  EXPECT_TRUE(SubNodes(t).empty());
}

TEST_F(InstanceTest, InstanceOfAGroupMakesOneNodePerShape) {
  BaseObject* group = Add(Onull, "Null");
  group->SetRelPos(Vector(0, 5, 0));
  PolygonObject* a = Quad("A", group);
  PolygonObject* b = Quad("B", group);
  b->SetRelPos(Vector(3, 0, 0));
  PolygonObject* alone = Quad("Alone");
  BaseObject* instance = Instance("Inst", group);
  instance->SetRelPos(Vector(0, 0, 7));
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetNode(), nullptr);  // a null has no node to instance
  // The instanced shapes know it (their light groups look at instanced lights); others do not.
  EXPECT_TRUE(context.FindTranslator(a)->IsInstanceSource());
  EXPECT_TRUE(context.FindTranslator(b)->IsInstanceSource());
  EXPECT_FALSE(context.FindTranslator(alone)->IsInstanceSource());
  const std::vector<OtNode*> subs = SubNodes(t);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(NodeName(subs[0]), "/Inst|Null/A");
  EXPECT_EQ(NodeName(subs[1]), "/Inst|Null/B");
  EXPECT_EQ(OxNodeGetPtr(subs[1], "node"), context.FindTranslator(b)->GetNode());
  ExpectMatrix(subs[0], instance->GetMg() * (~group->GetMg() * a->GetMg()));
  ExpectMatrix(subs[1], instance->GetMg() * (~group->GetMg() * b->GetMg()));
}

// A referenced group flattened onto a plane by its parent's zero scale, turned so that no axis
// is zero: its matrix has no inverse, which counts as the identity, so the shape keeps its own
// placement instead of collapsing to a point.
TEST_F(InstanceTest, AShapeUnderAFlattenedGroupKeepsItsPlacement) {
  BaseObject* squash = Add(Onull, "Squash");
  squash->SetRelScale(Vector(1, 0, 1));
  BaseObject* flat = BaseObject::Alloc(Onull);
  flat->SetName(String("Flat"));
  flat->InsertUnderLast(squash);
  flat->SetRelRot(Vector(0, PI / 4, 0));
  PolygonObject* a = Quad("A", flat);
  a->SetRelPos(Vector(3, 0, 2));
  const Matrix root = flat->GetMg();
  ASSERT_NE(root.v2, Vector());
  ASSERT_NE(root.v3, Vector());
  ASSERT_EQ(Dot(root.v1, Cross(root.v2, root.v3)), 0.0);
  BaseObject* instance = Instance("Inst", flat);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetInstanceRecords().size(), 1u);
  const Matrix& placed = t->GetInstanceRecords()[0].matrix;
  const Matrix own = context.FindTranslator(a)->GetGlobalMatrix();
  const Vector* got[] = {&placed.off, &placed.v1, &placed.v2, &placed.v3};
  const Vector* want[] = {&own.off, &own.v1, &own.v2, &own.v3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i]->x, want[i]->x, 1e-9) << i;
    EXPECT_NEAR(got[i]->y, want[i]->y, 1e-9) << i;
    EXPECT_NEAR(got[i]->z, want[i]->z, 1e-9) << i;
  }
  EXPECT_NE(placed.off, Vector());
}

TEST_F(InstanceTest, NestedInstanceReferencesTheMeshWithTheInnerMatrix) {
  BaseObject* group = Add(Onull, "Group");
  PolygonObject* mesh = Quad("Mesh");
  BaseObject* inner = Instance("Inner", mesh);
  inner->Remove();
  inner->InsertUnderLast(group);
  inner->SetRelPos(Vector(2, 0, 0));
  BaseObject* outer = Instance("Outer", group);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(outer);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetInstanceRecords().size(), 1u);
  const InstanceRecord& record = t->GetInstanceRecords()[0];
  EXPECT_EQ(record.translator, context.FindTranslator(mesh));
  EXPECT_EQ(record.matrix.off, Vector(2, 0, 0));
  ASSERT_EQ(record.path.size(), 2u);
  EXPECT_EQ(record.path[1].first, inner);
  const std::vector<OtNode*> subs = SubNodes(t);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(OxNodeGetPtr(subs[0], "node"), context.FindTranslator(mesh)->GetNode());
}

TEST_F(InstanceTest, LoopingInstancesRenderNothingWithOneWarning) {
  BaseObject* first = Add(Oinstance, "First");
  BaseObject* second = Instance("Second", first);
  first->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, second);
  BaseObject* third = Instance("Third", first);  // reaches the loop without being part of it
  ExportDocument();
  for (BaseObject* o : {first, second, third}) {
    InstanceTranslator* t = InstanceOf(o);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->GetInstanceRecords().empty());
    EXPECT_EQ(t->GetNode(), nullptr);
  }
  EXPECT_EQ(InstanceOf(third)->GetFinalReferencedObject(false), nullptr);
  // On the render's log, once per instance.
  for (const char* name : {"First", "Second", "Third"})
    EXPECT_EQ(std::count(rendererMessages.begin(), rendererMessages.end(),
                         std::string(name) + ": the instances link each other in a loop"),
              1)
        << name;
}

TEST_F(InstanceTest, ACageOfAGeneratorIsRenderedFromACopy) {
  BaseObject* generator = Add(doc_fixture::kInputGenerator, "Gen");
  PolygonObject* cage = Quad("Cage", generator);
  BaseObject* instance = Instance("Inst", cage);
  instance->SetRelPos(Vector(0, 4, 0));
  // No evaluation yet: the instance has no cache, so a copy is made and evaluated.
  std::vector<BaseObject*> before;
  for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext()) before.push_back(o);
  std::unique_ptr<InstanceTranslator> t(static_cast<InstanceTranslator*>(CreateTranslator(instance, &context, true)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetInstanceMode(), 1);
  EXPECT_FALSE(t->IsEnabled());
  std::vector<BaseObject*> after;
  for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext()) after.push_back(o);
  EXPECT_EQ(after, before);  // the copy went in and out again
  ASSERT_EQ(t->GetOwnedObjects().size(), 1u);
  BaseObject* copy = t->GetOwnedObjects()[0];
  EXPECT_EQ(copy->GetDocument(), nullptr);
  EXPECT_EQ(copy->GetMg().off, instance->GetMg().off);
  ASSERT_NE(copy->GetCache(), nullptr);
  // The copy renders through a generator translator: one polymesh child.
  ObjectGeneratorTranslator* copyGenerator = nullptr;
  for (AbstractTranslator* linked : t->GetPropagatingLinked())
    if (linked->IsA("ObjectGeneratorTranslator")) copyGenerator = static_cast<ObjectGeneratorTranslator*>(linked);
  ASSERT_NE(copyGenerator, nullptr);
  EXPECT_EQ(copyGenerator->GetElement(), copy);
  EXPECT_EQ(copyGenerator->GetChildTranslators().size(), 1u);
  graph.AddTranslator(t.release());
  InstanceTranslator* registered = InstanceOf(instance);

  // With the instance's own cache, the generator runs over that cache instead.
  // (the evaluation of the copy in the render document evaluated the instance as well).
  ASSERT_NE(instance->GetCache(), nullptr);
  const size_t registeredBefore = graph.Size();
  Update(registered);
  ASSERT_NE(registered->GetRenderCopyGenerator(), nullptr);
  // The generator of the copy and its child are gone; the new generator and its child are
  // registered.
  EXPECT_FALSE(graph.Contains(copyGenerator));
  EXPECT_TRUE(graph.Contains(registered->GetRenderCopyGenerator()));
  EXPECT_EQ(graph.Size(), registeredBefore);
  EXPECT_EQ(registered->GetRenderCopyGenerator()->GetElement(), instance);
  EXPECT_TRUE(registered->GetOwnedObjects().empty());
}

TEST_F(InstanceTest, LightsOfTheHierarchyAreCopiedAndMoved) {
  BaseObject* group = Add(Onull, "Null");
  BaseObject* light = Add(Olight, "Light", group);
  light->SetRelPos(Vector(1, 2, 3));
  BaseObject* instance = Instance("Inst", group);
  instance->SetRelPos(Vector(100, 0, 0));
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_EQ(t->GetOwnedObjects().size(), 1u);
  BaseObject* copy = t->GetOwnedObjects()[0];
  EXPECT_EQ(copy->GetMg().off, Vector(101, 2, 3));
  AbstractTranslator* copied = nullptr;
  for (AbstractTranslator* linked : t->GetPropagatingLinked())
    if (linked->GetElement() == copy) copied = linked;
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->IsA("AbstractLightTranslator"));
  EXPECT_EQ(copied->GetExplicitName(), "Inst|Null/Light");
}

TEST_F(InstanceTest, ACopiedLightsLinksAimAtTheInstancedShapes) {
  BaseObject* group = Add(Onull, "Null");
  PolygonObject* a = Quad("A", group);
  Quad("B", group);
  PolygonObject* outside = Quad("C");
  BaseObject* light = Add(Olight, "Light", group);
  InExcludeData links;
  links.InsertObject(a, 0x1 | 0x4);
  links.InsertObject(outside, 0x1);
  light->GetDataInstance()->SetInt32(LIGHT_EXCLUSION_MODE, 0);  // include
  light->GetDataInstance()->SetData(LIGHT_EXCLUSION_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, links));
  BaseObject* instance = Instance("Inst", group);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  AbstractLightTranslator* copied = nullptr;
  std::map<std::string, InstanceTranslator*> subs;
  for (AbstractTranslator* linked : t->GetPropagatingLinked()) {
    if (linked->IsA("AbstractLightTranslator")) copied = static_cast<AbstractLightTranslator*>(linked);
    if (linked->IsA("InstanceSubTranslator"))
      subs[static_cast<InstanceTranslator*>(linked)->GetInstancedObject()->GetName().GetUtf8()] =
          static_cast<InstanceTranslator*>(linked);
  }
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(subs.size(), 2u);
  // The copy's own list keeps only the object outside the instance; the user's light is as it was.
  ASSERT_NE(copied->GetLightLinkList(), nullptr);
  EXPECT_EQ(copied->GetLightLinkList()->GetObjectCount(), 1);
  EXPECT_EQ(copied->GetLightLinkList()->GetObjectIndex(doc, outside), 0);
  const auto* original = static_cast<const InExcludeData*>(
      light->GetDataInstance()->GetCustomDataType(LIGHT_EXCLUSION_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
  EXPECT_EQ(original->GetObjectCount(), 2);
  struct Case {
    const char* shape;
    bool lit, shadowed, forced;
  };
  for (const Case& c : {Case{"A", true, true, true}, Case{"B", false, false, false}}) {
    bool lit = !c.lit, shadowed = !c.shadowed, forced = !c.forced;
    EXPECT_TRUE(subs[c.shape]->GetLightLinkFlags(copied, lit, shadowed, forced)) << c.shape;
    EXPECT_EQ(lit, c.lit) << c.shape;
    EXPECT_EQ(shadowed, c.shadowed) << c.shape;
    EXPECT_EQ(forced, c.forced) << c.shape;
  }
  // An exclude list turns the same entry around, without forcing.
  bool lit = false, shadowed = false, forced = true;
  copied->GetElement()->GetDataInstance()->SetInt32(LIGHT_EXCLUSION_MODE, 1);
  EXPECT_TRUE(subs["A"]->GetLightLinkFlags(copied, lit, shadowed, forced));
  EXPECT_FALSE(lit || shadowed || forced);
}

TEST_F(InstanceTest, AnInstancedMeshLightGlowsThroughTheInstancedMesh) {
  BaseObject* group = Add(Onull, "Null");
  PolygonObject* mesh = Quad("Mesh", group);
  BaseObject* light = Add(Olight, "Light", group);
  light->GetDataInstance()->SetInt32(LIGHT_TYPE, LIGHT_TYPE_AREA);
  light->GetDataInstance()->SetInt32(LIGHT_AREADETAILS_SHAPE, 6);  // object shape
  light->GetDataInstance()->SetLink(LIGHT_AREADETAILS_OBJECT, mesh);
  BaseObject* instance = Instance("Inst", group);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  AbstractLightTranslator* copied = nullptr;
  InstanceTranslator* meshSub = nullptr;
  for (AbstractTranslator* linked : t->GetPropagatingLinked()) {
    if (linked->IsA("AbstractLightTranslator")) copied = static_cast<AbstractLightTranslator*>(linked);
    if (linked->IsA("InstanceSubTranslator")) meshSub = static_cast<InstanceTranslator*>(linked);
  }
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(meshSub, nullptr);
  ASSERT_TRUE(copied->IsMeshLight());
  EXPECT_EQ(copied->GetMeshSourceTranslator(), meshSub);
  ASSERT_NE(copied->GetNode(), nullptr);
  EXPECT_EQ(OxNodeGetPtr(copied->GetNode(), "mesh"), meshSub->GetNode());
}

TEST_F(InstanceTest, AChangedSourceMarksTheInstance) {
  context.SetRenderKind(RenderContext::kIpr);
  PolygonObject* mesh = Quad("Mesh");
  BaseObject* instance = Instance("Inst", mesh);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  EXPECT_FALSE(t->ProbeDirty());
  mesh->SetRelPos(Vector(0, 1, 0));
  context.FindTranslator(mesh)->InvalidateDirtyState();
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_EQ(t->GetDirtyFlags() & (kDirtyMatrix | kDirtyData), kDirtyMatrix);
  mesh->GetPointW()[0] = Vector(0, 0, 1);
  mesh->SetDirty(DIRTYFLAGS_DATA);
  context.FindTranslator(mesh)->InvalidateDirtyState();
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_NE(t->GetDirtyFlags() & kDirtyData, 0);
}

TEST_F(InstanceTest, TheMaterialNearestToTheGeometryWins) {
  PolygonObject* mesh = Quad("Mesh");
  BaseObject* instance = Instance("Inst", mesh);
  BaseMaterial* own = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(own);
  static_cast<TextureTag*>(instance->MakeTag(Ttexture))->SetMaterial(own);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetMaterialAssignment().sourceObject, instance);
  EXPECT_NE(t->GetMaterialAssignment().shader, nullptr);

  BaseMaterial* referenced = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(referenced);
  static_cast<TextureTag*>(mesh->MakeTag(Ttexture))->SetMaterial(referenced);
  MaterialAssignment record;
  t->BuildMaterialAssignment(record, false, false);
  graph.RegisterLinked(t);  // the helpers it linked belong to the job, as after a relink
  EXPECT_EQ(record.sourceObject, mesh);
  ASSERT_EQ(record.unrestrictedMaterials.size(), 1u);
  EXPECT_EQ(record.unrestrictedMaterials[0], referenced);
}

// An instance shaded by its referenced object's material is clean after its export: its
// dirty test collects the materials where its shading found them, and a swapped material of
// the referenced object marks it.
TEST_F(InstanceTest, AnInstanceShadedThroughItsReferenceStaysCleanUntilTheMaterialChanges) {
  context.SetRenderKind(RenderContext::kIpr);
  PolygonObject* mesh = Quad("Mesh");
  BaseMaterial* red = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(red);
  auto* tag = static_cast<TextureTag*>(mesh->MakeTag(Ttexture));
  tag->SetMaterial(red);
  BaseObject* instance = Instance("Inst", mesh);
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetMaterialAssignment().sourceObject, mesh);
  EXPECT_FALSE(t->ProbeDirty()) << t->GetDirtyFlags();

  BaseMaterial* blue = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(blue);
  tag->SetMaterial(blue);
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_NE(t->GetDirtyFlags() & kGeometryDirtyMainShading, 0);
}

TEST_F(InstanceTest, AMultiInstanceWritesOneInstancer) {
  PolygonObject* mesh = Quad("Mesh");
  BaseObject* instance = Instance("Multi", mesh);
  instance->GetDataInstance()->SetInt32(INSTANCEOBJECT_MODE, 2);
  std::vector<Matrix> matrices(8);
  for (size_t i = 0; i < matrices.size(); ++i) matrices[i].off = Vector(static_cast<Float>(i), 0, 0);
  static_cast<InstanceObject*>(instance)->SetInstances(matrices, std::vector<Vector>(8, Vector(1, 0, 0)));
  ExportDocument();
  InstanceTranslator* t = InstanceOf(instance);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetInstanceMode(), 2);
  ASSERT_NE(t->GetInstancer(), nullptr);
  OtNode* node = t->GetInstancer()->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "instancer"));
  // The instances show a private clone of the mesh; the mesh itself still renders.
  OtNode* meshNode = context.FindTranslator(mesh)->GetNode();
  EXPECT_EQ(t->GetInstancer()->GetInstanceCount(), 8);
  EXPECT_TRUE(context.FindTranslator(mesh)->IsInstanceSource());
  BaseObject* clone = t->GetInstancer()->GetClone(mesh);
  ASSERT_NE(clone, nullptr);
  OtNode* cloneNode = context.FindTranslator(clone)->GetNode();
  ASSERT_NE(cloneNode, nullptr);
  EXPECT_EQ(clone->GetName().GetUtf8(), "Multi|Mesh");
  const OtArray* nodes = OxNodeGetArray(node, "nodes");
  ASSERT_EQ(OxArrayGetNumElements(nodes), 1u);
  EXPECT_EQ(OxArrayGetPtr(nodes, 0), cloneNode);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "instance_matrix")), 8u);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "instance_display_color")), 8u);
  EXPECT_EQ(OxNodeGetByte(cloneNode, "visibility"), 0);  // only its instances render
  EXPECT_EQ(OxNodeGetByte(meshNode, "visibility"), 255);

  // The host reports 10 instances while 8 were gathered: the error, and 8 matrices written.
  matrices.resize(10);
  static_cast<InstanceObject*>(instance)->SetInstances(matrices);
  t->Export(0);
  EXPECT_EQ(RendererMessageCount("Instance count mismatch in Multi (current: 10, stored: 8)"), 1);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "instance_matrix")), 8u);
  t->InvalidateDirtyState();
  EXPECT_TRUE(t->IsDirty());
  EXPECT_NE(t->GetDirtyFlags() & OstrelInstancer::kRebuildInstances, 0);
}


TEST_F(InstanceTest, AMultiInstanceCarriesTheTagsTraceSets) {
  RegisterCustomDataTypesAndGuis();  // as the plug-in's start does
  PolygonObject* mesh = Quad("Mesh");
  // The same list on two multi-instances, switched on for the first only.
  const auto multi = [&](const char* name, Int32 enabled) {
    BaseObject* instance = Instance(name, mesh);
    instance->GetDataInstance()->SetInt32(INSTANCEOBJECT_MODE, 2);
    static_cast<InstanceObject*>(instance)->SetInstances(std::vector<Matrix>(3), std::vector<Vector>(3));
    BaseTag* tag = instance->MakeTag(kOstrelObjectTagId);
    OstrelArrayData sets;
    sets.enabled = enabled;
    sets.elementDataType = DA_STRING;
    sets.values = {GeData(String("glass")), GeData(String("caustics"))};
    tag->GetDataInstance()->SetData(static_cast<Int32>(HashName("ginstance.trace_sets")),
                                    GeData(kOstrelArrayDataType, sets));
    return instance;
  };
  BaseObject* on = multi("On", 1);
  BaseObject* off = multi("Off", 0);
  ExportDocument();
  OtNode* node = InstanceOf(on)->GetInstancer()->GetNode();
  ASSERT_NE(node, nullptr);
  // One list for every entry, declared as a list of arrays.
  const OtUserParamEntry* declared = OxNodeLookUpUserParameter(node, "instance_trace_sets");
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(OxUserParamGetArrayType(declared), OX_TYPE_ARRAY);
  const OtArray* lists = OxNodeGetArray(node, "instance_trace_sets");
  ASSERT_EQ(OxArrayGetNumElements(lists), 1u);
  const OtArray* list = OxArrayGetArray(lists, 0);
  ASSERT_EQ(OxArrayGetNumElements(list), 2u);
  EXPECT_STREQ(OxArrayGetStr(list, 0).c_str(), "glass");
  EXPECT_STREQ(OxArrayGetStr(list, 1).c_str(), "caustics");
  EXPECT_EQ(OxNodeLookUpUserParameter(InstanceOf(off)->GetInstancer()->GetNode(), "instance_trace_sets"), nullptr);
}

// The tag's two-sided switch off makes an instance one-sided; on, the sidedness mask the tag
// gives with the entry's other values stands.
TEST_F(InstanceTest, TheTagsTwoSidedSwitchOffMakesAnInstanceOneSidedAndOnKeepsItsMask) {
  PolygonObject* mesh = Quad("Mesh");
  const auto tagged = [&](const char* name, bool twoSided) {
    BaseObject* instance = Instance(name, mesh);
    BaseContainer* settings = instance->MakeTag(kOstrelObjectTagId)->GetDataInstance();
    settings->SetBool(10000, twoSided);
    settings->SetInt32(static_cast<Int32>(HashName("ginstance.sidedness")), 254);
    return instance;
  };
  BaseObject* off = tagged("Off", false);
  BaseObject* on = tagged("On", true);
  ExportDocument();
  ASSERT_NE(InstanceOf(off)->GetNode(), nullptr);
  ASSERT_NE(InstanceOf(on)->GetNode(), nullptr);
  EXPECT_EQ(OxNodeGetByte(InstanceOf(off)->GetNode(), "sidedness"), 0);
  EXPECT_EQ(OxNodeGetByte(InstanceOf(on)->GetNode(), "sidedness"), 254);
}

// Procedurals and volumes scale their own axes (file units to document units, times the
// render unit scale); meshes below them do not. An instance shows the referenced object at
// the instance's place and everything below it relative to it, so each "ginstance" matrix is
// the one a plain object of the same kind at that place gets.
struct OwnScaleCase {
  const char* name;
  bool volume;        // a volume object, else a procedural
  Float unitScale;    // the render's
  Matrix instance;    // the instance objects' global matrix
  DOCUMENT_UNIT documentUnit = DOCUMENT_UNIT_M;
};
// A case prints as its name: its raw bytes would include the padding after the flag.
void PrintTo(const OwnScaleCase& test, std::ostream* out) { *out << test.name; }

class OwnScaleInstanceTest : public InstanceTest, public ::testing::WithParamInterface<OwnScaleCase> {
protected:
  void SetUp() override {
    InstanceTest::SetUp();
    renderer_elements::RegisterRendererElements();
    if (!FindPlugin(kOstrelProceduralObjectId))
      RegisterObjectPlugin(kOstrelProceduralObjectId, String("Procedural"), OBJECT_GENERATOR,
                           &OstrelProcedural::Alloc, String(), nullptr, 0);
    procFile = folders.AddFile("shape.osc", "### osc 1\nmetadata meters_per_unit STRING \"0.5\"\n");
    GetProceduralCache().Clear();
    UseUnit(doc, GetParam().documentUnit);
    context.SetUnitScale(GetParam().unitScale);
  }
  void TearDown() override {
    InstanceTest::TearDown();
    GetProceduralCache().Clear();
    HostTestResetRegistry();
  }
  // Both kinds are given in centimetres.
  static void SetCentimetres(BaseObject* object, Int32 id) {
    UnitScaleData* unit = UnitScaleData::Alloc();
    unit->SetUnitScale(1.0, DOCUMENT_UNIT_CM);
    object->GetDataInstance()->SetData(id, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
    UnitScaleData::Free(unit);
  }
  BaseObject* Shape(const char* name, const Matrix& global, BaseObject* parent = nullptr) {
    BaseObject* shape = nullptr;
    if (GetParam().volume) {
      shape = Add(kOstrelVolumeObjectId, name, parent);
      shape->GetDataInstance()->SetInt32(VOLUME_KIND, ParamIdHash("volume"));
      shape->GetDataInstance()->SetInt32(VOLUME_SOURCE, 0);
      SetCentimetres(shape, ParamIdHash("volume.scale"));
    } else {
      shape = Add(kOstrelProceduralObjectId, name, parent);
      shape->GetDataInstance()->SetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
      shape->GetDataInstance()->SetFilename(PROCEDURAL_FILENAME, ::Filename(String(procFile.c_str())));
      SetCentimetres(shape, PROCEDURAL_SCENE_UNITS);
    }
    shape->SetMg(global);
    return shape;
  }
  // A shape's own scale. A volume: centimetres to document units, then to the render's units.
  // A procedural whose file states its unit (half a metre): centimetres to file units; the
  // render takes the file's units from the file itself.
  static Matrix WithShapeScale(Matrix m) {
    const Float documentCentimetres = GetParam().documentUnit == DOCUMENT_UNIT_CM ? 1.0 : 100.0;
    const Float s = GetParam().volume ? GetParam().unitScale / documentCentimetres : 1.0 / (0.5 * 100.0);
    m.v1 *= s;
    m.v2 *= s;
    m.v3 *= s;
    return m;
  }
  OtNode* NodeOf(BaseObject* object) {
    AbstractTranslator* t = context.FindTranslator(object);
    return t ? t->GetNode() : nullptr;
  }
  OtNode* SubNodeOf(InstanceTranslator* instance, BaseObject* instanced) {
    for (AbstractTranslator* linked : instance->GetPropagatingLinked())
      if (linked->IsA("InstanceSubTranslator") && linked->GetNode() &&
          OxNodeGetPtr(linked->GetNode(), "node") == NodeOf(instanced))
        return linked->GetNode();
    return nullptr;
  }
  static void ExpectSameMatrix(OtNode* a, OtNode* b) {
    const OtMatrix ma = OxArrayGetMtx(OxNodeGetArray(a, "matrix"), 0);
    const OtMatrix mb = OxArrayGetMtx(OxNodeGetArray(b, "matrix"), 0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(ma.data[r][c], mb.data[r][c], 1e-4) << r << "," << c;
  }

  TempFolderTree folders;
  std::string procFile;
};

TEST_P(OwnScaleInstanceTest, InstancedShapesAndTheirChildrenSitWhereAPlainObjectWould) {
  const Float u = GetParam().unitScale;
  const Matrix placed = GetParam().instance;
  // A shape away from the origin, turned, with a mesh below it; a null with a shape below it.
  const Matrix shapeMg(Vector(3, -2, 5), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1));
  const Matrix childMl(Vector(1, 2, 0), Vector(1.5, 0, 0), Vector(0, 1.5, 0), Vector(0, 0, 1.5));
  const Matrix nullMg(Vector(-6, 1, 2), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0));
  const Matrix innerMl(Vector(2, 0, -1), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  BaseObject* shape = Shape("Shape", shapeMg);
  PolygonObject* child = Quad("Child", shape);
  child->SetMg(shapeMg * childMl);
  const Matrix lightMl(Vector(0, 4, 1), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  BaseObject* light = Add(Olight, "Light", shape);
  light->SetMg(shapeMg * lightMl);
  BaseObject* group = Add(Onull, "Null");
  group->SetMg(nullMg);
  BaseObject* inner = Shape("Inner", nullMg * innerMl, group);
  BaseObject* ofShape = Instance("OfShape", shape);
  ofShape->SetMg(placed);
  BaseObject* ofGroup = Instance("OfGroup", group);
  ofGroup->SetMg(placed);
  // The same objects placed by hand where the instances show them.
  BaseObject* plainShape = Shape("PlainShape", placed);
  PolygonObject* plainChild = Quad("PlainChild");
  plainChild->SetMg(placed * childMl);
  BaseObject* plainInner = Shape("PlainInner", placed * innerMl);
  ExportDocument();

  InstanceTranslator* shapeInstance = InstanceOf(ofShape);
  ASSERT_NE(shapeInstance, nullptr);
  OtNode* own = shapeInstance->GetNode();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(OxNodeGetPtr(own, "node"), NodeOf(shape));
  ExpectMatrix(own, WithShapeScale(placed), u);
  ExpectSameMatrix(own, NodeOf(plainShape));

  OtNode* childNode = SubNodeOf(shapeInstance, child);
  ASSERT_NE(childNode, nullptr);
  ExpectMatrix(childNode, placed * childMl, u);
  ExpectSameMatrix(childNode, NodeOf(plainChild));
  // A light below the shape is copied to its place under the instance.
  ASSERT_EQ(shapeInstance->GetOwnedObjects().size(), 1u);
  const Matrix copied = shapeInstance->GetOwnedObjects()[0]->GetMg();
  const Matrix wanted = placed * lightMl;
  for (const auto& [got, want] : {std::pair{copied.off, wanted.off}, {copied.v1, wanted.v1}, {copied.v2, wanted.v2},
                                  {copied.v3, wanted.v3}})
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9);

  InstanceTranslator* groupInstance = InstanceOf(ofGroup);
  ASSERT_NE(groupInstance, nullptr);
  OtNode* innerNode = SubNodeOf(groupInstance, inner);
  ASSERT_NE(innerNode, nullptr);
  ExpectMatrix(innerNode, WithShapeScale(placed * innerMl), u);
  ExpectSameMatrix(innerNode, NodeOf(plainInner));
}

const Matrix kTurnedAndScaled(Vector(4, -3, 8), Vector(0, 0, -2), Vector(0, 0.5, 0), Vector(3, 0, 0));
const Matrix kTurned(Vector(-7, 2, 1), Vector(0, 0, -1), Vector(0, 1, 0), Vector(1, 0, 0));
const Matrix kMoved(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));

INSTANTIATE_TEST_SUITE_P(Shapes, OwnScaleInstanceTest,
                         ::testing::Values(OwnScaleCase{"ProceduralMoved", false, 1.0, kMoved},
                                           OwnScaleCase{"ProceduralTurnedInCentimetres", false, 0.01, kTurned},
                                           OwnScaleCase{"ProceduralScaled", false, 2.5, kTurnedAndScaled},
                                           OwnScaleCase{"VolumeMoved", true, 1.0, kMoved},
                                           OwnScaleCase{"VolumeScaled", true, 2.5, kTurnedAndScaled},
                                           // A new document's unit, rendered in metres.
                                           OwnScaleCase{"ProceduralScaledInACentimetreDocument", false, 0.01,
                                                        kTurnedAndScaled, DOCUMENT_UNIT_CM},
                                           OwnScaleCase{"VolumeMovedInACentimetreDocument", true, 0.01, kMoved,
                                                        DOCUMENT_UNIT_CM},
                                           OwnScaleCase{"VolumeScaledInACentimetreDocument", true, 0.01,
                                                        kTurnedAndScaled, DOCUMENT_UNIT_CM}),
                         [](const ::testing::TestParamInfo<OwnScaleCase>& info) { return info.param.name; });

}  // namespace

}  // namespace instance_translator_test
