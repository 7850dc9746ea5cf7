// The material export command with sub-id 1 and the command-line material export: the
// option text by table, the options container, and materials written to an OSC file of
// shader nodes marked with their material's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "ox_testing_scene.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/MaterialxExporter.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/util/host/HostConversions.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace material_export_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Exports are run at three levels: through the command and its options container, through the
// option text and the command line that fill such a container, and through MaterialxExporter
// directly. Run stores the options in the settings of the cube example scene, executes the command
// and reads the result back from the same entry; OscRequest and MtlxRequest build options that the
// tests then adjust. Result 0 also stands for requests that export nothing, so the tests look at
// the files and the console lines as well. OSC output is compared as text, MaterialX output is
// parsed.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whole lines are compared, with their prefix and level. The tests here do not clear the console,
// so a line logged by an earlier step of the same test counts too.
bool HasLine(const std::string& line) {
  for (const std::string& l : hosttest::ConsoleLines())
    if (l == line) return true;
  return false;
}

class MaterialExport : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    // Loading makes the scene the active document, which the next line fetches.
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
    scene = GetActiveDocument();
    red = scene->SearchMaterial(String("Red"));
    ASSERT_NE(red, nullptr);
  }

  // Runs the command with sub-id 1 on the options; the result entry.
  Int32 Run(const BaseContainer& options, bool* answer = nullptr) {
    BaseContainer* settings = scene->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
    // The whole entry is replaced, so a result left by an earlier run cannot be taken for this
    // one: if the command writes none, the read below gives -1.
    settings->SetContainer(kMaterialExportCommandId, options);
    const Bool ran = Command(kMaterialExportCommandId)->ExecuteSubID(scene, kMaterialExportRunSubId, nullptr);
    // The command's own answer is kept apart from the result code, so that a test can check both.
    if (answer) *answer = ran;
    return settings->GetContainer(kMaterialExportCommandId).GetInt32(kMaterialExportResult, -1);
  }

  // The path is stored as a string, and the command has to accept it in that form. An extension
  // other than .osc is allowed, since the export puts its own in place.
  BaseContainer OscRequest(const std::string& file, const char* materials) {
    BaseContainer options;
    options.SetString(kMaterialExportFile, String(tree.Path(file)));
    options.SetInt32(kMaterialExportFormat, kMaterialExportOsc);
    options.SetString(kMaterialExportMaterials, String(materials));
    return options;
  }

  // An empty name stays empty and is not joined to the temporary folder, so that a request without
  // a file can be made.
  BaseContainer MtlxRequest(const std::string& file, Int32 mode) {
    BaseContainer options;
    options.SetString(kMaterialExportFile, String(file.empty() ? std::string() : tree.Path(file)));
    options.SetInt32(kMaterialExportFormat, kMaterialExportMaterialx);
    options.SetInt32(kMaterialExportMtlxMode, mode);
    return options;
  }

  TempFolderTree tree;
  BaseDocument* scene = nullptr;
  BaseMaterial* red = nullptr;
};

TEST_F(MaterialExport, OptionTextFillsTheContainerByItsTable) {
  // The scene is not part of the container: it comes back through this separate argument, which
  // may be null, as in the second call below.
  Filename sceneFile;
  const BaseContainer o = ParseMaterialExportOptions(
      "scene=/s/a.json;scene=/s/b.json;filename=/o/m.txt;materials=Red, Blue;format=mtlx;mtlx_mode=look;look=main;"
      "relativeOff=0;properties=p;objects=Cube,Sphere;unknown=1",
      &sceneFile);
  // The text names two scenes, and the first one counts.
  EXPECT_EQ(StringToStdString(sceneFile.GetString()), "/s/a.json");
  EXPECT_EQ(StringToStdString(o.GetFilename(kMaterialExportFile).GetString()), "/o/m.txt");
  // The list is stored as it was written, space included. It is split and matched to materials
  // only later, in ReadMaterialExportOptions.
  EXPECT_EQ(StringToStdString(o.GetString(kMaterialExportMaterials)), "Red, Blue");
  EXPECT_EQ(o.GetInt32(kMaterialExportFormat), kMaterialExportMaterialx);
  EXPECT_EQ(o.GetInt32(kMaterialExportMtlxMode), 1);
  EXPECT_EQ(StringToStdString(o.GetString(kMaterialExportLook)), "main");
  // relativeOff=0 stores false in the relative option, although the key's name may suggest the
  // reverse. The default passed here is true, so the false must really have been stored.
  EXPECT_FALSE(o.GetBool(kMaterialExportRelative, true));
  EXPECT_EQ(StringToStdString(o.GetString(kMaterialExportObjects)), "Cube,Sphere");
  // Format and mode take only their own words.
  const BaseContainer odd = ParseMaterialExportOptions("format=OSC;mtlx_mode=materials", nullptr);
  // Capital OSC is not osc, and materials is not the word material. Such a value leaves the entry
  // unset, which DA_NIL shows, and does not fall back to some format or mode.
  EXPECT_EQ(odd.GetData(kMaterialExportFormat).GetType(), DA_NIL);
  EXPECT_EQ(odd.GetData(kMaterialExportMtlxMode).GetType(), DA_NIL);
}

