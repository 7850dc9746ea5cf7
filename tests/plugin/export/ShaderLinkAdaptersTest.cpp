// Component links made explicit: an adapter per input whose components are linked, values of
// unlinked components kept, named outputs and their components followed, adapters numbered
// in node and parameter order; and the output pass for links from one component of a source.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugin/export/ShaderLinkAdapters.h"
#include "support/CoreFixture.h"

namespace shader_link_adapters_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds small shader networks in the fixture's universe, runs the adapters over them and reads
// the resulting links back as short texts.
class ShaderLinkAdaptersTest : public CoreTest {
protected:
  OtNode* Node(const char* type, const char* name) { return OxNode(universe_, OtString(type), OtString(name), nullptr); }
  OtNode* Find(const char* name) { return OxNodeLookUpByName(universe_, OtString(name)); }
  // "source[.output]" of the link into the input, "-" when none.
  static std::string LinkText(const OtNode* node, const char* input) {
    // Both indices stay -1 unless the link names an output or a component, and the text then
    // leaves that part out. "/noise" is a whole link, "/state#1.1" is component 1 of output 1.
    int outputIndex = -1, component = -1;
    OtNode* source = OxNodeGetLinkOutput(node, OtString(input), outputIndex, component);
    if (!source) return "-";
    std::string text = OxNodeGetName(source).str();
    if (outputIndex >= 0) text += "#" + std::to_string(outputIndex);
    if (component >= 0) text += "." + std::to_string(component);
    return text;
  }
  // Collects the shader nodes whose names start with "/sls_", the prefix of the adapters, in the
  // order the iterator gives them. The test's own nodes have other names and drop out. The
  // iterator has to be destroyed here once the loop is done.
  std::vector<std::string> AdapterNames() {
    std::vector<std::string> names;
    OtNodeIterator* it = OxUniverseGetNodeIterator(universe_, OX_NODE_SHADER);
    while (!OxNodeIteratorFinished(it)) {
      const std::string name = OxNodeGetName(OxNodeIteratorGetNext(it)).str();
      if (name.rfind("/sls_", 0) == 0) names.push_back(name);
    }
    OxNodeIteratorDestroy(it);
    return names;
  }
};

// An empty parameter name gives the bare component, "g", without a dot. An index past the last
// component leaves the component empty: index 3 of a vector gives "p.". A float has no components,
// so the result is empty and not the parameter's name.
TEST_F(ShaderLinkAdaptersTest, ComponentNamesAndCounts) {
  const struct {
    uint8_t type;
    int index;
    const char* name;
    const char* expected;
  } names[] = {
      {OX_TYPE_RGB, 0, "base_color", "base_color.r"}, {OX_TYPE_RGBA, 3, "c", "c.a"},
      {OX_TYPE_VECTOR, 2, "p", "p.z"},                {OX_TYPE_VECTOR2, 1, "uv", "uv.y"},
      {OX_TYPE_RGB, 1, "", "g"},                      {OX_TYPE_VECTOR, 3, "p", "p."},
      {OX_TYPE_RGBA, 4, "", ""},                      {OX_TYPE_FLOAT, 0, "f", ""},
  };
  for (const auto& row : names)
    EXPECT_EQ(ShaderLinkAdapters::ComponentName(row.name, row.type, row.index), row.expected)
        << int(row.type) << " " << row.index;
  // The position in the array is the type's number, so the entries must stay in that order. The
  // loop takes its end from the array's size.
  const int counts[] = {1, 1, 1, 1, 1, 3, 4, 3, 0, 2, 1, 1, 1, 1, 16, 1, 0, 0};
  for (uint8_t type = 0; type < sizeof counts / sizeof counts[0]; ++type)
    EXPECT_EQ(ShaderLinkAdapters::ComponentCount(type), counts[type]) << int(type);
}

