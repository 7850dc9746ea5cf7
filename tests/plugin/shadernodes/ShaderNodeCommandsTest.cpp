// Commands of shader nodes run from the renderer shader node's parameters and buttons:
// surface presets, layer commands, the image node's file commands and colour correction, and
// the AOV of AOV-write shaders.
#include "ShaderGraphNodeFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "c4d_baseobject.h"
#include "host_testing_app.h"
#include "plugin/registry/AovNames.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/AovWriteCommands.h"
#include "plugin/shadernodes/ChannelMenus.h"
#include "plugin/shadernodes/ColorCorrectCommands.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingIds.h"

namespace shader_node_commands_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Commands = ShaderGraphNodeTest;

// Each component gets its own non-fatal expectation, so one failure still lets the other two be
// reported. The text in what tells the caller's checks apart, since a failure inside this helper
// points here and not at the calling line.
void ExpectNear(const Vector& actual, const Vector& expected, Float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- surface presets

TEST_F(Commands, MaterialTypeWritesTheLobesOfItsRowAndKeepsItsValue) {
  // One row per material type, giving the values expected after the choice. Both shaders share the
  // rows, because they name the same lobes differently but must react alike.
  struct Case {
    Int32 type;
    Float metalness, transmission, subsurface;
    bool thinWalled;
    Float weights;  // base and specular; 0.3 stands for "left alone"
  };
  // Type 2 is the row that touches the weights: base and specular go from the seeded 0.3 to 1.0,
  // while the other rows must leave 0.3 standing. Type 5 is the one that ends thin-walled, with
  // subsurface at 0.5.
  const Case cases[] = {
      {1, 0.0, 0.0, 0.0, false, 0.3},  {2, 1.0, 0.0, 0.0, false, 1.0}, {3, 0.0, 1.0, 0.0, false, 0.3},
      {4, 0.0, 0.0, 1.0, false, 0.3},  {5, 0.0, 0.0, 0.5, true, 0.3},  {6, 0.0, 0.0, 0.0, false, 0.3},
      {-1, 0.0, 0.0, 0.0, false, 0.3},
  };
  // Parameter names without the entry prefix; the loop below joins them, so "metalness" becomes
  // "standard_surface.metalness" before it is hashed to an id.
  struct Shader {
    const char* entry;
    const char *metalness, *transmission, *subsurface, *thinWalled, *base, *specular;
  };
  const Shader shaders[] = {
      {"standard_surface", "metalness", "transmission", "subsurface", "thin_walled", "base", "specular"},
      {"openpbr_surface", "base_metalness", "transmission_weight", "subsurface_weight", "geometry_thin_walled",
       "base_weight", "specular_weight"},
  };
  for (const Shader& s : shaders) {
    const std::string e = std::string(s.entry) + ".";
    for (const Case& c : cases) {
      // A new node per row keeps the result of one preset from passing as the result of the next.
      GvNode* node = Node(s.entry);
      BaseContainer& data = Data(node);
      // The seed 0.7 differs from every expected lobe value (0.0, 0.5 and 1.0), so a lobe that the
      // preset fails to write is noticed even where 0.0 is expected.
      data.SetFloat(Id(e + s.metalness), 0.7);
      data.SetFloat(Id(e + s.transmission), 0.7);
      data.SetFloat(Id(e + s.subsurface), 0.7);
      // Seeded with the opposite of the expected flag, for the same reason: the check passes only
      // if the preset really wrote it.
      data.SetBool(Id(e + s.thinWalled), !c.thinWalled);
      data.SetFloat(Id(e + s.base), 0.3);
      data.SetFloat(Id(e + s.specular), 0.3);
      SetByUser(node, Id(e + "material_type"), GeData(c.type));
      EXPECT_DOUBLE_EQ(data.GetFloat(Id(e + s.metalness)), c.metalness) << s.entry << " " << c.type;
      EXPECT_DOUBLE_EQ(data.GetFloat(Id(e + s.transmission)), c.transmission) << s.entry << " " << c.type;
      EXPECT_DOUBLE_EQ(data.GetFloat(Id(e + s.subsurface)), c.subsurface) << s.entry << " " << c.type;
      EXPECT_EQ(data.GetBool(Id(e + s.thinWalled)), c.thinWalled) << s.entry << " " << c.type;
      EXPECT_DOUBLE_EQ(data.GetFloat(Id(e + s.base)), c.weights) << s.entry << " " << c.type;
      EXPECT_DOUBLE_EQ(data.GetFloat(Id(e + s.specular)), c.weights) << s.entry << " " << c.type;
      EXPECT_EQ(data.GetInt32(Id(e + "material_type")), c.type) << "the type stays chosen";
    }
  }
  // Type 0 writes nothing.
  GvNode* node = Node("standard_surface");
  // The same 0.7 seed serves the other way round here: it has to survive, where types 1 and 3 to 6
  // would have set it to 0.0.
  Data(node).SetFloat(Id("standard_surface.metalness"), 0.7);
  SetByUser(node, Id("standard_surface.material_type"), GeData(Int32(0)));
  EXPECT_DOUBLE_EQ(Data(node).GetFloat(Id("standard_surface.metalness")), 0.7);
}

// The metal preset's ids differ between the shaders: standard_surface's is not its name's hash.
TEST_F(Commands, MetalPresetWritesReflectivityAndEdgeTintOnceAndTurnsMetallic) {
  // The preset is held as an id and not as a name, since one of the two cannot be derived by
  // hashing.
  struct Shader {
    const char* entry;
    Int32 preset;
    const char* metalness;
  };
  const Shader shaders[] = {{"standard_surface", 149194510, "metalness"},
                            {"openpbr_surface", Id("openpbr_surface.metal_presets"), "base_metalness"}};
  for (const Shader& s : shaders) {
    const std::string e = std::string(s.entry) + ".";
    GvNode* node = Node(s.entry);
    // Starting from no metalness lets the later check for 1.0 prove that the preset raised it.
    Data(node).SetFloat(Id(e + s.metalness), 0.0);
    SetByUser(node, s.preset, GeData(Int32(3)));  // gold
    // The expected colours are written to four decimals, so the tolerance is half a unit of the
    // fourth: 0.94424 would still match 0.9442.
    ExpectNear(Data(node).GetVector(Id(e + "base_color")), Vector(0.9442, 0.7757, 0.3735), 5e-5, s.entry);
    ExpectNear(Data(node).GetVector(Id(e + "specular_color")), Vector(0.9978, 0.9811, 0.7513), 5e-5, s.entry);
    EXPECT_DOUBLE_EQ(Data(node).GetFloat(Id(e + s.metalness)), 1.0) << s.entry;
    EXPECT_EQ(Data(node).GetInt32(s.preset), 0) << "one-shot: choosing it again runs again";

    // A metalness of 0.4 is enough to count as metallic. The gold preset went from 0.0 to 1.0, but
    // silver must not lift 0.4 to 1.0.
    Data(node).SetFloat(Id(e + s.metalness), 0.4);
    SetByUser(node, s.preset, GeData(Int32(10)));  // silver
    EXPECT_DOUBLE_EQ(Data(node).GetFloat(Id(e + s.metalness)), 0.4) << "a metallic node keeps its metalness";

    // Outside the table there is no finite edge tint: the preset only resets.
    const Vector before = Data(node).GetVector(Id(e + "base_color"));
    // The colour before this choice is silver's, so an entry outside the table that wrote black or
    // some default would show up as a difference.
    SetByUser(node, s.preset, GeData(Int32(12)));
    EXPECT_EQ(Data(node).GetVector(Id(e + "base_color")), before) << s.entry;
    EXPECT_EQ(Data(node).GetInt32(s.preset), 0) << s.entry;
  }
}

TEST_F(Commands, SubsurfacePresetsWriteTheirLookOnce) {
  GvNode* standard = Node("standard_surface");
  BaseContainer& sd = Data(standard);
  const Int32 sssPreset = Id("standard_surface.sss_presets");
  const Int32 radius = Id("standard_surface.subsurface_radius"), color = Id("standard_surface.subsurface_color");
  // Switched on beforehand so that the check below proves the preset turns it off; a uniform
  // radius would not fit the three different radii it writes.
  sd.SetBool(Id("standard_surface.uniform_sss_radius"), true);
  SetByUser(standard, sssPreset, GeData(Int32(1)));
  ExpectNear(sd.GetVector(radius), Vector(1.161, 0.388, 0.175), 1e-12, "radius");
  ExpectNear(sd.GetVector(color), Vector(0.43, 0.21, 0.17), 1e-12, "colour");
  EXPECT_FALSE(sd.GetBool(Id("standard_surface.uniform_sss_radius")));
  EXPECT_EQ(sd.GetInt32(sssPreset), 0);
  // Outside the table the node's own look is written back.
  sd.SetVector(radius, Vector(2, 3, 4));
  // These values differ from those of preset 1 written above, so keeping the node's own look
  // cannot be confused with applying that preset again.
  sd.SetVector(color, Vector(0.5, 0.6, 0.7));
  SetByUser(standard, sssPreset, GeData(Int32(11)));
  ExpectNear(sd.GetVector(radius), Vector(2, 3, 4), 1e-12, "radius kept");
  ExpectNear(sd.GetVector(color), Vector(0.5, 0.6, 0.7), 1e-12, "colour kept");

  // This shader splits the radius in two: a single number, the largest component, and a scale per
  // channel relative to it. For preset 1 that is 1.161, with 0.388 / 1.161 = 0.3342 for green and
  // 0.175 / 1.161 = 0.1507 for blue.
  GvNode* pbr = Node("openpbr_surface");
  BaseContainer& pd = Data(pbr);
  const Int32 pbrPreset = Id("openpbr_surface.subsurface_presets");
  SetByUser(pbr, pbrPreset, GeData(Int32(1)));
  EXPECT_DOUBLE_EQ(pd.GetFloat(Id("openpbr_surface.subsurface_radius")), 1.161);
  const Vector scale = pd.GetVector(Id("openpbr_surface.subsurface_radius_scale"));
  // EXPECT_DOUBLE_EQ accepts a distance of four representable values, so an exact 1.0 would pass
  // here too.
  EXPECT_DOUBLE_EQ(scale.x, 0.9999999999999999);
  EXPECT_DOUBLE_EQ(scale.y, 0.3341946597760551);
  EXPECT_DOUBLE_EQ(scale.z, 0.1507321274763135);
  EXPECT_EQ(pd.GetInt32(pbrPreset), 0);
  // Outside the table the two shaders part ways: standard_surface keeps its look, while this one
  // gets zeros for colour, radius and scale.
  SetByUser(pbr, pbrPreset, GeData(Int32(11)));
  EXPECT_EQ(pd.GetVector(Id("openpbr_surface.subsurface_color")), Vector(0.0));
  EXPECT_DOUBLE_EQ(pd.GetFloat(Id("openpbr_surface.subsurface_radius")), 0.0);
  EXPECT_EQ(pd.GetVector(Id("openpbr_surface.subsurface_radius_scale")), Vector(0.0));
}

// ---- layers

// Six values per layer of a layer_rgba node, told apart by layer: input is a colour.
void FillLayers(BaseContainer& data) {
  // Values are computed from the layer number so that LayerAt can recompute them. Layer 3, for
  // example, is off, is named "L3", and has input (3, 3, 3), mix 0.3, operation 3 and alpha
  // operation 13.
  for (Int32 layer = 1; layer <= 8; ++layer) {
    const std::string n = std::to_string(layer);
    // The flag can only tell odd from even, but neighbouring layers always differ in it, so a
    // shift by one position that forgets the flag is seen.
    data.SetBool(ParamIdHash("layer_rgba.enable" + n), layer % 2 == 0);
    data.SetString(ParamIdHash("layer_rgba.name" + n), String(("L" + n).c_str()));
    data.SetVector(ParamIdHash("layer_rgba.input" + n), Vector(layer));
    data.SetFloat(ParamIdHash("layer_rgba.mix" + n), layer / 10.0);
    data.SetInt32(ParamIdHash("layer_rgba.operation" + n), layer);
    // The offset of 10 keeps the alpha operation from matching if it were mixed up with the plain
    // operation.
    data.SetInt32(ParamIdHash("layer_rgba.alpha_operation" + n), 10 + layer);
  }
}

// The layer a position holds, read back from its name.
std::string LayerAt(const BaseContainer& data, Int32 position) {
  // Here n is the position being read, while the number taken from the name is the layer expected
  // to have moved there. The two differ after a move.
  const std::string n = std::to_string(position);
  const std::string name = StringToStdString(data.GetString(ParamIdHash("layer_rgba.name" + n)));
  // Dropping the leading "L" leaves the number. A position without a name makes substr or stoi
  // throw, so the node must have been filled by FillLayers first.
  const Int32 layer = std::stoi(name.substr(1));
  // Comparing floats exactly works because both sides come from the same division, and moving a
  // value does not recompute it.
  const bool whole = data.GetBool(ParamIdHash("layer_rgba.enable" + n)) == (layer % 2 == 0) &&
                     data.GetVector(ParamIdHash("layer_rgba.input" + n)) == Vector(layer) &&
                     data.GetFloat(ParamIdHash("layer_rgba.mix" + n)) == layer / 10.0 &&
                     data.GetInt32(ParamIdHash("layer_rgba.operation" + n)) == layer &&
                     data.GetInt32(ParamIdHash("layer_rgba.alpha_operation" + n)) == 10 + layer;
  // If position 2 carries the name "L3" but still has the input of layer 2, the result is "L3
  // (torn)", which matches no expected order. Callers can therefore check whole layers by
  // comparing names.
  return whole ? name : name + " (torn)";
}

TEST_F(Commands, MovingALayerShiftsTheLayersBetweenWithAllTheirParametersAndLinks) {
  struct Case {
    Int32 from, to;
    std::vector<std::string> order;
  };
  // The rows cover both directions. Moving 2 to 5 pulls layers 3, 4 and 5 one place up, and moving
  // 7 to 1 pushes layers 1 to 6 one place down; layers outside the range stay put.
  const Case cases[] = {
      {2, 5, {"L1", "L3", "L4", "L5", "L2", "L6", "L7", "L8"}},
      {7, 1, {"L7", "L1", "L2", "L3", "L4", "L5", "L6", "L8"}},
  };
  for (const Case& c : cases) {
    GvNode* layers = Node("layer_rgba");
    FillLayers(Data(layers));
    GvNode* flat = Node("flat");
    // Linked to the layer that moves, so that the check at the end can tell whether connections
    // travel along with stored values.
    Connect(flat, layers, Id("layer_rgba.input" + std::to_string(c.from)));
    hosttest::ResetUserInterface();
    // The answer has to be scripted before the press, because the press opens the menu and needs
    // the choice at once. Menu ids are 2000 plus the target layer, so 2005 means layer 5.
    hosttest::ScriptPopupAnswer(2000 + c.to);
    // The move buttons have consecutive ids starting with layer 1 at 44508, so layer 2 is 44509.
    Press(layers, 44508 + c.from - 1);
    std::vector<std::string> order;
    for (Int32 position = 1; position <= 8; ++position) order.push_back(LayerAt(Data(layers), position));
    EXPECT_EQ(order, c.order) << c.from << " to " << c.to;
    GvNode* source = nullptr;
    GvPort* port = nullptr;
    // Looked up at the destination: in the first case the flat node was linked to input2 and must
    // now feed input5.
    OstrelShaderNetwork::GetGvInputSource(layers, Id("layer_rgba.input" + std::to_string(c.to)), source, port);
    EXPECT_EQ(source, flat) << "the link moves with its layer";
  }
}

TEST_F(Commands, LayerMenuListsTheOtherLayersAndCancellingChangesNothing) {
  GvNode* layers = Node("layer_rgba");
  FillLayers(Data(layers));
  hosttest::ResetUserInterface();
  Press(layers, 44508 + 2);  // move of layer 3, menu dismissed
  const auto popups = hosttest::Popups();
  // A fatal check, because the first popup is indexed right after it.
  ASSERT_EQ(popups.size(), 1u);
  std::vector<Int32> ids;
  for (Int index = 0; index < popups[0].menu.GetCount(); ++index) ids.push_back(popups[0].menu.GetIndexId(index));
  // The menu runs from the last layer to the first and leaves out 2003, the layer being moved, so
  // a layer cannot be moved onto itself.
  EXPECT_EQ(ids, (std::vector<Int32>{2008, 2007, 2006, 2005, 2004, 2002, 2001}));
  EXPECT_EQ(popups[0].menu.GetString(2004), String("layer 4"));
  // Reading whole layers also catches a half-done move that changed values but not names.
  for (Int32 position = 1; position <= 8; ++position)
    EXPECT_EQ(LayerAt(Data(layers), position), "L" + std::to_string(position));
}

TEST_F(Commands, SwappingLayerInputsExchangesOnlyTheInputs) {
  GvNode* layers = Node("layer_float");
  BaseContainer& data = Data(layers);
  // Layers 1 and 4 are the pair to be swapped. Their mixes and names are filled as controls, since
  // a swap of whole layers would carry them along.
  for (Int32 layer : {1, 4}) {
    const std::string n = std::to_string(layer);
    data.SetFloat(Id("layer_float.input" + n), layer);
    data.SetFloat(Id("layer_float.mix" + n), layer / 10.0);
    data.SetString(Id("layer_float.name" + n), String(("L" + n).c_str()));
  }
  GvNode* flat = Node("flat");
  Connect(flat, layers, Id("layer_float.input1"));
  hosttest::ResetUserInterface();
  // Swap menus use the same numbering as move menus, so this answer picks layer 4.
  hosttest::ScriptPopupAnswer(2004);
  Press(layers, 44600);  // input swap of layer 1
  // The stored inputs were 1.0 and 4.0 and must have changed places, while mix1 stays 0.1 and
  // name4 stays "L4".
  EXPECT_DOUBLE_EQ(data.GetFloat(Id("layer_float.input1")), 4.0);
  EXPECT_DOUBLE_EQ(data.GetFloat(Id("layer_float.input4")), 1.0);
  EXPECT_DOUBLE_EQ(data.GetFloat(Id("layer_float.mix1")), 0.1);
  EXPECT_EQ(data.GetString(Id("layer_float.name4")), String("L4"));
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  // The link was made to input1, so finding it at input4 shows that a swap exchanges connections
  // as well as stored values.
  OstrelShaderNetwork::GetGvInputSource(layers, Id("layer_float.input4"), source, port);
  EXPECT_EQ(source, flat);
}

TEST_F(Commands, ConnectingALayerInputSwitchesItsLayerOn) {
  struct Case {
    const char* entry;
    const char* input;
    const char* enabled;  // nullptr: nothing is switched on
  };
  // The input name is accepted with a small or a capital first letter. A parameter of a layer that
  // is not its input, such as mix5, switches nothing on and is reported on the console.
  const Case cases[] = {
      {"layer_rgba", "input5", "layer_rgba.enable5"},
      {"layer_rgba", "Input5", "layer_rgba.enable5"},
      {"layer_shader", "input8", "layer_shader.enable8"},
      {"layer_rgba", "mix5", nullptr},
      {"flat", "input5", nullptr},  // not a layer shader: no key to write under
  };
  for (const Case& c : cases) {
    GvNode* node = Node(c.entry);
    // Taken by value, so it keeps the state before the call and can be compared with the node's
    // live container afterwards.
    const BaseContainer before = Data(node);
    // Emptied per case so that a message found below must come from this call.
    hosttest::ClearConsole();
    OstrelGvShaderNode wrapper(node);
    // Called directly, without making a link, so the test covers the handler's own reading of the
    // parameter name.
    EnableLayerOfInput(wrapper, OstrelShaderParam(c.input));
    if (c.enabled) {
      EXPECT_TRUE(Data(node).GetBool(Id(c.enabled))) << c.input;
    } else {
      EXPECT_TRUE(Data(node) == before) << c.entry << " " << c.input << " changes nothing";
    }
    if (std::string(c.input) == "mix5") {
      const auto lines = hosttest::ConsoleLines();
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Failed to enable layer_rgba layer, invalid input parameter: mix5") != std::string::npos;
      }));
    }
  }
}

