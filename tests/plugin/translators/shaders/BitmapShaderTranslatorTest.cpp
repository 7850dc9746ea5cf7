// The bitmap shader's "image" node: the file of the current frame, the alpha-only case, the
// colour space, and what a frame or colour-space change makes the interactive render do.
#include <memory>
#include <string>

#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/shaders/BitmapShaderTranslator.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"

namespace bitmap_shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// A document at 30 frames per second with one material holding one bitmap shader. Tests change the
// shader's container or the document time first and then call Exported, because the file and
// colour space are worked out during that call.
class BitmapShader : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    doc->SetFps(30);
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    shader = BaseShader::Alloc(Xbitmap);
    material->InsertShader(shader);
    SetFile("/textures/shot_0100.png");
  }
  void SetFile(const char* path) { shader->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename(String(path))); }
  // 2000 and 2001 hold the first and last picture of the sequence and 2005 the loop mode. 2004 is
  // put back to 0 here, so a test that wants another value there must write it after this call.
  void SetTiming(Int32 from, Int32 to, Int32 loopMode) {
    BaseContainer* data = shader->GetDataInstance();
    data->SetInt32(2000, from);
    data->SetInt32(2001, to);
    data->SetInt32(2004, 0);
    data->SetInt32(2005, loopMode);
  }
  // Makes a fresh translator each time and takes it through init, node and one motion key. The
  // caller owns the result; it is not added to the graph, so it must be kept while later dirty
  // checks use it.
  std::unique_ptr<BitmapShaderTranslator> Exported() {
    auto translator = std::make_unique<BitmapShaderTranslator>(shader, &context);
    translator->Init();
    translator->CreateNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  static std::string Str(OtNode* node, const char* param) { return OxNodeGetStr(node, OtString(param)).c_str(); }

  BaseMaterial* material = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(BitmapShader, ClassNamesEntryAndGraphViewOwner) {
  BitmapShaderTranslator translator(shader, &context);
  EXPECT_STREQ(translator.GetNodeEntryName(), "image");
  EXPECT_TRUE(translator.IsA("AbstractShaderTranslator"));
  EXPECT_TRUE(translator.IsA("AbstractC4DShaderTranslator"));
  EXPECT_TRUE(translator.IsA("BitmapShaderTranslator"));
  EXPECT_EQ(translator.GetHostShader(), shader);
  EXPECT_EQ(translator.GetGvNode(), nullptr);  // in a plain material
  EXPECT_FALSE(translator.IsMotionBlurred());  // no renderer video post in this context

  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(network);
  // The same shader type wrapped in a graph view operator. The translator is given the inner
  // shader and has to find the graph view node around it, where a shader in a plain material
  // yields null.
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(network),
                                                         ID_C4D_SHADER_GV_OPERATOR, Xbitmap, 0, 0, nullptr);
  ASSERT_NE(node, nullptr);
  BitmapShaderTranslator wrapped(node->GetFirstShader(), &context);
  EXPECT_EQ(wrapped.GetGvNode(), node);
}

