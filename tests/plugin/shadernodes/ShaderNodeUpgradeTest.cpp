// Upgrade on read: a stored node (its type and a few values) read at a file level, and what
// its container holds afterwards.
#include "ShaderGraphNodeFixture.h"

#include <utility>
#include <vector>

#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/util/ids/PluginIds.h"

namespace shader_node_upgrade_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Upgrade = ShaderGraphNodeTest;

using Values = std::vector<std::pair<Int32, GeData>>;

// before is what the file stored besides the type. after lists only the values to check, so other
// values an upgrade writes go unnoticed; a GeData without a value means that nothing may be stored
// under that id.
struct Case {
  Int32 level;
  const char* shader;
  Values before;
  Values after;
  const char* shaderAfter = nullptr;  // when the step replaces the shader
};

// In the cases below mode 1 goes with a stored vector, which is kept as the colour, and mode 2
// with a stored float, which is spread over all three components: 0.25 becomes Vector(0.25).
GeData VColor(Int32 mode, const Vector& color) {
  OstrelVColorData value;
  value.mode = mode;
  value.color = color;
  return GeData(kVertexColorDataTypeId, value);
}

// The level decides which steps a node passes through, so several shaders appear on both sides of
// a limit. The add shader's vector is wrapped at level 1000006 and left alone at 1000007, while
// flakes changes at 1000108 but no longer at 1000166.
TEST_F(Upgrade, StepsRewriteStoredValuesFromTheFilesLevelOn) {
  const Vector rgb(0.1, 0.2, 0.3);
  // Some rows carry arithmetic. A flakes value of 0.25 becomes its reciprocal 4.0, and 0.0, which
  // has none, becomes 10.0. Fog lengths grow a hundredfold, from 2.0 to 200.0. For normal_map, the
  // flag 1025314219 alone gives 2 and together with 1025302235 gives 3. An empty image path stays
  // a String, whereas a filled one turns into a Filename. An aov_write_rgb name is copied to 9998
  // at level 1000131, but a value already stored there is kept at 1000139.
  const std::vector<Case> cases = {
      {1000001, "image", {{1737748425, GeData(String("/t/a.png"))}}, {{1737748425, GeData(Filename("/t/a.png"))}}},
      {1000001, "image", {{1737748425, GeData(String())}}, {{1737748425, GeData(String())}}},
      {1000005, "layer_color", {{1368714047, GeData(Int32(6))}, {1368714047 - 39135393, GeData(Int32(5))}},
       {{1368714047, GeData(Int32(17))}, {1368714047 - 39135393, GeData(Int32(5))}}},
      {1000006, "add", {{Id("add.input1"), GeData(rgb)}}, {{Id("add.input1"), VColor(1, rgb)}}},
      {1000006, "atan", {{Id("atan.y"), GeData(rgb)}}, {{Id("atan.y"), VColor(1, rgb)}, {Id("atan.x"), VColor(1, Vector())}}},
      {1000007, "add", {{Id("add.input1"), GeData(rgb)}}, {{Id("add.input1"), GeData(rgb)}}},
      {1000008, "standard", {{473414940, GeData(String())}}, {{473414940, GeData(String("direct_sss"))},
                                                               {1869127149, GeData(String("indirect_sss"))}}},
      {1000008, "skin", {{1012616128, GeData(String("mine"))}}, {{1012616128, GeData(String("mine"))},
                                                                 {954289609, GeData(String("indirect_sss"))}}},
      {1000014, "fog", {{745456250, GeData(2.0)}, {256940455, GeData(Vector(1, 2, 3))}},
       {{745456250, GeData(200.0)}, {826525480, GeData(0.0)}, {256940455, GeData(Vector(100, 200, 300))}}},
      {1000020, "layer", {}, {{1838772901, GeData(true)}, {1838772901 - 7 * 1089, GeData(true)}}},
      {1000099, "state_float", {{1730676143, GeData(Int32(2))}}, {{1730676143, GeData(Int32(4))}}},
      {1000099, "state_float", {{1730676143, GeData(Int32(8))}}, {{1730676143, GeData(Int32(9))}}},
      {1000099, "state_float", {{1730676143, GeData(Int32(9))}}, {{1730676143, GeData(Int32(9))}}},
      {1000099, "state_int", {{1779117084, GeData(Int32(5))}}, {{1779117084, GeData(Int32(3))}}},
      {1000099, "state_vector", {{623926196, GeData(Int32(11))}}, {{623926196, GeData(Int32(11))}}},
      {1000099, "gobo", {{502990508, GeData(2.0)}, {1330447143, GeData(Int32(3))}},
       {{1175147445, GeData(2.0)}, {1655000280, GeData(Int32(3))}}},
      {1000099, "atmosphere_volume", {{1566195388, GeData(Int32(3))}}, {{197575784, GeData(3.0)}}},
      {1000099, "noise", {}, {{714613506, GeData(Vector(1.0))}}},
      // color_correct: floats before 1000100, RGB vectors from 1000101 to 1000105, nothing in between.
      {1000090, "color_correct", {{1481060236, GeData(0.25)}}, {{1481060236, VColor(2, Vector(0.25))}}},
      {1000103, "color_correct", {{1481060236, GeData(rgb)}}, {{1481060236, VColor(1, rgb)}}},
      {1000100, "color_correct", {{1481060236, GeData(0.25)}}, {{1481060236, GeData(0.25)}}},
      {1000106, "color_correct", {{1481060236, GeData(rgb)}}, {{1481060236, GeData(rgb)}}},
      // Those levels stored the RGB vectors on nodes of every kind.
      {1000103, "image", {{1481060236, GeData(rgb)}}, {{1481060236, VColor(1, rgb)}}},
      // Replaced shaders go on as their new kind: no later step names mix_rgba.
      {1000050, "mix", {{1174295714, GeData(rgb)}, {1174295715, GeData(0.5)}, {942687953, GeData(0.75)}},
       {{Id("mix_rgba.input1"), GeData(rgb)}, {Id("mix_rgba.input2"), GeData(0.5)}, {Id("mix_rgba.mix"), GeData(0.75)}},
       "mix_rgba"},
      {1000100, "ray_switch", {}, {}, "ray_switch_shader"},
      // switch input i goes to switch_rgba input i, as the stored files of this level are read.
      {1000100, "switch", {{623110371, GeData(Int32(4))}, {Id("switch.input1"), GeData(rgb)}, {Id("switch.input20"), GeData(Vector(1.0))}},
       {{1191280648, GeData(Int32(4))}, {Id("switch_rgba.input1"), GeData(rgb)}, {Id("switch_rgba.input20"), GeData(Vector(1.0))},
        {Id("switch_rgba.input2"), GeData(Vector())}},
       "switch_rgba"},
      {1000101, "image", {{646393555, GeData(true)}, {1820331643, GeData(rgb)}},
       {{1878757686, GeData(true)}, {1758127714, GeData(rgb)}}},
      {1000101, "normal_map",
       {{106512661, GeData(true)}, {106512650, GeData(false)}, {106512645, GeData(true)}, {1025314219, GeData(true)},
        {1025302235, GeData(false)}, {237836319, GeData(rgb)}, {453202402, GeData(Int32(1))}},
       {{2113820040, GeData(false)}, {2113820041, GeData(true)}, {2113820042, GeData(true)}, {2068297611, GeData(Int32(2))},
        {2075543287, GeData(rgb)}, {451179179, GeData(false)}, {974115091, GeData(true)}, {2098661928, GeData(1.0)}}},
      {1000101, "normal_map", {{106512661, GeData(true)}, {1025314219, GeData(true)}, {1025302235, GeData(true)}},
       {{2113820040, GeData(false)}, {2113820041, GeData(false)}, {2113820042, GeData(true)}, {2068297611, GeData(Int32(3))}}},
      {1000108, "flakes", {{1832700847, GeData(0.25)}}, {{1832700847, GeData(4.0)}}},
      {1000108, "flakes", {{1832700847, GeData(0.0)}}, {{1832700847, GeData(10.0)}}},
      {1000124, "standard_surface", {{187686205, GeData(Vector(0.5))}},
       {{187686205, GeData(Vector(0.5))}, {403520543, GeData(0.0)}, {589089308, GeData(0.3)}}},
      {1000124, "standard_surface", {}, {{187686205, GeData(Vector(1.0))}}},
      {1000124, "clamp", {}, {{771344508, GeData(Vector(1.0))}}},
      {1000130, "xparticles", {}, {{9999, GeData(true)}}},
      {1000131, "aov_write_rgb", {{Id("aov_write_rgb.aov_name"), GeData(String("mask"))}}, {{9998, GeData(String("mask"))}}},
      {1000139, "aov_write_rgb", {{Id("aov_write_rgb.aov_name"), GeData(String("mask"))}, {9998, GeData(String("old"))}},
       {{9998, GeData(String("old"))}}},
      {1000142, "mix_shader", {}, {{2035598873, GeData(true)}}},
      {1000155, "standard_volume", {}, {{1318364237, GeData(1.0)}, {446401013, GeData(0.15)}}},
      {1000165, "standard_volume", {}, {{1230317810, GeData(0.5)}}},
      // Nodes of this version pass unchanged.
      {1000166, "flakes", {{1832700847, GeData(0.25)}}, {{1832700847, GeData(0.25)}}},
      {1000167, "standard_volume", {}, {{1318364237, GeData()}}},
  };
  for (const Case& c : cases) {
    // The node begins as a plain flat shader whatever the case is about; its real type arrives
    // with the stored container below.
    GvNode* node = Node("flat");
    BaseContainer stored;
    // The type is stored under 200 along with the values, because the steps that apply to one kind
    // of shader have to recognise it from the container.
    stored.SetInt32(200, Id(c.shader));
    for (const auto& [id, value] : c.before) stored.SetData(id, value);
    // The whole container is replaced, not merged. Defaults written when the node was created
    // would otherwise remain and could satisfy a check that the upgrade itself should satisfy.
    Data(node) = stored;
    // The level is passed in by hand, which lets the current code read the node as though it came
    // from a file of that age. If the read fails, the checks below would say nothing about the
    // upgrade, so the test stops.
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, c.level));
    const std::string label = std::string(c.shader) + " at " + std::to_string(c.level);
    for (const auto& [id, value] : c.after) {
      // The pointer tells a missing entry from one that holds a zero or empty value, which the
      // typed getters would report alike.
      const GeData* found = Data(node).GetDataPointer(id);
      // An expected value of type DA_NIL asks for absence. The last row uses it: a standard_volume
      // read at level 1000167 must not be given the value that the same shader receives at
      // 1000155.
      if (value.GetType() == DA_NIL)
        EXPECT_EQ(found, nullptr) << label << ": " << id;
      else if (!found)
        ADD_FAILURE() << label << ": nothing under " << id;
      else
        EXPECT_EQ(*found, value) << label << ": " << id;
    }
    // The type is checked in every case, so a step that swaps the shader by mistake is caught too.
    // Without a shaderAfter the original type must remain; mix read at 1000050 must end as
    // mix_rgba.
    EXPECT_EQ(Data(node).GetInt32(200), Id(c.shaderAfter ? c.shaderAfter : c.shader)) << label;
  }
}