// ---- image file commands

TEST_F(Commands, TimingCalculateFindsTheSequenceOnDisk) {
  // Forty-eight consecutive frames. Naming any one of them is meant to give the range of the whole
  // set, hence 1001 to 1048 in the first case.
  for (int frame = 1001; frame <= 1048; ++frame) folders.AddFile("seq/tex." + std::to_string(frame) + ".png", "x");
  struct Case {
    std::string file;
    Int32 from, to;
  };
  // The results tell two kinds of failure apart: -1 for a recognised pattern that matches no file,
  // and 0 for a name without a frame number or an empty one.
  const Case cases[] = {
      {folders.Path("seq/tex.1001.png"), 1001, 1048},
      {folders.Path("seq/tex.####.exr"), -1, -1},  // a pattern without files
      {folders.Path("seq/tex.png"), 0, 0},         // no frame number
      {"", 0, 0},
  };
  GvNode* image = Node("image");
  for (const Case& c : cases) {
    // No case expects 7, so a start frame that the command leaves unwritten is noticed.
    Data(image).SetInt32(Id("image.timing_from"), 7);
    Data(image).SetFilename(Id("image.filename"), Filename(c.file.c_str()));
    Press(image, 577785771);
    EXPECT_EQ(Data(image).GetInt32(Id("image.timing_from")), c.from) << c.file;
    EXPECT_EQ(Data(image).GetInt32(Id("image.timing_to")), c.to) << c.file;
  }
}

