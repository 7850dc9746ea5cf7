// Shader presets and graph-view nodes: a preset kept as a legacy shader-network material
// reaches a node of a node material through the material conversion; a graph-view node saves
// its preset as a node material and takes presets back into its settings.
#include <gtest/gtest.h>

#include <memory>

#include "host_testing_app.h"
#include "plugin/networkeditor/ShaderEditorFixture.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/PresetLibrary.h"

namespace legacy_shader_preset_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// These tests save standard_surface presets through the preset manager, find them again by
// category path and apply them to shader nodes. A base value set before the save and read back
// after the apply shows whether the settings travelled. The first test goes from a graph-view
// material to a node of a node material; the second saves a single graph-view node, then feeds
// presets of both kinds back into graph-view nodes. Each test also offers a preset to a flat node,
// which must refuse it.
class LegacyShaderPreset : public shader_editor_test::ShaderEditorTest {
protected:
  // Hands out the node's live container, so a write changes the node directly. It dereferences its
  // argument, so tests check their nodes for null first.
  static BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }
  GvNode* Node(const char* entry, const char* name) { return AddNode(entry, name); }
  // A renderer node material in the document.
  BaseMaterial* NodeMaterial(const char* name) {
    BaseMaterial* made = OstrelShaderNetwork::AllocMaterial(0, String(name));
    // Non-fatal, since a fatal gtest assertion cannot be used in a function that returns a value;
    // callers may therefore receive null.
    EXPECT_NE(made, nullptr);
    if (made) doc->InsertMaterial(made);
    return made;
  }
  // A wrapped new shader node of the node material's graph, made in its own transaction.
  static std::unique_ptr<OstrelShaderNode> GraphNode(BaseMaterial* nodeMaterial, const char* entry) {
    OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(nodeMaterial);
    // Lives until the function returns, so the node is created and checked inside the transaction.
    OstrelGraphTransaction edit(network);
    std::unique_ptr<OstrelShaderNode> node(
        OstrelShaderNetwork::CreateShaderNode(network, kOstrelShaderNodeId, ParamIdHash(entry), 0, 0, nullptr));
    EXPECT_TRUE(node && node->IsValid()) << entry;
    return node;
  }

  // Declared before the manager because members initialise in declaration order: the host root is
  // in place when GetPresetManager() runs.
  testsupport::ScopedHostRoot root;
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
};

TEST_F(LegacyShaderPreset, ALegacyPresetReachesANodeMaterialThroughTheConversion) {
  GvNode* surface = Node("standard_surface", "Surface");
  ASSERT_NE(surface, nullptr);
  // Graph-view settings are keyed by the hash of "shader.parameter", while the node-material side
  // below asks for plain "base".
  Data(surface).SetFloat(ParamIdHash("standard_surface.base"), 0.25);
  OstrelShaderNetwork::ConnectToGvRoot(surface, 0, OSTREL_ROOT_PORT_SHADER);
  ASSERT_TRUE(manager->SavePreset(material, String("Shaders/standard_surface/Legacy")));
  PresetLists filed;
  manager->FindPresets(kUserPresets, {"Shaders/standard_surface"}, filed.user);
  ASSERT_EQ(filed.user.size(), 1u);
  const String legacy = filed.user[0]->GetIdentifier();

  BaseMaterial* nodeMaterial = NodeMaterial("Node");
  const std::unique_ptr<OstrelShaderNode> target = GraphNode(nodeMaterial, "standard_surface");
  const std::unique_ptr<OstrelShaderNode> other = GraphNode(nodeMaterial, "flat");
  ASSERT_TRUE(target && other);
  // Rules out 0.25 as the starting value; otherwise the final check would pass even if nothing
  // were applied.
  EXPECT_NE(target->GetFloat(OstrelShaderParam("base")), 0.25);
  // The same identifier succeeds on the next line, so this refusal comes from the node and not
  // from the preset.
  EXPECT_FALSE(manager->ApplyShaderPreset(*other, legacy)) << "a node of another shader type";
  ASSERT_TRUE(manager->ApplyShaderPreset(*target, legacy));
  EXPECT_EQ(target->GetFloat(OstrelShaderParam("base")), 0.25);
}

