// Shader networks evaluated at every shading point of a core render: procedural and
// texture nodes, maths, layers, switches, state and user data, the surfaces' inputs, and the
// warning for entries that have no rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ox/ox.h"
#include "support/CoreQuadScene.h"

namespace shading_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using testsupport::CapturedRender;

constexpr int kSize = testsupport::CoreQuadSceneTest::kSize;

class ShadingTest : public testsupport::CoreQuadSceneTest {};

// ---- Networks and the pictures they give ----

struct NetworkCase {
  const char* name;
  // Builds the network into the fixture's universe; the surface is "surface".
  std::function<void(OtUniverse*, OtNode* surface)> build;
  // The colour expected at pixel (x, y) of the row through the middle, or checks of its own.
  std::function<void(const CapturedRender&)> check;
};

// Every pixel of the middle row against `expected(u)`.
std::function<void(const CapturedRender&)> RowIs(std::function<std::vector<float>(float u)> expected) {
  return [expected](const CapturedRender& image) {
    for (int x = 0; x < kSize; ++x) {
      const std::vector<float> want = expected((static_cast<float>(x) + 0.5f) / kSize);
      const std::vector<float> got = image.At("RGBA", x, kSize / 2);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2e-3f) << "pixel " << x << " channel " << c;
    }
  };
}

OtNode* Make(OtUniverse* u, const char* entry, const char* name) { return OxNode(u, entry, name); }

OtNode* UAsFloat(OtUniverse* u) {
  OtNode* state = Make(u, "state_float", "u");
  OxNodeSetStr(state, "variable", "u");
  return state;
}

