// The formulas of the node types as the viewport shader evaluates them, each through a small
// network of the plug-in's own shader nodes.
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "ViewportShaderFixture.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/viewport/ViewportEvaluation.h"
#include "support/TempFolderTree.h"

namespace viewport_nodes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds small shader networks in a material, samples them through the viewport shader and
// compares the colour with a value worked out by hand. The network tests share one path: add
// nodes, store parameters under hashed names, connect the last node to the root, call Init for a
// channel, then Sample. Init has to follow a change of the network, because it replaces the shader
// that Sample reads. Table-driven network tests move the fixture's material and master to a fresh
// material per case, so no node or value carries over. Conversion and blend functions are called
// directly, without a network.
class ViewportNodes : public ViewportShaderTest {};

// The build function gets the base fixture rather than the test's own class, so the helpers it
// calls through that reference have to stay public in ViewportShaderTest.
struct NodeCase {
  const char* name;
  Int32 channel;
  Float u, v;
  std::function<void(ViewportShaderTest&)> build;  // connects the network's root
  Vector expected;
};

class ViewportNodeCases : public ViewportShaderTest {
public:
  GvNode* Root(const char* type) {
    GvNode* node = Add(type);
    ToRoot(node);
    return node;
  }
};

// Each case builds a network on a fresh material and samples it once.
TEST_F(ViewportNodeCases, SimpleTypesFollowTheirFormulas) {
  // Channel -1 means no channel: flat answers black there, whereas complex_ior further down keeps
  // its preset colour even then.
  const std::vector<NodeCase> cases = {
      {"flat", 0, 0.5, 0.5, [](ViewportShaderTest& t) { ToRoot(t.Flat(Vector(0.1, 0.2, 0.3))); }, Vector(0.1, 0.2, 0.3)},
      {"flat in no channel", -1, 0.5, 0.5, [](ViewportShaderTest& t) { ToRoot(t.Flat(Vector(0.1, 0.2, 0.3))); },
       Vector(0, 0, 0)},
      {"complement", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("complement");
         SetColor(n, "complement.input", Vector(0.25, 0.5, 1));
         ToRoot(n);
       },
       Vector(0.75, 0.5, 0)},
      {"negate", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("negate");
         Connect(t.Flat(Vector(0.25, -0.5, 1)), n, "negate.input");
         ToRoot(n);
       },
       Vector(-0.25, 0.5, -1)},
      {"subtract", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("subtract");
         Connect(t.Flat(Vector(1, 1, 1)), n, "subtract.input1");
         Connect(t.Flat(Vector(0.25, 0.5, 0.75)), n, "subtract.input2");
         ToRoot(n);
       },
       Vector(0.75, 0.5, 0.25)},
      {"clamp: min wins over max", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The limits are crossed on purpose. Taking the smaller of value and max first gives -1,
         // 0.4, 0.4, and raising that to min gives 0.6 throughout; the opposite order would end at
         // 0.4.
         GvNode* n = t.Add("clamp");
         SetColor(n, "clamp.input", Vector(-1, 0.5, 2));
         SetFloat(n, "clamp.min", 0.6);
         SetFloat(n, "clamp.max", 0.4);
         ToRoot(n);
       },
       Vector(0.6, 0.6, 0.6)},
      {"range with smoothstep", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The inputs 2 and -1 lie outside the input range and are held at 1 and 0 before scaling,
         // giving 2 and 0 instead of 4 and -2. At 0.5 the smoothstep is 3 x 0.25 - 2 x 0.125 =
         // 0.5, which scales to 1.
         GvNode* n = t.Add("range");
         SetColor(n, "range.input", Vector(0.5, 2, -1));
         SetFloat(n, "range.input_min", 0);
         SetFloat(n, "range.input_max", 1);
         SetFloat(n, "range.output_min", 0);
         SetFloat(n, "range.output_max", 2);
         SetBool(n, "range.smoothstep", true);
         ToRoot(n);
       },
       Vector(1, 2, 0)},
      {"standard_surface specular", 8, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // Channel 8 reads the specular colour times its weight: (1, 0.5, 0) x 0.5. The next case
         // shows the same node black in channel 2.
         GvNode* n = t.Add("standard_surface");
         SetColor(n, "standard_surface.specular_color", Vector(1, 0.5, 0));
         SetFloat(n, "standard_surface.specular", 0.5);
         ToRoot(n);
       },
       Vector(0.5, 0.25, 0)},
      {"standard_surface in channel 2", 2, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("standard_surface");
         SetColor(n, "standard_surface.specular_color", Vector(1, 0.5, 0));
         ToRoot(n);
       },
       Vector(0, 0, 0)},
      {"matte's passthrough in channel 8", 8, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The same node and colour answer 0.3 in channel 0 in the next case, so the black here
         // comes from the channel alone.
         GvNode* n = t.Add("matte");
         SetColor(n, "matte.color", Vector(0.3, 0.3, 0.3));
         ToRoot(n);
       },
       Vector(0, 0, 0)},
      {"matte's colour in channel 0", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("matte");
         SetColor(n, "matte.color", Vector(0.3, 0.3, 0.3));
         ToRoot(n);
       },
       Vector(0.3, 0.3, 0.3)},
      {"switch index 25.7 picks input 19", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The linked index loses its fraction (25) and is then held at the last input, 19.
         // Wrapping around twenty inputs would pick input 5 instead.
         GvNode* n = t.Add("switch_rgba");
         Connect(t.Flat(Vector(25.7, 25.7, 25.7)), n, "switch_rgba.index");
         SetColor(n, "switch_rgba.input19", Vector(0, 0, 1));
         ToRoot(n);
       },
       Vector(0, 0, 1)},
      {"switch index -3 picks input 0", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("switch_rgba");
         SetInt(n, "switch_rgba.index", -3);
         SetColor(n, "switch_rgba.input0", Vector(1, 0, 0));
         ToRoot(n);
       },
       Vector(1, 0, 0)},
      {"float input linked to a colour reads its mean", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The mean is (0.2 + 0.4 + 0.9) / 3 = 0.5, which no single component equals, so reading
         // just one of them would fail.
         GvNode* n = t.Add("user_data_float");
         Connect(t.Flat(Vector(0.2, 0.4, 0.9)), n, "user_data_float.default");
         ToRoot(n);
       },
       Vector(0.5, 0.5, 0.5)},
      {"int input truncates the mean", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The mean stays 2.9; rounding it would give 3, dropping the fraction gives 2.
         GvNode* n = t.Add("user_data_int");
         Connect(t.Flat(Vector(2.9, 2.9, 2.9)), n, "user_data_int.default");
         ToRoot(n);
       },
       Vector(2, 2, 2)},
      {"utility colour mode 6 (u)", 0, 0.25, 0.75,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("utility");
         SetInt(n, "utility.color_mode", 6);
         ToRoot(n);
       },
       Vector(0.25, 0.25, 0.25)},
      {"utility colour mode 7 (w = 1 - v)", 0, 0.25, 0.75,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("utility");
         SetInt(n, "utility.color_mode", 7);
         ToRoot(n);
       },
       Vector(0.25, 0.25, 0.25)},
      {"utility shading mode 1 in luminance", 1, 0.25, 0.75,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("utility");
         SetInt(n, "utility.shade_mode", 1);
         SetInt(n, "utility.color_mode", 6);
         ToRoot(n);
       },
       Vector(0, 0, 0)},
      {"mix_rgba between its inputs", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // The mix weighs the second input: 0.75 of red plus 0.25 of green.
         GvNode* n = t.Add("mix_rgba");
         SetFloat(n, "mix_rgba.mix", 0.25);
         Connect(t.Flat(Vector(1, 0, 0)), n, "mix_rgba.input1");
         Connect(t.Flat(Vector(0, 1, 0)), n, "mix_rgba.input2");
         ToRoot(n);
       },
       Vector(0.75, 0.25, 0)},
      {"mix_shader adds in mode 1", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         // In mode 1 the mix value has no effect: the inputs are summed at full strength, where a
         // blend at 0.5 would halve both.
         GvNode* n = t.Add("mix_shader");
         SetFloat(n, "mix_shader.mix", 0.5);
         SetInt(n, "mix_shader.mode", 1);
         Connect(t.Flat(Vector(0.25, 0, 0)), n, "mix_shader.shader1");
         Connect(t.Flat(Vector(0, 0.5, 0)), n, "mix_shader.shader2");
         ToRoot(n);
       },
       Vector(0.25, 0.5, 0)},
      {"complex_ior preset 2 in no channel", -1, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("complex_ior");
         SetInt(n, "complex_ior.material", 2);
         ToRoot(n);
       },
       Vector(0.925952, 0.720887, 0.504154)},
      {"complex_ior material 12 is white", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("complex_ior");
         SetInt(n, "complex_ior.material", 12);
         ToRoot(n);
       },
       Vector(1, 1, 1)},
      {"a type without formula passes its first input through", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) {
         GvNode* n = t.Add("lambert");
         Connect(t.Flat(Vector(0.3, 0.6, 0.9)), n, "lambert.Kd_color");
         ToRoot(n);
       },
       Vector(0.3, 0.6, 0.9)},
      {"a type without formula and without connection is black", 0, 0.5, 0.5,
       [](ViewportShaderTest& t) { ToRoot(t.Add("lambert")); }, Vector(0, 0, 0)},
  };
  for (const NodeCase& c : cases) {
    // Add and Init work on these two members, so both have to move to the new material before the
    // case builds its network.
    material = AddMaterial(c.name);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    c.build(*this);
    Init(c.channel);
    ExpectColor(Sample(c.u, c.v), c.expected);
    // The colour checks are not fatal and do not know the case, so the name is added here.
    // Stopping matters too: HasFailure stays true for the rest of the test and would blame later
    // cases.
    if (HasFailure()) {
      ADD_FAILURE() << c.name;
      return;
    }
  }
}