// Reload flushes the texture cache and, where the render settings make .tx files, deletes the
// .tx file made from the node's file so that it is made again.
TEST_F(Commands, ReloadDeletesTheTxFileOnlyWhereThePlugInMakesThem) {
  // The expectation depends on the render setting and on which file the node names, so a row
  // varies both.
  struct Case {
    Int32 txMode;
    const char* nodeFile;
    bool txKept;
  };
  const Case cases[] = {
      {1, "wood.png", false},
      {2, "wood.png", false},
      {0, "wood.png", true},
      {1, "wood.tx", true},  // the node reads the .tx itself: nothing would make it again
  };
  GvNode* image = Node("image");
  for (const Case& c : cases) {
    // Both files are made again for each case, because an earlier one may have deleted the .tx
    // file.
    folders.AddFile("tx/wood.png", "x");
    const std::string tx = folders.AddFile("tx/wood.tx", "x");
    GetVideoPostContainer(kRendererVideoPostId, doc, true)->SetInt32(RS_TEXTURE_MODE, c.txMode);
    Data(image).SetFilename(Id("image.filename"), Filename(folders.Path(std::string("tx/") + c.nodeFile).c_str()));
    // Clears what earlier cases left behind, so the dialogs counted below belong to this press.
    hosttest::ResetUserInterface();
    Press(image, 1220773139);
    EXPECT_EQ(std::filesystem::exists(tx), c.txKept) << "mode " << c.txMode << ", " << c.nodeFile;
    EXPECT_TRUE(hosttest::Dialogs().empty()) << "the flush succeeded";
  }
}

