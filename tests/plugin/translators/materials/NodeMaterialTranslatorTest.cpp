// Node materials: one shader translator per shader node of the flattened graph, links made
// at step 0 from the graph's connections (never into the end node), updates by difference
// in the interactive render, the root shader, the mask record and scene-export labels.
#include <gtest/gtest.h>

#include <string>

#include "ox_testing.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "support/TranslatorFixture.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/translators/materials/OstrelNodeMaterialTranslator.h"

namespace node_material_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
using namespace node_material_test;

namespace {

// Each test starts from the same small graph: image.output feeds surface.base_color, and
// surface.output feeds the end node's shader input. Tests extend that graph between Begin and
// Commit, then call Translate or Update to carry it into renderer nodes.
class NodeMaterialTranslatorTest : public NodeMaterialTest<TranslatorTest> {
protected:
  void SetUp() override {
    NodeMaterialTest<TranslatorTest>::SetUp();
    // The manager is emptied before the built-in module is registered, so modules left by another
    // test cannot affect which translator CreateTranslator picks.
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    context.SetDocument(doc);
    Begin();
    end = EndNode();
    image = Add("image", "image");
    surface = Add("standard_surface", "standard_surface");
    Wire(image, "output", surface, "base_color");
    Wire(surface, "output", end, "shader");
    Commit();
  }
  // Teardown runs against the order of SetUp: the translators go first, while the modules and the
  // base fixture still exist. The raw pointer is dropped beforehand because it refers to a
  // translator held by that graph.
  void TearDown() override {
    materialTranslator = nullptr;
    translators.Clear(true);
    ModuleManager::GetInstance().Clear();
    NodeMaterialTest<TranslatorTest>::TearDown();
  }

  // The new translator is handed to the translation graph and its nodes are made at once, so tests
  // can call Export directly afterwards. The function returns a pointer, which rules out gtest's
  // ASSERT macros here, as they need a void function.
  OstrelNodeMaterialTranslator* Translate() {
    AbstractTranslator* made = CreateTranslator(material, &context, true);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made ? made->GetClassName() : std::string(), "OstrelNodeMaterialTranslator");
    translators.AddTranslator(made);
    materialTranslator = static_cast<OstrelNodeMaterialTranslator*>(made);
    materialTranslator->EnsureNode();
    return materialTranslator;
  }
  // The lookup goes by graph path on each call, so it follows translators that come and go with
  // Update. It needs Translate to have run, and gives null when no translator exists for the path.
  OtNode* NodeOf(const maxon::GraphNode& node) {
    AbstractTranslator* translator = materialTranslator->FindGraphNode(node.GetPath());
    return translator ? translator->GetNode() : nullptr;
  }
  // The interactive render after edits: dirty test, Init again, nodes, export, snapshot.
  void Update() {
    // -1 sets all the flag bits before ComputeDirtyFlags runs.
    materialTranslator->SetDirtyFlags(-1);
    materialTranslator->ComputeDirtyFlags();
    materialTranslator->SetLinksValid(false);
    materialTranslator->Relink();
    // Relink may have brought in translators for new shader nodes, and these need renderer nodes
    // before Export can link them.
    materialTranslator->EnsureNode();
    materialTranslator->Export(0);
    // Without a new snapshot, a second Update in the same test would not start from the state just
    // exported.
    materialTranslator->StoreDirtySnapshot();
  }

  TranslationGraph& translators = TranslatorTest::graph;
  OstrelNodeMaterialTranslator* materialTranslator = nullptr;
  maxon::GraphNode end, image, surface;
};

TEST_F(NodeMaterialTranslatorTest, ShaderNodesLinkAndTheEndNodeChoosesTheSurface) {
  const Int32 before = context.GetNodeMaterialCount();
  OstrelNodeMaterialTranslator* translator = Translate();
  EXPECT_EQ(context.GetNodeMaterialCount(), before + 1);
  // Image and surface make two; the end node gets no shader translator.
  EXPECT_EQ(translator->GetShaderTranslatorCount(), 2u);
  ASSERT_NE(NodeOf(surface), nullptr);
  EXPECT_EQ(translator->GetNode(), NodeOf(surface));
  EXPECT_EQ(translator->GetNameSuffix(), "/Node");
  // The link counters are running totals, so tests subtract a baseline taken just before the step
  // they measure.
  const int links = OxTestingLinkCalls();
  translator->Export(0);
  EXPECT_EQ(OxTestingLinkCalls() - links, 1) << "the end node's connection is no link";
  EXPECT_EQ(OxNodeGetLink(NodeOf(surface), OtString("base_color")), NodeOf(image));
  translator->StoreDirtySnapshot();
  translator->Export(1);
  translator->Export(0);
  EXPECT_EQ(OxTestingLinkCalls() - links, 1) << "nothing changed";
}

