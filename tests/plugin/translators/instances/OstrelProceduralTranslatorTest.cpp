// Procedural objects: the file procedural's path (missing files, search folders, scene
// export), the entries' frames and shutter, the visibility mask and switches, the operator
// network of the parameter overrides, and the dirty bits that make the node anew.
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "c4d_graphview.h"
#include "host_testing_registry.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/instances/OstrelProceduralTranslator.h"
#include "plugin/translators/scene/OxOperatorTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/documents/MaterialQueries.h"

namespace ostrel_procedural_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Parameters of the node entries are stored in the object's container under the hash of their
// "entry.parameter" name, such as "alembic.start_frame". The cast gives the Int32 that container
// ids use.
Int32 HashId(const char* name) { return static_cast<Int32>(HashName(name)); }

// Each test starts from a reset plugin registry, the builtin translator module and an empty
// procedural cache. One translator is shared by the Export calls of a test, so a second call
// exports again on the same translator instead of starting over.
class ProceduralTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The operator object and node must be these classes, whatever another test registered.
    HostTestResetRegistry();
    // This must follow the reset, which would otherwise drop these types again. The FindPlugin
    // checks below then register only the classes that are still absent.
    RegisterTestTypes();
    if (!FindPlugin(kOstrelProceduralObjectId))
      RegisterObjectPlugin(kOstrelProceduralObjectId, String("Procedural"), OBJECT_GENERATOR, &OstrelProcedural::Alloc,
                           String(), nullptr, 0);
    if (!FindPlugin(1040497))
      RegisterObjectPlugin(1040497, String("Operator"), 0, &OstrelOperator::Alloc, String(), nullptr, 0);
    if (!FindPlugin(kOstrelOperatorNodeId))
      GvRegisterOperatorPlugin(kOstrelOperatorNodeId, String("Operator node"), 0, &OstrelOperatorGvOperator::Alloc, String(),
                               kTamrikDataLevel, 0, 0, 0, nullptr);
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    // release() gives up the fixture's hold on the module, so from here on it is reached only
    // through the manager, which TearDown clears.
    ModuleManager::GetInstance().Add(module.release());
    // The cache is shared by the whole process and several tests use the same path, such as
    // /x.osc. It is emptied before and after each test so that no entry carries over to the next.
    GetProceduralCache().Clear();
  }
  void TearDown() override {
    // The translator holds the object and a pointer to the context, so it goes first, while the
    // document, the modules and the registry it was made with still exist.
    translator.reset();
    ModuleManager::GetInstance().Clear();
    GetProceduralCache().Clear();
    TranslatorTest::TearDown();
    HostTestResetRegistry();
  }
  // Each call adds a further object to the document. Only the type and the file name are set, so a
  // test that needs another parameter writes it to the container before it exports.
  BaseObject* Procedural(const std::string& file) {
    BaseObject* object = Add(kOstrelProceduralObjectId, "Proc");
    object->GetDataInstance()->SetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
    object->GetDataInstance()->SetFilename(PROCEDURAL_FILENAME, ::Filename(String(file.c_str())));
    return object;
  }
  // One export at key 0, as the render job runs it; the node, or null.
  OtNode* Export(BaseObject* object) {
    // The object counts only when there is no translator yet; a later call with another object
    // would still export the first one. Tests that change the object or the render kind therefore
    // reset the translator first.
    if (!translator) {
      translator = std::make_unique<OstrelProceduralTranslator>(object, &context);
      translator->Init();
    }
    // The order matters: the node has to exist and the motion keys have to be prepared before key
    // 0 is written. The snapshot comes last, so that later dirty checks compare against the state
    // just exported. For a disabled object these calls still run and GetNode() returns null.
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    translator->StoreDirtySnapshot();
    return translator->GetNode();
  }
  std::string FileOf(OtNode* node) { return OxNodeGetStr(node, "filename").str(); }

  std::unique_ptr<OstrelProceduralTranslator> translator;
  TempFolderTree folders;
};