// ---- AOV-write shaders

std::vector<std::string> AovObjects(BaseObject* driver) {
  // Lists the direct children of the driver in sibling order as "name:type", so one comparison
  // covers the number of AOV objects, their names and their types. A driver without children gives
  // an empty list.
  std::vector<std::string> names;
  for (BaseObject* aov = driver->GetDown(); aov; aov = aov->GetNext())
    names.push_back(StringToStdString(aov->GetName()) + ":" +
                    std::to_string(aov->GetDataInstance()->GetInt32(AOV_OBJECT_TYPE)));
  return names;
}

TEST_F(Commands, AnAovWriteNodeHasItsAovObjectWhichFollowsItsName) {
  // The object types have to be registered before Alloc can make a driver of that type.
  HostTestRegisterForProcess([] { return RegisterDriver() && RegisterAovObject(); });
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  ASSERT_NE(driver, nullptr);
  // From here on the document owns the driver, so the test does not free it.
  doc->InsertObject(driver, nullptr, nullptr);
  GvNode* writer = Node("aov_write_rgb");
  const Int32 aovName = Id("aov_write_rgb.aov_name");
  Data(writer).SetString(aovName, String("mask"));
  OstrelGvShaderNode wrapper(writer);
  // Called twice on purpose: the second call must find the existing "mask" object and not add
  // another.
  RegisterAovWriteShaderAov(wrapper);
  RegisterAovWriteShaderAov(wrapper);
  EXPECT_EQ(AovObjects(driver), std::vector<std::string>{"mask:5"}) << "registered once, of the shader's type";
  EXPECT_TRUE(Data(writer).GetString(9998).IsEmpty()) << "registering is no rename";

  // Entry 9998 is where the rename looks for the old name. With "mask" stored there, the edit to
  // "matte" renames the existing object instead of adding a second one, and then stores "matte"
  // for the next edit.
  Data(writer).SetString(9998, String("mask"));
  SetByUser(writer, aovName, GeData(String("matte")));
  EXPECT_EQ(AovObjects(driver), std::vector<std::string>{"matte:5"}) << "the unused old name is renamed";
  EXPECT_EQ(Data(writer).GetString(9998), String("matte"));

  // Renaming the object by hand makes a repeated command visible: had setting "matte" again done
  // any work, the list would show a "matte" object.
  driver->GetDown()->SetName(String("kept"));
  SetByUser(writer, aovName, GeData(String("matte")));
  EXPECT_EQ(AovObjects(driver), std::vector<std::string>{"kept:5"}) << "an unchanged name does nothing";
}