TEST_F(ViewportNodes, ComplexIorMaterialZeroTakesTheReflectivityUnconverted) {
  // With the linear workflow off, colours are open to conversion, so the exact comparison below
  // shows that this parameter is left as stored.
  SetLinearWorkflow(false);
  GvNode* n = Add("complex_ior");
  SetInt(n, "complex_ior.material", 0);
  SetColor(n, "complex_ior.reflectivity", Vector(0.5, 0.25, 0.125));
  ToRoot(n);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.5, 0.25, 0.125));
}

// Input 1 holds a vertex-colour value in mode 2, input 2 a plain vector that counts as black, so
// the sum is 0.5 + 0. In mode 1 the same 0.5 is taken as a display colour and becomes ((0.5 +
// 0.055) / 1.055)^2.4 = 0.214 while the linear workflow is off.
TEST_F(ViewportNodes, VertexColourInputsKeepPlainVectorsAndReadOtherValuesAsBlack) {
  SetLinearWorkflow(false);
  GvNode* add = Add("add");
  SetVertexColor(add, "add.input1", Vector(0.5, 0.5, 0.5), 2);
  SetColor(add, "add.input2", Vector(0.5, 0.5, 0.5));  // a plain vector where vertex colour is read
  ToRoot(add);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.5, 0.5, 0.5));
  SetVertexColor(add, "add.input1", Vector(0.5, 0.5, 0.5), 1);
  Init(0);
  EXPECT_NEAR(Sample().x, 0.214, 1e-3) << "a colour is converted";
}