TEST_F(NodeMaterialTranslatorTest, InteractiveEditsApplyOnlyTheirDifference) {
  OstrelNodeMaterialTranslator* translator = Translate();
  translator->Export(0);
  translator->StoreDirtySnapshot();

  Begin();
  // The third shader brings the count to 3. Its connection costs one link and no unlink, which
  // shows that the existing base_color link is left alone.
  maxon::GraphNode mix = Add("mix_rgba", "mix_rgba");
  Wire(mix, "output.r", surface, "normal");
  Commit();
  const int links = OxTestingLinkCalls(), unlinks = OxTestingUnlinkCalls();
  Update();
  EXPECT_EQ(translator->GetShaderTranslatorCount(), 3u);
  EXPECT_EQ(OxTestingLinkCalls() - links, 1);
  EXPECT_EQ(OxTestingUnlinkCalls() - unlinks, 0);
  int component = -1;
  EXPECT_EQ(OxNodeGetLink(NodeOf(surface), OtString("normal"), &component), NodeOf(mix));

  Begin();
  // Removing the node takes its connection along: 3 translators become 2, base_color loses its
  // link, and the link on normal stays.
  ASSERT_TRUE(image.Remove());
  Commit();
  Update();
  EXPECT_EQ(translator->GetShaderTranslatorCount(), 2u);
  EXPECT_FALSE(OxNodeIsLinked(NodeOf(surface), OtString("base_color")));
  EXPECT_TRUE(OxNodeIsLinked(NodeOf(surface), OtString("normal")));
}

TEST_F(NodeMaterialTranslatorTest, AShaderWhoseOutputsChangedRemakesEveryLink) {
  OstrelNodeMaterialTranslator* translator = Translate();
  translator->Export(0);
  translator->StoreDirtySnapshot();
  // The graph itself is not edited here. A plain Update leaves an existing link alone, as the
  // previous test shows, so the one unlink and one link below come from this 0x4 bit on the
  // image's translator.
  translator->FindGraphNode(image.GetPath())->SetDirtyFlags(0x4);
  const int links = OxTestingLinkCalls(), unlinks = OxTestingUnlinkCalls();
  Update();
  EXPECT_EQ(OxTestingUnlinkCalls() - unlinks, 1);
  EXPECT_EQ(OxTestingLinkCalls() - links, 1);
  EXPECT_EQ(OxNodeGetLink(NodeOf(surface), OtString("base_color")), NodeOf(image));
}

TEST_F(NodeMaterialTranslatorTest, AFailedGraphReadKeepsTheLastSnapshot) {
  OstrelNodeMaterialTranslator* translator = Translate();
  translator->Export(0);
  translator->StoreDirtySnapshot();
  // Reads are refused only after a successful export, so there is a state to keep. No ASSERT
  // stands between the two switches, since leaving the test early would keep the refusal on for
  // later tests.
  host_testing::RefuseGraphRequests(true);
  translator->SetLinksValid(false);
  translator->Relink();
  translator->Export(0);
  host_testing::RefuseGraphRequests(false);
  EXPECT_EQ(translator->GetShaderTranslatorCount(), 2u) << "nothing torn down";
  EXPECT_TRUE(OxNodeIsLinked(NodeOf(surface), OtString("base_color")));
  EXPECT_EQ(RendererMessageCount("Failed to read the shader graph of material Node"), 1);
  for (const std::string& line : hosttest::ConsoleLines())
    EXPECT_EQ(line.find("Failed to read the shader graph"), std::string::npos) << "one channel, never both";
}

TEST_F(NodeMaterialTranslatorTest, MaskRecordComesFromTheAlphaRoot) {
  Begin();
  maxon::GraphNode mix = Add("mix_rgba", "mix_rgba@mask");
  // Only the red component is wired to alpha, and the record reports it as component "r".
  Wire(mix, "output.r", end, "alpha");
  Commit();
  OstrelNodeMaterialTranslator* translator = Translate();
  MaterialInfoRecord record;
  translator->FillMaterialInfo(&record);
  EXPECT_EQ(record.element, material);
  EXPECT_TRUE(record.translatorGiven);
  EXPECT_EQ(record.translator, translator->FindGraphNode(mix.GetPath()));
  EXPECT_EQ(record.component, "r");
  // Neither the shader connection nor the alpha connection supplies a root shader translator.
  EXPECT_EQ(translator->GetRootShaderTranslator(), nullptr);
}

TEST_F(NodeMaterialTranslatorTest, SceneExportLabelsRootsAndLooseNodes) {
  Begin();
  maxon::GraphNode loose = Add("image", "image@loose");
  Commit();
  OstrelNodeMaterialTranslator* translator = Translate();
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  translator->Export(0);
  const auto label = [&](const maxon::GraphNode& node, const char* name) {
    OtNode* renderer = NodeOf(node);
    return renderer && OxNodeLookUpUserParameter(renderer, OtString(name))
               ? std::string(OxNodeGetStr(renderer, OtString(name)).c_str())
               : std::string("<none>");
  };
  // The three nodes cover the three positions: surface feeds the end node, loose feeds nothing,
  // and image feeds another shader.
  EXPECT_EQ(label(surface, "material_surface"), "Node");
  EXPECT_EQ(label(loose, "parent_material"), "Node");
  EXPECT_EQ(label(image, "parent_material"), "<none>") << "inside a chain";
}

}  // namespace

}  // namespace node_material_translator_test