// ---- colour correction and automatic colour space

GvNode* SourceOf(GvNode* node, Int32 input) {
  // Starts as null so that a lookup without a result does not leave an uninitialised pointer. The
  // port is required by the call but of no interest to the callers.
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  OstrelShaderNetwork::GetGvInputSource(node, input, source, port);
  return source;
}

TEST_F(Commands, AColourCorrectInsertedAfterAnImageTakesOverItsLinksAndGivesThemBack) {
  GvNode* image = Node("image");
  GvNode* surface = Node("standard_surface");
  GvNode* flat = Node("flat");
  const Int32 baseColor = Id("standard_surface.base_color"), flatColor = Id("flat.color");
  // The image gets three consumers: two node inputs and the shader port of the root. The root is
  // reached through separate calls, so it needs its own check.
  Connect(image, surface, baseColor);
  Connect(image, flat, flatColor);
  OstrelShaderNetwork::ConnectToGvRoot(image, 0, OSTREL_ROOT_PORT_SHADER);
  const Int32 link = Id("image.color_correct_link");

  Press(image, 56331662);
  // The new node is found by walking back from the surface, which shows that it sits in the chain
  // and not merely in the graph.
  GvNode* correct = SourceOf(surface, baseColor);
  ASSERT_NE(correct, nullptr);
  // Getting the image here would mean that nothing was inserted; the checks below would then
  // describe the wrong node, so the test stops.
  ASSERT_NE(correct, image);
  EXPECT_EQ(OstrelGvShaderNode(correct).GetTypeId(), Id("color_correct"));
  EXPECT_EQ(correct->GetName(), String("color_correct"));
  EXPECT_EQ(SourceOf(flat, flatColor), correct);
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootInputNode(master, OSTREL_ROOT_PORT_SHADER), correct);
  EXPECT_EQ(SourceOf(correct, Id("color_correct.input")), image);
  // The image also records the node in its link parameter, which has to be kept in step with the
  // actual connections.
  EXPECT_EQ(Data(image).GetLink(link, doc), correct);
  OstrelGvShaderNode wrapper(image);
  EXPECT_EQ(FindColorCorrectAfter(wrapper).node != nullptr, true);

  // Removing deletes the inserted node, so the pointer correct must not be used after this press.
  Press(image, 1123366829);
  EXPECT_EQ(SourceOf(surface, baseColor), image);
  EXPECT_EQ(SourceOf(flat, flatColor), image);
  EXPECT_EQ(OstrelShaderNetwork::GetGvRootInputNode(master, OSTREL_ROOT_PORT_SHADER), image);
  EXPECT_EQ(Data(image).GetLink(link, doc), nullptr);
  EXPECT_EQ(FindColorCorrectAfter(wrapper).node, nullptr) << "the colour-correct node is gone";

  // Removing when nothing follows only clears the record.
  Data(image).SetLink(link, flat);
  // The record now names flat, which is no colour-correct node. The command must clear it without
  // deleting flat or cutting its link from the image, as the last check shows.
  Press(image, 1123366829);
  EXPECT_EQ(Data(image).GetLink(link, doc), nullptr);
  EXPECT_EQ(SourceOf(flat, flatColor), image);
}