// The digits already in the name mark only the place and the width of the number. With the range 1
// to 50, frame 7 gives picture 1 + 7 = 8, written as 0008; frame 60 gives 61, which is clamped to
// 50 or, in loop mode 1, wrapped to 11.
TEST_F(BitmapShader, FileOfTheCurrentFrame) {
  struct Case {
    const char* file;
    Int32 from, to, loopMode, frame;
    const char* expected;
  };
  const Case cases[] = {
      {"/textures/shot_0100.png", 0, 0, 0, 60, "/textures/shot_0100.png"},   // host default: no sequence
      {"/textures/shot_0100.png", 10, 5, 0, 60, "/textures/shot_0100.png"},  // to before from: none either
      {"/textures/shot_0100.png", 1, 50, 1, 60, "/textures/shot_0011.png"},  // 1 + 60 mod 50
      {"/textures/shot_0100.png", 1, 50, 0, 60, "/textures/shot_0050.png"},  // clamped
      {"/textures/shot_####.png", 1, 50, 0, 7, "/textures/shot_0008.png"},
      {"/textures/still.png", 1, 50, 0, 7, "/textures/still.png"},  // no frame number
  };
  for (const Case& c : cases) {
    SetFile(c.file);
    SetTiming(c.from, c.to, c.loopMode);
    // The time must be set before Exported, which resolves the file for the current frame. The
    // translator's own answer and the node's parameter are both compared, so they cannot drift
    // apart.
    doc->SetTime(BaseTime(c.frame, 30));
    auto translator = Exported();
    EXPECT_EQ(translator->GetResolvedFilename().GetString().GetUtf8(), c.expected) << c.file << " " << c.from;
    EXPECT_EQ(Str(translator->GetNode(), "filename"), c.expected) << c.file;
  }
  // The sequence timing of the last row is still set here, yet an empty file name stays empty.
  SetFile("");
  auto empty = Exported();
  EXPECT_TRUE(OxNodeGetStr(empty->GetNode(), OtString("filename")).empty());
}

// A sequence stretched over a time range, played twice: the range's last frame shows the
// sequence's last picture, as at any later time.
TEST_F(BitmapShader, TheEndOfAStretchedRangeShowsTheLastPicture) {
  SetTiming(1, 10, 1);
  BaseContainer* data = shader->GetDataInstance();
  // These values replace the 0 that SetTiming has just written to 2004, so the order matters. The
  // range of 0 to 1 second is frames 0 to 30: frame 30 is its end and frame 45 lies beyond, and
  // both must give picture 10 instead of starting again at picture 1.
  data->SetInt32(2004, 2);
  data->SetTime(2006, BaseTime(0.0));
  data->SetTime(2007, BaseTime(1.0));
  data->SetInt32(2003, 1);
  for (const Int32 frame : {30, 45}) {
    doc->SetTime(BaseTime(frame, 30));
    EXPECT_EQ(Exported()->GetResolvedFilename().GetString().GetUtf8(), "/textures/shot_0010.png") << frame;
  }
}

TEST_F(BitmapShader, AlphaChannelsOnlyAndColourSpace) {
  // Field 2017 chooses the colour space: 1 gives the name of the rendering space and 0 gives
  // "auto". It is set back to 0 before the layer modes are tried.
  shader->GetDataInstance()->SetInt32(2017, 1);
  auto linear = Exported();
  EXPECT_FALSE(OxNodeGetBool(linear->GetNode(), OtString("single_channel")));
  EXPECT_EQ(OxNodeGetByte(linear->GetNode(), OtString("start_channel")), 0);
  EXPECT_EQ(Str(linear->GetNode(), "color_space"), context.GetColorManager().GetRenderingSpace());
  shader->GetDataInstance()->SetInt32(2017, 0);
  auto automatic = Exported();
  EXPECT_EQ(Str(automatic->GetNode(), "color_space"), "auto");

  for (Int32 mode : {LAYERSETMODE_ALPHAS, LAYERSETMODE_LAYERS}) {
    LayerSet layers;
    layers.SetMode(mode);
    shader->GetDataInstance()->SetData(BITMAPSHADER_ALPHA, GeData(CUSTOMDATATYPE_LAYERSET, layers));
    auto translator = Exported();
    const bool alpha = mode == LAYERSETMODE_ALPHAS;
    EXPECT_EQ(OxNodeGetBool(translator->GetNode(), OtString("single_channel")), alpha) << mode;
    // Channels count from 0, so the alpha of an RGBA picture is channel 3. The other layer mode
    // keeps all channels and starts at 0.
    EXPECT_EQ(OxNodeGetByte(translator->GetNode(), OtString("start_channel")), alpha ? 3 : 0) << mode;
  }

  // No colour space decided: the null name leaves the node's own default.
  shader->GetDataInstance()->SetInt32(2017, 7);
  auto undecided = Exported();
  EXPECT_TRUE(undecided->GetColorSpaceName().empty());
  EXPECT_EQ(Str(undecided->GetNode(), "color_space"), "auto");
}