TEST_F(MaterialExport, NamesAndLinksResolveToTheDocumentsMaterials) {
  BaseMaterial* blue = static_cast<BaseMaterial*>(red->GetClone(COPYFLAGS_NONE, nullptr));
  blue->SetName(String("Blue"));
  scene->InsertMaterial(blue);
  BaseContainer options;
  // Split at the commas this gives "Red", " Blue" and "Blue". The second matches no material, so
  // blue comes from the third alone.
  options.SetString(kMaterialExportMaterials, String("Red, Blue,Blue"));
  // The name after ", " keeps its space and names nothing.
  EXPECT_EQ(ReadMaterialExportOptions(options, scene).materials, (std::vector<BaseMaterial*>{red, blue}));

  BaseContainer links;
  // The same option may hold a container of links in place of a string. The entries at 100 and 101
  // are returned; the one at 103, which follows a gap and names red a second time, adds nothing.
  links.SetLink(100, red);
  links.SetLink(101, blue);
  links.SetLink(103, red);
  options.SetContainer(kMaterialExportMaterials, links);
  EXPECT_EQ(ReadMaterialExportOptions(options, scene).materials, (std::vector<BaseMaterial*>{red, blue}));
}

TEST_F(MaterialExport, MaterialsGoToAnOscFileOfMarkedShaderNodes) {
  bool answer = false;
  EXPECT_EQ(Run(OscRequest("m.txt", "Red"), &answer), 0);
  EXPECT_TRUE(answer);
  // The extension .txt is replaced by .osc, so no file may appear under the requested name.
  EXPECT_FALSE(fs::exists(tree.Path("m.txt")));
  const std::string text = ReadText(tree.Path("m.osc"));
  // With start position 0, rfind matches only at the beginning. The shader node therefore has to
  // follow the first line at once, and its name starts with that of the material.
  EXPECT_EQ(text.rfind("### osc 1\nstandard_surface\n{\n name \"/Red|main\"\n", 0), 0u) << text;
  // The colour 0.8, 0.1, 0.1 is stored in single precision and printed with nine significant
  // digits, enough to restore a float exactly; the nearest float to 0.8 reads 0.800000012.
  EXPECT_NE(text.find(" base_color 0.800000012 0.100000001 0.100000001\n"), std::string::npos);
  EXPECT_EQ(text.find("metadata"), std::string::npos);
  // The scene has a cube and render settings, but a material export must write neither the options
  // node nor any mesh.
  EXPECT_EQ(text.find("\noptions\n"), std::string::npos);
  EXPECT_EQ(text.find("\npolymesh\n"), std::string::npos);
  const auto writes = OxTestingSceneWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].mask, 0xC710);
  EXPECT_TRUE(HasLine("[tamrik] Exporting materials to OSC file: " + tree.Path("m.osc")));
  EXPECT_TRUE(HasLine("[tamrik] Material OSC export finished successfully"));
}

TEST_F(MaterialExport, RequestsThatExportNothingSayWhy) {
  // No material: a warning, no file, and nothing that failed.
  bool answer = false;
  EXPECT_EQ(Run(OscRequest("m.osc", "Nope"), &answer), 0);
  EXPECT_TRUE(answer);
  EXPECT_TRUE(HasLine("[tamrik] WARNING | No material is selected for export"));
  EXPECT_FALSE(fs::exists(tree.Path("m.osc")));
  // A missing file name is a real failure with code 9, unlike the empty list of materials above,
  // which gives 0 and a warning.
  BaseContainer unnamed = OscRequest("m.osc", "Red");
  unnamed.SetString(kMaterialExportFile, String());
  EXPECT_EQ(Run(unnamed), 9);
  EXPECT_TRUE(HasLine("[tamrik] ERROR | No filename is defined for material OSC export"));
  BaseContainer mtlx = MtlxRequest("m.mtlx", kMaterialxMaterialsMode);
  mtlx.SetString(kMaterialExportMaterials, String("Nope"));
  EXPECT_EQ(Run(mtlx), 0);
  EXPECT_FALSE(fs::exists(tree.Path("m.mtlx")));
  // With a valid material the request gets past the empty list, and the missing file name is what
  // stops it.
  mtlx.SetString(kMaterialExportMaterials, String("Red"));
  mtlx.SetString(kMaterialExportFile, String());
  EXPECT_EQ(Run(mtlx), 9);
  EXPECT_TRUE(HasLine("[tamrik] ERROR | No filename is defined for MaterialX export"));
  BaseContainer look = MtlxRequest("", kMaterialxLookMode);
  EXPECT_EQ(Run(look), 9);
  // A MaterialX mode of its own exports nothing and is no failure either, but says so.
  EXPECT_EQ(Run(MtlxRequest("m.mtlx", 5)), 0);
  EXPECT_FALSE(fs::exists(tree.Path("m.mtlx")));
  EXPECT_TRUE(HasLine("[tamrik] WARNING | Nothing exported: a MaterialX export needs a mode (mtlx_mode=look or "
                      "mtlx_mode=material)"));
  // An unknown format exports nothing and is no failure; it says so.
  BaseContainer unknown = OscRequest("m.osc", "Red");
  unknown.SetInt32(kMaterialExportFormat, 7);
  EXPECT_EQ(Run(unknown), 0);
  EXPECT_TRUE(HasLine("[tamrik] WARNING | Nothing exported: the material export needs a format (format=osc or "
                      "format=mtlx)"));
  // Checked last, so that it covers all the runs above: none of them may have reached the scene
  // writer.
  EXPECT_TRUE(OxTestingSceneWrites().empty());
  EXPECT_FALSE(fs::exists(tree.Path("m.osc")));
}