TEST_F(Commands, AnAutoImageFeedingADataInputReadsRaw) {
  struct Case {
    const char* colorSpace;
    const char* consumer;  // nullptr: the material's root
    Int32 input;
    const char* expected;
  };
  // Colour inputs keep "auto", while number inputs, undescribed inputs and displacement turn it
  // into "raw". The last row shows that a colour space chosen explicitly is never overridden, even
  // on an input that would otherwise get "raw".
  const Case cases[] = {
      {"auto", "standard_surface", Id("standard_surface.base_color"), "auto"},
      {"auto", "standard_surface", Id("standard_surface.specular_roughness"), "raw"},
      {"auto", "normal_map", 424242, "raw"},  // an input the renderer does not describe
      {"auto", nullptr, OSTREL_ROOT_PORT_DISPLACEMENT, "raw"},
      {"auto", nullptr, OSTREL_ROOT_PORT_SHADER, "auto"},
      {"sRGB", "standard_surface", Id("standard_surface.specular_roughness"), "sRGB"},
  };
  const Int32 colorSpace = Id("image.color_space");
  for (const Case& c : cases) {
    GvNode* image = Node("image");
    Data(image).SetString(colorSpace, String(c.colorSpace));
    GvNode* consumer = c.consumer ? Node(c.consumer) : master->GetRoot();
    OstrelGvShaderNode imageNode(image), consumerNode(consumer);
    // The handler is given both ends of the connection directly and no link is made, which allows
    // an input id that the renderer does not know.
    OnImageOutputConnected(imageNode, ShaderParamTable::OUTPUT, consumerNode, OstrelShaderParam(c.input));
    EXPECT_EQ(Data(image).GetString(colorSpace), String(c.expected))
        << c.colorSpace << " into " << (c.consumer ? c.consumer : "root") << " " << c.input;
  }
  // Another output of the image leaves the colour space alone.
  GvNode* image = Node("image");
  Data(image).SetString(colorSpace, String("auto"));
  GvNode* surface = Node("standard_surface");
  OstrelGvShaderNode imageNode(image), surfaceNode(surface);
  // The same roughness input gave "raw" above, so the different output is the one thing that can
  // explain the unchanged "auto".
  OnImageOutputConnected(imageNode, ShaderParamTable::OUTPUT_A, surfaceNode, ShaderParamTable::standard_surface::SPECULAR_ROUGHNESS);
  EXPECT_EQ(Data(image).GetString(colorSpace), String("auto"));
}

