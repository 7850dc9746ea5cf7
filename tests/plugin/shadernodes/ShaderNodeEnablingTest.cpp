// Which parameters a renderer shader node greys out, per shader family: each case sets a
// few values (and connects some weights) on a fresh node and asks for one parameter.
#include "ShaderGraphNodeFixture.h"

#include <utility>
#include <vector>

#include "plugin/parameters/RenderFilterType.h"

namespace shader_node_enabling_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Enabling = ShaderGraphNodeTest;

// One row is a node state and one question about it. Rows are independent, so they can be added or
// reordered freely.
struct Case {
  const char* entry;
  std::vector<std::pair<std::string, GeData>> values;  // "<parameter>" of the entry, or "#<id>"
  std::vector<std::string> connected;                  // inputs fed by another node
  std::string parameter;
  bool enabled;
};

// Turns a name from the table into an id. "metalness" of standard_surface is hashed as
// "standard_surface.metalness", while "#322088734" is taken as the number itself, for parameters
// that the table addresses by id.
Int32 ParameterId(const char* entry, const std::string& name) {
  return name[0] == '#' ? std::stoi(name.substr(1)) : ParamIdHash(std::string(entry) + "." + name);
}

TEST_F(Enabling, RulesFollowTheNodesPresentValues) {
  // The type inside the GeData matters as much as the value: switches are stored as bool, weights
  // as floating point and modes as Int32, so each has to be built with the matching constructor.
  const GeData on(true), off(false), one(1.0), zero(0.0), half(0.5);
  // Many rows come in pairs that differ in one value or one connection, so that the difference
  // alone explains the answer. With metalness 1.0, specular_IOR is greyed out, but the same row
  // with metalness connected has it enabled, since the driven value is not known from the stored
  // one. When adding a rule, add both sides of it.
  const std::vector<Case> cases = {
      // Full metalness hides the dielectric lobes, unless the metalness is driven.
      {"standard_surface", {{"metalness", one}}, {}, "specular_IOR", false},
      {"standard_surface", {{"metalness", one}}, {}, "transmission", false},
      {"standard_surface", {{"metalness", one}}, {}, "diffuse_roughness", false},
      {"standard_surface", {{"metalness", one}}, {}, "base", true},
      {"standard_surface", {{"metalness", one}}, {}, "base_color", true},
      {"standard_surface", {{"metalness", one}}, {"metalness"}, "specular_IOR", true},
      {"standard_surface", {{"metalness", one}}, {"metalness"}, "diffuse_roughness", true},
      {"standard_surface", {{"metalness", zero}, {"transmission", one}}, {}, "base", false},
      {"standard_surface", {{"transmission", half}, {"thin_walled", on}}, {}, "transmission_color", true},
      {"standard_surface", {{"transmission", half}, {"thin_walled", on}}, {}, "transmission_depth", false},
      {"standard_surface", {{"transmission", half}, {"thin_walled", off}}, {}, "transmission_depth", true},
      {"standard_surface", {{"subsurface", one}, {"subsurface_type", GeData(Int32(1))}}, {}, "subsurface_anisotropy", true},
      {"standard_surface", {{"subsurface", one}, {"subsurface_type", GeData(Int32(0))}}, {}, "subsurface_anisotropy", false},
      {"standard_surface", {{"subsurface", zero}}, {}, "subsurface_color", false},
      {"standard_surface", {{"subsurface", zero}}, {"subsurface"}, "subsurface_color", true},
      // A weight without a stored value counts as 0.0.
      {"openpbr_surface", {{"specular_weight", zero}, {"transmission_weight", GeData(0.3)}, {"base_metalness", zero}}, {},
       "specular_roughness", true},
      {"openpbr_surface", {{"specular_weight", zero}, {"transmission_weight", GeData(0.3)}, {"base_metalness", zero}}, {},
       "specular_ior", true},
      {"openpbr_surface", {{"specular_weight", zero}, {"transmission_weight", GeData(0.3)}}, {}, "specular_color", false},
      {"openpbr_surface", {{"base_weight", zero}, {"subsurface_weight", one}, {"geometry_thin_walled", off}}, {},
       "base_diffuse_roughness", false},
      {"openpbr_surface", {{"base_weight", zero}, {"subsurface_weight", one}, {"geometry_thin_walled", on}}, {},
       "base_diffuse_roughness", true},
      {"openpbr_surface", {{"coat_weight", zero}}, {}, "coat_ior", false},
      {"openpbr_surface", {{"coat_weight", zero}}, {"coat_weight"}, "coat_ior", true},
      {"openpbr_surface", {{"emission_luminance", GeData(2.0)}}, {}, "emission_color", true},
      // Layers: only the switched-off layer is greyed out.
      {"layer_rgba", {{"enable3", off}}, {}, "input3", false},
      {"layer_rgba", {{"enable3", off}}, {}, "alpha_operation3", false},
      {"layer_rgba", {{"enable3", off}, {"enable2", on}}, {}, "mix2", true},
      {"layer_float", {{"enable8", on}}, {}, "name8", true},
      // Image timing.
      {"image", {{"timing_enable", on}, {"timing_timing", GeData(Int32(1))}}, {}, "timing_loops", false},
      {"image", {{"timing_enable", on}, {"timing_timing", GeData(Int32(2))}}, {}, "timing_loops", true},
      {"image", {{"timing_enable", off}, {"timing_timing", GeData(Int32(2))}}, {}, "timing_rangeto", false},
      {"image", {{"timing_enable", off}}, {}, "timing_fps", false},
      {"image", {{"timing_enable", off}}, {}, "timing_enable", true},
      // Volume emission modes.
      {"standard_volume", {{"emission_mode", GeData(Int32(0))}}, {}, "emission_channel", false},
      {"standard_volume", {{"emission_mode", GeData(Int32(1))}}, {}, "#322088734", true},
      {"standard_volume", {{"emission_mode", GeData(Int32(1))}}, {}, "blackbody_kelvin", false},
      {"standard_volume", {{"emission_mode", GeData(Int32(3))}}, {}, "temperature", true},
      // Switches and modes of other shaders.
      {"toon", {{"enable_silhouette", off}}, {}, "silhouette_width_scale", false},
      {"toon", {{"enable_silhouette", on}}, {}, "#1558650986", true},
      {"noise", {{"mode", GeData(Int32(1))}}, {}, "color2", false},
      {"uv_transform", {{"wrap_frame_v", GeData(Int32(1))}}, {}, "wrap_frame_color", true},
      {"clamp", {{"mode", GeData(Int32(1))}}, {}, "min_color", true},
      {"clamp", {{"mode", GeData(Int32(1))}}, {}, "min", false},
      {"image", {{"#106490404", GeData(0.0)}}, {}, "#2099093329", false},
      {"image", {{"#106490404", GeData(0.5)}}, {}, "#2099093329", true},
      // Parameters without a rule: the base's answer.
      {"standard_surface", {{"metalness", one}}, {}, "coat", true},
  };
  for (const Case& c : cases) {
    // A fresh node per row keeps values and links of earlier rows from affecting the answer;
    // whatever a row does not set stays as the fixture made it.
    GvNode* node = Node(c.entry);
    for (const auto& [name, value] : c.values) Data(node).SetData(ParameterId(c.entry, name), value);
    // Each connected input gets its own flat node. Which shader feeds it is irrelevant, as the
    // rules ask only whether a link exists.
    for (const std::string& input : c.connected) Connect(Node("flat"), node, ParameterId(c.entry, input));
    // The entry and parameter in the message are needed to find the row, because all rows fail on
    // this same line.
    EXPECT_EQ(Enabled(node, ParameterId(c.entry, c.parameter)), c.enabled) << c.entry << "." << c.parameter;
  }
}