// The material a look assigns to the geometry whose path holds `object`, and its surface.
struct LookAssignment {
  std::string geom;
  // This is only a handle into the parsed document. It must not be used once that document is gone
  // or has been loaded again.
  pugi::xml_node surface;
};
// The names are followed through the file: an assignment of the look names a surfacematerial,
// whose surfaceshader input names the shader element, and that is found under the root whatever
// its tag. Lookups on a missing pugixml node give empty nodes and empty strings, so a broken link
// ends in an empty surface and a look that does not exist gives an empty list.
std::vector<LookAssignment> LookAssignments(const pugi::xml_document& doc, const char* look) {
  std::vector<LookAssignment> out;
  const pugi::xml_node root = doc.child("materialx");
  for (pugi::xml_node a : root.find_child_by_attribute("look", "name", look).children("materialassign")) {
    const pugi::xml_node material = root.find_child_by_attribute("surfacematerial", "name", a.attribute("material").value());
    const char* shader = material.find_child_by_attribute("input", "name", "surfaceshader").attribute("nodename").value();
    out.push_back({a.attribute("geom").value(), root.find_child_by_attribute("name", shader)});
  }
  return out;
}

TEST_F(MaterialExport, LookOfTheSceneOrOfTheChosenObjectsGoesToAMaterialxFile) {
  // No objects are named, so the look covers the whole scene. The .xml extension is replaced by
  // .mtlx.
  BaseContainer request = MtlxRequest("look.xml", kMaterialxLookMode);
  request.SetString(kMaterialExportLook, String("main"));
  EXPECT_EQ(Run(request), 0);
  EXPECT_FALSE(fs::exists(tree.Path("look.xml")));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(tree.Path("look.mtlx").c_str()));
  std::vector<LookAssignment> assigned = LookAssignments(doc, "main");
  // The check is fatal because the lines below read element 0. A single assignment is expected,
  // that of the cube.
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_NE(assigned[0].geom.find("Cube"), std::string::npos) << assigned[0].geom;
  EXPECT_STREQ(assigned[0].surface.name(), "standard_surface");
  EXPECT_STREQ(assigned[0].surface.find_child_by_attribute("input", "name", "base_color").attribute("value").value(),
               "0.800000012, 0.100000001, 0.100000001");
  EXPECT_TRUE(HasLine("[tamrik] Exporting scene to MaterialX look main: " + tree.Path("look.mtlx")));
  EXPECT_TRUE(HasLine("[tamrik] MaterialX export finished successfully"));

  // Only the chosen objects, not their children; no look name gives the default one.
  request.SetString(kMaterialExportLook, String());
  // Naming Sun alone leaves the cube out, so the look is written without any assignment.
  request.SetString(kMaterialExportObjects, String("Sun"));
  EXPECT_EQ(Run(request), 0);
  EXPECT_TRUE(HasLine("[tamrik] WARNING | No look is defined, exporting to the default 'look1' look"));
  // Loading again discards the earlier tree, so the nodes held in assigned must not be used from
  // here on.
  ASSERT_TRUE(doc.load_file(tree.Path("look.mtlx").c_str()));
  // The look needs a check of its own, since LookAssignments returns an empty list for a missing
  // look as well.
  EXPECT_TRUE(doc.child("materialx").find_child_by_attribute("look", "name", "look1"));
  EXPECT_TRUE(LookAssignments(doc, "look1").empty());
}