TEST_F(ProceduralTest, AMissingFileDisablesTheObjectExceptInASceneExport) {
  BaseObject* object = Procedural("/nowhere/scene.osc");
  context.SetRenderKind(RenderContext::kPictureViewer);
  EXPECT_EQ(Export(object), nullptr);
  // Without the reset, Export would reuse the translator that was set up for the picture viewer,
  // and the scene export would not start from a new one.
  translator.reset();
  context.SetRenderKind(RenderContext::kSceneExport);
  OtNode* node = Export(object);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "procedural"));
  EXPECT_EQ(FileOf(node), "/nowhere/scene.osc");
}

TEST_F(ProceduralTest, ARelativeFileIsFoundInTheSearchFolders) {
  const std::string found = folders.AddFile("procs/tree.osc", "");
  struct Case {
    Int32 kind;
    // Null stands for the full path in "found", which is known only at run time.
    const char* filename;
  };
  const Case cases[] = {{RenderContext::kPictureViewer, nullptr}, {RenderContext::kSceneExport, "tree.osc"}};
  for (const Case& c : cases) {
    translator.reset();
    // The context outlives the loop's cases, so the folder recorded by the previous case has to
    // go, or the count checked below could pass without this case adding it.
    context.ClearProceduralPaths();
    context.SetRenderKind(c.kind);
    context.GetPathResolver().InitWithFolders(doc, false, 0, {}, {folders.Path("procs")});
    BaseObject* object = Procedural("tree.osc");
    OtNode* node = Export(object);
    ASSERT_NE(node, nullptr) << c.kind;
    // A final render uses the file found; a scene export keeps the user's relative path.
    EXPECT_EQ(FileOf(node), c.filename ? c.filename : found) << c.kind;
    EXPECT_EQ(context.GetProceduralPaths().count(folders.Path("procs")), 1u) << c.kind;
    // A second export keeps the file name the first one set.
    object->GetDataInstance()->SetFilename(PROCEDURAL_FILENAME, ::Filename(String(found.c_str())));
    // Only the scene export case can tell the names apart: the object now holds the full path, yet
    // the node must still say "tree.osc". In the picture viewer case the old and the new name are
    // the same.
    Export(object);
    EXPECT_EQ(FileOf(node), c.filename ? c.filename : found) << c.kind;
    // The object is unlinked from the document before it is freed, so the document keeps no
    // pointer to it and the next case adds its own.
    object->Remove();
    BaseObject::Free(object);
  }
}

// The mask starts at 0xFF and a parameter set to 2 clears its own bit: 208 clears bit 0 (0xFE),
// 206 bit 1 (0xFD), 241 bit 4 (0xEF) and 214 bit 6 (0xBF). With all seven off, 0x80 remains, as
// none of them controls the top bit.
TEST_F(ProceduralTest, TheVisibilityMaskClearsOneBitPerSwitchedOffRay) {
  BaseObject* object = Procedural("/x.osc");
  translator = std::make_unique<OstrelProceduralTranslator>(object, &context);
  struct Case {
    std::vector<Int32> off;
    Int32 mask;
  };
  const std::vector<Int32> all = {208, 206, 212, 216, 241, 210, 214};
  const Case cases[] = {{{}, 0xFF}, {{208}, 0xFE}, {{206}, 0xFD}, {{241}, 0xEF}, {{214}, 0xBF}, {all, 0x80}};
  for (const Case& c : cases) {
    // The cases share one object, so the switches of the previous case are put back to 0 first.
    // The translator is not made anew, which means ComputeVisibility has to read the container on
    // each call.
    for (Int32 id : all) object->GetDataInstance()->SetInt32(id, 0);
    for (Int32 id : c.off) object->GetDataInstance()->SetInt32(id, 2);
    EXPECT_EQ(translator->ComputeVisibility(), c.mask) << c.off.size();
  }
  // All seven switches are still off from the last case, which alone would give 0x80. A disabled
  // generator must clear that last bit too.
  object->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, false);
  EXPECT_EQ(translator->ComputeVisibility(), 0);
}