// ---- texture and UV nodes

class ViewportTextures : public ViewportShaderTest {
protected:
  // The base set-up has to come first, since it starts the plug-in and makes the material. The
  // columns all differ, so the colour sampled tells which column was read, and the mixed pixel
  // (255, 128, 0) also tells the channels apart.
  void SetUp() override {
    ViewportShaderTest::SetUp();
    // Four columns: values 0, 128, 255 and a mixed pixel, one row.
    file = tree.Path("row.png");
    BaseBitmap* picture = BaseBitmap::Alloc();
    ASSERT_EQ(picture->Init(4, 1, 24), IMAGERESULT_OK);
    picture->SetPixel(0, 0, 0, 0, 0);
    picture->SetPixel(1, 0, 128, 128, 128);
    picture->SetPixel(2, 0, 255, 128, 0);
    picture->SetPixel(3, 0, 255, 255, 255);
    ASSERT_EQ(picture->Save(Filename(String(file)), FILTER_PNG), IMAGERESULT_OK);
    BaseBitmap::Free(picture);
  }
  // Sets neutral scales, multiplier and offset explicitly, so a test only has to change the
  // parameter it is about.
  GvNode* Image(const char* colorSpace = "linear") {
    GvNode* image = Add("image");
    Data(image).SetFilename(Id("image.filename"), Filename(String(file)));
    Data(image).SetString(Id("image.color_space"), String(colorSpace));
    SetFloat(image, "image.sscale", 1);
    SetFloat(image, "image.tscale", 1);
    SetColor(image, "image.multiply", Vector(1, 1, 1));
    SetColor(image, "image.offset", Vector(0, 0, 0));
    return image;
  }
  TempFolderTree tree;
  std::string file;
};

TEST_F(ViewportTextures, ImageWrapsScalesAndPicksChannels) {
  struct Case {
    const char* name;
    std::function<void(GvNode*)> set;
    Float u;
    Vector expected;
  };
  // An 8-bit 128 is 0.50196, not 0.5; the tolerance of 1e-5 would notice the difference.
  const Float c128 = 128.0 / 255.0;
  // Column = trunc(s x 3): s in [1/3, 2/3) reads the grey 128, [2/3, 1) the mixed pixel.
  const std::vector<Case> cases = {
      {"plain", [](GvNode*) {}, 0.5, Vector(c128, c128, c128)},
      {"periodic: s = 1.5 wraps to 0.5", [](GvNode* n) { SetFloat(n, "image.sscale", 2); }, 0.75, Vector(c128, c128, c128)},
      {"none: outside is black",
       [](GvNode* n) {
         // Here s = 0.75 x 2 = 1.5, which lies outside the picture; wrap mode 1 answers black
         // instead of repeating.
         SetFloat(n, "image.sscale", 2);
         SetInt(n, "image.swrap", 1);
       },
       0.75, Vector(0, 0, 0)},
      {"clamp: the last column",
       [](GvNode* n) {
         // s = 1.5 is held at 1, and trunc(1 x 3) = 3 is the white last column.
         SetFloat(n, "image.sscale", 2);
         SetInt(n, "image.swrap", 2);
       },
       0.75, Vector(1, 1, 1)},
      {"mirror: s = 1.25 reads 0.75",
       [](GvNode* n) {
         // s = 0.5 x 2.5 = 1.25 runs back to 0.75, and trunc(0.75 x 3) = 2 is the mixed pixel.
         SetFloat(n, "image.sscale", 2.5);
         SetInt(n, "image.swrap", 3);
       },
       0.5, Vector(1, c128, 0)},
      {"start channel 1", [](GvNode* n) { SetInt(n, "image.start_channel", 1); }, 0.75, Vector(c128, 0, 1)},
      {"single channel",
       [](GvNode* n) {
         // Column 2 holds (1, 128/255, 0). Starting at channel 1 shifts this to green, blue and a
         // fourth channel that reads 1, as the case above expects; the single-channel option
         // repeats green in all three components.
         SetInt(n, "image.start_channel", 1);
         SetBool(n, "image.single_channel", true);
       },
       0.75, Vector(c128, c128, c128)},
      {"start channel 3 reads white", [](GvNode* n) { SetInt(n, "image.start_channel", 3); }, 0.75, Vector(1, 1, 1)},
      {"multiply then offset",
       [](GvNode* n) {
         // At u = 1 the sample stays on the white last column rather than wrapping to the black
         // first one. Multiplying first gives 1 x 0.5 + 0.25 = 0.75 in red; adding first would
         // give 0.625.
         SetColor(n, "image.multiply", Vector(0.5, 0.5, 0.5));
         SetColor(n, "image.offset", Vector(0.25, 0, 0));
       },
       1.0, Vector(0.75, 0.5, 0.5)},
      {"a huge scale stays outside the bitmap",
       [](GvNode* n) {
         // s is 7.5e29, far beyond what a 32-bit column number can hold, and wrap mode 9 is none
         // of the modes used above. The sample has to be black, not a pixel from an overflowed
         // index.
         SetFloat(n, "image.sscale", 1e30);
         SetInt(n, "image.swrap", 9);
       },
       0.75, Vector(0, 0, 0)},
  };
  for (const Case& c : cases) {
    material = AddMaterial(c.name);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    GvNode* image = Image();
    // The case's own settings come after the neutral ones from Image, so they replace them.
    c.set(image);
    ToRoot(image);
    Init(0);
    ExpectColor(Sample(c.u, 0.5), c.expected);
    if (HasFailure()) {
      ADD_FAILURE() << c.name;
      return;
    }
  }
}