// ---- channel menus

// A menu as text: "id:text" per item, "-" per separator, "[title: ...]" per submenu.
std::string MenuText(const BaseContainer& menu) {
  // Submenus are handled by recursion, so nested menus come out in brackets within a single line
  // that can be compared as a string.
  std::string text;
  for (Int index = 0; index < menu.GetCount(); ++index) {
    const Int32 id = menu.GetIndexId(index);
    const GeData* data = menu.GetIndexData(index);
    if (!text.empty()) text += " ";
    if (data->GetType() == DA_CONTAINER) {
      const BaseContainer& sub = *data->GetContainer();
      text += std::to_string(id) + ":[" + StringToStdString(sub.GetString(1)) + ":";
      // In a submenu, id 1 holds the title. It is already printed above, so it is filtered out
      // here or it would appear again as an item. InsData appends without replacing, which keeps
      // several separators that share id 0.
      BaseContainer items;
      for (Int i = 0; i < sub.GetCount(); ++i)
        if (sub.GetIndexId(i) != 1) items.InsData(sub.GetIndexId(i), *sub.GetIndexData(i));
      text += MenuText(items) + "]";
    } else if (id == 0) {
      text += "-";
    } else {
      text += std::to_string(id) + ":" + StringToStdString(data->GetString());
    }
  }
  return text;
}