TEST_F(ProceduralTest, SwitchesSetOnlyWhatTheUserChose) {
  context.SetRenderKind(RenderContext::kSceneExport);
  BaseObject* object = Procedural("/x.osc");
  BaseContainer* data = object->GetDataInstance();
  // For these switches 2 means off, 1 means on and 0 leaves the node's default, so
  // receive_shadows, which is not touched here, keeps its value.
  data->SetInt32(PROCEDURAL_SELF_SHADOWS, 2);
  data->SetInt32(PROCEDURAL_OPAQUE, 1);
  data->SetInt32(PROCEDURAL_SIDEDNESS, 2);
  data->SetInt32(PROCEDURAL_LIGHT_GROUP_MODE, 2);
  data->SetString(HashId("procedural.namespace"), String("ns"));
  data->SetBool(HashId("procedural.auto_instancing"), true);
  OtNode* node = Export(object);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(OxNodeGetBool(node, "self_shadows"));
  EXPECT_TRUE(OxNodeGetBool(node, "opaque"));
  EXPECT_TRUE(OxNodeGetBool(node, "receive_shadows"));  // 0: the node's default
  EXPECT_EQ(OxNodeGetByte(node, "sidedness"), 0);
  EXPECT_EQ(OxNodeGetStr(node, "namespace").str(), "ns");
  EXPECT_TRUE(OxNodeGetBool(node, "auto_instancing"));
  EXPECT_FALSE(OxNodeGetBool(node, "use_light_group"));
  EXPECT_EQ(OxNodeGetPtr(node, "operator"), nullptr);
}

TEST_F(ProceduralTest, AnAlembicFrameFollowsItsSequence) {
  BaseObject* object = Add(kOstrelProceduralObjectId, "Abc");
  BaseContainer* data = object->GetDataInstance();
  // The type is the hash of the entry's name, and the exported node is of the type with that name.
  // The usd test below relies on the same rule.
  data->SetInt32(PROCEDURAL_TYPE, HashId("alembic"));
  data->SetFilename(HashId("alembic.filename"), ::Filename(String("/a.abc")));
  data->SetInt32(HashId("alembic.start_frame"), 10);
  data->SetInt32(HashId("alembic.end_frame"), 20);
  data->SetInt32(HashId("alembic.step_frame"), 1);
  data->SetInt32(HashId("alembic.start_loop_mode"), 1);  // hold before
  data->SetInt32(HashId("alembic.loop_mode"), 2);        // loop after
  context.SetShutter(-0.25, 0.25);
  // Before the sequence (held), inside, and after it (looped).
  struct Case {
    Int32 documentFrame;
    float frame;
  };
  // Document frame 0 falls on the start frame, so frame 5 gives 10 + 5 = 15 and frame 10 gives the
  // last one, 20. The sequence has 11 frames, both ends included: frame 11 wraps to 10, and frame
  // 13 gives 10 + 13 mod 11 = 12. Frame -5 lies before the start and is held at 10.
  const Case cases[] = {{-5, 10}, {5, 15}, {10, 20}, {11, 10}, {13, 12}};
  for (const Case& c : cases) {
    // The translator is kept between the cases, so each export has to work out the frame again
    // from the current document time.
    doc->SetTime(BaseTime(c.documentFrame, doc->GetFps()));
    OtNode* node = Export(object);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(OxNodeIs(node, "alembic"));
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "frame"), c.frame) << c.documentFrame;
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "shutter_start"), -0.25f);
  }
  // Without a file name the object is disabled.
  data->SetFilename(HashId("alembic.filename"), ::Filename());
  // No export is needed here: IsEnabled answers from the container as it is now.
  EXPECT_FALSE(translator->IsEnabled());
}

// The scene export's replacement stores the usd file as a host file name, in a parameter the
// renderer declares as text.
TEST_F(ProceduralTest, AUsdFileKeptAsAFileNameReachesTheNode) {
  BaseObject* object = Add(kOstrelProceduralObjectId, "Usd");
  BaseContainer* data = object->GetDataInstance();
  data->SetInt32(PROCEDURAL_TYPE, HashId("usd"));
  data->SetFilename(HashId("usd.filename"), ::Filename(String("/scene/a.usda")));
  OtNode* node = Export(object);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "usd"));
  EXPECT_EQ(FileOf(node), "/scene/a.usda");
}

