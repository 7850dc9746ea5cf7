/*
 * Checks shader links between nodes of one universe: whole outputs, single components on either
 * side, array elements, and the names and pairs that must be refused. Every test starts from the
 * three nodes made in SetUp and links the image into the surface or the ramp, then asks the target
 * side what it is linked to.
 */
#include <gtest/gtest.h>

#include "support/CoreFixture.h"

class CoreLinks : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    tex_ = OxNode(universe_, "image", "/tex");
    ramp_ = OxNode(universe_, "ramp_rgb", "/ramp");
    surface_ = OxNode(universe_, "standard_surface", "/surface");
  }
  OtNode *tex_, *ramp_, *surface_;
};

TEST_F(CoreLinks, WholeOutput) {
  ASSERT_TRUE(OxNodeLink(tex_, "base_color", surface_));
  EXPECT_TRUE(OxNodeIsLinked(surface_, "base_color"));
  int component = 7;
  EXPECT_EQ(OxNodeGetLink(surface_, "base_color", &component), tex_);
  // Starting at 7 shows that the call really writes -1, the value for a link that takes the whole
  // output.
  EXPECT_EQ(component, -1);
  EXPECT_FALSE(OxNodeIsLinked(surface_, "base_color.r"));
  ASSERT_TRUE(OxNodeUnlink(surface_, "base_color"));
  EXPECT_EQ(OxNodeGetLink(surface_, "base_color"), nullptr);
}

TEST_F(CoreLinks, OutputAndInputComponents) {
  ASSERT_TRUE(OxNodeLinkOutput(tex_, "a", surface_, "base"));
  int component = -1;
  EXPECT_EQ(OxNodeGetLink(surface_, "base", &component), tex_);
  // Components count r, g, b, a from 0, so "a" is 3 and the later "g" is 1.
  EXPECT_EQ(component, 3);
  ASSERT_TRUE(OxNodeLinkOutput(tex_, "g", surface_, "specular_color.b"));
  int output = 0;
  EXPECT_EQ(OxNodeGetLinkOutput(surface_, "specular_color.b", output, component), tex_);
  EXPECT_EQ(output, -1);
  EXPECT_EQ(component, 1);
  // A link on one component, here ".b", does not make the whole parameter count as linked.
  EXPECT_FALSE(OxNodeIsLinked(surface_, "specular_color"));
}

TEST_F(CoreLinks, ArrayElements) {
  OtArray* colors = OxArrayAllocate(3, 1, OX_TYPE_RGB);
  OxNodeSetArray(ramp_, "color", colors);
  ASSERT_TRUE(OxNodeLink(tex_, "color[2]", ramp_));
  ASSERT_TRUE(OxNodeLinkOutput(tex_, "r", ramp_, "color[0].g"));
  EXPECT_TRUE(OxNodeIsLinked(ramp_, "color[2]"));
  EXPECT_TRUE(OxNodeIsLinked(ramp_, "color[0].g"));
  EXPECT_FALSE(OxNodeIsLinked(ramp_, "color[1]"));
  EXPECT_FALSE(OxNodeIsLinked(ramp_, "color"));
  EXPECT_EQ(OxNodeGetLink(ramp_, "color[2]"), tex_);
}

TEST_F(CoreLinks, BadNamesAreRefused) {
  const char* bad_inputs[] = {"no_such", "base.r", "base_color.x", "base_color[0]", "color[", "color[x]", "color[1]z"};
  for (const char* input : bad_inputs) {
    // Only names that begin with "color[" go to the ramp; "base_color[0]" merely contains it and
    // is tried on the surface, whose base_color is no array.
    OtNode* target = std::string(input).rfind("color[", 0) == 0 ? ramp_ : surface_;
    EXPECT_FALSE(OxNodeLink(tex_, input, target)) << input;
  }
  EXPECT_FALSE(OxNodeLinkOutput(tex_, "q", surface_, "base_color"));
  EXPECT_FALSE(OxNodeLinkOutput(tex_, "nope.r", surface_, "base_color"));
  EXPECT_FALSE(OxNodeLink(surface_, "base_color", surface_));
  OtUniverse* other = OxUniverse();
  EXPECT_FALSE(OxNodeLink(OxNode(other, "image", "/far"), "base_color", surface_));
  // One error per refusal: seven bad inputs, two bad outputs, the self-link and the link across
  // universes.
  EXPECT_EQ(Errors(), 11);
  EXPECT_FALSE(OxNodeIsLinked(surface_, "base_color"));
}
