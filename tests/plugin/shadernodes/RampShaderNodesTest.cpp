// The ramp nodes: knot ports and their menus, a new node's knots, upgrades, enabling by the
// ramp type, and filling the colour knots from a folder of textures.
#include "ShaderGraphNodeFixture.h"

#include <string>
#include <vector>

#include "host_testing_app.h"
#include "host_testing_graphview.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shadernodes/OstrelRampShaders.h"
#include "plugin/shadernodes/RampTextureFolderLoader.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "support/TempFolderTree.h"

namespace ramp_shader_nodes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds float and colour ramps with a chosen number of knots and reads back their knot ports. The
// float ramp keeps its curve as a spline and the colour ramp as a gradient, both under the same
// id.
class RampNodes : public ShaderGraphNodeTest {
protected:
  // With the default of -1 the node keeps the knots it was created with. A count of 0 is
  // different: it stores a curve that has no knots.
  GvNode* Ramp(bool color, Int32 knots = -1) {
    GvNode* node = master->CreateNode(master->GetRoot(), color ? kOstrelRampRgbNodeId : kOstrelRampFloatNodeId);
    EXPECT_NE(node, nullptr);
    if (node && knots >= 0) SetKnots(node, color, knots);
    return node;
  }
  static void SetKnots(GvNode* node, bool color, Int32 knots) {
    if (color) {
      Gradient gradient;
      for (Int32 i = 0; i < knots; ++i) {
        GradientKnot knot;
        // Spreads the knots evenly over 0 to 1, so three knots sit at 0, 0.5 and 1. A single knot
        // goes to 0, which avoids dividing by zero.
        knot.pos = knots > 1 ? Float(i) / Float(knots - 1) : 0.0;
        gradient.InsertKnot(knot);
      }
      Data(node).SetData(RAMP_CURVE, GeData(CUSTOMDATATYPE_GRADIENT, gradient));
    } else {
      SplineData spline;
      // The spline's knots run past 1, which does not matter to the tests that use them: they look
      // at the number of knots, not at the shape.
      for (Int32 i = 0; i < knots; ++i) spline.InsertKnot(Float(i), Float(i));
      Data(node).SetData(RAMP_CURVE, GeData(CUSTOMDATATYPE_SPLINE, spline));
    }
  }
  static OstrelRampShader* RampOp(GvNode* node) { return node->GetNodeData<OstrelRampShader>(); }
  // Asks the node for its whole input list and keeps the ids from the first position port up to
  // the last possible interpolation port, 10100 to 10399. The order is kept, so tests can check it
  // too.
  static std::vector<Int32> KnotPorts(GvNode* node) {
    std::vector<Int32> ids;
    RampOp(node)->GetPortList(node, GV_PORT_INPUT, ids);
    std::vector<Int32> knots;
    for (Int32 id : ids)
      if (id >= RAMP_POSITION_PORTS && id < RAMP_INTERPOLATION_PORTS + kMaxRampKnotPorts) knots.push_back(id);
    return knots;
  }
  // The pointer leads into the node's own container. Fetch it again after a step that may replace
  // the gradient.
  static const Gradient* GradientOf(GvNode* node) {
    return static_cast<const Gradient*>(Data(node).GetCustomDataType(RAMP_CURVE, CUSTOMDATATYPE_GRADIENT));
  }
};