// The limit lies between levels 1000105 and 1000106: the first loop reads at the last level that
// is marked, and the node after it at the first one that is not.
TEST_F(Upgrade, LegacySurfaceShadersAreMarkedAndCarryTheUpgradeNotes) {
  for (const char* shader : {"standard", "hair", "skin"}) {
    GvNode* node = Node("flat");
    BaseContainer stored;
    stored.SetInt32(200, Id(shader));
    Data(node) = stored;
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, 1000105));
    // The colour is read as a node parameter and not from the container that Data returns, where
    // the notes are kept.
    GeData colour;
    ASSERT_TRUE(node->GetParameter(DescID(GV_NODE_COLOR), colour));
    // The mark is a dark grey with 31 of 255 in each channel, about 0.12.
    EXPECT_EQ(colour.GetVector(), Vector(31.0 / 255.0)) << shader;
    // The id under which a note is stored is also the key for its text, so the same number appears
    // on both sides.
    EXPECT_EQ(Data(node).GetString(2089207683), UpgradeNoteText(2089207683)) << shader;
  }
  GvNode* later = Node("flat");
  BaseContainer stored;
  stored.SetInt32(200, Id("standard"));
  Data(later) = stored;
  ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(later, 1000106));
  // GetString returns an empty string for an id that holds nothing, so this accepts a missing note
  // as well as an empty one.
  EXPECT_EQ(Data(later).GetString(912992304), String());
}

}  // namespace

}  // namespace shader_node_upgrade_test
