/*
 * Builds scenes in memory, writes them to a temporary directory, loads them into a second universe
 * and compares what comes back. BuildScene and ExpectScene are a pair: a value set in the first is
 * proved to survive only if the second looks for it, so change them together. Other tests write
 * small files by hand to pin down how the reader treats bad blocks, oversized counts, deep nesting
 * and references it cannot resolve. The universe and the counts of errors, warnings and messages
 * come from the base fixture, so an error expected in a test has to be counted in its final total.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/CoreFixture.h"

namespace fs = std::filesystem;

// Gives each test an empty directory of its own on top of the core session that CoreTest sets up.
class CoreSceneIo : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process share the path, which works because TearDown empties it between them.
    dir_ = fs::temp_directory_path() / ("core_scene_io_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Files go first and the base is torn down last, the reverse of SetUp.
    fs::remove_all(dir_);
    CoreTest::TearDown();
  }
  // Returns a temporary string. Callers pass its c_str() straight into a call, where it lives
  // until the call returns; storing that pointer would leave it dangling.
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // A scene with every kind of value, user parameters and the three kinds of links.
  void BuildScene(OtUniverse* u) {
    OtNode* options = OxUniverseGetOptions(u);
    OxNodeSetInt(options, "xres", 640);
    OxNodeSetStr(options, "bucket_scanning", "list");
    OtArray* outputs = OxArrayAllocate(1, 1, OX_TYPE_STRING);
    // The embedded quotes and the spaces force the writer to escape the string and the reader to
    // undo it.
    OxArraySetStr(outputs, 0, "RGBA RGBA \"quoted\" /drv");
    OxNodeSetArray(options, "outputs", outputs);

    OtNode* cam = OxNode(u, "persp_camera", "/cam");
    // One element with two motion keys, so index 1 below is the second key's matrix and not a
    // second element.
    OtArray* m = OxArrayAllocate(1, 2, OX_TYPE_MATRIX);
    OxArraySetMtx(m, 0, OxM4Identity());
    OxArraySetMtx(m, 1, OxM4Translation({1, 2, 3.5f}));
    OxNodeSetArray(cam, "matrix", m);
    // 0.1 has no exact binary form, and ExpectScene compares with plain equality, so the text
    // formats must print enough digits to restore the same float.
    OxNodeSetFlt(cam, "fov", 0.1f);
    OxNodeSetVec2(cam, "screen_window_min", -2, -1);
    OxNodeSetPtr(options, "camera", cam);

    OtNode* tex = OxNode(u, "image", "");  // unnamed: referenced by position
    OxNodeSetStr(tex, "filename", "with space.png");
    OxNodeSetRGBA(tex, "missing_texture_color", 1, 0.5f, 0.25f, 0);
    OxNodeSetByte(tex, "start_channel", 2);
    OtNode* ramp = OxNode(u, "ramp_rgb", "/ramp");
    // Two elements and one key. Element 1 gets a value here and a link below, and ExpectScene
    // wants both back.
    OtArray* colors = OxArrayAllocate(2, 1, OX_TYPE_RGB);
    OxArraySetRGB(colors, 1, {0, 1, 0});
    OxNodeSetArray(ramp, "color", colors);
    // The first argument is the source: the image feeds one element of the ramp's array, not the
    // whole parameter.
    OxNodeLink(tex, "color[1]", ramp);
    OtNode* sh = OxNode(u, "standard_surface", "/sh");
    OxNodeSetRGB(sh, "base_color", 0.2f, 0.3f, 0.4f);
    OxNodeSetBool(sh, "thin_walled", true);
    // base_color already holds a value. The link must not replace it in the file, since both are
    // checked after loading.
    OxNodeLink(ramp, "base_color", sh);
    // The narrowest kind of link, from one channel of the source to one channel of the target.
    // ExpectScene sees the source channel "a" as component 3, counting r, g, b, a from 0.
    OxNodeLinkOutput(tex, "a", sh, "specular_color.g");

    OtNode* mesh = OxNode(u, "polymesh", "/mesh");
    OtArray* nsides = OxArrayAllocate(1, 1, OX_TYPE_UINT);
    // Above the signed 32-bit maximum of 2147483647, so a writer or reader that went through a
    // signed int would change it.
    OxArraySetUInt(nsides, 0, 4000000000u);
    OxNodeSetArray(mesh, "nsides", nsides);
    OxNodeSetPtr(mesh, "shader", sh);
    OxNodeSetByte(mesh, "visibility", 3);
    OxNodeSetInt(mesh, "subdiv_type", 1);
    // A user parameter has to be declared before it can be set. The three declared on this node
    // cover a constant number, an indexed vector and a constant string.
    OxNodeDeclare(mesh, "user_id", "constant INT");
    OxNodeSetInt(mesh, "user_id", -7);
    OxNodeDeclare(mesh, "uv2", "indexed VECTOR2");
    // The indices of an indexed parameter live under its name with "idxs" added. Their count of 3
    // is what gets checked, not their contents.
    OxNodeSetArray(mesh, "uv2idxs", OxArrayAllocate(3, 1, OX_TYPE_UINT));
    OxNodeDeclare(mesh, "toon_id", "constant STRING");
    // Three characters, a, one backslash and b. The backslash must be escaped on writing, or the
    // reader would take it together with the b.
    OxNodeSetStr(mesh, "toon_id", "a\\b");
    OxNodeSetDisabled(mesh, true);
    OtNode* lights_list = OxNode(u, "list_aggregate", "/list");
    OtArray* shapes = OxArrayAllocate(2, 1, OX_TYPE_NODE);
    // One reference to a named node and one to the unnamed image, so both ways of writing a
    // reference occur inside an array.
    OxArraySetPtr(shapes, 0, mesh);
    OxArraySetPtr(shapes, 1, tex);
    OxNodeSetArray(lights_list, "shapes", shapes);
  }

  // An ASSERT here leaves this helper but not the test that called it. Node pointers are compared
  // with nodes found in the same universe, which shows that references were resolved to the loaded
  // nodes.
  void ExpectScene(OtUniverse* u) {
    OtNode* options = OxUniverseGetOptions(u);
    EXPECT_EQ(OxNodeGetInt(options, "xres"), 640);
    EXPECT_STREQ(OxNodeGetStr(options, "bucket_scanning").c_str(), "list");
    EXPECT_STREQ(OxArrayGetStr(OxNodeGetArray(options, "outputs"), 0).c_str(), "RGBA RGBA \"quoted\" /drv");
    OtNode* cam = OxNodeLookUpByName(u, "/cam");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(OxNodeGetPtr(options, "camera"), cam);
    OtArray* m = OxNodeGetArray(cam, "matrix");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(OxArrayGetNumKeys(m), 2);
    EXPECT_EQ(OxArrayGetMtx(m, 1), OxM4Translation({1, 2, 3.5f}));
    EXPECT_EQ(OxNodeGetFlt(cam, "fov"), 0.1f);
    EXPECT_EQ(OxNodeGetVec2(cam, "screen_window_min"), (OtVector2{-2, -1}));

    OtNode* ramp = OxNodeLookUpByName(u, "/ramp");
    OtNode* sh = OxNodeLookUpByName(u, "/sh");
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(sh, nullptr);
    // The image has no name to look up, so it is reached through its link. The later comparisons
    // with tex then prove that the other references lead to this same node and not to a copy.
    OtNode* tex = OxNodeGetLink(ramp, "color[1]");
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(OxNodeIs(tex, "image"));
    EXPECT_STREQ(OxNodeGetStr(tex, "filename").c_str(), "with space.png");
    EXPECT_EQ(OxNodeGetRGBA(tex, "missing_texture_color"), (OtRGBA{1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(OxNodeGetByte(tex, "start_channel"), 2);
    EXPECT_EQ(OxArrayGetRGB(OxNodeGetArray(ramp, "color"), 1), (OtRGB{0, 1, 0}));
    EXPECT_EQ(OxNodeGetLink(sh, "base_color"), ramp);
    // Starts at a value no channel has, so the 3 expected below must have been written by the
    // call.
    int component = -1;
    EXPECT_EQ(OxNodeGetLink(sh, "specular_color.g", &component), tex);
    EXPECT_EQ(component, 3);
    EXPECT_EQ(OxNodeGetRGB(sh, "base_color"), (OtRGB{0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(OxNodeGetBool(sh, "thin_walled"));

    OtNode* mesh = OxNodeLookUpByName(u, "/mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(OxArrayGetUInt(OxNodeGetArray(mesh, "nsides"), 0), 4000000000u);
    EXPECT_EQ(OxNodeGetPtr(mesh, "shader"), sh);
    EXPECT_EQ(OxNodeGetByte(mesh, "visibility"), 3);
    EXPECT_EQ(OxNodeGetInt(mesh, "subdiv_type"), 1);
    EXPECT_EQ(OxNodeGetInt(mesh, "user_id"), -7);
    // The category is checked apart from the data, because a reader could restore the index array
    // and still declare the parameter wrongly.
    EXPECT_EQ(OxUserParamGetCategory(OxNodeLookUpUserParameter(mesh, "uv2")), OX_USERDEF_INDEXED);
    EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(mesh, "uv2idxs")), 3u);
    EXPECT_STREQ(OxNodeGetStr(mesh, "toon_id").c_str(), "a\\b");
    EXPECT_TRUE(OxNodeIsDisabled(mesh));
    OtArray* shapes = OxNodeGetArray(OxNodeLookUpByName(u, "/list"), "shapes");
    EXPECT_EQ(OxArrayGetPtr(shapes, 0), mesh);
    EXPECT_EQ(OxArrayGetPtr(shapes, 1), tex);
  }

  // Set in SetUp and removed with its contents in TearDown.
  fs::path dir_;
};

TEST_F(CoreSceneIo, RoundTripKeepsEveryValueLinkAndUserParameter) {
  // The extension alone picks the format. Each round starts from two new universes, so nothing
  // left from one format can satisfy the checks of the next.
  for (const char* name : {"scene.osc", "scene.osc.gz", "scene.usda", "scene.usd"}) {
    OtUniverse* source = OxUniverse();
    BuildScene(source);
    ASSERT_TRUE(OxSceneWrite(source, Path(name).c_str(), nullptr, nullptr)) << name;
    OtUniverse* loaded = OxUniverse();
    ASSERT_TRUE(OxSceneLoad(loaded, Path(name).c_str(), nullptr)) << name;
    ExpectScene(loaded);
    OxUniverseDestroy(source);
    OxUniverseDestroy(loaded);
  }
  // The compressed file really is gzip.
  std::ifstream gz(Path("scene.osc.gz"), std::ios::binary);
  // Every gzip stream starts with the bytes 1f 8b. get() returns an int from 0 to 255, so 0x8b
  // compares correctly even where char is signed.
  EXPECT_EQ(gz.get(), 0x1f);
  EXPECT_EQ(gz.get(), 0x8b);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreSceneIo, UsdTextHasTheSchemasBesideTheRenderersNodesAndAppendedFramesKeepTheFirst) {
  BuildScene(universe_);
  OtMetadataStore* store = OxMetadataStore();
  // Comes out as "float fps = 25" in the layer's customLayerData, which the header check below
  // expects.
  OxMetadataStoreSetFlt(store, "fps", 25);
  OtParamValueMap* params = OxParamValueMap();
  ASSERT_TRUE(OxSceneWrite(universe_, Path("a.usda").c_str(), params, store));
  // The first write used the same map while it was still empty. With these two entries the second
  // write adds to the file, under the name frame_0002, instead of replacing it.
  OxParamValueMapSetBool(params, "append", true);
  OxParamValueMapSetFlt(params, "frame", 2);
  // Changed between the two writes so that the value loaded at the end tells the frames apart: 640
  // is the first, 320 the second.
  OxNodeSetInt(OxUniverseGetOptions(universe_), "xres", 320);
  ASSERT_TRUE(OxSceneWrite(universe_, Path("a.usda").c_str(), params, store));
  OxParamValueMapDestroy(params);
  OxMetadataStoreDestroy(store);

  std::ifstream in(Path("a.usda"));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind with position 0 can match only at the very start, so this tests a prefix without
  // searching the rest of the text.
  EXPECT_EQ(text.rfind("#usda 1.0\n(\n    customLayerData = {\n        float fps = 25\n", 0), 0u) << text.substr(0, 200);
  // The mesh where its name puts it, bound to the material of its shader; the material holds
  // the renderer's shader graph beside its preview surface.
  for (const char* expected :
       {"\ndef Mesh \"mesh\" (\n    prepend apiSchemas = [\"MaterialBindingAPI\"]\n)\n{\n",
        "\n    rel material:binding = </Materials/sh>\n", "\n    custom rel ostrel:param:shader = </Materials/sh/sh>\n",
        "\n    custom string ostrel:entry = \"polymesh\"\n", "\ndef Camera \"cam\"\n",
        "\n    matrix4d xformOp:transform = ((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))\n",
        "\n    def Material \"sh\"\n", "token outputs:ostrel:surface.connect = </Materials/sh/sh.outputs:out>\n",
        "\n        def Shader \"sh\"\n", "uniform token info:id = \"ostrel:standard_surface\"\n",
        "custom color3f ostrel:param:base_color = (0.200000003, 0.300000012, 0.400000006)\n",
        "color3f inputs:diffuseColor = (0.160000011, 0.24000001, 0.320000023)\n", "\n    def Scope \"options\"\n",
        "\nclass \"frame_0002\"\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The search starts at 1 to skip the header at position 0. An append that wrote a header of its
  // own would be found here.
  EXPECT_EQ(text.find("#usda", 1), std::string::npos) << "one header";

  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, Path("a.usda").c_str(), nullptr));
  EXPECT_EQ(OxNodeGetInt(OxUniverseGetOptions(loaded), "xres"), 640) << "the first frame";
  OxUniverseDestroy(loaded);
  EXPECT_EQ(Errors(), 0);
}

// Every prim keeps its whole path: prims nested thousands deep once took memory quadratic in
// the depth (gigabytes for a file of a megabyte). Past the nesting bound the file is refused.
TEST_F(CoreSceneIo, UsdPrimsNestedPastTheBoundAreRefused) {
  // Writes every opening before the first closing brace, so each prim is the child of the one
  // before it. That is also why all of them may be called "p".
  const auto nested = [](int levels) {
    std::string text = "#usda 1.0\n";
    for (int i = 0; i < levels; ++i) text += "def Xform \"p\"\n{\n";
    for (int i = 0; i < levels; ++i) text += "}\n";
    return text;
  };
  // 1024 is the deepest nesting that must still load; 3000 lies well beyond it.
  for (const int levels : {1024, 3000}) {
    { std::ofstream(Path("deep.usda")) << nested(levels); }
    // The stream above ended with its inner block, so the file is flushed and closed before the
    // load reads it.
    OtUniverse* loaded = OxUniverse();
    EXPECT_EQ(OxSceneLoad(loaded, Path("deep.usda").c_str(), nullptr), levels <= 1024) << levels;
    OxUniverseDestroy(loaded);
  }
  // The one error belongs to the 3000 levels; the file at the bound must load without any.
  EXPECT_EQ(Errors(), 1);
}

// The extension belongs to the USD format and is listed with it, yet neither writing nor loading
// works. A refused write must not leave a file behind.
TEST_F(CoreSceneIo, BinaryUsdIsRefusedWithAMessage) {
  BuildScene(universe_);
  EXPECT_FALSE(OxSceneWrite(universe_, Path("a.usdc").c_str(), nullptr, nullptr));
  EXPECT_FALSE(fs::exists(Path("a.usdc")));
  EXPECT_FALSE(OxSceneLoad(universe_, Path("a.usdc").c_str(), nullptr));
  EXPECT_GE(Errors(), 2);
}

// The mask applies to writing here. The shaders in the scene link only to one another, so the
// reduced file still loads without unresolved references.
TEST_F(CoreSceneIo, MaskSelectsNodeTypes) {
  BuildScene(universe_);
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", OX_NODE_SHADER);
  ASSERT_TRUE(OxSceneWrite(universe_, Path("shaders.osc").c_str(), params, nullptr));
  OxParamValueMapDestroy(params);
  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, Path("shaders.osc").c_str(), nullptr));
  EXPECT_NE(OxNodeLookUpByName(loaded, "/sh"), nullptr);
  EXPECT_EQ(OxNodeLookUpByName(loaded, "/mesh"), nullptr);
  EXPECT_EQ(OxNodeLookUpByName(loaded, "/cam"), nullptr);
}

// A masked load keeps the nodes the mask asks for; their references to nodes it left out
// (the options' camera, a mesh's shader, an aggregate's image, links from shaders) are
// dropped, each with a warning, and the load succeeds.
TEST_F(CoreSceneIo, AMaskedLoadDropsReferencesToTheNodesItLeavesOut) {
  BuildScene(universe_);
  // Gives the options block a second reference that the mask will cut, beside its camera.
  OxNodeSetPtr(OxUniverseGetOptions(universe_), "background", OxNodeLookUpByName(universe_, "/sh"));
  ASSERT_TRUE(OxSceneWrite(universe_, Path("whole.osc").c_str(), nullptr, nullptr));
  // Taken just before the load, so the difference checked below leaves out warnings from building
  // and writing the scene.
  const int warnings = Warnings();
  OtUniverse* loaded = OxUniverse();
  OtParamValueMap* params = OxParamValueMap();
  // Node types combine as bits. Cameras and shaders are left out, while the mesh and the aggregate
  // count as shapes.
  OxParamValueMapSetInt(params, "mask", OX_NODE_OPTIONS | OX_NODE_SHAPE);
  EXPECT_TRUE(OxSceneLoad(loaded, Path("whole.osc").c_str(), params));
  OxParamValueMapDestroy(params);
  const OtNode* options = OxUniverseGetOptions(loaded);
  EXPECT_EQ(OxNodeGetInt(options, "xres"), 640) << "the rest of the options block is read";
  EXPECT_EQ(OxNodeGetPtr(options, "camera"), nullptr);
  EXPECT_EQ(OxNodeGetPtr(options, "background"), nullptr);
  const OtNode* mesh = OxNodeLookUpByName(loaded, "/mesh");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(OxNodeGetPtr(mesh, "shader"), nullptr);
  EXPECT_EQ(OxNodeGetInt(mesh, "user_id"), -7);
  const OtArray* shapes = OxNodeGetArray(OxNodeLookUpByName(loaded, "/list"), "shapes");
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(OxArrayGetPtr(shapes, 0), mesh);
  // The array keeps its length and the dropped entry becomes null, so the other elements stay at
  // their index.
  EXPECT_EQ(OxArrayGetPtr(shapes, 1), nullptr) << "the unnamed image, referenced by position";
  EXPECT_EQ(OxNodeLookUpByName(loaded, "/cam"), nullptr);
  EXPECT_EQ(Errors(), 0);
  // The links between shaders add no warnings, because the nodes holding them are left out as
  // well.
  EXPECT_EQ(Warnings() - warnings, 4) << "camera, background, shader, image";
  bool named = false;
  for (const std::string& message : Messages()) named |= message.find("camera refers to /cam") != std::string::npos;
  EXPECT_TRUE(named);
  OxUniverseDestroy(loaded);

  // A reference to a node that is nowhere still fails its block.
  {
    std::ofstream f(Path("unknown.osc"));
    f << "### osc 1\npolymesh\n{\n name \"/m\"\n shader \"/nowhere\"\n}\n";
  }
  // Without a mask the missing name is an error and not a dropped reference, so the whole block is
  // discarded and "/m" does not appear.
  EXPECT_FALSE(OxSceneLoad(universe_, Path("unknown.osc").c_str(), nullptr));
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/m"), nullptr);
}

TEST_F(CoreSceneIo, MetadataStoreTravelsWithTheScene) {
  OtMetadataStore* store = OxMetadataStore();
  OxMetadataStoreSetStr(store, "meters_per_unit", "0.01");
  OxMetadataStoreSetInt(store, "frame", 12);
  ASSERT_TRUE(OxSceneWrite(universe_, Path("meta.osc").c_str(), nullptr, store));
  // Destroyed before reading, so the values checked below can come only from the file.
  OxMetadataStoreDestroy(store);
  OtMetadataStore* read = OxMetadataStore();
  // Reads the metadata directly from the scene file, without loading its nodes into a universe.
  ASSERT_TRUE(OxMetadataStoreLoadFromOSC(read, Path("meta.osc").c_str()));
  OtString units;
  EXPECT_TRUE(OxMetadataStoreGetStr(read, "meters_per_unit", &units));
  EXPECT_STREQ(units.c_str(), "0.01");
  int frame = 0;
  EXPECT_TRUE(OxMetadataStoreGetInt(read, "frame", &frame));
  EXPECT_EQ(frame, 12);
  // A key that was never stored gives false, which is how a caller tells it from an empty value.
  EXPECT_FALSE(OxMetadataStoreGetStr(read, "scene_units_in_meters", &units));
  OxMetadataStoreDestroy(read);
}

TEST_F(CoreSceneIo, BadFilesFailWithAMessage) {
  EXPECT_FALSE(OxSceneWrite(universe_, Path("scene.txt").c_str(), nullptr, nullptr));
  EXPECT_FALSE(OxSceneLoad(universe_, Path("missing.osc").c_str(), nullptr));
  {
    // The inner block closes the stream, which flushes the file before it is loaded.
    std::ofstream f(Path("bad.osc"));
    f << "### osc 1\nsphere\n{\n name \"/ok\"\n radius 2\n}\nsphere\n{\n name \"/bad\"\n radius wide\n";
  }
  EXPECT_FALSE(OxSceneLoad(universe_, Path("bad.osc").c_str(), nullptr));  // unclosed block
  {
    std::ofstream f(Path("bad2.osc"));
    f << "### osc 1\nsphere\n{\n name \"/ok\"\n radius 2\n}\nsphere\n{\n name \"/bad\"\n radius wide\n}\n";
  }
  EXPECT_FALSE(OxSceneLoad(universe_, Path("bad2.osc").c_str(), nullptr));
  // A load is not all or nothing: it returns false for the bad block, but the good one before it
  // stays in the universe.
  EXPECT_EQ(OxNodeGetFlt(OxNodeLookUpByName(universe_, "/ok"), "radius"), 2.0f);
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/bad"), nullptr);  // a bad block loads nothing
  // Four calls fail above and five errors are counted, so one failing call can report more than
  // one error. A new failing case has to raise this total.
  EXPECT_EQ(Errors(), 5);
}

TEST_F(CoreSceneIo, ArrayCountsAreCheckedBeforeAnythingIsAllocated) {
  // Counts beyond the values given, beyond 32 bits or beyond the key limit: each block fails
  // with its line and leaves nothing; the core never throws.
  const char* headers[] = {
      "ARRAY 100000000 255 MATRIX identity",
      "ARRAY 4294967297 1 MATRIX identity",
      "ARRAY 1 256 MATRIX identity",
      "ARRAY 3 1 MATRIX identity identity",
      "ARRAY -1 1 MATRIX",
  };
  // The second header is 2^32 + 1. Cut to 32 bits it would be 1, which fits the single matrix
  // given, so the count has to be checked before it is narrowed. The first asks for 100000000
  // times 255 matrices, 25.5 billion, with one value present.
  for (const char* header : headers) {
    {
      std::ofstream f(Path("array.osc"));
      // The matrix is on the sixth line of the file, counting the header as the first, and the
      // message must name that line. The sphere after it shows that the reader picks up again at
      // the next block.
      f << "### osc 1\npersp_camera\n{\n name \"/cam\"\n fov 0.5\n matrix " << header
        << "\n}\nsphere\n{\n name \"/ball\"\n}\n";
    }
    // The index of the first message this load will add. The ASSERT below makes sure it exists
    // before it is read.
    const size_t before = Messages().size();
    EXPECT_FALSE(OxSceneLoad(universe_, Path("array.osc").c_str(), nullptr)) << header;
    ASSERT_GT(Messages().size(), before) << header;
    EXPECT_NE(Messages()[before].find("line 6:"), std::string::npos) << Messages()[before];
    EXPECT_EQ(OxNodeLookUpByName(universe_, "/cam"), nullptr) << header;
    OtNode* ball = OxNodeLookUpByName(universe_, "/ball");
    EXPECT_NE(ball, nullptr) << header;
    // Removed so that the next round cannot find this sphere and pass without having loaded its
    // own.
    OxNodeDestroy(ball);
  }

  // A bad line in the options block leaves the options as they were.
  OxNodeSetInt(OxUniverseGetOptions(universe_), "xres", 320);
  {
    std::ofstream f(Path("options.osc"));
    // xres comes before the bad line and is valid by itself. The 320 expected below shows that no
    // value of a failing options block takes effect, not even those read before the error.
    f << "### osc 1\noptions\n{\n xres 64\n outputs ARRAY 1000 1 STRING \"RGBA RGBA /drv\"\n}\n";
  }
  EXPECT_FALSE(OxSceneLoad(universe_, Path("options.osc").c_str(), nullptr));
  EXPECT_EQ(OxNodeGetInt(OxUniverseGetOptions(universe_), "xres"), 320);
}

TEST_F(CoreSceneIo, ADestroyedNodeLeavesNoPointerInNodeArrays) {
  OtNode* target = OxNode(universe_, "sphere", "/target");
  OtNode* holder = OxNode(universe_, "persp_camera", "/holder");
  ASSERT_TRUE(OxNodeDeclare(holder, "targets", "constant ARRAY NODE"));
  OtArray* targets = OxArrayAllocate(2, 1, OX_TYPE_NODE);
  OxArraySetPtr(targets, 0, target);
  // The holder refers to itself as the entry that must survive the other node's destruction.
  OxArraySetPtr(targets, 1, holder);
  OxNodeSetArray(holder, "targets", targets);
  // Must clear the pointer in every array that holds it. The slot becomes null and is not removed,
  // so the holder stays at index 1.
  OxNodeDestroy(target);
  const OtArray* kept = OxNodeGetArray(holder, "targets");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(OxArrayGetPtr(kept, 0), nullptr);
  EXPECT_EQ(OxArrayGetPtr(kept, 1), holder);
}

TEST_F(CoreSceneIo, ArraysOfArraysRoundTripAndNestingIsBounded) {
  OtNode* instancer = OxNode(universe_, "instancer", "/inst");
  ASSERT_TRUE(OxNodeDeclare(instancer, "instance_trace_sets", "constant ARRAY ARRAY"));
  OtArray* lists = OxArrayAllocate(2, 1, OX_TYPE_ARRAY);
  OtArray* sets = OxArrayAllocate(2, 1, OX_TYPE_STRING);
  OxArraySetStr(sets, 0, "glass");
  // The space makes quoting necessary inside the nested list too.
  OxArraySetStr(sets, 1, "two words");
  OxArraySetArray(lists, 0, sets);  // element 1 stays unset
  OxNodeSetArray(instancer, "instance_trace_sets", lists);
  ASSERT_TRUE(OxSceneWrite(universe_, Path("lists.osc").c_str(), nullptr, nullptr));

  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, Path("lists.osc").c_str(), nullptr));
  const OtArray* read = OxNodeGetArray(OxNodeLookUpByName(loaded, "/inst"), "instance_trace_sets");
  ASSERT_EQ(OxArrayGetType(read), OX_TYPE_ARRAY);
  ASSERT_EQ(OxArrayGetNumElements(read), 2u);
  const OtArray* first = OxArrayGetArray(read, 0);
  ASSERT_EQ(OxArrayGetNumElements(first), 2u);
  EXPECT_STREQ(OxArrayGetStr(first, 1).c_str(), "two words");
  // The unset element comes back as null, not as an empty array, and still counts towards the two
  // elements.
  EXPECT_EQ(OxArrayGetArray(read, 1), nullptr);
  OxUniverseDestroy(loaded);
  // Checked before the next part, which fails on purpose and adds errors.
  EXPECT_EQ(Errors(), 0);

  // Nesting past the reader's bound fails the block instead of recursing on.
  std::string deep = "ARRAY 1 1 INT 1";
  // Nine wrappers around one plain array make ten levels, far more than the two that round-trip
  // above.
  for (int i = 0; i < 9; ++i) deep = "ARRAY 1 1 ARRAY " + deep;
  {
    std::ofstream f(Path("deep.osc"));
    f << "### osc 1\ninstancer\n{\n name \"/deep\"\n declare d \"constant ARRAY ARRAY\"\n d " << deep << "\n}\n";
  }
  EXPECT_FALSE(OxSceneLoad(universe_, Path("deep.osc").c_str(), nullptr));
  EXPECT_EQ(OxNodeLookUpByName(universe_, "/deep"), nullptr);
}

// Each format lists its extensions through a string iterator, in the core's order; a null
// format gives an empty one.
TEST(CoreSceneFormats, ExtensionsComeThroughAStringIterator) {
  // A plain TEST without the fixture, so listing formats does not depend on a session or universe
  // set up by it.
  std::map<std::string, std::vector<std::string>> extensions;
  OtSceneFormatIterator* formats = OxSceneFormatIterator();
  while (!OxSceneFormatIteratorFinished(formats)) {
    const OtSceneFormatData* format = OxSceneFormatIteratorGetNext(formats);
    OtStringIterator* names = OxSceneFormatGetExtensionIterator(format);
    // Indexing creates the entry, so a format without extensions would still be recorded, with an
    // empty list.
    std::vector<std::string>& listed = extensions[OxSceneFormatGetName(format)];
    while (!OxStringIteratorFinished(names)) listed.emplace_back(OxStringIteratorGetNext(names));
    // Asking again past the end gives null, so an exhausted iterator can still be called.
    EXPECT_EQ(OxStringIteratorGetNext(names), nullptr);
    OxStringIteratorDestroy(names);
  }
  OxSceneFormatIteratorDestroy(formats);
  EXPECT_EQ(extensions["OSC"], (std::vector<std::string>{".osc", ".osc.gz"}));
  // A listed extension is not a promise that it can be written or read: the core refuses .usdc
  // with a message.
  EXPECT_EQ(extensions["USD"], (std::vector<std::string>{".usd", ".usda", ".usdc"}));

  OtStringIterator* none = OxSceneFormatGetExtensionIterator(nullptr);
  EXPECT_TRUE(OxStringIteratorFinished(none));
  EXPECT_EQ(OxStringIteratorGetNext(none), nullptr);
  // The empty iterator is a real object and has to be destroyed like any other.
  OxStringIteratorDestroy(none);
}
