// The viewport shader as the host drives it: registered by the plug-in's start, initialised
// on a material, sampled from several threads, freed.
#include <atomic>
#include <thread>
#include <vector>

#include "ViewportShaderFixture.h"
#include "support/TempFolderTree.h"

namespace viewport_shader_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A host shader that answers the point it is asked for and counts its preparations.
constexpr Int32 kEchoShaderId = 1999641;
std::atomic<int> g_echoPrepared{0};
BaseDocument* g_echoDocument = nullptr;
struct EchoShader : ShaderData {
  static NodeData* Alloc() { return NewObjClear<EchoShader>(); }
  INITRENDERRESULT InitRender(BaseShader*, const void* irs) override {
    ++g_echoPrepared;
    g_echoDocument = static_cast<const InitRenderStruct*>(irs)->doc;
    return INITRENDERRESULT_OK;
  }
  void FreeRender(BaseShader*) override { --g_echoPrepared; }
  Vector Output(BaseShader*, ChannelData* cd) override { return cd->p; }
};

class ViewportShader : public ViewportShaderTest {
protected:
  void SetUp() override {
    ViewportShaderTest::SetUp();
    RegisterShaderPlugin(kEchoShaderId, String("Echo"), 0, &EchoShader::Alloc, String(), 0);
    g_echoPrepared = 0;
  }
  // A host-shader node wrapping a new echo shader.
  GvNode* AddEcho() {
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, ID_C4D_SHADER_GV_OPERATOR, kEchoShaderId, 0, 0, nullptr);
    EXPECT_NE(node, nullptr);
    EXPECT_NE(Data(node).GetLink(C4D_SHADER_NODE_SHADER, nullptr), nullptr);
    return node;
  }
};

TEST_F(ViewportShader, WithoutPreviewOrRootAnswersTheFallbackOfItsChannel) {
  // The option off: the network is built, the fallback answered.
  BaseMaterial* off = AddMaterial("Off", false);
  ToRoot(Add("flat", OstrelShaderNetwork::GetNodeMaster(off)));
  // Without a connected root: nothing to evaluate.
  BaseMaterial* empty = AddMaterial("Empty");
  struct Case {
    Int32 channel;
    Vector expected;
  };
  for (BaseMaterial* m : {off, empty}) {
    for (const Case& c : {Case{0, Vector(1, 1, 1)}, Case{1, Vector(0, 0, 0)}, Case{8, Vector(0, 0, 0)}}) {
      OstrelViewportShader& data = Init(c.channel, nullptr, m);
      EXPECT_FALSE(data.IsPreviewEnabled());
      EXPECT_EQ(Sample(), c.expected) << m->GetName().GetUtf8() << " channel " << c.channel;
    }
  }
  EXPECT_EQ(Init(0, nullptr, off).SamplerCount(), 1u) << "option off still walks the network";
  EXPECT_EQ(Init(-2, nullptr, empty).GetChannel(), 1) << "no channel setting samples luminance";
}

TEST_F(ViewportShader, IsRegisteredHiddenByTheStart) {
  BasePlugin* plugin = FindPlugin(kOstrelViewportShaderId, PLUGINTYPE_SHADER);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetInfo() & 0x30000000, 0x30000000);
}

TEST_F(ViewportShader, SamplesTheViewportPortBeforeTheShaderPortAndALinkedNodeBeforeBoth) {
  GvNode* red = Flat(Vector(1, 0, 0));
  GvNode* green = Flat(Vector(0, 1, 0));
  GvNode* blue = Flat(Vector(0, 0, 1));
  ToRoot(red);
  Init(0);
  EXPECT_EQ(Sample(), Vector(1, 0, 0));
  ToRoot(green, OSTREL_ROOT_PORT_VIEWPORT);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0, 1, 0));
  Init(0, blue);
  EXPECT_EQ(Sample(), Vector(0, 0, 1));
  // A link to a node that is gone falls back to the root ports.
  OstrelShaderNetwork::RemoveGvNode(blue);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0, 1, 0));
}

TEST_F(ViewportShader, ConvertsParameterColoursOnlyOutsideALinearWorkflow) {
  ToRoot(Flat(Vector(0.5, 0.5, 0.5)));
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.5, 0.5, 0.5));
  SetLinearWorkflow(false);
  Init(0);
  const Vector expected = ConvertColorProfiles(Vector(0.5, 0.5, 0.5), ColorProfile::GetDefaultSRGB(),
                                               ColorProfile::GetDefaultLinearRGB());
  ExpectColor(Sample(), expected);
  EXPECT_NEAR(Sample().x, 0.214, 1e-3);
}

