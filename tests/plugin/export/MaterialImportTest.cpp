// The material import: an OSC material export read back as the same materials, files
// without marks grouped by shape assignments and graph roots, and the import command with
// its failure boxes and its options container.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "ox/materialx.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/MaterialImport.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/export/OstrelMaterialImportCommand.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace material_import_test {  // this file's helpers and tests, apart from its neighbours'

namespace Net = OstrelShaderNetwork;

namespace {

class MaterialImportTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
  }

  // The materials of the active document, in order, with their selection.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (BaseMaterial* m = GetActiveDocument()->GetFirstMaterial(); m; m = m->GetNext())
      names.push_back(StringToStdString(m->GetName()));
    return names;
  }
  BaseMaterial* Find(const char* name) { return GetActiveDocument()->SearchMaterial(String(name)); }
  // The name of the legacy material's node at its "shader" (or "displacement") root; "-"
  // when nothing is connected there.
  std::string RootName(const char* material, bool displacement = false) {
    BaseMaterial* m = Find(material);
    GvNodeMaster* master = m ? Net::GetNodeMaster(m) : nullptr;
    GvNode* root = !master ? nullptr : displacement ? Net::GetGvDisplacementRootNode(master) : Net::GetGvShaderRootNode(master);
    return root ? StringToStdString(root->GetName()) : std::string("-");
  }

  // A foreign scene file: written by the core from nodes made here.
  std::string WriteForeignScene(void (*build)(OtUniverse*)) {
    OtUniverse* universe = OxUniverse();
    build(universe);
    const std::string path = tree.Path("foreign.osc");
    EXPECT_TRUE(OxSceneWrite(universe, path.c_str(), nullptr, nullptr));
    OxUniverseDestroy(universe);
    return path;
  }

  TempFolderTree tree;
};

TEST_F(MaterialImportTest, AnOscMaterialExportReadsBackAsTheSameMaterials) {
  ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
  BaseDocument* scene = GetActiveDocument();
  BaseMaterial* blue = static_cast<BaseMaterial*>(scene->SearchMaterial(String("Red"))->GetClone(COPYFLAGS_NONE, nullptr));
  blue->SetName(String("Blue"));
  scene->InsertMaterial(blue);
  BaseContainer request;
  request.SetString(kMaterialExportFile, String(tree.Path("m.osc")));
  request.SetInt32(kMaterialExportFormat, kMaterialExportOsc);
  request.SetString(kMaterialExportMaterials, String("Red,Blue"));
  scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kMaterialExportCommandId, request);
  ASSERT_TRUE(Command(kMaterialExportCommandId)->ExecuteSubID(scene, kMaterialExportRunSubId, nullptr));

  for (Int32 kind : {1, 0}) {
    SCOPED_TRACE(kind);
    BaseDocument* target = BaseDocument::Alloc();
    InsertBaseDocument(target);
    SetActiveDocument(target);
    EXPECT_EQ(ImportMaterials(Filename(String(tree.Path("m.osc"))), kind), 0);
    // Made in name order, each put first: the document lists the last one made first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Red", "Blue"}));
    for (BaseMaterial* m = target->GetFirstMaterial(); m; m = m->GetNext()) {
      EXPECT_TRUE(m->GetBit(BIT_ACTIVE));
      EXPECT_EQ(IsNodeMaterial(m), kind == 0);
    }
    if (kind == 1) {
      EXPECT_EQ(RootName("Red"), "main");
    }
    // One undo step holds every imported material.
    ASSERT_EQ(target->GetUndoSteps().size(), 1u);
    EXPECT_EQ(target->GetUndoSteps()[0].entries.size(), 2u);
  }
}

TEST_F(MaterialImportTest, UnmarkedShadersGroupByShapesThenByRoots) {
  const std::string path = WriteForeignScene([](OtUniverse* u) {
    // A named shader gives its material its short name; an unnamed one is named after its
    // shape. The displacement joins the material of the shape's shader.
    OtNode* ball = OxNode(u, "polymesh", "Ball");
    OxNodeSetPtr(ball, "shader", OxNode(u, "standard_surface", "/looks/Gold"));
    OxNodeSetPtr(ball, "disp_map", OxNode(u, "image", "/bump0"));
    OtNode* box = OxNode(u, "polymesh", "Box");
    OxNodeSetPtr(box, "shader", OxNode(u, "standard_surface", ""));
    OxNodeSetPtr(box, "disp_map", OxNode(u, "image", ""));
    // An unassigned graph: its root is a material, what feeds it is not; a second root of
    // that name is its displacement.
    OtNode* lone = OxNode(u, "standard_surface", "/Lone");
    OxNodeLink(OxNode(u, "image", "/lone_tex"), "base_color", lone);
    OxNode(u, "image", "/Lone|height");
    OxNode(u, "sky", "/sky");
  });
  EXPECT_EQ(ImportMaterials(Filename(String(path)), 1), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Lone", "Gold", "Box_material"}));
  EXPECT_EQ(RootName("Gold"), "Gold");
  EXPECT_EQ(RootName("Gold", true), "bump0");
  EXPECT_EQ(RootName("Box_material"), "");  // connected, unnamed
  EXPECT_EQ(RootName("Box_material", true), "");
  EXPECT_EQ(RootName("Lone"), "Lone");
  EXPECT_EQ(RootName("Lone", true), "height");
}

// A colour whose components are linked one by one reaches the material whole, through an
// adapter that the shader feeding the component feeds: one material, no stray root.
TEST_F(MaterialImportTest, ComponentLinksArriveThroughAnAdapterNode) {
  const std::string path = WriteForeignScene([](OtUniverse* u) {
    OtNode* gold = OxNode(u, "standard_surface", "/Gold");
    OxNodeSetRGB(gold, "base_color", 0.2f, 0.6f, 0.9f);
    OxNodeLink(OxNode(u, "noise", "/grain"), "base_color.r", gold);
  });
  EXPECT_EQ(ImportMaterials(Filename(String(path)), 1), 0);
  ASSERT_EQ(Names(), std::vector<std::string>{"Gold"});
  std::vector<GvNode*> nodes;
  Net::GetGvNodes(Find("Gold"), nodes);
  std::vector<std::string> entries;
  for (GvNode* node : nodes) entries.push_back(StringToStdString(Net::GetGvNodeRendererName(node)));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"float_to_rgb", "noise", "standard_surface"}));
}