TEST_F(ProceduralTest, OverridesBecomeAMergeOfSetParameterOperators) {
  context.SetRenderKind(RenderContext::kSceneExport);
  BaseObject* object = Procedural("/x.osc");
  BaseContainer* data = object->GetDataInstance();
  // Mode 2 takes the operators from the object's own override list; mode 1, used in the next test,
  // takes them from a linked operator object.
  data->SetInt32(PROCEDURAL_OPERATOR_MODE, 2);
  data->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 3);
  // Each override has a block of 100 ids. For k = 2 the selection is at 10201, the parameter type
  // at 10202, the parameter name at 10206 and the integer value at 10209.
  for (Int32 k = 0; k < 3; ++k) {
    data->SetString(10001 + 100 * k, String(("/shape" + std::to_string(k)).c_str()));
    data->SetInt32(10002 + 100 * k, 4);  // an integer parameter
    data->SetString(10006 + 100 * k, String(("p" + std::to_string(k)).c_str()));
    data->SetInt32(10009 + 100 * k, 40 + k);
  }
  OtNode* node = Export(object);
  ASSERT_NE(node, nullptr);
  auto* merge = static_cast<OtNode*>(OxNodeGetPtr(node, "operator"));
  ASSERT_NE(merge, nullptr);
  EXPECT_TRUE(OxNodeIs(merge, "merge"));
  // One input per override, in order, each carrying its entry's statement.
  const OtArray* inputs = OxNodeGetArray(merge, "inputs");
  ASSERT_EQ(OxArrayGetNumElements(inputs), 3u);
  for (UInt32 i = 0; i < 3; ++i) {
    auto* set = static_cast<OtNode*>(OxArrayGetPtr(inputs, i));
    ASSERT_NE(set, nullptr) << i;
    EXPECT_TRUE(OxNodeIs(set, "set_parameter")) << i;
    EXPECT_EQ(OxNodeGetStr(set, "selection").str(), "/shape" + std::to_string(i)) << i;
    const OtArray* statements = OxNodeGetArray(set, "assignment");
    ASSERT_NE(statements, nullptr);
    ASSERT_EQ(OxArrayGetNumElements(statements), 1u) << i;
    // The name and the value are joined into one assignment text; the second override, for
    // example, gives "p1 = 41".
    EXPECT_EQ(OxArrayGetStr(statements, 0).str(), "p" + std::to_string(i) + " = " + std::to_string(40 + i)) << i;
  }
  // The operator object behind it: named after the object, one node per override with the
  // override's values.
  BaseObject* op = translator->GetOverrideOperatorObject();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetName().GetUtf8(), "Proc param overrides");
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(OstrelShaderNetwork::GetNodeMaster(op), nodes);
  // Three set_parameter nodes and the merge that joins them.
  ASSERT_EQ(nodes.size(), 4u);
  GvNode* second = nullptr;
  // The node names count from 1, so "Proc_op2" belongs to the override with k = 1.
  for (GvNode* n : nodes)
    if (n->GetName().GetUtf8() == "Proc_op2") second = n;
  ASSERT_NE(second, nullptr);
  const BaseContainer* settings = second->GetOpContainerInstance();
  EXPECT_EQ(settings->GetString(205).GetUtf8(), "/shape1");
  // Inside its own node an override uses the ids without the block offset: the value stored at
  // 10109 on the object is found at 10009 here.
  EXPECT_EQ(settings->GetInt32(10009), 41);
  EXPECT_EQ(settings->GetInt32(1705629754), 1);
  // Every override node links back to the procedural it was made for; this checks it on the second
  // one.
  EXPECT_EQ(settings->GetLink(210, doc), object);

  // Without overrides there is no operator object.
  data->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 0);
  // The function is static and reads the object directly, so the translator's existing operator
  // object plays no part. The mode is still 2, so the empty list alone is enough to give null.
  EXPECT_EQ(OstrelProceduralTranslator::CreateOverrideOperatorObject(object, &context), nullptr);
}