TEST_F(RampNodes, EveryKnotHasThreePortsAfterTheNodesOwn) {
  GvNode* ramp = Ramp(false, 3);
  std::vector<Int32> ids;
  RampOp(ramp)->GetPortList(ramp, GV_PORT_INPUT, ids);
  // Without this check the iterator arithmetic below would step before the beginning of a shorter
  // list.
  ASSERT_GE(ids.size(), 9u);
  const std::vector<Int32> tail(ids.end() - 9, ids.end());
  // Ports are grouped by kind, not by knot: three positions, then three values, then three
  // interpolations.
  EXPECT_EQ(tail, (std::vector<Int32>{10100, 10101, 10102, 10200, 10201, 10202, 10300, 10301, 10302}));
  std::vector<Int32> outputs;
  RampOp(ramp)->GetPortList(ramp, GV_PORT_OUTPUT, outputs);
  for (Int32 id : outputs) EXPECT_LT(id, 10100) << "knots are inputs only";

  struct Case {
    bool color;
    Int32 id;
    const char* name;
    Int32 dataType;
  };
  // The number in a name is the id's distance from the start of its range plus one, so 10201 is
  // the second value. 10199 is described as the hundredth position although the node has only
  // three knots.
  const Case cases[] = {
      {false, 10100, "Position 1", DTYPE_REAL},    {false, 10201, "Value 2", DTYPE_REAL},
      {true, 10201, "Color 2", DTYPE_VECTOR},      {true, 10302, "Interpolation 3", DTYPE_LONG},
      {false, 10199, "Position 100", DTYPE_REAL},
  };
  for (const Case& c : cases) {
    GvNode* node = Ramp(c.color, 3);
    GvPortDescription pd;
    EXPECT_TRUE(RampOp(node)->GetPortDescription(node, GV_PORT_INPUT, c.id, &pd));
    EXPECT_EQ(pd.name, String(c.name)) << c.id;
    EXPECT_EQ(pd.data_id, c.dataType) << c.id;
  }
  GvPortDescription untouched;
  untouched.name = String("as the base left it");
  // 10450 lies behind the last of the three ranges. The call still succeeds, but leaves the
  // description alone.
  EXPECT_TRUE(RampOp(ramp)->GetPortDescription(ramp, GV_PORT_INPUT, 10450, &untouched));
  EXPECT_EQ(untouched.name, String("as the base left it"));
}

TEST_F(RampNodes, KnotPortsStopAtTheHundredthKnotAndNeedAKnot) {
  // The ranges start 100 ids apart, so with 150 knots the positions would run into the values. The
  // list stops at 100 for each kind, which makes 300 ports.
  GvNode* ramp = Ramp(true, 150);
  const std::vector<Int32> ports = KnotPorts(ramp);
  ASSERT_EQ(ports.size(), 300u) << "no overlap of the three ranges";
  // Index 99 is the last position and index 100 the first value, so the ranges meet without a gap
  // in the list.
  EXPECT_EQ(ports[99], 10199);
  EXPECT_EQ(ports[100], 10200);
  EXPECT_EQ(ports.back(), 10399);

  EXPECT_TRUE(KnotPorts(Ramp(false, 0)).empty());
  GvNode* bare = Ramp(false);
  // A node without a curve entry must behave like one with an empty curve: no ports, and no knot
  // sub-menus either.
  Data(bare).RemoveData(RAMP_CURVE);
  EXPECT_TRUE(KnotPorts(bare).empty());
  BaseContainer names;
  Int32 counter = 100;
  RampOp(bare)->FillNodeInputPortsMenu(bare, names, counter, nullptr, 0);
  for (Int32 i = 0; i < names.GetCount(); ++i) {
    // Sub-menus are containers inside the menu, and their title is stored under id 1.
    if (names.GetIndexData(i)->GetType() == DA_CONTAINER) {
      EXPECT_NE(names.GetIndexData(i)->GetContainer()->GetString(1), String("Positions"));
    }
  }
}