TEST_F(MaterialImportTest, AVolumeRootComesBackUnderItsNameOrBesideASurfaceOfThatName) {
  const std::string path = WriteForeignScene([](OtUniverse* u) {
    const auto mark = [](OtNode* node, const char* label, const char* material) {
      OxNodeDeclare(node, OtString(label), "constant STRING");
      OxNodeSetStr(node, OtString(label), OtString(material));
    };
    mark(OxNode(u, "standard_surface", "/Fog|main"), "material_surface", "Fog");
    mark(OxNode(u, "standard_volume", "/Fog|volume"), "material_volume", "Fog");
    mark(OxNode(u, "standard_volume", "/Mist|main"), "material_volume", "Mist");
  });
  EXPECT_EQ(ImportMaterials(Filename(String(path)), 1), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mist", "Fog volume", "Fog"}));
  EXPECT_EQ(RootName("Fog volume"), "volume");
  EXPECT_EQ(RootName("Mist"), "main");
}

TEST_F(MaterialImportTest, MaterialxFilesImportAndOtherFilesFailByTheirCodes) {
  OtUniverse* universe = OxUniverse();
  OtNode* surface = OxNode(universe, "standard_surface", "/Gold");
  OxNodeSetRGB(surface, "base_color", 1, 0.8f, 0.2f);
  ASSERT_EQ(OxMaterialxWriteMaterial(tree.Path("m.mtlx").c_str(), "Gold", surface, nullptr, nullptr), 0);
  OxUniverseDestroy(universe);
  EXPECT_EQ(GetMaterialFileFormat(Filename(String(tree.Path("m.mtlx")))), MaterialFileFormat::Materialx);
  EXPECT_EQ(ImportMaterials(Filename(String(tree.Path("m.mtlx"))), 1), 0);
  EXPECT_EQ(Names().size(), 1u);

  std::ofstream(tree.Path("m.txt")) << "standard_surface\n{\n}\n";
  EXPECT_EQ(ImportMaterials(Filename(String(tree.Path("m.txt"))), 1), kImportUnknownFormat);
  EXPECT_EQ(ImportShadersIntoMaterial(Filename(String(tree.Path("m.txt"))), Find(Names()[0].c_str())), kImportUnknownFormat);
  EXPECT_EQ(ImportShadersIntoMaterial(Filename(String(tree.Path("m.mtlx"))), nullptr), 9);
  // A file without shaders makes nothing.
  std::ofstream(tree.Path("empty.osc")) << "### osc 1\n";
  EXPECT_EQ(ImportMaterials(Filename(String(tree.Path("empty.osc"))), 1), 0);
  EXPECT_EQ(Names().size(), 1u);
}

TEST_F(MaterialImportTest, TheCommandImportsWhatItIsAskedAndBoxesItsFailures) {
  BaseDocument* doc = GetActiveDocument();
  // A path with a format directive must reach the box as text.
  const std::string odd = tree.Path("odd %s %n.txt");
  std::ofstream(odd) << "x";
  hosttest::ScriptFileSelection(odd);
  EXPECT_FALSE(Command(kMaterialImportCommandId)->Execute(doc, nullptr));
  ASSERT_FALSE(hosttest::Dialogs().empty());
  EXPECT_EQ(hosttest::Dialogs().back().text, "Failed to import Ostrel Materials from " + odd +
                                                  "\n\nUnknown file format. Accepted formats are: .osc and .mtlx");
  EXPECT_EQ(hosttest::FileSelections().back().title, "Import Ostrel Materials");
  hosttest::ScriptFileSelection(std::nullopt);
  EXPECT_FALSE(Command(kMaterialImportCommandId)->Execute(doc, nullptr));

  BaseContainer request;
  request.SetFilename(kMaterialImportFile, Filename(String(odd)));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(kMaterialImportCommandId, request);
  EXPECT_TRUE(CallCommand(kMaterialImportCommandId, kMaterialImportRunSubId));
  EXPECT_EQ(doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetContainer(kMaterialImportCommandId).GetInt32(
                kMaterialImportResult, -1),
            kImportUnknownFormat);
}

}  // namespace

}  // namespace material_import_test