TEST_F(Commands, VolumeChannelMenusPutThePreferredGridsFirst) {
  std::map<Int32, std::string> names;
  const std::string density = MenuText(VolumeGridMenu({"density", "smoke"}, names));
  // Ids follow the displayed order, after the preferred grids were moved to the front:
  // TurbulenceFD shows density and smoke as 900013 and 900014, ahead of burn. Submenus and "none"
  // are numbered after the last grid.
  EXPECT_EQ(density,
            "900026:[Pyro:900000:density - 900001:color 900002:temperature 900003:fuel 900004:velocity 900005:pressure "
            "900006:divergence] "
            "900027:[ExplosiaFX:900007:smoke - 900008:color 900009:fire 900010:temperature 900011:uv 900012:velocity] "
            "900028:[TurbulenceFD:900013:density 900014:smoke - 900015:burn 900016:fire 900017:fuel 900018:solid "
            "900019:temperature 900020:velocity] "
            "900029:[FumeFX:900021:smoke - 900022:color 900023:fire 900024:fuel 900025:temperature] - 900030:none");
  names.clear();
  const std::string scatter = MenuText(VolumeGridMenu({}, names));
  // The first and the last separator being at the same place means there is at most one, the one
  // before "none".
  EXPECT_EQ(scatter.find(" - "), scatter.rfind(" - ")) << "no separators inside the submenus: " << scatter;

  GvNode* volume = Node("standard_volume");
  const Int32 channel = Id("standard_volume.density_channel");
  struct Case {
    Int32 answer;  // 0: dismissed
    const char* expected;
  };
  // The cases share one node and build on each other: dismissing the menu keeps the "smoke" chosen
  // before it, and "none" then clears the channel.
  const Case cases[] = {{900014, "smoke"}, {0, "smoke"}, {900030, ""}, {900002, "temperature"}};
  for (const Case& c : cases) {
    hosttest::ResetUserInterface();
    if (c.answer) hosttest::ScriptPopupAnswer(c.answer);
    Press(volume, 443093832);
    EXPECT_EQ(Data(volume).GetString(channel), String(c.expected)) << c.answer;
  }
  hosttest::ResetUserInterface();
  // The same id can mean another grid in another menu, because numbering follows the preferred
  // order. Here Pyro's first entry is still density.
  hosttest::ScriptPopupAnswer(900000);
  Press(volume, 1597908481);  // emission: "fire" and "heat" preferred, so Pyro has none first
  EXPECT_EQ(Data(volume).GetString(Id("standard_volume.emission_channel")), String("density"));
}

TEST_F(Commands, UserDataAttributeMenusFollowTheShadersKind) {
  struct Case {
    const char* entry;
    Int32 button;
    Int32 answer;
    const char* expected;
  };
  // What is stored is not always what the menu shows: 900211 reads "temperature" but writes
  // "xp_temperature", and 900001 reads "Clone index (MoGraph)" but writes "index".
  const Case cases[] = {
      {"user_data_rgb", 131421560, 900000, "display_color"},
      {"user_data_rgba", 127406285, 900105, "angularvelocity"},
      {"user_data_float", 993118589, 900211, "xp_temperature"},
      {"user_data_int", 1038749102, 900001, "index"},
      {"user_data_float", 993118589, 0, ""},  // dismissed
  };
  for (const Case& c : cases) {
    // A new node per case matters for the dismissed one, which expects an empty attribute although
    // an earlier case wrote one for the same shader.
    GvNode* node = Node(c.entry);
    hosttest::ResetUserInterface();
    if (c.answer) hosttest::ScriptPopupAnswer(c.answer);
    Press(node, c.button);
    EXPECT_EQ(Data(node).GetString(Id(std::string(c.entry) + ".attribute")), String(c.expected)) << c.entry;
  }
  GvNode* scalar = Node("user_data_float");
  hosttest::ResetUserInterface();
  Press(scalar, 993118589);
  ASSERT_EQ(hosttest::Popups().size(), 1u);
  // Here ids belong to the attributes and not to positions, so the list has gaps where an
  // attribute does not suit a float: 900105, offered to user_data_rgba above, is absent.
  EXPECT_EQ(MenuText(hosttest::Popups()[0].menu),
            "900001:Clone index (MoGraph) "
            "900099:[Particles:900101:age 900102:lifetime 900103:distance] "
            "900199:[X-Particles:900201:transparency 900203:age 900204:life 900205:mass 900206:speed 900207:id "
            "900208:density 900210:distance 900211:temperature 900212:fuel 900213:fire 900214:smoke]");

  // A node of another type has no attribute: no menu, nothing written.
  GvNode* flat = Node("flat");
  const BaseContainer before = Data(flat);
  hosttest::ResetUserInterface();
  OstrelGvShaderNode wrapper(flat);
  // Called directly because a flat node has no such button. It has to give up before opening a
  // menu, not after the choice.
  ChooseUserDataAttribute(wrapper);
  EXPECT_TRUE(hosttest::Popups().empty());
  EXPECT_TRUE(Data(flat) == before);
}

}  // namespace

}  // namespace shader_node_commands_test