TEST_F(RampNodes, InputMenuEndsWithTheThreeKnotSubMenus) {
  GvNode* ramp = Ramp(true, 2);
  // The menu is built once without a wanted type and once for a closure, which no knot input can
  // take.
  for (Int32 valueType : {0, static_cast<Int32>(kClosureDataTypeId)}) {
    BaseContainer names, ids;
    Int32 counter = 100;
    RampOp(ramp)->FillNodeInputPortsMenu(ramp, names, counter, &ids, valueType);
    const Int32 count = static_cast<Int32>(names.GetCount());
    ASSERT_GE(count, 3);
    const char* titles[] = {"Positions", "Colors", "Interpolation types"};
    const Int32 menuIds[] = {10000, 10001, 10002};
    const Int32 firstPorts[] = {10100, 10200, 10300};
    const char* items[] = {"Position %d", "Color %d", "Interpolation %d"};
    // In the host's popup menus this suffix greys an entry out. The knot entries stay visible for
    // a closure but cannot be chosen.
    const std::string mark = valueType == kClosureDataTypeId ? "&d&" : "";
    for (int m = 0; m < 3; ++m) {
      // The knot sub-menus are the last three entries, so counting from the end leaves the node's
      // other inputs out of the test.
      const Int32 key = names.GetIndexId(count - 3 + m);
      const BaseContainer sub = names.GetContainer(key);
      EXPECT_EQ(sub.GetString(1), String(titles[m]));
      EXPECT_EQ(ids.GetInt32(key), menuIds[m]);
      // Two knots make three entries, because the title counts as one.
      ASSERT_EQ(sub.GetCount(), 3) << titles[m];
      for (Int32 k = 0; k < 2; ++k) {
        // Index 0 is the title, so knot k is found at k + 1. Its key is a menu id, which the ids
        // container translates to the port.
        const Int32 itemKey = sub.GetIndexId(k + 1);
        char text[32];
        std::snprintf(text, sizeof text, items[m], k + 1);
        EXPECT_EQ(sub.GetString(itemKey), String((text + mark).c_str()));
        EXPECT_EQ(ids.GetInt32(itemKey), firstPorts[m] + k);
      }
    }
  }
  // Without an ids container the knot entries are still keyed by the counter: the last
  // sub-menu takes the last id, its two entries the two before it.
  BaseContainer names;
  Int32 counter = 500;
  RampOp(ramp)->FillNodeInputPortsMenu(ramp, names, counter, nullptr, 0);
  // The counter ends one past the last id handed out. With two knots the sub-menu has counter - 1
  // and its entries have counter - 3 and counter - 2.
  const BaseContainer last = names.GetContainer(counter - 1);
  EXPECT_EQ(last.GetString(1), String("Interpolation types"));
  EXPECT_EQ(last.GetString(counter - 3), String("Interpolation 1"));
  EXPECT_EQ(last.GetString(counter - 2), String("Interpolation 2"));
}

TEST_F(RampNodes, NewNodesStartWithTwoKnotsAndSamplingOff) {
  GvNode* curve = Ramp(false);
  // Asking for the custom type gives null when the entry is missing or of another type, so the
  // cast is only reached by a real spline.
  const auto* spline = static_cast<const SplineData*>(Data(curve).GetCustomDataType(RAMP_CURVE, CUSTOMDATATYPE_SPLINE));
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(spline->GetKnotCount(), 2);
  EXPECT_EQ(spline->GetKnot(0)->position, Vector(0, 0, 0));
  EXPECT_EQ(spline->GetKnot(1)->position, Vector(1, 1, 0));
  EXPECT_FALSE(Data(curve).GetBool(RAMP_SAMPLING));
  // The rate is stored even though sampling is off. The next check shows that it is merely
  // disabled.
  EXPECT_EQ(Data(curve).GetInt32(RAMP_SAMPLE_RATE), 20);
  EXPECT_FALSE(Enabled(curve, RAMP_SAMPLE_RATE));
  // DA_NIL is the type of an id that is not in the container at all.
  EXPECT_EQ(Data(curve).GetType(RAMP_TEXTURE_FOLDER), DA_NIL) << "the float ramp has no folder";

  GvNode* color = Ramp(true);
  const Gradient* gradient = GradientOf(color);
  ASSERT_NE(gradient, nullptr);
  ASSERT_EQ(gradient->GetKnotCount(), 2);
  EXPECT_EQ(gradient->GetKnot(0).col, Vector(0.0));
  EXPECT_EQ(gradient->GetKnot(1).col, Vector(1.0));
  EXPECT_EQ(gradient->GetKnot(1).pos, 1.0);
  EXPECT_EQ(gradient->GetKnot(1).interpolation, 2);
  EXPECT_EQ(Data(color).GetType(RAMP_TEXTURE_FOLDER), DA_FILENAME);
  EXPECT_TRUE(Data(color).GetBool(GV_SHADER_DEFAULTS_APPLIED));
}