TEST_F(Enabling, WeightTestsCountAConnectionOrTheStoredValue) {
  GvNode* node = Node("standard_surface");
  const Int32 weight = Id("standard_surface.coat");
  // Each value is paired with its answers for "below one" and "above zero", in that order. 0.99
  // satisfies both, while the ends 0.0 and 1.0 each fail one, which pins both comparisons as
  // strict.
  const std::pair<Float, std::pair<bool, bool>> cases[] = {
      {0.0, {true, false}}, {0.99, {true, true}}, {1.0, {false, true}}};
  for (const auto& [value, answers] : cases) {
    Data(node).SetFloat(weight, value);
    EXPECT_EQ(IsPortConnectedOrBelowOne(node, weight), answers.first) << value;
    EXPECT_EQ(IsPortConnectedOrAboveZero(node, weight), answers.second) << value;
  }
  // Without a stored value the weight reads as 0.0, so the answers have to equal those of the
  // first row.
  Data(node).RemoveData(weight);
  EXPECT_TRUE(IsPortConnectedOrBelowOne(node, weight));
  EXPECT_FALSE(IsPortConnectedOrAboveZero(node, weight));
  // Still no stored value, so the link alone has to turn the answer that was false just above into
  // true.
  Connect(Node("flat"), node, weight);
  EXPECT_TRUE(IsPortConnectedOrAboveZero(node, weight));
  // A stored 1.0 gave false for "below one" in the table. With the link in place it must give
  // true, because the connection takes precedence over the number.
  Data(node).SetFloat(weight, 1.0);
  EXPECT_TRUE(IsPortConnectedOrBelowOne(node, weight));
}

TEST_F(Enabling, ColourCorrectAndContourButtonsFollowTheirState) {
  GvNode* image = Node("image");
  EXPECT_TRUE(Enabled(image, Id("image.add_color_correct")));
  EXPECT_FALSE(Enabled(image, Id("image.remove_color_correct")));
  // Only the link parameter is set and no connection is made, so this shows that the two buttons
  // go by the record on the image. They are always opposites: one adds where there is no record,
  // the other removes where there is one.
  Data(image).SetLink(Id("image.color_correct_link"), Node("color_correct"));
  EXPECT_FALSE(Enabled(image, Id("image.add_color_correct")));
  EXPECT_TRUE(Enabled(image, Id("image.remove_color_correct")));

  GvNode* toon = Node("toon");
  EXPECT_TRUE(Enabled(toon, Id("toon.set_contour_filter"))) << "no render settings: filter type 0";
  EXPECT_FALSE(Enabled(toon, Id("toon.unset_contour_filter")));
  // The filter type is changed on the document while the toon node stays untouched, so its buttons
  // have to read the render settings afresh at each query and not keep an earlier answer.
  SetRenderFilterType(doc, 1874919788);
  EXPECT_FALSE(Enabled(toon, Id("toon.set_contour_filter")));
  EXPECT_TRUE(Enabled(toon, Id("toon.unset_contour_filter")));
}

}  // namespace

}  // namespace shader_node_enabling_test