// The expected 0.2195 is (128 / 255)^2.2, a plain power. The piecewise sRGB curve, which fits the
// vertex-colour test above, would give 0.2159 and miss the tolerance.
TEST_F(ViewportTextures, ImageColourSpacesAndTheRedFallback) {
  GvNode* image = Image("sRGB");
  ToRoot(image);
  Init(0);
  EXPECT_NEAR(Sample(0.5, 0.5).x, 0.2195, 1e-4) << "128 from display gamma to linear";
  Data(image).SetString(Id("image.color_space"), String("auto"));
  Init(0);
  EXPECT_NEAR(Sample(0.5, 0.5).x, 0.2195, 1e-4) << "an sRGB picture is not linear";
  // A picture that cannot be loaded answers red at whatever point is sampled; two distant points
  // are checked.
  Data(image).SetFilename(Id("image.filename"), Filename(String(tree.Path("missing.png"))));
  Init(0);
  EXPECT_EQ(Sample(0.1, 0.9), Vector(1, 0, 0));
  EXPECT_EQ(Sample(0.9, 0.1), Vector(1, 0, 0));
  SetInt(image, "image.start_channel", 0);
  // Having no channel takes precedence over the red of the missing picture.
  Init(-1);
  EXPECT_EQ(Sample(), Vector(0, 0, 0)) << "no channel";
}