TEST_F(RampNodes, OlderFilesGetFixedMappingValues) {
  for (bool color : {false, true}) {
    const std::string entry = color ? "ramp_rgb." : "ramp_float.";
    // Builds the full id from the entry's prefix, since both ramps share these parameter names but
    // hash to different ids.
    auto id = [&](const char* name) { return Id(entry + name); };
    // 1000166 is the last level that is upgraded, 1000167 the first that keeps its values.
    for (Int32 level : {1000166, 1000167}) {
      GvNode* ramp = Ramp(color);
      // These values differ from the ones the upgrade writes, so both outcomes can be recognised.
      Data(ramp).SetInt32(id("wrap"), 3);
      Data(ramp).SetFloat(id("radius"), 7.0);
      Data(ramp).SetVector(id("end"), Vector(1.0));
      ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(ramp, level));
      const bool upgraded = level == 1000166;
      EXPECT_EQ(Data(ramp).GetInt32(id("wrap")), upgraded ? 1 : 3) << entry << level;
      EXPECT_EQ(Data(ramp).GetFloat(id("radius")), upgraded ? 100.0 : 7.0);
      EXPECT_EQ(Data(ramp).GetVector(id("end")), upgraded ? Vector(100.0) : Vector(1.0));
      if (upgraded) {
        // The fallback differs from the expected 0, so a value that was never written would fail.
        // The start vector is read the same way.
        EXPECT_EQ(Data(ramp).GetFloat(id("offset"), -1.0), 0.0);
        EXPECT_EQ(Data(ramp).GetFloat(id("offset_scale")), 1.0);
        EXPECT_EQ(Data(ramp).GetVector(id("start"), Vector(5.0)), Vector(0.0));
        EXPECT_EQ(Data(ramp).GetInt32(id("coord_space")), 1);
      }
    }
  }
}

TEST_F(RampNodes, TheRampTypeEnablesItsParameters) {
  struct Case {
    Int32 type;
    std::vector<const char*> enabled;
    std::vector<const char*> disabled;
  };
  // Type 0 uses only the input and type 3 the UV settings. Types 8 and 9 differ in whether they
  // need an end point or a radius, and type 10 uses both. Type 7 needs none of the listed
  // parameters.
  const std::vector<Case> cases = {
      {0, {"input"}, {"uvset", "start", "end", "radius"}},
      {3, {"uvset", "use_implicit_uvs", "wrap_uvs"}, {"input", "coord_space"}},
      {7, {}, {"input", "uvset", "use_implicit_uvs", "wrap_uvs", "start", "coord_space", "end", "radius"}},
      {8, {"start", "coord_space", "end"}, {"radius"}},
      {9, {"start", "coord_space", "radius"}, {"end"}},
      {10, {"start", "end", "radius"}, {"wrap_uvs"}},
  };
  for (bool color : {false, true}) {
    const std::string entry = color ? "ramp_rgb." : "ramp_float.";
    for (const Case& c : cases) {
      // A node of its own for each type, so that only the stored type decides.
      GvNode* ramp = Ramp(color);
      Data(ramp).SetInt32(Id(entry + "type"), c.type);
      for (const char* name : c.enabled) EXPECT_TRUE(Enabled(ramp, Id(entry + name))) << entry << name << " " << c.type;
      for (const char* name : c.disabled) EXPECT_FALSE(Enabled(ramp, Id(entry + name))) << entry << name << " " << c.type;
    }
  }
  GvNode* ramp = Ramp(false);
  Data(ramp).SetBool(RAMP_SAMPLING, true);
  EXPECT_TRUE(Enabled(ramp, RAMP_SAMPLE_RATE));
}

// ---- texture folder

class RampTextureFolder : public RampNodes {
protected:
  // Dialogs and status text are kept by the host double across tests, so they are cleared before
  // each one looks at them.
  void SetUp() override {
    RampNodes::SetUp();
    hosttest::ResetUserInterface();
  }
  // Points the ramp at the "tex" folder, which exists only once a file has been added. Tests
  // therefore call AddFiles before they press the button.
  GvNode* ColorRamp(Int32 knots) {
    GvNode* ramp = Ramp(true, knots);
    Data(ramp).SetFilename(RAMP_TEXTURE_FOLDER, Filename(String(folders.Path("tex").c_str())));
    return ramp;
  }
  void AddFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) folders.AddFile("tex/" + name, "x");
  }
  // The image node feeding knot i and its file name (the last path part).
  GvNode* Feeding(GvNode* ramp, Int32 knot) {
    // Follows the connection at the knot's value port back to its source. An unconnected port may
    // come back without a node or with an invalid one, and both are turned into null.
    OstrelGvShaderNode wrapped(ramp);
    OstrelShaderPort port = OstrelShaderNetwork::GetInputConnection(&wrapped, OstrelShaderParam(RAMP_VALUE_PORTS + knot), false);
    if (!port.node || !port.node->IsValid()) return nullptr;
    return static_cast<OstrelGvShaderNode*>(port.node)->GetGvNode();
  }
  static std::string FileOf(GvNode* image) {
    const std::string path = FilenameToStdString(Data(image).GetFilename(Id("image.filename")));
    // Without a slash the search gives npos, and adding one wraps it to 0, so the whole string is
    // returned.
    return path.substr(path.find_last_of('/') + 1);
  }
  // Lists the file behind each of the first knots, with "-" where nothing is connected. Asking for
  // more knots than the ramp has shows that nothing was wired beyond its end.
  std::vector<std::string> Loaded(GvNode* ramp, Int32 knots) {
    std::vector<std::string> files;
    for (Int32 k = 0; k < knots; ++k) {
      GvNode* image = Feeding(ramp, k);
      files.push_back(image ? FileOf(image) : "-");
    }
    return files;
  }
  void PressLoad(GvNode* ramp) { Press(ramp, RAMP_LOAD_TEXTURES); }

  TempFolderTree folders;
};