class ShadingNetworkTest : public ShadingTest, public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(ShadingNetworkTest, RendersWhatItsNodesMean) {
  GetParam().build(universe_, surface_);
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  EXPECT_EQ(image.CountWarnings("no shading rule"), 0);
  GetParam().check(image);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, ShadingNetworkTest,
    ::testing::Values(
        NetworkCase{"PlainColour", [](OtUniverse*, OtNode* s) { OxNodeSetRGB(s, "base_color", 1, 0, 0); },
                    RowIs([](float) { return std::vector<float>{1, 0, 0}; })},
        // The surface's weight and colour both come from the network.
        NetworkCase{"WeightAndColourFromLinks",
                    [](OtUniverse* u, OtNode* s) {
                      OxNodeLink(UAsFloat(u), "base", s);
                      OtNode* colour = Make(u, "float_to_rgb", "rgb");
                      OxNodeSetFlt(colour, "r", 0.5f);
                      OxNodeSetFlt(colour, "g", 0.25f);
                      OxNodeLink(colour, "base_color", s);
                    },
                    RowIs([](float u) { return std::vector<float>{0.5f * u, 0.25f * u, 0}; })},
        NetworkCase{"ComponentLinkAndMaths",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* twice = Make(u, "multiply", "twice");
                      OxNodeLinkOutput(UAsFloat(u), "", twice, "input1.g");
                      OxNodeSetRGB(twice, "input1", 0.1f, 0, 0.3f);
                      OxNodeSetRGB(twice, "input2", 2, 2, 2);
                      OxNodeLink(twice, "base_color", s);
                    },
                    RowIs([](float u) { return std::vector<float>{0.2f, 2 * u, 0.6f}; })},
        NetworkCase{"RampAcrossU",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* ramp = Make(u, "ramp_rgb", "ramp");
                      OxNodeSetStr(ramp, "type", "u");
                      OtArray* positions = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
                      OxArraySetFlt(positions, 0, 0.0f);
                      OxArraySetFlt(positions, 1, 1.0f);
                      OtArray* colours = OxArrayAllocate(2, 1, OX_TYPE_RGB);
                      OxArraySetRGB(colours, 0, {0, 0, 1});
                      OxArraySetRGB(colours, 1, {1, 0, 0});
                      OxNodeSetArray(ramp, "position", positions);
                      OxNodeSetArray(ramp, "color", colours);
                      OxNodeLink(ramp, "base_color", s);
                    },
                    RowIs([](float u) { return std::vector<float>{u, 0, 1 - u}; })},
        // An OSL shader runs at every point: its first output is the node's value, its
        // inputs take their links, a named output feeds another input.
        NetworkCase{"OslShaderOfTheGlobalsAndALinkedInput",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* osl = Make(u, "osl", "osl");
                      OxNodeSetStr(osl, "code",
                                   "shader ramp(float gain = 1, output color Cout = 0, output float weight = 0) {\n"
                                   "  Cout = color(1, 1 - u, 0.5) * gain;\n  weight = 0.5;\n}");
                      OxNodeLink(UAsFloat(u), "param_gain", osl);
                      OxNodeLink(osl, "base_color", s);
                      OxNodeLinkOutput(osl, "param_weight", s, "base");
                    },
                    RowIs([](float u) { return std::vector<float>{0.5f * u, 0.5f * (1 - u) * u, 0.25f * u}; })},
        // A layer whose mix is a mask: the lower layer shows where the mask is 0.
        NetworkCase{"MaskedLayer",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* layers = Make(u, "layer_shader", "layers");
                      OtNode* red = Make(u, "standard_surface", "red");
                      OxNodeSetFlt(red, "base", 1);
                      OxNodeSetRGB(red, "base_color", 1, 0, 0);
                      OtNode* blue = Make(u, "lambert", "blue");
                      OxNodeSetFlt(blue, "Kd", 1);
                      OxNodeSetRGB(blue, "Kd_color", 0, 0, 1);
                      OxNodeLink(red, "input1", layers);
                      OxNodeLink(blue, "input2", layers);
                      OtNode* mask = Make(u, "compare", "right_half");
                      OxNodeSetStr(mask, "test", ">");
                      OxNodeSetFlt(mask, "input2", 0.5f);
                      OxNodeLink(UAsFloat(u), "input1", mask);
                      OxNodeLink(mask, "mix2", layers);
                      OxNodeSetPtr(OxNodeLookUpByName(u, "quad"), "shader", layers);
                      (void)s;
                    },
                    RowIs([](float u) { return u > 0.5f ? std::vector<float>{0, 0, 1} : std::vector<float>{1, 0, 0}; })},
        NetworkCase{"SwitchByLinkedIndex",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* choose = Make(u, "switch_rgba", "choose");
                      OxNodeSetRGBA(choose, "input0", 1, 0, 0, 1);
                      OxNodeSetRGBA(choose, "input1", 0, 1, 0, 1);
                      OtNode* index = Make(u, "compare", "index");
                      OxNodeSetStr(index, "test", ">");
                      OxNodeSetFlt(index, "input2", 0.5f);
                      OxNodeLink(UAsFloat(u), "input1", index);
                      OxNodeLink(index, "index", choose);
                      OxNodeLink(choose, "base_color", s);
                    },
                    RowIs([](float u) { return u > 0.5f ? std::vector<float>{0, 1, 0} : std::vector<float>{1, 0, 0}; })},
        // Exposure +1 doubles; the mask blends the correction in by half.
        NetworkCase{"ColourCorrection",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* correct = Make(u, "color_correct", "correct");
                      OxNodeSetRGBA(correct, "input", 0.2f, 0.1f, 0.4f, 1);
                      OxNodeSetFlt(correct, "exposure", 1);
                      OxNodeLink(UAsFloat(u), "mask", correct);
                      OxNodeLink(correct, "base_color", s);
                    },
                    RowIs([](float u) { return std::vector<float>{0.2f * (1 + u), 0.1f * (1 + u), 0.4f * (1 + u)}; })},
        NetworkCase{"UserDataOfTheShape",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* quad = OxNodeLookUpByName(u, "quad");
                      ASSERT_TRUE(OxNodeDeclare(quad, "tint", "constant RGB"));
                      OxNodeSetRGB(quad, "tint", 0.3f, 0.6f, 0.9f);
                      OtNode* data = Make(u, "user_data_rgb", "tint");
                      OxNodeSetStr(data, "attribute", "tint");
                      OtNode* missing = Make(u, "user_data_float", "missing");
                      OxNodeSetStr(missing, "attribute", "no_such_attribute");
                      OxNodeSetFlt(missing, "default", 0.5f);
                      OtNode* scaled = Make(u, "multiply", "scaled");
                      OxNodeLink(data, "input1", scaled);
                      OxNodeLink(missing, "input2", scaled);
                      OxNodeLink(scaled, "base_color", s);
                    },
                    RowIs([](float) { return std::vector<float>{0.15f, 0.3f, 0.45f}; })},
        // A mesh's own values at its points ("varying"), taken between the corners of the
        // triangle hit: the corners' x along the quad, so the colour follows u.
        NetworkCase{"VaryingUserDataOfTheMesh",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* quad = OxNodeLookUpByName(u, "quad");
                      ASSERT_TRUE(OxNodeDeclare(quad, "rest", "varying VECTOR"));
                      OtArray* rest = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
                      const OtVector corners[4] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {1, 0.2f, 0.5f}, {0, 0.2f, 0.5f}};
                      for (uint32_t i = 0; i < 4; ++i) OxArraySetVec(rest, i, corners[i]);
                      OxNodeSetArray(quad, "rest", rest);
                      OtNode* data = Make(u, "user_data_rgb", "rest");
                      OxNodeSetStr(data, "attribute", "rest");
                      OxNodeLink(data, "base_color", s);
                    },
                    // The middle row's v is 1 - 8.5 / 16; the corners' y is 0.2 v.
                    RowIs([](float u) { return std::vector<float>{u, 0.2f * (1.0f - (kSize / 2 + 0.5f) / kSize), 0.5f}; })},
        // A host noise between red and blue varies over the surface, stays between its two
        // colours and keeps about their mean.
        NetworkCase{"NoiseBetweenItsColours",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* noise = Make(u, "c4d_noise", "noise");
                      OxNodeSetRGB(noise, "color1", 1, 0, 0);
                      OxNodeSetRGB(noise, "color2", 0, 0, 1);
                      OxNodeSetFlt(noise, "global_scale", 0.1f);
                      OxNodeLink(noise, "base_color", s);
                    },
                    [](const CapturedRender& image) {
                      float lo = 1, hi = 0;
                      for (int y = 0; y < kSize; ++y)
                        for (int x = 0; x < kSize; ++x) {
                          const std::vector<float> p = image.At("RGBA", x, y);
                          EXPECT_NEAR(p[0] + p[2], 1.0f, 1e-4f);
                          EXPECT_EQ(p[1], 0.0f);
                          lo = std::min(lo, p[0]), hi = std::max(hi, p[0]);
                        }
                      EXPECT_GT(hi - lo, 0.3f);
                      EXPECT_NEAR(image.Mean("RGBA")[0], 0.5f, 0.2f);
                    }},
        // A texture projection reads its input at other points: a checker seen through
        // the quad's front axis.
        NetworkCase{"TriplanarOfAChecker",
                    [](OtUniverse* u, OtNode* s) {
                      OtNode* checker = Make(u, "checkerboard", "checker");
                      OtNode* project = Make(u, "triplanar", "project");
                      OxNodeSetVec(project, "scale", 0.5f, 0.5f, 0.5f);
                      OxNodeLink(checker, "input", project);
                      OxNodeLink(project, "base_color", s);
                    },
                    [](const CapturedRender& image) {
                      // Object x from -1 to 1 at half scale spans one checker period: two squares.
                      const float left = image.At("RGBA", 2, kSize / 2)[0], right = image.At("RGBA", kSize - 3, kSize / 2)[0];
                      EXPECT_NE(left, right);
                      EXPECT_TRUE((left == 1.0f && right == 0.0f) || (left == 0.0f && right == 1.0f)) << left << " " << right;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Surfaces ----

TEST_F(ShadingTest, FlatIsUnlitAndEmissionAddsToTheLitColour) {
  OtNode* flat = Node("flat", "flat");
  OxNodeSetRGB(flat, "color", 0.25f, 0.5f, 0.75f);
  OxNodeSetPtr(quad_, "shader", flat);
  OxNodeDestroy(sky_);
  CapturedRender image = Render();
  EXPECT_NEAR(image.At("RGBA", 8, 8)[2], 0.75f, 1e-5f);  // no light, still its colour

  OxNodeSetPtr(quad_, "shader", surface_);
  OxNodeSetRGB(surface_, "base_color", 0, 0, 0);
  OxNodeSetFlt(surface_, "emission", 2.0f);
  OxNodeLink(UAsFloat(universe_), "emission_color.r", surface_);
  image = Render();
  EXPECT_NEAR(image.At("RGBA", 4, 8)[0], 2 * U(4), 1e-4f);
}

// ---- Entries without a rule ----

TEST_F(ShadingTest, AnEntryWithoutARuleIsNamedOncePerRenderAndPassesItsDefault) {
  OtNode* sky = Node("physical_sky", "sky_colour");
  OtNode* other = Node("physical_sky", "another");
  OtNode* sum = Node("add", "sum");
  OxNodeLink(sky, "input1", sum);
  OxNodeLink(other, "input2", sum);
  OxNodeSetRGB(sum, "input2", 0.5f, 0.5f, 0.5f);
  OxNodeLink(sum, "base_color", surface_);
  for (int render = 0; render < 2; ++render) {
    const CapturedRender image = Render();
    ASSERT_EQ(image.result, OX_SUCCESS);
    EXPECT_EQ(image.CountWarnings("physical_sky nodes have no shading rule"), 1);
    EXPECT_NEAR(image.At("RGBA", 8, 8)[0], 0.0f, 1e-6f);  // nothing passes: the default is 0
  }
}

// Every shader entry that gives a colour or a value is either computed (no warning) or
// among the few this renderer cannot compute, which are named once.
TEST_F(ShadingTest, EveryValueEntryHasARuleOrItsWarning) {
  const std::set<std::string> kWithoutRule = {"physical_sky",     "light_blocker",   "gobo",
                                              "distance",     "shadow_matte",     "user_data_string", "float_to_matrix",
                                              "c4d_vertex_map", "c4d_substance_shader"};
  std::vector<std::string> entries;
  OtNodeEntryIterator* it = OxUniverseGetNodeEntryIterator(OX_NODE_SHADER);
  while (!OxNodeEntryIteratorFinished(it)) {
    const OtNodeEntry* entry = OxNodeEntryIteratorGetNext(it);
    if (entry && OxNodeEntryGetOutputType(entry) != OX_TYPE_CLOSURE && OxNodeEntryGetOutputType(entry) != OX_TYPE_NONE)
      entries.push_back(OxNodeEntryGetName(entry).str());
  }
  OxNodeEntryIteratorDestroy(it);
  ASSERT_GT(entries.size(), 50u);
  // A sum of one node of every entry feeds the surface.
  OtNode* sum = nullptr;
  for (const std::string& entry : entries) {
    OtNode* add = Node("add", ("sum_" + entry).c_str());
    OxNodeLink(Node(entry.c_str(), ("n_" + entry).c_str()), "input2", add);
    if (sum) OxNodeLink(sum, "input1", add);
    sum = add;
  }
  OxNodeLink(sum, "base_color", surface_);
  const CapturedRender image = Render();
  ASSERT_EQ(image.result, OX_SUCCESS);
  for (const std::string& entry : entries) {
    const int said = image.CountWarnings("] " + entry + " nodes have no shading rule");
    EXPECT_EQ(said, kWithoutRule.count(entry) ? 1 : 0) << entry;
  }
}

}  // namespace

}  // namespace shading_test