TEST_F(ViewportShader, HostShaderNodesAreSampledAtTheSamePointAndReleasedWhateverHappensToTheNetwork) {
  GvNode* echo = AddEcho();
  ToRoot(echo);
  Init(0);
  EXPECT_EQ(g_echoPrepared, 1);
  EXPECT_EQ(g_echoDocument, doc);
  EXPECT_EQ(Sample(0.25, 0.75), Vector(0.25, 0.75, 0));
  EXPECT_EQ(Sample(1, 1), Vector(1, 1, 0));
  // A second InitRender without FreeRender does not leave the first preparation behind.
  InitHostShaderSampling(master, shader);
  EXPECT_EQ(g_echoPrepared, 1);
  FreeHostShaderSampling(shader);
  EXPECT_EQ(g_echoPrepared, 0);
  // A node that leaves the network between InitRender and FreeRender: its shader goes with it
  // and nothing is released twice; one that stays unconnected is released all the same.
  GvNode* kept = AddEcho();
  GvNode* mix = Add("mix_rgba");
  Connect(echo, mix, "mix_rgba.input1");
  Connect(kept, mix, "mix_rgba.input2");
  ToRoot(mix);
  Init(0);
  EXPECT_EQ(g_echoPrepared, 2);
  OstrelShaderNetwork::RemoveGvNode(echo);
  OstrelShaderNetwork::RemoveGvInputPortById(mix, Id("mix_rgba.input2"));
  FreeHostShaderSampling(shader);
  EXPECT_EQ(g_echoPrepared, 1) << "the removed node's shader was freed with it, the kept one released";
  EXPECT_EQ(static_cast<OstrelViewportShader*>(shader->GetNodeData())->SamplerCount(), 0u);
  BaseShader::Free(shader);
}

TEST_F(ViewportShader, HostShaderSamplingHandsOverThePointAndTheElementsDocument) {
  BaseShader* echo = BaseShader::Alloc(kEchoShaderId);
  InitHostShaderSampling(material, echo);
  EXPECT_EQ(g_echoDocument, doc);
  EXPECT_EQ(SampleHostShader(echo, 0, 0), Vector(0, 0, 0));
  EXPECT_EQ(SampleHostShader(echo, 1, 1), Vector(1, 1, 0));
  FreeHostShaderSampling(echo);
  BaseMaterial* loose = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  InitHostShaderSampling(loose, echo);
  EXPECT_EQ(g_echoDocument, nullptr);
  FreeHostShaderSampling(echo);
  EXPECT_EQ(g_echoPrepared, 0);
  BaseMaterial::Free(loose);
  BaseShader::Free(echo);
}

TEST_F(ViewportShader, ConnectionAndReferenceCyclesEndInBlack) {
  // add(flat, multiply(add)): a connection cycle.
  GvNode* add = Add("add");
  GvNode* multiply = Add("multiply");
  Connect(Flat(Vector(0.25, 0.25, 0.25)), add, "add.input1");
  Connect(multiply, add, "add.input2");
  Connect(add, multiply, "multiply.input1");
  SetColor(multiply, "multiply.input2", Vector(1, 1, 1));
  ToRoot(add);
  Init(0);
  // The inner add is cut: add = flat + multiply(black, 1).
  EXPECT_EQ(Sample(), Vector(0.25, 0.25, 0.25));

  // A material that references itself through a second one.
  BaseMaterial* other = AddMaterial("Other");
  GvNode* toOther = OstrelShaderNetwork::CreateGvShaderNode(master, kReferenceGvOperatorId, 0, 0, 0, nullptr);
  GvNode* back = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(other),
                                                         kReferenceGvOperatorId, 0, 0, 0, nullptr);
  ASSERT_TRUE(toOther && back);
  Data(toOther).SetLink(REFERENCE_NODE_MATERIAL, other);
  Data(back).SetLink(REFERENCE_NODE_MATERIAL, material);
  ToRoot(back, OSTREL_ROOT_PORT_SHADER);
  GvNode* sum = Add("add");
  Connect(toOther, sum, "add.input1");
  Connect(Flat(Vector(0.5, 0, 0)), sum, "add.input2");
  ToRoot(sum);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.5, 0, 0));
}