TEST_F(ShaderLinkAdaptersTest, LinkedComponentsGetOneAdapterThatKeepsTheOtherValues) {
  OtNode* surface = Node("standard_surface", "/surface");
  // Red and blue get links below, so of these three values only the green 0.7 must reappear on the
  // adapter.
  OxNodeSetRGB(surface, "base_color", 0.1f, 0.7f, 0.3f);
  OtNode* red = Node("noise", "/red");
  OtNode* blue = Node("noise", "/blue");
  OxNodeLink(red, "base_color.r", surface);
  OxNodeLink(blue, "base_color.b", surface);
  // A colour with alpha, one component linked; a vector with two.
  OtNode* image = Node("image", "/image");
  OxNodeSetRGBA(image, "missing_texture_color", 0.2f, 0.4f, 0.6f, 0.8f);
  OxNodeLink(red, "missing_texture_color.a", image);
  OtNode* map = Node("vector_map", "/map");
  // With x and z linked, the 2.0 of y is the value to keep.
  OxNodeSetVec(map, "input", 1.0f, 2.0f, 3.0f);
  OxNodeLink(red, "input.x", map);
  OxNodeLink(blue, "input.z", map);

  ShaderLinkAdapters adapters(universe_);
  adapters.Apply();

  // One adapter per input, numbered in the order of the nodes.
  EXPECT_EQ(AdapterNames(), (std::vector<std::string>{"/sls_0", "/sls_1", "/sls_2"}));
  // The text has no output or component suffix: the input now takes the adapter as a whole, and
  // the component links have moved to the adapter's own inputs.
  EXPECT_EQ(LinkText(surface, "base_color"), "/sls_0");
  EXPECT_EQ(LinkText(image, "missing_texture_color"), "/sls_1");
  EXPECT_EQ(LinkText(map, "input"), "/sls_2");
  const auto entry = [this](const char* name) { return std::string(OxNodeEntryGetName(OxNodeGetNodeEntry(Find(name))).c_str()); };
  EXPECT_EQ(entry("/sls_0"), "float_to_rgb");
  EXPECT_EQ(entry("/sls_1"), "float_to_rgba");
  // Vectors go through the colour adapter as well, so x, y and z are found under r, g and b in the
  // checks on /sls_2.
  EXPECT_EQ(entry("/sls_2"), "float_to_rgb");

  OtNode* colour = Find("/sls_0");
  EXPECT_EQ(LinkText(colour, "r"), "/red");
  // An unlinked component must stay unlinked and carry the input's former value, or the surface
  // would change its look in green.
  EXPECT_EQ(LinkText(colour, "g"), "-");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(colour, "g"), 0.7f);
  EXPECT_EQ(LinkText(colour, "b"), "/blue");
  OtNode* alpha = Find("/sls_1");
  EXPECT_EQ(LinkText(alpha, "a"), "/red");
  // Only alpha was linked, so the three colour values have to be carried over.
  const std::pair<const char*, float> kept[] = {{"r", 0.2f}, {"g", 0.4f}, {"b", 0.6f}};
  for (const auto& [component, value] : kept) EXPECT_FLOAT_EQ(OxNodeGetFlt(alpha, component), value) << component;
  OtNode* vector = Find("/sls_2");
  EXPECT_EQ(LinkText(vector, "r"), "/red");
  EXPECT_EQ(LinkText(vector, "g"), "-");
  EXPECT_FLOAT_EQ(OxNodeGetFlt(vector, "g"), 2.0f);
  EXPECT_EQ(LinkText(vector, "b"), "/blue");
  EXPECT_EQ(Errors(), 0);
}

