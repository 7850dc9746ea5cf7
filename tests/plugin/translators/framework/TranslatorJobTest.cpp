// A render job in small: translators of a document made through the module factories,
// registered and exported into a universe, then an interactive update after a host edit and
// a removal.
#include <memory>

#include "support/TranslatorFixture.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"

namespace translator_job_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The id the renderer's own "sphere.shader" parameter has, where the link is looked for.
const Int32 kShaderLinkId = ParamIdHash("sphere.shader");

// The sphere entry's descriptors: one link parameter "shader".
class SphereUtil : public TranslatorUtil {
public:
  SphereUtil() : set("sphere") {
    auto p = std::make_unique<C4DOxParam>();
    p->SetFullName("sphere", "shader");
    p->SetHostId(kShaderLinkId);
    p->name = OtString("shader");
    p->type = OX_TYPE_NODE;
    p->hostDataType = DTYPE_BASELISTLINK;
    set.AddParam(std::move(p));
  }
  C4DOxParamSet* GetEntryParameters(const char* entry) override {
    return std::string(entry) == "sphere" ? &set : nullptr;
  }
  bool IsParameterShown(const C4DOxParam* p) const override { return p->exportable && p->visible; }
  C4DOxParamSet set;
};

SphereUtil& Util() {
  static SphereUtil util;
  return util;
}

// Objects become spheres that export their parameters and matrix; materials become
// lambert shaders.
class SphereTranslator : public AbstractTranslator {
public:
  SphereTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("SphereTranslator", element, context) {}
  const char* GetNodeEntryName() override { return "sphere"; }
  TranslatorUtil* GetTranslatorUtil() override { return &Util(); }
  void Export(Int32 step) override {
    ExportAllParameters(GetNode(), GetElement(), step);
    GetStepMatrix(step);
  }
};

class ShaderTranslator : public AbstractTranslator {
public:
  ShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("ShaderTranslator", element, context) {}
  const char* GetNodeEntryName() override { return "lambert"; }
};

AbstractTranslator* JobFactory(BaseList2D* element, RenderContext* context, void*) {
  if (element->IsInstanceOf(Obase)) return std::make_unique<SphereTranslator>(element, context).release();
  if (element->IsInstanceOf(Mbase)) return std::make_unique<ShaderTranslator>(element, context).release();
  return nullptr;
}

class TranslatorJobTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    auto module = std::make_unique<Module>(maxon::String("job"));
    module->SetTranslatorFactory(JobFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
  }
  void TearDown() override {
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  // What a render job's export pass does for the translators with update flags: every
  // node first, then the exports.
  void ExportPass() {
    for (auto it = graph.Begin(); it != graph.End(); ++it) {
      if (!(*it)->HasUpdateFlags()) continue;
      (*it)->EnsureNode();
      (*it)->PrepareMotionKeys(1);
    }
    for (auto it = graph.Begin(); it != graph.End(); ++it) {
      if (!(*it)->HasUpdateFlags()) continue;
      (*it)->PreExport();
      (*it)->Export(0);
    }
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->StoreDirtySnapshot();
  }
  OtNode* Named(const char* name) { return OxNodeLookUpByName(universe, OtString(name)); }
};

}  // namespace

TEST_F(TranslatorJobTest, ExportsADocumentAndAppliesQueuedEditsAndRemovals) {
  BaseObject* group = Add(Onull, "Group");
  BaseObject* ball = Add(Osphere, "Ball", group);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  material->SetName(String("Mat"));
  doc->InsertMaterial(material);
  ball->GetDataInstance()->SetLink(kShaderLinkId, material);
  ball->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  context.SetUnitScale(100);

  AbstractTranslator* sphere = CreateTranslator(ball, &context, true);
  ASSERT_NE(sphere, nullptr);
  graph.AddTranslator(sphere);
  graph.OrderByDependencies();
  ASSERT_EQ(graph.Size(), 2u);  // the material's translator came through the link
  AbstractTranslator* shader = graph.FindByElement(material);
  ASSERT_NE(shader, nullptr);
  ExportPass();

  OtNode* sphereNode = Named("/Group/Ball");
  OtNode* shaderNode = Named("/Group/Ball_shader");
  ASSERT_NE(sphereNode, nullptr);
  ASSERT_NE(shaderNode, nullptr);
  EXPECT_EQ(OxNodeGetPtr(sphereNode, "shader"), shaderNode);
  EXPECT_FLOAT_EQ(OxArrayGetMtx(OxNodeGetArray(sphereNode, "matrix"), 0)[3][2], -300.0f);
  EXPECT_FALSE(sphere->IsDirty());

  // The interactive render: a host edit is queued and applied between passes.
  graph.BeginBatch();
  ball->SetMg(Matrix(Vector(5, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  sphere->Invalidate();
  ASSERT_TRUE(sphere->IsDirty());
  EXPECT_TRUE(sphere->GetDirtyFlags() & kDirtyMatrix);
  sphere->PropagateUpdateFlags();
  graph.QueueUpdate(sphere);
  EXPECT_FALSE(shader->HasUpdateFlags());
  graph.ApplyPendingChanges();
  ExportPass();
  EXPECT_FLOAT_EQ(OxArrayGetMtx(OxNodeGetArray(sphereNode, "matrix"), 0)[3][0], 500.0f);

  // Removal: the translator leaves the graph and its node the universe.
  sphere->OnQueuedForRemoval();
  graph.GetPendingChanges().QueueRemove(sphere);
  graph.ApplyPendingChanges();
  EXPECT_EQ(Named("/Group/Ball"), nullptr);
  EXPECT_EQ(graph.FindByElement(ball), nullptr);
  EXPECT_EQ(graph.Size(), 1u);
  EXPECT_TRUE(shader->GetLinkers().empty());
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

}  // namespace translator_job_test