TEST_F(RampTextureFolder, KnotsGetTheTexturesInPathOrderRepeatingThem) {
  // Only three of these count: the text file, the hidden file and the one in the sub-folder are
  // passed over. The extension is accepted in either case.
  AddFiles({"b.png", "a.exr", "notes.txt", "C.Tif", ".hidden.png", "sub/d.png"});
  GvNode* ramp = ColorRamp(5);
  PressLoad(ramp);
  // Capital letters sort before small ones, so "C.Tif" comes first. Five knots share three
  // textures, so knot 3 starts again at the first and knot 4 takes the second.
  EXPECT_EQ(Loaded(ramp, 5), (std::vector<std::string>{"C.Tif", "a.exr", "b.png", "C.Tif", "a.exr"}));
  EXPECT_TRUE(hosttest::Dialogs().empty()) << "no question with enough knots";
  GvNode* first = Feeding(ramp, 0);
  // The image node is named after its file, without the extension.
  EXPECT_EQ(first->GetName(), String("C"));
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(first), Id("image"));
  // Stacked left of the ramp, 50 apart.
  Int32 rampX, rampY, r, b, x0, y0, x1, y1;
  GetGraphNodeBounds(ramp, rampX, rampY, r, b);
  GetGraphNodeBounds(first, x0, y0, r, b);
  // At this point r holds the right edge of the first image, because the second call overwrote the
  // ramp's. The gap to the ramp is 20.
  EXPECT_EQ(r, rampX - 20);
  GetGraphNodeBounds(Feeding(ramp, 1), x1, y1, r, b);
  EXPECT_EQ(y1 - y0, 50);
}

TEST_F(RampTextureFolder, ConnectedImagesAreReusedAndOtherShadersReplaced) {
  AddFiles({"a.png", "b.png"});
  GvNode* ramp = ColorRamp(2);
  // One knot is fed by an image node and the other by a noise, so a single press has to take both
  // paths.
  GvNode* image = Node("image", "old");
  GvNode* noise = Node("noise");
  Connect(image, ramp, RAMP_VALUE_PORTS);
  Connect(noise, ramp, RAMP_VALUE_PORTS + 1);
  PressLoad(ramp);
  // It is the same node as before, only with a new name and file, so whatever else was set on it
  // is not lost by loading again.
  EXPECT_EQ(Feeding(ramp, 0), image);
  EXPECT_EQ(image->GetName(), String("a"));
  EXPECT_EQ(FileOf(image), "a.png");
  GvNode* second = Feeding(ramp, 1);
  ASSERT_NE(second, nullptr);
  // The noise may still be in the graph. The test only demands that it no longer feeds the knot.
  EXPECT_NE(second, noise);
  EXPECT_EQ(FileOf(second), "b.png");
}

