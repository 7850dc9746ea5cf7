// MaterialX files of the core: looks of a universe, materials appended one by one and read
// back with their values and links, and the faults of files that are not MaterialX.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "ox/materialx.h"
#include "support/CoreFixture.h"

namespace fs = std::filesystem;

namespace {

struct ReadMaterial {
  OtNode* surface = nullptr;
  OtNode* volume = nullptr;
  OtNode* displacement = nullptr;
};
using ReadMaterials = std::map<std::string, ReadMaterial>;

void Collect(const char* name, OtNode* surface, OtNode* volume, OtNode* displacement, void* data) {
  (*static_cast<ReadMaterials*>(data))[name] = {surface, volume, displacement};
}

class CoreMaterialx : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir_ = fs::temp_directory_path() / ("core_materialx_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    CoreTest::TearDown();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // A surface with a value, a whole link and a link to one component of a named output.
  OtNode* Surface(const char* name) {
    OtNode* sh = OxNode(universe_, "standard_surface", name);
    OxNodeSetRGB(sh, "base_color", 0.8f, 0.1f, 0.25f);
    OxNodeSetBool(sh, "thin_walled", true);
    OtNode* tex = OxNode(universe_, "image", (std::string(name) + "/tex").c_str());
    OxNodeSetStr(tex, "filename", "with space.png");
    OxNodeLink(tex, "specular_color", sh);
    OxNodeLinkOutput(tex, "a", sh, "coat");
    return sh;
  }

  ReadMaterials Read(const std::string& path, int* code = nullptr) {
    ReadMaterials materials;
    OtUniverse* fresh = OxUniverse();
    const int result = OxMaterialxReadMaterials(fresh, path.c_str(), &Collect, &materials);
    if (code) *code = result;
    return materials;
  }

  fs::path dir_;
};

TEST_F(CoreMaterialx, MaterialsAreAppendedAndReadBackWithValuesAndLinks) {
  const std::string path = Path("m.mtlx");
  OtNode* red = Surface("/Red|main");
  OtNode* volume = OxNode(universe_, "standard_volume", "/fog");
  ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), "Red", red, nullptr, nullptr), 0);
  ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), "Fog", nullptr, volume, nullptr), 0);
  ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), "Plain", nullptr, nullptr, nullptr), 0);
  // The same node written for a second material is a second element, not a clash.
  ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), "Red copy", red, nullptr, nullptr), 0);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  EXPECT_STREQ(doc.child("materialx").attribute("version").value(), "1.38");

  int code = -1;
  const ReadMaterials read = Read(path, &code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(read.size(), 4u);
  const ReadMaterial& r = read.at("Red");
  ASSERT_NE(r.surface, nullptr);
  EXPECT_EQ(r.volume, nullptr);
  EXPECT_TRUE(OxNodeIs(r.surface, "standard_surface"));
  const OtRGB color = OxNodeGetRGB(r.surface, "base_color");
  EXPECT_FLOAT_EQ(color.r, 0.8f);
  EXPECT_FLOAT_EQ(color.b, 0.25f);
  EXPECT_TRUE(OxNodeGetBool(r.surface, "thin_walled"));
  OtNode* tex = OxNodeGetLink(r.surface, "specular_color");
  ASSERT_NE(tex, nullptr);
  EXPECT_STREQ(OxNodeGetStr(tex, "filename").c_str(), "with space.png");
  int output = -1, component = -1;
  EXPECT_EQ(OxNodeGetLinkOutput(r.surface, "coat", output, component), tex);
  EXPECT_EQ(component, 3);
  EXPECT_NE(read.at("Red copy").surface, r.surface);
  EXPECT_TRUE(OxNodeIs(read.at("Fog").volume, "standard_volume"));
  EXPECT_EQ(read.at("Plain").surface, nullptr);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreMaterialx, LookAssignsEachShapeItsShaderAndTheNamedProperties) {
  OtNode* red = Surface("/Red|main");
  OtNode* cube = OxNode(universe_, "polymesh", "/cube");
  OxNodeSetPtr(cube, "shader", red);
  OxNodeSetByte(cube, "visibility", 3);
  OtNode* plane = OxNode(universe_, "polymesh", "plane");
  OxNodeSetPtr(plane, "shader", red);
  const std::string path = Path("look.mtlx");
  std::ofstream(path) << "old";  // a look replaces the file
  ASSERT_EQ(OxMaterialxWrite(universe_, path.c_str(), "main", "visibility, nothing", false), 0);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  const pugi::xml_node root = doc.child("materialx");
  const pugi::xml_node look = root.find_child_by_attribute("look", "name", "main");
  ASSERT_TRUE(look);
  std::map<std::string, std::string> assigned;
  for (pugi::xml_node a : look.children("materialassign")) assigned[a.attribute("geom").value()] = a.attribute("material").value();
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(assigned["/cube"], assigned["/plane"]);  // one material per shader
  const pugi::xml_node material = root.find_child_by_attribute("surfacematerial", "name", assigned["/cube"].c_str());
  const std::string shader = material.find_child_by_attribute("input", "name", "surfaceshader").attribute("nodename").value();
  const pugi::xml_node surface = root.find_child_by_attribute("standard_surface", "name", shader.c_str());
  EXPECT_STREQ(surface.find_child_by_attribute("input", "name", "base_color").attribute("value").value(),
               "0.800000012, 0.100000001, 0.25");
  const pugi::xml_node property = look.child("propertyassign");
  EXPECT_STREQ(property.attribute("property").value(), "visibility");
  EXPECT_STREQ(property.attribute("geom").value(), "/cube");
  EXPECT_STREQ(property.attribute("value").value(), "3");
  EXPECT_FALSE(property.next_sibling("propertyassign"));

  ASSERT_EQ(OxMaterialxWrite(universe_, path.c_str(), "main", "", true), 0);
  ASSERT_TRUE(doc.load_file(path.c_str()));
  EXPECT_STREQ(doc.child("materialx").child("look").child("materialassign").attribute("geom").value(), "cube");
}