// A component taken from a named output is linked as "output.component"; the next link, from
// a main output, does not inherit that output.
TEST_F(ShaderLinkAdaptersTest, NamedOutputsAndTheirComponentsAreFollowed) {
  OtNode* surface = Node("standard_surface", "/surface");
  OtNode* state = Node("shading_state", "/state");
  OtNode* noise = Node("noise", "/noise");
  // "position.y" is component 1 of output 1, hence "/state#1.1" below. "color" names an output
  // without a component and gives "/state#0".
  OxNodeLinkOutput(state, "position.y", surface, "base_color.r");
  OxNodeLinkOutput(state, "color", surface, "base_color.g");
  // Linked last and from the main output: an output name left over from the green link would show
  // here as a suffix on "/noise".
  OxNodeLink(noise, "base_color.b", surface);
  ShaderLinkAdapters(universe_).Apply();
  OtNode* adapter = Find("/sls_0");
  // Stops the test before the link checks would use a null node.
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(LinkText(adapter, "r"), "/state#1.1");
  EXPECT_EQ(LinkText(adapter, "g"), "/state#0");
  EXPECT_EQ(LinkText(adapter, "b"), "/noise");
  EXPECT_EQ(Errors(), 0);
}

// Three inputs that need no adapter: one linked as a whole, one without components, and one with
// two components, a size that gets no adapter even when a single component is linked.
TEST_F(ShaderLinkAdaptersTest, WholeLinksScalarsAndTwoComponentInputsGetNoAdapter) {
  OtNode* surface = Node("standard_surface", "/surface");
  OtNode* noise = Node("noise", "/noise");
  OxNodeLink(noise, "base_color", surface);  // whole
  OxNodeLink(noise, "base", surface);        // a float
  OtNode* image = Node("image", "/image");
  OxNodeLink(noise, "uvcoords.x", image);  // a 2-D vector
  ShaderLinkAdapters adapters(universe_);
  // False reports that there is nothing to adapt. Apply is still called afterwards and must leave
  // the links as they are.
  EXPECT_FALSE(adapters.CollectComponentLinks());
  adapters.Apply();
  EXPECT_TRUE(AdapterNames().empty());
  EXPECT_EQ(LinkText(surface, "base_color"), "/noise");

  // A second universe without the test's nodes, to show that ApplyAll copes with finding no links.
  // It is created here, so it must be destroyed here.
  OtUniverse* empty = OxUniverse();
  ShaderLinkAdapters none(empty);
  none.ApplyAll();
  EXPECT_EQ(OxNodeLookUpByName(empty, OtString("/sls_0")), nullptr);
  OxUniverseDestroy(empty);
}

// The other direction: the component is chosen on the source's side and goes into a float input.
// Both links from "g" share one adapter, and "b" needs a second, so three links make two adapters.
TEST_F(ShaderLinkAdaptersTest, TheOutputPassSplitsAComponentOfASourceOnce) {
  OtNode* colour = Node("noise", "/colour");
  OtNode* a = Node("standard_surface", "/a");
  OtNode* b = Node("standard_surface", "/b");
  OxNodeLinkOutput(colour, "g", a, "base");
  OxNodeLinkOutput(colour, "g", b, "base");
  OxNodeLinkOutput(colour, "b", b, "specular");
  ShaderLinkAdapters adapters(universe_);
  // This pass is called on its own; Apply, used in the tests above, handles components on the
  // input side.
  adapters.ApplyOutputs();
  EXPECT_EQ(AdapterNames(), (std::vector<std::string>{"/sls_0", "/sls_1"}));
  EXPECT_EQ(LinkText(a, "base"), "/sls_0");
  EXPECT_EQ(LinkText(b, "base"), "/sls_0");
  EXPECT_EQ(LinkText(b, "specular"), "/sls_1");
  // The adapter's mode holds the name of the component it passes on, and its input takes the whole
  // source, as the link text "/colour" without a suffix shows.
  EXPECT_EQ(OxNodeGetStr(Find("/sls_0"), "mode").str(), "g");
  EXPECT_EQ(OxNodeGetStr(Find("/sls_1"), "mode").str(), "b");
  EXPECT_EQ(LinkText(Find("/sls_0"), "input"), "/colour");
  EXPECT_EQ(Errors(), 0);
}

}  // namespace

}  // namespace shader_link_adapters_test