TEST_F(RampTextureFolder, MoreTexturesThanKnotsAsksWhetherToGrowTheGradient) {
  AddFiles({"a.png", "b.png", "c.png"});
  for (bool yes : {true, false}) {
    // Clears the dialog of the previous round, as exactly one is expected in each.
    hosttest::ResetUserInterface();
    // The answer is queued first because the question comes up while the button is being handled.
    hosttest::ScriptDialogAnswer(yes ? GEMB_R_YES : GEMB_R_NO);
    GvNode* ramp = ColorRamp(2);
    PressLoad(ramp);
    ASSERT_EQ(hosttest::Dialogs().size(), 1u);
    EXPECT_EQ(hosttest::Dialogs()[0].text,
              "Available color inputs (2) do not match the number of textures in the folder (3).\n\n"
              "Do you want to load all textures?");
    const Gradient* gradient = GradientOf(ramp);
    if (yes) {
      ASSERT_EQ(gradient->GetKnotCount(), 3);
      // Growing from two to three knots spreads them evenly again, at 0, 0.5 and 1. The middle
      // knot's grey equals its position.
      EXPECT_EQ(gradient->GetKnot(1).pos, 0.5);
      EXPECT_EQ(gradient->GetKnot(1).col, Vector(0.5));
      EXPECT_EQ(gradient->GetKnot(2).pos, 1.0);
      EXPECT_EQ(Loaded(ramp, 3), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    } else {
      EXPECT_EQ(gradient->GetKnotCount(), 2);
      // After a no the two existing knots are still filled. The third texture is dropped and there
      // is no third input to look at.
      EXPECT_EQ(Loaded(ramp, 3), (std::vector<std::string>{"a.png", "b.png", "-"}));
    }
  }
}

TEST_F(RampTextureFolder, AGrownGradientStopsAtTheKnotsThatHavePorts) {
  std::vector<std::string> names;
  // The numbers start at 1000 so that all names have four digits and sort by number. "t1099.png"
  // is then the hundredth file.
  for (int i = 0; i < 120; ++i) names.push_back("t" + std::to_string(1000 + i) + ".png");
  AddFiles(names);
  hosttest::ScriptDialogAnswer(GEMB_R_YES);
  GvNode* ramp = ColorRamp(2);
  PressLoad(ramp);
  // 120 textures would ask for 120 knots, but knots beyond the hundredth have no ports to connect
  // to.
  EXPECT_EQ(GradientOf(ramp)->GetKnotCount(), kMaxRampKnotPorts);
  EXPECT_EQ(FileOf(Feeding(ramp, 99)), "t1099.png");
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(Feeding(ramp, 0)), Id("image"));
  OstrelGvShaderNode wrapped(ramp);
  // The value ports start at 10200 and the interpolation ports at 10300. A texture for knot index
  // 100 would be wired to 10200 + 100, which is the first interpolation port.
  EXPECT_EQ(OstrelShaderNetwork::GetInputConnection(&wrapped, OstrelShaderParam(RAMP_INTERPOLATION_PORTS), false).node->IsValid(),
            false) << "knot 100 does not land on the interpolation of knot 1";
}

TEST_F(RampTextureFolder, FoldersWithoutTexturesOnlyWarn) {
  struct Case {
    std::vector<std::string> files;
    const char* status;
  };
  // A folder with nothing usable in it gets one of two warnings. The second row does hold files,
  // but only a text and a texture in a sub-folder, which is not searched.
  const std::vector<Case> cases = {
      {{}, "[WARNING] The selected folder is empty"},
      {{"readme.txt", "sub/x.png"}, "[WARNING] The selected folder does not contain any textures"},
  };
  for (const Case& c : cases) {
    // Each row has its own folder tree, so the files of one row are not seen by the next.
    TempFolderTree local;
    // The hidden file is there only to create the folder. It does not count as content, so the
    // first row is still reported as empty.
    local.AddFile("tex/.keep", "");
    for (const std::string& name : c.files) local.AddFile("tex/" + name, "x");
    hosttest::ResetUserInterface();
    GvNode* ramp = Ramp(true, 2);
    Data(ramp).SetFilename(RAMP_TEXTURE_FOLDER, Filename(String(local.Path("tex").c_str())));
    PressLoad(ramp);
    EXPECT_EQ(hosttest::StatusText(), c.status);
    // Besides the warning, the ramp must be left as it was, with nothing connected to its first
    // knot.
    EXPECT_EQ(Feeding(ramp, 0), nullptr);
  }
  // A missing folder ends silently.
  hosttest::ResetUserInterface();
  GvNode* ramp = Ramp(true, 2);
  // A path that does not exist is not treated like an empty folder: the status line stays blank.
  Data(ramp).SetFilename(RAMP_TEXTURE_FOLDER, Filename(String(folders.MissingPath("folder").c_str())));
  PressLoad(ramp);
  EXPECT_EQ(hosttest::StatusText(), "");
}

}  // namespace

}  // namespace ramp_shader_nodes_test