TEST_F(CoreMaterialx, FaultsGiveTheirCodes) {
  const std::string path = Path("m.mtlx");
  EXPECT_EQ(OxMaterialxWrite(universe_, path.c_str(), "", nullptr, false), 1);
  EXPECT_EQ(OxMaterialxWriteMaterial(path.c_str(), "", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(OxMaterialxWriteMaterial(Path("none/m.mtlx").c_str(), "Red", nullptr, nullptr, nullptr), 2);
  std::ofstream(Path("other.xml")) << "<other/>";
  EXPECT_EQ(OxMaterialxWriteMaterial(Path("other.xml").c_str(), "Red", nullptr, nullptr, nullptr), 3);
  int code = -1;
  Read(Path("missing.mtlx"), &code);
  EXPECT_EQ(code, 1);
  Read(Path("other.xml"), &code);
  EXPECT_EQ(code, 3);
  // Unknown nodes, parameters, values and links are skipped with warnings; the rest stays.
  std::ofstream(path) << "<materialx version=\"1.38\"><nosuch name=\"a\"/>"
                         "<standard_surface name=\"s\"><input name=\"base_color\" type=\"color3\" value=\"x\"/>"
                         "<input name=\"nope\" type=\"float\" value=\"1\"/><input name=\"coat\" nodename=\"a\"/>"
                         "<input name=\"specular\" type=\"float\" value=\"0.5\"/></standard_surface>"
                         "<surfacematerial name=\"M\"><input name=\"surfaceshader\" nodename=\"s\"/></surfacematerial></materialx>";
  const ReadMaterials read = Read(path, &code);
  EXPECT_EQ(code, 0);
  ASSERT_NE(read.at("M").surface, nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(read.at("M").surface, "specular"), 0.5f);
  EXPECT_EQ(Warnings(), 4);
}

}  // namespace