TEST_F(MaterialExport, MaterialsGoToAMaterialxFileInListOrderReplacingAnOldOne) {
  BaseMaterial* blue = static_cast<BaseMaterial*>(red->GetClone(COPYFLAGS_NONE, nullptr));
  blue->SetName(String("Blue sky"));
  scene->InsertMaterial(blue);
  { std::ofstream(tree.Path("m.mtlx")) << "<materialx version=\"1.38\"><surfacematerial name=\"Old\"/></materialx>"; }
  // The name has no extension, yet the output is m.mtlx, the same path as the old file written
  // above, whose material must be gone afterwards.
  BaseContainer request = MtlxRequest("m", kMaterialxMaterialsMode);
  // The order expected below is that of this list, whatever place the document gives the new
  // material.
  request.SetString(kMaterialExportMaterials, String("Red,Blue sky"));
  EXPECT_EQ(Run(request), 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(tree.Path("m.mtlx").c_str()));
  std::vector<std::string> names;
  // An element name in MaterialX cannot hold a space, so "Blue sky" is found in uiname. A material
  // without that attribute is read by its plain name.
  for (pugi::xml_node m : doc.child("materialx").children("surfacematerial"))
    names.push_back(m.attribute("uiname") ? m.attribute("uiname").value() : m.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue sky"}));
  // A standard material has no shader-network roots: its material names no shaders.
  EXPECT_FALSE(doc.child("materialx").child("surfacematerial").child("input"));
  EXPECT_TRUE(HasLine("[tamrik] Exporting materials to MaterialX file: " + tree.Path("m.mtlx")));
}

TEST_F(MaterialExport, MaterialxExporterIsBackAtItsDefaultsAfterEveryRun) {
  // One exporter serves all the runs below, so anything left over from one of them would show in
  // the next.
  MaterialxExporter exporter;
  { std::ofstream(tree.Path("blocker")) << "a file"; }
  exporter.SetLookOptions(Filename(String(tree.Path("blocker/l.mtlx"))), String("main"), true, String("p"));
  EXPECT_NE(exporter.Start(scene), 0);  // a file stands where the folder should be
  EXPECT_EQ(exporter.GetMode(), MaterialxExportMode::Look);
  // Look is both the mode that was set and the default, so the mode alone cannot show the reset;
  // the empty path does.
  EXPECT_TRUE(exporter.GetOutputPath().empty());
  MaterialExportOptions options;
  options.filename = Filename(String(tree.Path("m")));
  exporter.SetMaterialOptions(options, {red});
  EXPECT_EQ(exporter.GetMode(), MaterialxExportMode::Materials);
  EXPECT_EQ(exporter.Start(nullptr), 9);
  EXPECT_EQ(exporter.GetMode(), MaterialxExportMode::Materials);  // no document: nothing touched
  // The options set before the call without a document are still in place, so this run writes
  // m.mtlx without setting them again. Only then does the mode go back to Look.
  EXPECT_EQ(exporter.Start(scene), 0);
  EXPECT_EQ(exporter.GetMode(), MaterialxExportMode::Look);
  EXPECT_TRUE(fs::exists(tree.Path("m.mtlx")));
}

TEST_F(MaterialExport, MaterialxExporterPassesOverAnEmptyEntryOfItsMaterials) {
  // The exporter takes a list with gaps (a link that leads nowhere): the starting line names
  // the materials there are, and the export goes on.
  MaterialxExporter exporter;
  MaterialExportOptions options;
  options.filename = Filename(String(tree.Path("gap")));
  // The gaps stand both before and after the material, so the first and the last entry are
  // covered.
  exporter.SetMaterialOptions(options, {nullptr, red, nullptr});
  EXPECT_EQ(exporter.Start(scene), 0);
  // The whole line has to match, so the empty entries may leave no trace such as a stray comma.
  EXPECT_TRUE(HasLine("[tamrik] Exporting Red to " + tree.Path("gap.mtlx")));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(tree.Path("gap.mtlx").c_str()));
  EXPECT_TRUE(doc.child("materialx").child("surfacematerial"));
}

TEST_F(MaterialExport, TheCommandLineLoadsTheSceneAndExports) {
  // The text names its own scene, which is loaded from the file. The joined string is a temporary
  // that lives until the call has returned, so the pointer from c_str stays valid throughout.
  EXPECT_TRUE(RunMaterialExportFromOptions(
      ("scene=" + testsupport::kCubeExample + ";filename=" + tree.Path("cl") + ";format=osc;materials=Red").c_str()));
  EXPECT_TRUE(fs::exists(tree.Path("cl.osc")));
  // A scene that cannot be loaded ends the run with false and an error line that names the path.
  EXPECT_FALSE(RunMaterialExportFromOptions(("scene=" + tree.Path("none.json")).c_str()));
  EXPECT_TRUE(HasLine("[tamrik] ERROR | Failed to load scene: " + tree.Path("none.json")));
}

}  // namespace

}  // namespace material_export_test