TEST_F(BitmapShader, FrameChangesDirtyOnlyWhenAnotherFileIsSelected) {
  SetFile("/textures/still.png");
  doc->SetTime(BaseTime(10, 30));
  auto still = Exported();
  // The test stands in for the export pass here: it notes the exported frame, takes the snapshot
  // and clears the flags. Only then does it move the time, so any dirt found comes from the frame
  // change.
  context.SetLastExportedFrame(10);
  still->StoreDirtySnapshot();
  still->SetDirtyFlags(0);
  doc->SetTime(BaseTime(11, 30));
  still->ComputeDirtyFlags();
  EXPECT_EQ(still->GetDirtyFlags() & kDirtyData, 0);

  SetFile("/textures/shot_0100.png");
  SetTiming(1, 50, 0);  // clamped: frames past 49 all show shot_0050
  doc->SetTime(BaseTime(60, 30));
  auto clamped = Exported();
  context.SetLastExportedFrame(60);
  clamped->StoreDirtySnapshot();
  clamped->SetDirtyFlags(0);
  doc->SetTime(BaseTime(70, 30));
  clamped->ComputeDirtyFlags();
  EXPECT_EQ(clamped->GetDirtyFlags() & kDirtyData, 0);
  // Frames 60 and 70 would be pictures 61 and 71 and both clamp to 50, so nothing had to be
  // exported again. Frame 20 selects picture 21, another file, and the data flag appears.
  doc->SetTime(BaseTime(20, 30));
  clamped->ComputeDirtyFlags();
  EXPECT_EQ(clamped->GetDirtyFlags() & kDirtyData, kDirtyData);
  EXPECT_FALSE(context.IsRestartRequested());  // same colour space
}

TEST_F(BitmapShader, ChangedColourSpaceRestartsOutsideAutomaticTx) {
  // The texture mode comes from the preferences here (no render settings in the context).
  BaseContainer* world = GetWorldContainerInstance();
  // GetContainer returns an empty container when there is none, so the copy alone cannot tell a
  // missing entry from an empty one. This flag decides whether the end of the test puts the copy
  // back or removes the entry.
  const bool hadPreferences = world->GetContainerInstance(ID_OSTREL_PREFERENCES) != nullptr;
  const BaseContainer savedPreferences = world->GetContainer(ID_OSTREL_PREFERENCES);
  shader->GetDataInstance()->SetInt32(2017, 0);  // "auto", then "sRGB": another name
  for (bool automaticTx : {false, true}) {
    BaseContainer preferences = savedPreferences;
    preferences.SetInt32(POSTREL_TX_MODE, automaticTx ? 2 : 0);
    world->SetContainer(ID_OSTREL_PREFERENCES, preferences);
    ASSERT_EQ(context.IsAutoTxMode(), automaticTx);
    auto translator = Exported();
    translator->StoreDirtySnapshot();
    translator->SetDirtyFlags(0);
    shader->GetDataInstance()->SetInt32(2017, 2);
    // The container was changed directly, so the shader has to be marked dirty by hand. The node
    // becomes dirty in both modes; the restart is requested only when the mode is not automatic.
    shader->SetDirty(DIRTYFLAGS_DATA);
    translator->ComputeDirtyFlags();
    EXPECT_NE(translator->GetDirtyFlags() & kDirtyData, 0);
    EXPECT_EQ(context.IsRestartRequested(), !automaticTx);
    // Clear drops the restart request of the first pass, which would otherwise spoil the second,
    // where none is expected. It also makes the context forget its document, universe and graph,
    // so these are set again.
    context.Clear();
    context.SetDocument(doc);
    context.SetUniverse(universe);
    context.SetTranslationGraph(&graph);
    shader->GetDataInstance()->SetInt32(2017, 0);
  }
  if (hadPreferences) world->SetContainer(ID_OSTREL_PREFERENCES, savedPreferences);
  else world->RemoveData(ID_OSTREL_PREFERENCES);
}

}  // namespace

}  // namespace bitmap_shader_translator_test