TEST_F(ViewportTextures, AutoTakesGreyFloatingPointPicturesAsLinear) {
  // A one-channel floating-point picture (PFM "Pf"), every pixel 0.5: the host gives it its
  // linear grey profile.
  const std::string grey = tree.Path("grey.pfm");
  {
    std::FILE* out = std::fopen(grey.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The header gives width 4 and height 1. In PFM a negative scale marks little-endian data,
    // which matches the floats written below in the machine's own byte order on a little-endian
    // host.
    std::fputs("Pf\n4 1\n-1.0\n", out);
    const float pixels[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    std::fwrite(pixels, sizeof pixels, 1, out);
    std::fclose(out);
  }
  GvNode* image = Image("auto");
  Data(image).SetFilename(Id("image.filename"), Filename(String(grey)));
  ToRoot(image);
  Init(0);
  // Read as display gamma, 0.5 would come out near 0.22, far outside the tolerance.
  EXPECT_NEAR(Sample(0.5, 0.5).x, 0.5, 0.01) << "linear grey is linear, not read as display gamma";
}

TEST_F(ViewportTextures, UvTransformSamplesItsPassthroughAtTheTransformedPointOnly) {
  // The probe: a utility node answering (u, w, z).
  GvNode* probe = Add("utility");
  // Color mode 5 makes the sampled point visible as a colour, so each expected value below can be
  // read as a position.
  SetInt(probe, "utility.color_mode", 5);
  GvNode* transform = Add("uv_transform");
  Connect(probe, transform, "uv_transform.passthrough");
  // Full frame scale and zero pivots leave the repeat of 2 as the one change to the point.
  Data(transform).SetVector(Id("uv_transform.scale_frame"), Vector(1, 1, 0));
  Data(transform).SetVector(Id("uv_transform.repeat"), Vector(2, 2, 0));
  Data(transform).SetVector(Id("uv_transform.pivot"), Vector(0, 0, 0));
  Data(transform).SetVector(Id("uv_transform.pivot_frame"), Vector(0, 0, 0));
  SetColor(transform, "uv_transform.wrap_frame_color", Vector(1, 0, 1));
  // The sum shows that the point is back for the second input.
  GvNode* sum = Add("add");
  // Input 1 sees the transformed point, input 2 the original one. If the transform did not restore
  // the point, the second term would repeat the first, for example 0.6 + 0.6 instead of 0.6 + 0.3.
  Connect(transform, sum, "add.input1");
  Connect(probe, sum, "add.input2");
  ToRoot(sum);
  Init(0);
  // u = 0.3, w = 0.6: tiles at frac(0.6) = 0.6, frac(1.2) = 0.2.
  ExpectColor(Sample(0.3, 0.4), Vector(0.6 + 0.3, 0.2 + 0.6, 0));
  // w x 2 = 1.2 lies in tile row 1, an odd one, so u moves from 0.6 to frac(0.6 + 0.5) = 0.1 while
  // w stays at 0.2.
  SetBool(transform, "uv_transform.stagger", true);
  Init(0);
  // Odd tile rows shift by half a tile.
  ExpectColor(Sample(0.3, 0.4), Vector(0.1 + 0.3, 0.2 + 0.6, 0));
  SetBool(transform, "uv_transform.stagger", false);
  // A frame of zero width has no inside and cannot be divided by. With wrap mode 1 the frame
  // colour (1, 0, 1) answers in place of the passthrough, and the probe still adds (0.3, 0.6, 0).
  Data(transform).SetVector(Id("uv_transform.scale_frame"), Vector(0, 1, 0));
  SetInt(transform, "uv_transform.wrap_frame_u", 1);
  Init(0);
  ExpectColor(Sample(0.3, 0.4), Vector(1 + 0.3, 0 + 0.6, 1));
  // A frame scaled by 0.5 with mirror wrapping: S = 0.6 / 0.5 = 1.2 continues at 0.8.
  Data(transform).SetVector(Id("uv_transform.scale_frame"), Vector(0.5, 1, 0));
  // The repeat returns to 1, so the frame scale and its mirror wrapping alone move u, and w = 0.5
  // passes unchanged.
  Data(transform).SetVector(Id("uv_transform.repeat"), Vector(1, 1, 0));
  SetInt(transform, "uv_transform.wrap_frame_u", 3);
  Init(0);
  ExpectColor(Sample(0.6, 0.5), Vector(0.8 + 0.6, 0.5 + 0.5, 0), 1e-5);
}

// With frequency 1, moving half a unit in u changes the square. Contrast 0 fades both colours to
// their mean, so the sample that was black becomes 0.5.
TEST_F(ViewportTextures, CheckerboardAndRampPositions) {
  GvNode* checker = Add("checkerboard");
  SetColor(checker, "checkerboard.color1", Vector(1, 1, 1));
  SetColor(checker, "checkerboard.color2", Vector(0, 0, 0));
  SetFloat(checker, "checkerboard.u_frequency", 1);
  SetFloat(checker, "checkerboard.v_frequency", 1);
  SetFloat(checker, "checkerboard.contrast", 1);
  ToRoot(checker);
  Init(0);
  EXPECT_EQ(Sample(0.25, 0.25), Vector(1, 1, 1));
  EXPECT_EQ(Sample(0.75, 0.25), Vector(0, 0, 0));
  SetFloat(checker, "checkerboard.contrast", 0);
  Init(0);
  EXPECT_EQ(Sample(0.75, 0.25), Vector(0.5, 0.5, 0.5));

  // ramp_float with the identity curve answers its position.
  GvNode* ramp = Add("ramp_float");
  SplineData spline;
  // A straight line through two knots makes the output equal the ramp position, so the checks
  // below read the position itself.
  spline.MakeLinearSplineLinear(2);
  // The curve is stored under the fixed ID 1100 rather than under a hashed parameter name.
  Data(ramp).SetData(1100, GeData(CUSTOMDATATYPE_SPLINE, spline));
  ToRoot(ramp);
  struct Case {
    Int32 type;
    Float u, w;
    Float t;
  };
  // Types 1 and 2 take u and w, type 3 their mean: (0.3 + 0.9) / 2 = 0.6. Type 4 turns around the
  // centre, starting at w = 0, with half a turn at w = 1 and three quarters at u = 1. Type 5 is 0
  // at the centre, and type 6 reaches 1 at the middle of an edge.
  const Case cases[] = {{4, 1, 0.5, 0.75}, {4, 0.5, 1, 0.5}, {4, 0.5, 0, 0},    {5, 0.5, 0.5, 0},
                        {6, 0, 0.5, 1},    {1, 0.3, 0.9, 0.3}, {2, 0.3, 0.9, 0.9}, {3, 0.3, 0.9, 0.6}};
  for (const Case& c : cases) {
    SetInt(ramp, "ramp_float.type", c.type);
    Init(0);
    // The table is written in w, while Sample takes v, hence 1 - w.
    EXPECT_NEAR(Sample(c.u, 1 - c.w).x, c.t, 1e-5) << "type " << c.type << " at " << c.u << ", " << c.w;
  }
  SetInt(ramp, "ramp_float.type", 5);
  Init(0);
  // The corner is sqrt(0.5) = 0.707 from the centre; the ramp scales that distance to 1, so the
  // whole square stays within the curve.
  EXPECT_NEAR(Sample(0, 1).x, 1.0, 1e-3) << "radial corner";
  // An empty value replaces the spline, and the ramp then answers black.
  Data(ramp).SetData(1100, GeData());
  Init(0);
  EXPECT_EQ(Sample(), Vector(0, 0, 0)) << "no curve";
}

// ---- colour operators

TEST_F(ViewportNodes, ColourModelConversions) {
  struct Case {
    Int32 from, to;
    Vector32 input, expected;
  };
  // Orange has hue 30 of 360 degrees, stored as a fraction of a turn. Models 3 and 4 differ in
  // their last component: (0, 1, 0.5) in model 3 is full red, so 0.5 is a lightness there, while
  // model 4 gives full orange a 1. The black case also catches a division by a zero sum, since a
  // NaN fails the comparison, and equal models return the input.
  const Case cases[] = {
      {0, 4, Vector32(1, 0.5f, 0), Vector32(30.0f / 360.0f, 1, 1)},
      {4, 0, Vector32(30.0f / 360.0f, 1, 1), Vector32(1, 0.5f, 0)},
      {0, 3, Vector32(0.3f, 0.3f, 0.3f), Vector32(0, 0, 0.3f)},
      {3, 0, Vector32(0, 1, 0.5f), Vector32(1, 0, 0)},
      {1, 2, Vector32(0, 0, 0), Vector32(0, 0, 0)},
      {2, 2, Vector32(0.1f, 0.2f, 0.3f), Vector32(0.1f, 0.2f, 0.3f)},
  };
  for (const Case& c : cases) {
    const Vector32 out = ConvertColorModel(c.input, c.from, c.to);
    EXPECT_NEAR(out.x, c.expected.x, 1e-5) << c.from << " to " << c.to;
    EXPECT_NEAR(out.y, c.expected.y, 1e-5) << c.from << " to " << c.to;
    EXPECT_NEAR(out.z, c.expected.z, 1e-5) << c.from << " to " << c.to;
  }
}

TEST_F(ViewportNodes, ColorCorrectSteps) {
  struct Case {
    const char* name;
    std::function<void(GvNode*)> set;
    Vector input, expected;
  };
  // Exposure 1 doubles 0.2 to 0.4, and mask 0.5 meets the input halfway at 0.3. Contrast gives
  // (0.28 - 0.18) x 2 + 0.18 = 0.38. The gamma case fixes the order: 0.25^(1/2) = 0.5, then times
  // (2, 1, 1), then plus 0.5 in blue gives (1, 0.5, 1).
  const std::vector<Case> cases = {
      {"mask 0.5, exposure 1",
       [](GvNode* n) {
         SetFloat(n, "color_correct.mask", 0.5);
         SetFloat(n, "color_correct.exposure", 1);
       },
       Vector(0.2, 0.2, 0.2), Vector(0.3, 0.3, 0.3)},
      {"saturation 0 keeps the HSL lightness", [](GvNode* n) { SetFloat(n, "color_correct.saturation", 0); },
       Vector(1, 0, 0), Vector(0.5, 0.5, 0.5)},
      {"contrast 2 about 0.18",
       [](GvNode* n) {
         SetFloat(n, "color_correct.contrast", 2);
         SetFloat(n, "color_correct.contrast_pivot", 0.18);
       },
       Vector(0.28, 0.28, 0.28), Vector(0.38, 0.38, 0.38)},
      {"gamma 2, multiply, add",
       [](GvNode* n) {
         SetFloat(n, "color_correct.gamma", 2);
         SetVertexColor(n, "color_correct.multiply", Vector(2, 1, 1));
         SetVertexColor(n, "color_correct.add", Vector(0, 0, 0.5));
       },
       Vector(0.25, 0.25, 0.25), Vector(1, 0.5, 1)},
      {"mask 0 passes the input", [](GvNode* n) { SetFloat(n, "color_correct.mask", 0); }, Vector(0.7, 0.1, 0.2),
       Vector(0.7, 0.1, 0.2)},
  };
  for (const Case& c : cases) {
    material = AddMaterial(c.name);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    GvNode* n = Add("color_correct");
    // These values leave the colour unchanged, so a result depends only on what the case sets
    // afterwards.
    SetFloat(n, "color_correct.mask", 1);
    SetFloat(n, "color_correct.saturation", 1);
    SetFloat(n, "color_correct.contrast", 1);
    SetFloat(n, "color_correct.gamma", 1);
    SetFloat(n, "color_correct.exposure", 0);
    SetFloat(n, "color_correct.hue_shift", 0);
    // Multiply and add hold vertex-colour values.
    SetVertexColor(n, "color_correct.multiply", Vector(1, 1, 1));
    SetVertexColor(n, "color_correct.add", Vector(0, 0, 0));
    Connect(Flat(c.input), n, "color_correct.input");
    // Has to follow the neutral values, which would otherwise overwrite the case's settings.
    c.set(n);
    ToRoot(n);
    Init(0);
    ExpectColor(Sample(), c.expected);
    if (HasFailure()) {
      ADD_FAILURE() << c.name;
      return;
    }
  }
}

TEST_F(ViewportNodes, RandomIsBitExactAndFollowsItsSeed) {
  GvNode* random = Add("random");
  SetInt(random, "random.input_type", 0);
  SetBool(random, "random.grayscale", true);
  ToRoot(random);
  Init(0);
  // unit(step(mix(0))) = unit(step(0x5A5A5A5A)): 0x5A5A5A5A x 1664525 + 1013904223 (mod 2^32)
  // = 0xA5CF65F1, whose low 23 bits give 0x4F65F1 / 2^23.
  const Float expected = static_cast<Float>(0x4F65F1) / 8388608.0;
  // A 23-bit integer divided by 2^23 is exact in floating point, so equality is a fair check here.
  // Two positions show that the value does not depend on the point.
  EXPECT_EQ(Sample(0.1, 0.2), Vector(expected, expected, expected));
  EXPECT_EQ(Sample(0.9, 0.7), Vector(expected, expected, expected));
  SetInt(random, "random.seed", 7);
  Init(0);
  EXPECT_NE(Sample().x, expected);
  SetBool(random, "random.grayscale", false);
  Init(0);
  const Vector colour = Sample();
  EXPECT_NE(colour.x, colour.y);
  Init(0);
  EXPECT_EQ(Sample(0.3, 0.3), colour) << "the same colour on every sample and every initialisation";
  // The colour compared with has differing components, so equality also shows that the grayscale
  // option set here has no effect for such a type.
  SetInt(random, "random.input_type", 7);
  SetBool(random, "random.grayscale", true);
  Init(0);
  EXPECT_EQ(Sample(), colour) << "an input type outside 0 to 2 is mode 0, grayscale or not";
}

// In C++ a cast of NaN or of a value outside the Int32 range is undefined, so these inputs need
// fixed answers: NaN gives 0, the others the nearer limit. The lower limit is written as
// -2147483647 - 1 because 2147483648 does not fit an int literal.
TEST(ViewportConversions, FloatsSaturateIntoInt32) {
  struct Case {
    Float value;
    Int32 expected;
  };
  const Case cases[] = {{2.9, 2},
                        {-2.9, -2},
                        {NAN, 0},
                        {INFINITY, 2147483647},
                        {-INFINITY, -2147483647 - 1},
                        {1e20, 2147483647},
                        {-1e20, -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(SaturatingInt32(c.value), c.expected) << c.value;
}

// ---- layers

TEST(ViewportLayers, BlendLayerOperations) {
  // The factor k scales the layer before it is combined: over an empty result, k = 0.5 turns (0.2,
  // 0.4, 0.6, 1) into (0.1, 0.2, 0.3, 0.5), alpha included.
  struct Case {
    Int32 operation, alphaOperation;
    Rgba32 below, layer;
    Float32 k;
    Rgba32 expected;
  };
  const Rgba32 grey{0.5f, 0.5f, 0.5f, 1}, dark{0.25f, 0.25f, 0.25f, 1}, clear{0, 0, 0, 0};
  // A is the layer and B the result below. Overlay gives 1 - 2 x 0.75 x 0.5 = 0.25, screen 1 -
  // 0.75 x 0.5 = 0.625, and linear dodge holds 1.25 at 1. Alpha runs through the formula too: for
  // difference and exclusion two opaque inputs give 0. With alpha operation 2 the result keeps the
  // 0.5 from below, whereas 1 and 3 end at 1 here.
  const Case cases[] = {
      {0, 0, clear, {0.2f, 0.4f, 0.6f, 1}, 0.5f, {0.1f, 0.2f, 0.3f, 0.5f}},
      {2, 0, grey, dark, 1, {0.375f, 0.375f, 0.375f, 1}},
      {4, 0, grey, {0, 0, 0, 1}, 1, {0, 0, 0, 1}},                   // burn of A = 0
      {5, 0, grey, {1, 1, 1, 1}, 1, {1, 1, 1, 1}},                   // dodge of A = 1
      {6, 0, grey, dark, 1, {0.25f, 0.25f, 0.25f, 0}},               // difference
      {9, 0, grey, dark, 1, {0.5f, 0.5f, 0.5f, 0}},                  // exclusion
      {13, 0, grey, dark, 1, {0.25f, 0.25f, 0.25f, 1}},              // hard light
      {20, 0, grey, dark, 1, {0.5f, 0.5f, 0.5f, 1}},                 // lighten
      {21, 0, grey, dark, 1, {0.25f, 0.25f, 0.25f, 1}},              // darken
      {22, 0, grey, dark, 1, {0.25f, 0.25f, 0.25f, 1}},              // subtract, alpha at least 1
      {23, 0, grey, dark, 1, {0.125f, 0.125f, 0.125f, 1}},           // multiply
      {25, 0, grey, dark, 1, {0, 0, 0, 0}},                          // the layer's alpha cuts out
      {26, 0, grey, dark, 1, grey},                                  // over an opaque result
      {26, 0, clear, dark, 1, dark},                                 // over nothing
      {27, 0, grey, dark, 1, {0.25f, 0.25f, 0.25f, 1}},              // overlay (B >= 0.5)
      {30, 0, grey, {0.75f, 0.75f, 0.75f, 1}, 1, {1, 1, 1, 1}},      // linear dodge
      {32, 0, grey, dark, 1, {0.625f, 0.625f, 0.625f, 1}},           // screen
      {35, 0, grey, {0.75f, 0.75f, 0.75f, 1}, 1, {0.25f, 0.25f, 0.25f, 1}},
      {37, 0, grey, {1, 1, 1, 1}, 1, {1, 1, 1, 1}},                  // vivid light of A = 1
      {14, 0, grey, dark, 1, {0, 0, 0, 1}},                          // hard mix
      {23, 1, {0.5f, 0.5f, 0.5f, 0.5f}, dark, 1, {0.125f, 0.125f, 0.125f, 1}},
      {23, 2, {0.5f, 0.5f, 0.5f, 0.5f}, dark, 1, {0.125f, 0.125f, 0.125f, 0.5f}},
      {23, 3, {0.5f, 0.5f, 0.5f, 0.5f}, dark, 1, {0.125f, 0.125f, 0.125f, 1}},
      {99, 0, grey, dark, 1, dark},                                  // unknown: the layer
  };
  for (const Case& c : cases) {
    const Rgba32 out = BlendLayer(c.below, c.layer, c.operation, c.alphaOperation, c.k);
    EXPECT_NEAR(out.r, c.expected.r, 1e-6) << "operation " << c.operation << "/" << c.alphaOperation;
    EXPECT_NEAR(out.g, c.expected.g, 1e-6) << "operation " << c.operation << "/" << c.alphaOperation;
    EXPECT_NEAR(out.b, c.expected.b, 1e-6) << "operation " << c.operation << "/" << c.alphaOperation;
    EXPECT_NEAR(out.a, c.expected.a, 1e-6) << "operation " << c.operation << "/" << c.alphaOperation;
  }
}

TEST(ViewportLayers, AlLayerBlendModes) {
  struct Case {
    Int32 mode;
    Float32 a, b, expected;
  };
  // Among the values, mode 4 is the mean (0.375), mode 5 holds the sum 1.25 at 1, and mode 10
  // gives 1 - 0.5 x 0.5 = 0.75.
  const Case cases[] = {{0, 0.25f, 0.5f, 0.25f},  {1, 0.25f, 0.5f, 0.5f},   {2, 0.25f, 0.5f, 0.25f},
                        {3, 0.5f, 0.5f, 0.25f},   {4, 0.25f, 0.5f, 0.375f}, {5, 0.75f, 0.5f, 1},
                        {6, 0.25f, 0.5f, 0.25f},  {7, 0.75f, 0.5f, 0.25f},  {10, 0.5f, 0.5f, 0.75f},
                        {11, 0.25f, 0.25f, 0.125f}, {14, 1, 0.5f, 1},       {15, 0, 0.5f, 0},
                        {17, 0.75f, 0.5f, 0.25f}, {22, 1, 0.3f, 1},         {23, 0.5f, 1, 1},
                        {24, 0.25f, 0.5f, 0.75f}, {25, 0.25f, 0.5f, 0.25f}};
  for (const Case& c : cases) EXPECT_NEAR(AlBlend(c.a, c.b, c.mode), c.expected, 1e-6) << "mode " << c.mode;
}

TEST_F(ViewportNodes, LayerNodesThroughNetworks) {
  // layer_rgba: red, then green multiplied (black) or screened (yellow).
  GvNode* layers = Add("layer_rgba");
  SetColor(layers, "layer_rgba.input1", Vector(1, 0, 0));
  SetFloat(layers, "layer_rgba.mix1", 1);
  SetBool(layers, "layer_rgba.enable1", true);
  SetColor(layers, "layer_rgba.input2", Vector(0, 1, 0));
  SetFloat(layers, "layer_rgba.mix2", 1);
  SetInt(layers, "layer_rgba.operation2", 23);
  SetBool(layers, "layer_rgba.enable2", true);
  // An enabled black layer stays off: its screen would otherwise change nothing, its
  // normal operation would paint black.
  SetColor(layers, "layer_rgba.input3", Vector(0, 0, 0));
  SetFloat(layers, "layer_rgba.mix3", 1);
  SetBool(layers, "layer_rgba.enable3", true);
  ToRoot(layers);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0, 0, 0));
  // Screening green over red gives 1 - (1 - 1) x (1 - 0) = 1 in red and 1 in green. Only this
  // check reveals the black third layer, as the multiplied result was black anyway.
  SetInt(layers, "layer_rgba.operation2", 32);
  Init(0);
  EXPECT_EQ(Sample(), Vector(1, 1, 0));
  // layer_shader: the highest full layer starts; weights below 1 mix over it.
  GvNode* shaders = Add("layer_shader");
  // Layers 1 and 3 are both full, so 3 starts and hides those before it; layer 4 has weight 0 and
  // adds nothing.
  const float weights[] = {1, 0.5f, 1, 0};
  for (int n = 1; n <= 4; ++n) {
    Connect(Flat(Vector(n, n, n)), shaders, "layer_shader.input" + std::to_string(n));
    SetFloat(shaders, "layer_shader.mix" + std::to_string(n), weights[n - 1]);
    SetBool(shaders, "layer_shader.enable" + std::to_string(n), true);
  }
  ToRoot(shaders);
  Init(0);
  EXPECT_EQ(Sample(), Vector(3, 3, 3));
  // No layer is full any more, so the blend starts at the first one and its own weight scales it.
  SetFloat(shaders, "layer_shader.mix3", 0.5);
  SetFloat(shaders, "layer_shader.mix1", 0.5);
  Init(0);
  // Start layer 1: 1 x 0.5 = 0.5, then 2 at 0.5 gives 1.25, then 3 at 0.5 gives 2.125.
  EXPECT_EQ(Sample(), Vector(2.125, 2.125, 2.125));

  // alLayerColor: grey, multiplied by grey.
  GvNode* al = Add("alLayerColor");
  // A value of -1 keeps layers 3 to 8 out, leaving 0.5 x 0.5 = 0.25 from the first two.
  for (int n = 1; n <= 8; ++n) SetFloat(al, "alLayerColor.layer" + std::to_string(n) + "a", n <= 2 ? 1 : -1);
  SetColor(al, "alLayerColor.layer1", Vector(0.5, 0.5, 0.5));
  SetColor(al, "alLayerColor.layer2", Vector(0.5, 0.5, 0.5));
  SetInt(al, "alLayerColor.layer2blend", 3);
  ToRoot(al);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.25, 0.25, 0.25));
}

}  // namespace

}  // namespace viewport_nodes_test