TEST_F(LegacyShaderPreset, GraphViewNodesSaveTheirPresetsAndTakeThemBack) {
  GvNode* surface = Node("standard_surface", "Surface");
  GvNode* other = Node("standard_surface", "Other");
  GvNode* flat = Node("flat", "Flat");
  ASSERT_TRUE(surface && other && flat);
  Data(surface).SetFloat(ParamIdHash("standard_surface.base"), 0.25);
  Data(other).SetFloat(ParamIdHash("standard_surface.base"), 0.75);
  // The name carries no "Shaders/" prefix, unlike the path given to SavePreset, yet the preset is
  // found below under "Shaders/standard_surface".
  ASSERT_TRUE(manager->SaveShaderNodePreset(OstrelGvShaderNode(surface), String("standard_surface/Gv warm")));
  EXPECT_EQ(hosttest::StatusText(), "User preset Gv warm has been saved");
  PresetLists filed;
  manager->FindPresets(kUserPresets, {"Shaders/standard_surface"}, filed.user);
  ASSERT_EQ(filed.user.size(), 1u);
  const String warm = filed.user[0]->GetIdentifier();
  {
    // Stored as a node material whose root "shader" port is fed by a node named "main".
    BaseMaterial* stored = filed.user[0]->CreateMaterial(false);
    ASSERT_NE(stored, nullptr);
    const std::unique_ptr<OstrelShaderNode> main(OstrelShaderNetwork::GetRootNode(stored, OSTREL_ROOT_PORT_SHADER));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetKind(), OSTREL_NODE_KIND_GRAPH);
    EXPECT_EQ(main->GetName().GetUtf8(), "main");
    EXPECT_EQ(main->GetFloat(OstrelShaderParam("base")), 0.25);
    // Never inserted into a document, so the test frees it.
    BaseMaterial::Free(stored);
  }

  OstrelGvShaderNode otherNode(other), flatNode(flat);
  EXPECT_FALSE(manager->ApplyShaderPreset(flatNode, warm)) << "a node of another shader type";
  // Read after the refused apply, so the one extra step counted below belongs to the successful
  // apply alone.
  const size_t steps = doc->GetUndoSteps().size();
  ASSERT_TRUE(manager->ApplyShaderPreset(otherNode, warm));
  EXPECT_EQ(Data(other).GetFloat(ParamIdHash("standard_surface.base")), 0.25);
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  ASSERT_EQ(doc->GetUndoSteps().back().entries.size(), 1u);
  EXPECT_EQ(doc->GetUndoSteps().back().entries[0].type, UNDOTYPE_CHANGE_SMALL);
  // The undo entry names the node itself, not its material.
  EXPECT_EQ(doc->GetUndoSteps().back().entries[0].element, other);

  // A legacy preset goes into a graph-view node as its settings.
  OstrelShaderNetwork::ConnectToGvRoot(other, 0, OSTREL_ROOT_PORT_SHADER);
  // Both surface nodes hold 0.25 by now. Only the node wired to the root gets 0.5, so reading 0.5
  // from the other one at the end shows that the preset carried the root shader's settings.
  Data(other).SetFloat(ParamIdHash("standard_surface.base"), 0.5);
  ASSERT_TRUE(manager->SavePreset(material, String("Shaders/standard_surface/Half")));
  PresetLists again;
  manager->FindPresets(kUserPresets, {"Shaders/standard_surface"}, again.user);
  // The category now holds "Gv warm" as well, so the preset is picked by name instead of by index.
  const OstrelPreset* half = again.FindUserPresetByName(String("Half"));
  ASSERT_NE(half, nullptr);
  OstrelGvShaderNode surfaceNode(surface);
  ASSERT_TRUE(manager->ApplyShaderPreset(surfaceNode, half->GetIdentifier()));
  EXPECT_EQ(Data(surface).GetFloat(ParamIdHash("standard_surface.base")), 0.5);
}

}  // namespace

}  // namespace legacy_shader_preset_test
