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
#include "support/OutsideReaders.h"
#include "support/RenderScript.h"

namespace materialx_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// The shaders reported for one material of a file; a slot the material does not fill stays null.
struct ReadMaterial {
  OtNode* surface = nullptr;
  OtNode* volume = nullptr;
  OtNode* displacement = nullptr;
};
using ReadMaterials = std::map<std::string, ReadMaterial>;

// Callback for OxMaterialxReadMaterials, called with a material's name and shaders. The data
// pointer must be the ReadMaterials map that Read passes in; a repeated name would overwrite the
// earlier entry, so the size checks in the tests count distinct names.
void Collect(const char* name, OtNode* surface, OtNode* volume, OtNode* displacement, void* data) {
  (*static_cast<ReadMaterials*>(data))[name] = {surface, volume, displacement};
}

// Gives each test an empty folder of its own for the files it writes, and holds the builders and
// the reader that the tests share. The folder is removed with all its content after each test, so
// nothing a test writes is seen by the next one.
class CoreMaterialx : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folder.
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
    // Output "a" is component 3, which is what the read-back test expects to find on coat.
    OxNodeLinkOutput(tex, "a", sh, "coat");
    return sh;
  }

  // The materials users export most, built as the plug-in's standard material builds them:
  // plain, textured at half strength (an image blended over the colour), emissive and
  // transmissive. Written to the file one by one.
  void WriteFourMaterials(const std::string& path) {
    OtNode* plain = OxNode(universe_, "standard_surface", "/Plain");
    OxNodeSetRGB(plain, "base_color", 0.2f, 0.6f, 0.2f);
    OxNodeSetFlt(plain, "specular_roughness", 0.4f);

    OtNode* textured = OxNode(universe_, "standard_surface", "/Textured");
    // Layer 1 is the constant colour 0.8 at full mix; layer 2 takes the image through the link on
    // input2 at mix 0.5, which gives the half strength.
    OtNode* layer = OxNode(universe_, "layer_rgba", "/Textured/color_mix");
    OxNodeSetBool(layer, "enable1", true);
    OxNodeSetFlt(layer, "mix1", 1);
    OxNodeSetInt(layer, "operation1", 0);
    OxNodeSetRGBA(layer, "input1", 0.8f, 0.8f, 0.8f, 1);
    OxNodeSetBool(layer, "enable2", true);
    OxNodeSetFlt(layer, "mix2", 0.5f);
    OxNodeSetInt(layer, "operation2", 0);
    OtNode* image = OxNode(universe_, "image", "/Textured/color");
    OxNodeSetStr(image, "filename", "checker.png");
    OxNodeSetStr(image, "color_space", "sRGB");
    OxNodeSetFlt(image, "sscale", 2);
    OxNodeSetStr(image, "swrap", "clamp");
    // Set away from the default, like sscale and swrap, so that a value lost on the way through
    // the file shows up when StandardNodesReadBackAsTheRenderersNodes reads it back.
    OxNodeSetInt(image, "mipmap_bias", -100);
    OxNodeLink(image, "input2", layer);
    OxNodeLink(layer, "base_color", textured);

    OtNode* emissive = OxNode(universe_, "standard_surface", "/Glow");
    OxNodeSetFlt(emissive, "emission", 1);
    OxNodeSetRGB(emissive, "emission_color", 1, 0.5f, 0.1f);

    OtNode* glass = OxNode(universe_, "standard_surface", "/Glass");
    OxNodeSetFlt(glass, "transmission", 1);
    OxNodeSetRGB(glass, "transmission_color", 0.9f, 0.9f, 1);
    OxNodeSetFlt(glass, "specular_IOR", 1.5f);
    OxNodeSetInt(glass, "dielectric_priority", 2);  // no standard input: an attribute of the renderer

    // Each call appends to the same path, so the file ends up with four materials. ASSERT_EQ needs
    // a function that returns void, and a failure leaves only this helper: the calling test
    // carries on with whatever was written.
    for (auto [name, surface] : {std::pair{"Plain", plain}, std::pair{"Textured", textured}, std::pair{"Glow", emissive},
                                 std::pair{"Glass", glass}})
      ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), name, surface, nullptr, nullptr), 0);
  }

  // Reads into a universe of its own, so the nodes found can only come from the file and never
  // from those the test built in universe_. Nothing here destroys that universe, as the returned
  // map points to its nodes. A caller that does not care about the result code leaves code null.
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
  // A material without any shader is still written and reported: it counts among the four read
  // back, with a null surface.
  ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), "Plain", nullptr, nullptr, nullptr), 0);
  // The same node written for a second material is a second element, not a clash.
  ASSERT_EQ(OxMaterialxWriteMaterial(path.c_str(), "Red copy", red, nullptr, nullptr), 0);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  EXPECT_STREQ(doc.child("materialx").attribute("version").value(), "1.38");

  // Starts at -1 so that a 0 afterwards must have come from the read.
  int code = -1;
  const ReadMaterials read = Read(path, &code);
  EXPECT_EQ(code, 0);
  // Checked before the lookups below, since at() throws for a name that was not read.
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
  // Both materials were written from the one node red, but each write made its own element, so
  // reading gives two separate nodes.
  EXPECT_NE(read.at("Red copy").surface, r.surface);
  EXPECT_TRUE(OxNodeIs(read.at("Fog").volume, "standard_volume"));
  EXPECT_EQ(read.at("Plain").surface, nullptr);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreMaterialx, TheMaterialxLibraryValidatesTheDocumentAndGeneratesEveryMaterialsShader) {
  const std::string path = Path("four.mtlx");
  WriteFourMaterials(path);
  // A renderer node MaterialX does not define is declared in the document, which still validates.
  const std::string own = Path("own.mtlx");
  OtNode* lambert = OxNode(universe_, "lambert", "/Matte");
  OxNodeSetRGB(lambert, "Kd_color", 0.5f, 0.5f, 0.5f);
  // The image is linked into the lambert, so the declared node is tested with a connected input as
  // well as with plain values.
  OxNodeLink(OxNode(universe_, "image", "/Matte/tex"), "Kd_color", lambert);
  ASSERT_EQ(OxMaterialxWriteMaterial(own.c_str(), "Matte", lambert, nullptr, nullptr), 0);

  // Hands both files to a script outside the core, so the documents are judged by another reader
  // than the one that belongs to the writer. The checks below search its joined output lines.
  RUN_OUTSIDE_READER(reader, "mtlx_check.mjs", {path, own});
  const std::string output = testsupport::Joined(reader.run.lines);
  // A substring search: "1.3" also matches longer versions that begin with it, such as the 1.38
  // the core writes.
  EXPECT_NE(output.find(path + ": valid MaterialX 1.3"), std::string::npos) << output;
  // One shader line is expected for each material by name, so a document that validates but yields
  // no shader for one of the four still fails.
  for (const char* material : {"Plain", "Textured", "Glow", "Glass"})
    EXPECT_NE(output.find("material " + std::string(material) + ": GLSL pixel shader"), std::string::npos) << output;
  EXPECT_NE(output.find(own + ": valid MaterialX 1.3"), std::string::npos) << output;
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreMaterialx, StandardNodesReadBackAsTheRenderersNodes) {
  const std::string path = Path("four.mtlx");
  WriteFourMaterials(path);
  const ReadMaterials read = Read(path);
  ASSERT_EQ(read.size(), 4u);
  OtNode* textured = read.at("Textured").surface;
  ASSERT_NE(textured, nullptr);
  // Follows the chain that WriteFourMaterials built backwards: base_color leads to the layer, and
  // the layer's input2 to the image. Each step is asserted non-null before the next one uses it.
  OtNode* layer = OxNodeGetLink(textured, "base_color");
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(OxNodeIs(layer, "layer_rgba"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(layer, "mix2"), 0.5f);
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(OxNodeGetRGBA(layer, "input1"), (OtRGBA{0.8f, 0.8f, 0.8f, 1}));
  OtNode* image = OxNodeGetLink(layer, "input2");
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(OxNodeIs(image, "image"));
  EXPECT_STREQ(OxNodeGetStr(image, "filename").c_str(), "checker.png");
  EXPECT_STREQ(OxNodeGetStr(image, "color_space").c_str(), "sRGB");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(image, "sscale"), 2);
  // Never set by the writer, so it must read back as 1 and not pick up the 2 that was given to
  // sscale.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(image, "tscale"), 1);
  EXPECT_STREQ(OxNodeGetStr(image, "swrap").c_str(), "clamp");
  EXPECT_EQ(OxNodeGetInt(image, "mipmap_bias"), -100);
  // Has no standard input in MaterialX, yet must survive the trip through the file.
  EXPECT_EQ(OxNodeGetInt(read.at("Glass").surface, "dielectric_priority"), 2);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(read.at("Glow").surface, "emission"), 1);

  // The file holds MaterialX's own nodes and inputs, not the renderer's.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  const pugi::xml_node root = doc.child("materialx");
  const pugi::xml_node file = root.child("image").find_child_by_attribute("input", "name", "file");
  EXPECT_STREQ(file.attribute("type").value(), "filename");
  // The renderer's "sRGB" is translated to MaterialX's own name in the file and back again on
  // reading, as the color_space check above shows.
  EXPECT_STREQ(file.attribute("colorspace").value(), "srgb_texture");
  EXPECT_STREQ(root.child("image").attribute("type").value(), "color3");
  // The layer_rgba node is stored as a standard mix, which is why no element of the renderer's
  // name may be left in the file.
  EXPECT_STREQ(root.child("mix").attribute("type").value(), "color3");
  EXPECT_FALSE(root.child("layer_rgba"));
  EXPECT_EQ(Errors(), 0);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(CoreMaterialx, LookAssignsEachShapeItsShaderAndTheNamedProperties) {
  OtNode* red = Surface("/Red|main");
  OtNode* cube = OxNode(universe_, "polymesh", "/cube");
  OxNodeSetPtr(cube, "shader", red);
  // Only the cube gets a visibility of its own; the plane keeps the default, and that decides
  // which property assignments are expected below.
  OxNodeSetByte(cube, "visibility", 3);
  OtNode* plane = OxNode(universe_, "polymesh", "plane");
  OxNodeSetPtr(plane, "shader", red);
  const std::string path = Path("look.mtlx");
  std::ofstream(path) << "old";  // a look replaces the file
  // The property list is separated by commas. "nothing" names no parameter of the shapes and must
  // neither fail the call nor leave an assignment.
  ASSERT_EQ(OxMaterialxWrite(universe_, path.c_str(), "main", "visibility, nothing", false), 0);

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  const pugi::xml_node root = doc.child("materialx");
  const pugi::xml_node look = root.find_child_by_attribute("look", "name", "main");
  ASSERT_TRUE(look);
  std::map<std::string, std::string> assigned;
  for (pugi::xml_node a : look.children("materialassign")) assigned[a.attribute("geom").value()] = a.attribute("material").value();
  ASSERT_EQ(assigned.size(), 2u);
  // The plane's node is named without a leading slash, but its geom gets one here.
  EXPECT_EQ(assigned["/cube"], assigned["/plane"]);  // one material per shader
  const pugi::xml_node material = root.find_child_by_attribute("surfacematerial", "name", assigned["/cube"].c_str());
  // The shape is resolved the way a reader would do it: geom to material, the material's
  // surfaceshader input to a node name, and that name to the standard_surface element.
  const std::string shader = material.find_child_by_attribute("input", "name", "surfaceshader").attribute("nodename").value();
  const pugi::xml_node surface = root.find_child_by_attribute("standard_surface", "name", shader.c_str());
  // Values are written with up to nine significant digits, enough to restore the exact float: 0.8f
  // becomes 0.800000012, while 0.25 is exact and stays short.
  EXPECT_STREQ(surface.find_child_by_attribute("input", "name", "base_color").attribute("value").value(),
               "0.800000012, 0.100000001, 0.25");
  const pugi::xml_node property = look.child("propertyassign");
  EXPECT_STREQ(property.attribute("property").value(), "visibility");
  EXPECT_STREQ(property.attribute("geom").value(), "/cube");
  EXPECT_STREQ(property.attribute("value").value(), "3");
  // One assignment in all: the cube's 3. The plane's default value is not written.
  EXPECT_FALSE(property.next_sibling("propertyassign"));

  // With the last argument true, the leading slash is dropped from geom: "/cube" becomes "cube".
  ASSERT_EQ(OxMaterialxWrite(universe_, path.c_str(), "main", "", true), 0);
  ASSERT_TRUE(doc.load_file(path.c_str()));
  EXPECT_STREQ(doc.child("materialx").child("look").child("materialassign").attribute("geom").value(), "cube");
}

TEST_F(CoreMaterialx, FaultsGiveTheirCodes) {
  const std::string path = Path("m.mtlx");
  // The codes as checked here: writing gives 1 for an empty name, 2 for a path whose folder does
  // not exist and 3 for an existing file with another root element. Reading gives 1 for a missing
  // file and 3 for a foreign root.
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
  // One warning each for the element nosuch, the value "x" that is no colour, the parameter nope,
  // and the link from coat to "a", which was never made because its element was skipped.
  EXPECT_EQ(Warnings(), 4);
}

}  // namespace

}  // namespace materialx_test