TEST_F(ViewportShader, AReferenceNodeSamplesTheReferencedShaderNetwork) {
  BaseMaterial* other = AddMaterial("Other");
  GvNodeMaster* otherMaster = OstrelShaderNetwork::GetNodeMaster(other);
  ToRoot(Add("flat", otherMaster));
  SetColor(OstrelShaderNetwork::GetGvShaderRootNode(otherMaster), "flat.color", Vector(0.1, 0.2, 0.3));
  GvNode* reference = OstrelShaderNetwork::CreateGvShaderNode(master, kReferenceGvOperatorId, 0, 0, 0, nullptr);
  ASSERT_NE(reference, nullptr);
  ToRoot(reference);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.8, 0.8, 0.8)) << "no referenced material";
  Data(reference).SetLink(REFERENCE_NODE_MATERIAL, other);
  Init(0);
  EXPECT_EQ(Sample(), Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(Init(0).SamplerCount(), 2u);
}

// The test material of the viewport: a 2 x 2 picture of pure colours through an image node,
// multiplied by a colour in a layer; eight threads over a 64 x 64 grid.
TEST_F(ViewportShader, EightThreadsSampleTheQuadrantsOfATexturedLayer) {
  TempFolderTree tree;
  const std::string file = tree.Path("quad.png");
  BaseBitmap* picture = BaseBitmap::Alloc();
  ASSERT_EQ(picture->Init(2, 2, 24), IMAGERESULT_OK);
  picture->SetPixel(0, 0, 255, 0, 0);      // top left red
  picture->SetPixel(1, 0, 0, 255, 0);      // top right green
  picture->SetPixel(0, 1, 0, 0, 255);      // bottom left blue
  picture->SetPixel(1, 1, 255, 255, 255);  // bottom right white
  ASSERT_EQ(picture->Save(Filename(String(file)), FILTER_PNG), IMAGERESULT_OK);
  BaseBitmap::Free(picture);

  GvNode* image = Add("image");
  Data(image).SetFilename(Id("image.filename"), Filename(String(file)));
  Data(image).SetString(Id("image.color_space"), String("linear"));
  // Pixels are picked by truncation (column trunc(s (W - 1))), so a 2 x 2 picture shows its
  // second column and row only where s or 1 - t reach 1: the offsets and the clamp make the
  // halves of the UV square reach them.
  SetFloat(image, "image.soffset", 0.5);
  SetFloat(image, "image.toffset", -0.5);
  SetInt(image, "image.swrap", 2);
  SetInt(image, "image.twrap", 2);
  SetFloat(image, "image.sscale", 1);
  SetFloat(image, "image.tscale", 1);
  SetColor(image, "image.multiply", Vector(1, 1, 1));
  GvNode* layers = Add("layer_rgba");
  Connect(image, layers, "layer_rgba.input1");
  SetFloat(layers, "layer_rgba.mix1", 1);
  SetBool(layers, "layer_rgba.enable1", true);
  SetColor(layers, "layer_rgba.input2", Vector(0.5, 0.5, 0.5));
  SetFloat(layers, "layer_rgba.mix2", 1);
  SetInt(layers, "layer_rgba.operation2", 23);
  SetBool(layers, "layer_rgba.enable2", true);
  ToRoot(layers);
  Init(0);

  // Small v reads the picture's first row (t = 1 - v is the vertical texture coordinate).
  const Vector bottomLeft(0.5, 0, 0), bottomRight(0, 0.5, 0), topLeft(0, 0, 0.5), topRight(0.5, 0.5, 0.5);
  constexpr int kSize = 64;
  for (int threads : {1, 3, 8}) {
    std::vector<Vector> pixels(kSize * kSize);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        for (int y = t; y < kSize; y += threads)
          for (int x = 0; x < kSize; ++x)
            pixels[y * kSize + x] = Sample((x + 0.5) / kSize, (y + 0.5) / kSize);
      });
    for (std::thread& worker : workers) worker.join();
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool left = x < kSize / 2, bottom = y < kSize / 2;
        const Vector expected = bottom ? (left ? bottomLeft : bottomRight) : (left ? topLeft : topRight);
        wrong += pixels[y * kSize + x] != expected;
      }
    EXPECT_EQ(wrong, 0) << threads << " threads";
  }
  material->GetDataInstance()->SetBool(kMaterialViewportPreviewOption, false);
  Init(0);
  EXPECT_EQ(Sample(0.25, 0.25), Vector(1, 1, 1));
}

}  // namespace

}  // namespace viewport_shader_test