TEST_F(ProceduralTest, ALinkedOperatorsObjectGivesItsRootOperator) {
  context.SetRenderKind(RenderContext::kSceneExport);
  BaseObject* operators = Add(1040497, "Ops");
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(operators);
  GvNode* root = OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, HashId("merge"), 0, 0, nullptr);
  ASSERT_NE(root, nullptr);
  // The connection to the root port marks this node as the one that the operators object stands
  // for.
  OstrelShaderNetwork::ConnectToGvRoot(root, 0, kOperatorRootInputPort);
  auto* operatorsTranslator = static_cast<OxOperatorTranslator*>(CreateTranslator(operators, &context, true));
  ASSERT_NE(operatorsTranslator, nullptr);
  graph.AddTranslator(operatorsTranslator);  // the graph owns it, as the render job's does
  // No render job runs in this test, so the children are given their nodes and exported by hand.
  // This has to happen before the procedural is exported, because its operator pointer is compared
  // with the resulting node.
  for (AbstractTranslator* child : operatorsTranslator->GetChildren()) {
    child->EnsureNode();
    child->Export(0);
  }
  ASSERT_NE(operatorsTranslator->GetNode(), nullptr);

  BaseObject* object = Procedural("/x.osc");
  object->GetDataInstance()->SetInt32(PROCEDURAL_OPERATOR_MODE, 1);
  object->GetDataInstance()->SetLink(PROCEDURAL_OPERATOR, operators);
  OtNode* node = Export(object);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(OxNodeGetPtr(node, "operator"), operatorsTranslator->GetNode());
}

TEST_F(ProceduralTest, ChangesThatMakeTheNodeAnew) {
  context.SetRenderKind(RenderContext::kSceneExport);
  BaseObject* object = Procedural("/x.osc");
  // The first export creates the translator used below and records the state that the changes are
  // measured against.
  Export(object);
  struct Case {
    const char* change;
    std::function<void()> apply;
    Int32 bits;
  };
  const Case cases[] = {
      {"file", [&] { object->GetDataInstance()->SetFilename(PROCEDURAL_FILENAME, ::Filename(String("/y.osc"))); },
       0x4000 | kDirtyData},
      {"namespace", [&] { object->GetDataInstance()->SetString(HashId("procedural.namespace"), String("n")); }, 0x4000 | kDirtyData},
      {"flag", [&] { object->GetDataInstance()->SetInt32(PROCEDURAL_MATTE, 1); }, 0x4000},
      {"override list", [&] { object->GetDataInstance()->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 1); }, 0x4000},
  };
  for (const Case& c : cases) {
    // A new snapshot per case keeps the changes apart; otherwise the file change of the first case
    // would still count as a difference in the later ones.
    translator->StoreDirtySnapshot();
    c.apply();
    object->SetDirty(DIRTYFLAGS_DATA);  // as the host marks an edited parameter
    translator->InvalidateDirtyState();
    // The flags are cleared before they are computed, so the bits tested below come from this
    // change alone.
    translator->SetDirtyFlags(0);
    translator->ComputeDirtyFlags();
    // All the expected bits must be set, while further bits are allowed.
    EXPECT_EQ(translator->GetDirtyFlags() & c.bits, c.bits) << c.change;
  }
  // The counter-check: right after a snapshot, with nothing changed, bit 0x4000 must stay clear. A
  // translator that set it on every call would pass the loop above but fail here.
  translator->StoreDirtySnapshot();
  translator->SetDirtyFlags(0);
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & 0x4000, 0);
}

TEST_F(ProceduralTest, TheFileUnitScalesTheProcedural) {
  // The unit is written as a text value in the metadata line at the head of the file. The scale is
  // the object's unit divided by it, here 1 / 0.01 = 100.
  const std::string file = folders.AddFile("scene.osc", "### osc 1\nmetadata meters_per_unit STRING \"0.01\"\n");
  BaseObject* object = Procedural(file);
  context.SetRenderKind(RenderContext::kSceneExport);
  translator = std::make_unique<OstrelProceduralTranslator>(object, &context);
  // The object's unit is one metre by default: a file in centimetres is scaled by 100.
  EXPECT_NEAR(translator->GetUnitScale(), 100.0, 1e-3);
  EXPECT_FLOAT_EQ(GetSceneMetersPerUnitCached(file), 0.01f);
  EXPECT_EQ(GetSceneMetersPerUnitCached(""), 0.0f);
}

}  // namespace

}  // namespace ostrel_procedural_translator_test
