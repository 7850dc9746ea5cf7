// Renderer shader translators of graph-view networks: class names, entry choice, element
// paths, motion blur, the value and link helpers, the generic translator's entry-specific
// export, image sequences and the user constants written for re-import.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "support/TexturedQuadRender.h"
#include "support/TranslatorFixture.h"
#include "c4d_bitmap.h"
#include "c4d_basematerial.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"
#include "plugin/translators/shaders/DisplacementShaderTranslator.h"
#include "plugin/translators/shaders/ObjectShaderTranslator.h"
#include "plugin/translators/shaders/OstrelLightBlockerTranslator.h"
#include "plugin/translators/shaders/OstrelOslTranslator.h"
#include "plugin/shader/osl/OSLTranslatorUtil.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "ox_testing.h"
#include "plugin/translators/shaders/OstrelShaderTranslator.h"
#include "plugin/translators/shaders/RampCurves.h"
#include "plugin/translators/materials/ShaderNodeParameterImport.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/shaders/ValueShaderTranslator.h"
#include "plugin/translators/shaders/XparticlesShaderTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"

namespace shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
namespace dsp = ShaderParamTable::displacement;

namespace {

// Builds graph-view nodes in a network material, runs their translators and checks the values,
// links, names and dirty bits that result. Settings go into a node's container under ids hashed
// from "entry.parameter" names, or under plain numeric keys. The fixture hands translators to the
// graph and calls EnsureNode, which makes the renderer nodes; Export then fills them, and the link
// tests translate the upstream node before they export the downstream one. Dirty tests store a
// snapshot, change one thing and ask again. The frame arithmetic of image sequences is tested
// apart, with a bare document.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// A bare graph-view operator: its node carries settings and takes any port.
struct BareOperator : GvOperatorData {
  static NodeData* Alloc() { return NewObjClear<BareOperator>(); }
  // True for each port asked about, whatever its direction or id, so this double needs no port
  // list kept in step with the translators under test.
  Bool GetPortDescription(GvNode*, GvPortIO, Int32, GvPortDescription* pd) override {
    pd->name = String("port");
    return true;
  }
};
void RegisterBareOperator(Int32 id) {
  // Registered operators outlast a single test, so the lookup keeps a later test from registering
  // the same id a second time.
  if (!FindPlugin(id, PLUGINTYPE_GVOPERATOR))
    GvRegisterOperatorPlugin(id, String("Bare"), 0, &BareOperator::Alloc, String(), 0, 0, 0, 0, nullptr);
}

// A renderer shader translator whose entry the test chooses.
class EntryShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  // The entry name is kept as a pointer and not copied, so the string has to outlive the
  // translator; the tests pass literals.
  EntryShaderTranslator(BaseList2D* element, RenderContext* context, const char* entry)
      : AbstractOstrelShaderTranslator("EntryShaderTranslator", element, context), entry(entry) {}
  const char* GetNodeEntryName() override { return entry; }
  // Public and changeable, so that one translator can be asked about several entries in turn. It
  // may be null.
  const char* entry;
};

// Common ground for the network tests, set up again for each one. Nodes are created under the root
// of the material's node master, their settings live in the container that Data returns, and the
// translators made by the helpers belong to the graph.
class ShaderTranslators : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // This comes before any node is made, because the host can create nodes only for operator ids
    // it knows.
    shader_doubles::RegisterShaderNetworkDoubles();
    material = shader_doubles::AllocNetworkMaterial("Mat");
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the master
    // without checking it again.
    ASSERT_NE(master, nullptr);
  }

  // A generic renderer shader node of that renderer type.
  GvNode* AddNode(Int32 typeId, const char* name) {
    GvNode* node = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
    EXPECT_NE(node, nullptr);
    node->SetName(String(name));
    // Nodes made here share one operator id; this type id in the container is what selects the
    // renderer entry.
    node->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, typeId);
    return node;
  }
  // This is the node's own container and not a copy, so tests can keep the pointer and write to it
  // between two exports.
  BaseContainer* Data(GvNode* node) { return node->GetOpContainerInstance(); }

  // A generic translator with its node, owned by the graph.
  OstrelShaderTranslator* Translate(GvNode* node) {
    auto* translator = new OstrelShaderTranslator(node, &context);
    graph.AddTranslator(translator);
    // This makes the renderer node where the entry allows one. The tests still call Export to get
    // values into it.
    translator->EnsureNode();
    return translator;
  }

  // A node of one of the plug-in's own shader operators.
  GvNode* AddOperatorNode(Int32 operatorId, const char* name) {
    // Registration has to come before CreateNode. No type id is stored here, since the translator
    // class given to TranslateAs decides what the node becomes.
    RegisterBareOperator(operatorId);
    GvNode* node = master->CreateNode(master->GetRoot(), operatorId);
    EXPECT_NE(node, nullptr);
    if (node) node->SetName(String(name));
    return node;
  }
  // Does the same as Translate for a translator class the test names; T needs a constructor taking
  // the node and the context pointer. The result belongs to the graph and must not be deleted by
  // the test.
  template <class T>
  T* TranslateAs(GvNode* node) {
    auto* translator = new T(node, &context);
    graph.AddTranslator(translator);
    translator->EnsureNode();
    return translator;
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};

TEST_F(ShaderTranslators, ClassNamesAndEntryChoice) {
  GvNode* image = AddNode(Id("image"), "Tex");
  // No renderer entry is registered for type 4242, which gives the second half of the test its
  // case without a node.
  GvNode* unknown = AddNode(4242, "Unknown");
  OstrelShaderTranslator* translator = Translate(image);
  // IsA also answers for the base classes, while GetClassName gives the name of the class itself.
  EXPECT_TRUE(translator->IsA("AbstractShaderTranslator"));
  EXPECT_TRUE(translator->IsA("AbstractOstrelShaderTranslator"));
  EXPECT_EQ(translator->GetClassName(), "OstrelShaderTranslator");
  EXPECT_STREQ(translator->GetNodeEntryName(), "image");
  ASSERT_NE(translator->GetNode(), nullptr);
  EXPECT_TRUE(OxNodeIs(translator->GetNode(), OtString("image")));
  EXPECT_EQ(translator->GetGvNode(), image);
  EXPECT_EQ(translator->GetOwnerMaterial(), material);

  OstrelShaderTranslator* none = Translate(unknown);
  // The entry name is an empty string here and not null, so callers can compare it directly.
  EXPECT_STREQ(none->GetNodeEntryName(), "") << "an unregistered shader type makes no node";
  EXPECT_EQ(none->GetNode(), nullptr);
  none->Export(0);  // nothing to do, nothing breaks
}

TEST_F(ShaderTranslators, PathsAndMotionBlur) {
  GvNode* node = AddNode(Id("image"), "Tex");
  // This translator lives on the stack and stays out of the graph. No renderer node is made,
  // because paths and the blur test need only the element and the entry name.
  EntryShaderTranslator translator(node, &context, "gobo");
  EXPECT_EQ(translator.GetElementPath(), String("Tex"));
  translator.SetNamePrefix("");
  EXPECT_EQ(translator.GetElementPath(), String("Tex"));
  translator.SetNamePrefix("Mat");
  // The prefix and the node's name are joined with "|". An empty prefix must not leave a leading
  // separator, which the checks on either side cover.
  EXPECT_EQ(translator.GetElementPath(), String("Mat|Tex"));
  translator.SetNamePrefix("");
  EXPECT_EQ(translator.GetElementPath(), String("Tex")) << "an empty prefix clears it";

  // The match is on the whole name and is case-sensitive: "gobo_x" and "GOBO" both fail, and a
  // null entry counts as not blurred.
  const struct {
    const char* entry;
    bool blurred;
  } cases[] = {{"gobo", true}, {"gobo_x", false}, {"GOBO", false}, {"image", false}, {nullptr, false}};
  for (const auto& c : cases) {
    // The entry changes on a live translator, so the answer has to come from the current name and
    // not from one remembered at construction.
    translator.entry = c.entry;
    EXPECT_EQ(translator.IsMotionBlurred(), c.blurred) << (c.entry ? c.entry : "<null>");
  }
}

TEST_F(ShaderTranslators, ValueHelpersAndUpstreamLinks) {
  GvNode* upstream = AddNode(Id("image"), "Up");
  GvNode* target = AddNode(Id("standard_surface"), "Surf");
  OstrelShaderTranslator* source = Translate(upstream);
  EntryShaderTranslator* translator = new EntryShaderTranslator(target, &context, "standard_surface");
  graph.AddTranslator(translator);
  translator->EnsureNode();
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  // This node is made by hand in the same universe to stand between the upstream node and the
  // target. The test needs no more of it than an "input" to link to.
  OtNode* adapter = OxNode(universe, OtString("complement"), OtString("adapter"), nullptr);

  const Int32 baseId = Id("standard_surface.base");
  const Int32 colorId = Id("standard_surface.base_color");
  // The container holds a value for both parameters before anything is connected. A stored value
  // must not count as a connection, which the check on the colour input below confirms.
  Data(target)->SetFloat(baseId, 0.25);
  Data(target)->SetVector(colorId, Vector(0.1, 0.2, 0.3));
  const OstrelShaderParam base(baseId, "base");
  const OstrelShaderParam color(colorId, "base_color");

  // A float into a colour fills all three channels; nothing connected unlinks.
  translator->ExportColorInput(base, node, OtString("base_color"), 4, nullptr);
  EXPECT_EQ(OxNodeGetRGB(node, OtString("base_color")), (OtRGB{0.25f, 0.25f, 0.25f}));
  EXPECT_FALSE(translator->IsInputConnected(color));

  // The red component port of the upstream node links its output "r".
  ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodePorts(upstream, 1, target, colorId).IsEmpty());
  EXPECT_TRUE(translator->IsInputConnected(color));
  // GetInputSource answers through these two arguments: the upstream translator's renderer node
  // and the name of the output the port stands for.
  OtNode* found = nullptr;
  std::string output;
  translator->GetInputSource(color, found, output);
  EXPECT_EQ(found, source->GetNode());
  EXPECT_EQ(output, "r");
  translator->ExportColorInput(color, node, OtString("base_color"), 5, nullptr);
  // The start value differs from the expected 0, so a 0 afterwards must have been written by the
  // link query.
  int component = -2;
  EXPECT_EQ(OxNodeGetLink(node, OtString("base_color"), &component), source->GetNode());
  EXPECT_EQ(component, 0) << "the red output";

  // With an adapter the upstream node feeds the adapter's input and the adapter the node.
  translator->ExportColorInput(color, node, OtString("base_color"), 5, adapter);
  EXPECT_EQ(OxNodeGetLink(node, OtString("base_color")), adapter);
  // Both halves of the chain are checked, since the adapter on the target would be of no use if
  // its own input were left unlinked.
  EXPECT_EQ(OxNodeGetLink(adapter, OtString("input")), source->GetNode());

  // Removing the connection unlinks on the next export.
  OstrelShaderNetwork::RemoveGvInputPortById(target, colorId);
  translator->ExportColorInput(color, node, OtString("base_color"), 5, nullptr);
  EXPECT_EQ(OxNodeGetLink(node, OtString("base_color")), nullptr);
}

// A connected input still gets its own value written. The radius (1, 2, 3) at scale 0.01 becomes
// (0.01, 0.02, 0.03), and writing it must not remove the texture's link.
TEST_F(ShaderTranslators, SubsurfaceRadiusInRendererUnitsKeepsItsTexture) {
  GvNode* texture = AddNode(Id("image"), "Tex");
  GvNode* surface = AddNode(Id("standard_surface"), "Surf");
  const Int32 radiusId = Id("standard_surface.subsurface_radius");
  Data(surface)->SetVector(radiusId, Vector(1, 2, 3));
  ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodePorts(texture, 0, surface, radiusId).IsEmpty());
  context.SetUnitScale(0.01);
  // The texture's translator is in the graph with its node before the surface is exported, so the
  // link has a node to point to.
  OstrelShaderTranslator* source = Translate(texture);
  OstrelShaderTranslator* translator = Translate(surface);
  translator->Export(0);
  const OtRGB radius = OxNodeGetRGB(translator->GetNode(), OtString("subsurface_radius"));
  EXPECT_FLOAT_EQ(radius.r, 0.01f);
  EXPECT_FLOAT_EQ(radius.g, 0.02f);
  EXPECT_FLOAT_EQ(radius.b, 0.03f);
  EXPECT_EQ(OxNodeGetLink(translator->GetNode(), OtString("subsurface_radius")), source->GetNode());
}

TEST_F(ShaderTranslators, SkyAnglesAxesAndOpaqueAlpha) {
  GvNode* sky = AddNode(Id("sky"), "Sky");
  // Key 13000 holds the three angles, which go to separate float parameters; 10 is expected in
  // "X_angle" and 30 in "Z_angle".
  Data(sky)->SetVector(13000, Vector(10, 20, 30));
  // Key 13001 holds one length per axis. Each becomes a vector along its own axis, so (2, 3, 4)
  // gives (2, 0, 0), (0, 3, 0) and (0, 0, 4).
  Data(sky)->SetVector(13001, Vector(2, 3, 4));
  Data(sky)->SetInt32(Id("sky.visibility"), 255);
  OstrelShaderTranslator* translator = Translate(sky);
  OtNode* node = translator->GetNode();
  translator->Export(0);
  EXPECT_TRUE(OxNodeGetBool(node, OtString("opaque_alpha"))) << "visibility 255 has bit 0";
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("X_angle")), 10.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("Z_angle")), 30.0f);
  EXPECT_EQ(OxNodeGetVec(node, OtString("X")), (OtVector{2, 0, 0}));
  EXPECT_EQ(OxNodeGetVec(node, OtString("Y")), (OtVector{0, 3, 0}));
  EXPECT_EQ(OxNodeGetVec(node, OtString("Z")), (OtVector{0, 0, 4}));

  // 0xFE has every one of the eight bits set but bit 0, so the flag depends on that bit and not on
  // the visibility being non-zero. The second export also has to overwrite the true left by the
  // first.
  Data(sky)->SetInt32(Id("sky.visibility"), 0xFE);
  translator->Export(0);
  EXPECT_FALSE(OxNodeGetBool(node, OtString("opaque_alpha")));
}

TEST_F(ShaderTranslators, DistanceRendersOneSampleOnlyInMaterialPreviews) {
  // The same settings go through both render kinds. The preview replaces 8 samples and distance 1
  // with 1 and 0, while the other kind passes them on as they are.
  for (const Int32 kind : {static_cast<Int32>(RenderContext::kMaterialPreview), 0}) {
    // The kind is set before the node is translated and exported, since the export reads it from
    // the context.
    context.SetRenderKind(kind);
    GvNode* distance = AddNode(Id("distance"), "Dist");
    Data(distance)->SetInt32(Id("distance.samples"), 8);
    Data(distance)->SetFloat(Id("distance.distance"), 1.0);
    OstrelShaderTranslator* translator = Translate(distance);
    translator->Export(0);
    const bool preview = kind != 0;
    EXPECT_EQ(OxNodeGetUInt(translator->GetNode(), OtString("samples")), preview ? 1u : 8u);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("distance")), preview ? 0.0f : 1.0f);
  }
}

TEST_F(ShaderTranslators, ImageSequencesAndTextureRecords) {
  GvNode* image = AddNode(Id("image"), "Tex");
  BaseContainer* data = Data(image);
  data->SetFilename(Id("image.filename"), Filename("/textures/tex.0012.exr"));
  data->SetBool(Id("image.timing_enable"), true);
  // With mode 0 and timing 0 the document frame is used directly and held inside the range, here 0
  // to 24.
  data->SetInt32(Id("image.timing_mode"), 0);
  data->SetInt32(Id("image.timing_timing"), 0);
  data->SetInt32(Id("image.timing_from"), 0);
  data->SetInt32(Id("image.timing_to"), 24);
  doc->SetFps(24);
  // Time 5/24 at 24 fps is frame 5. It replaces the 0012 in the file name and keeps the four
  // digits, giving 0005.
  doc->SetTime(BaseTime(5, 24));
  OstrelShaderTranslator* translator = Translate(image);
  translator->Export(0);
  EXPECT_EQ(std::string(OxNodeGetStr(translator->GetNode(), OtString("filename")).c_str()),
            "/textures/tex.0005.exr");

  // A later motion step reads the sequence again; other entries stop there.
  doc->SetTime(BaseTime(7, 24));
  // The document has moved to frame 7, so step 1 has to write 0007 over the 0005 of step 0.
  translator->Export(1);
  EXPECT_EQ(std::string(OxNodeGetStr(translator->GetNode(), OtString("filename")).c_str()),
            "/textures/tex.0007.exr");

  // "to" before "from": the file name as it stands.
  data->SetInt32(Id("image.timing_from"), 1);
  data->SetInt32(Id("image.timing_to"), 0);
  // The resolver is asked directly, without an export, so the node keeps the name from the last
  // motion step.
  EXPECT_EQ(translator->ResolveImageSequenceFilename().GetString(), String("/textures/tex.0012.exr"));
}

TEST_F(ShaderTranslators, TheRenderShowsTheSequenceFileOfTheDocumentFrame) {
  TempFolderTree folders;
  const std::string root = folders.AddFolder("textures");
  // Writes a small picture of one flat colour. With every pixel alike, the colour found in the
  // render does not depend on where or how the texture is sampled.
  auto save = [&](const char* name, Float32 r, Float32 g, Float32 b) {
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    // 96 bits per pixel are three 32-bit float channels, matching the 32-bit save flag below.
    bitmap->Init(4, 4, 96);
    for (Int32 y = 0; y < 4; ++y)
      for (Int32 x = 0; x < 4; ++x) bitmap->SetPixelFloat(x, y, r, g, b);
    EXPECT_EQ(bitmap->Save(Filename((root + "/" + name).c_str()), FILTER_EXR, nullptr, SAVEBIT_32BITCHANNELS),
              IMAGERESULT_OK);
    // The bitmap was allocated by hand, and its pixels are on disk by now, so it is released here.
    BaseBitmap::Free(bitmap);
  };
  // The file named in the parameter is blue and the one for frame 5 is red. A blue render would
  // mean that the name was used as it stands instead of being resolved to the frame.
  save("tex.0012.exr", 0, 0, 1);
  save("tex.0005.exr", 1, 0, 0);
  GvNode* image = AddNode(Id("image"), "Tex");
  BaseContainer* data = Data(image);
  data->SetFilename(Id("image.filename"), Filename((root + "/tex.0012.exr").c_str()));
  // The bare test node holds no defaults: the ones the render reads.
  data->SetVector(Id("image.multiply"), Vector(1));
  data->SetFloat(Id("image.sscale"), 1.0);
  data->SetFloat(Id("image.tscale"), 1.0);
  data->SetBool(Id("image.timing_enable"), true);
  data->SetInt32(Id("image.timing_mode"), 0);
  data->SetInt32(Id("image.timing_timing"), 0);
  data->SetInt32(Id("image.timing_from"), 0);
  data->SetInt32(Id("image.timing_to"), 24);
  doc->SetFps(24);
  doc->SetTime(BaseTime(5, 24));
  OstrelShaderTranslator* translator = Translate(image);
  translator->Export(0);
  // The whole path is covered here, from the frame through the resolved name to the pixels. Pure
  // red can come only from tex.0005.exr, as the other file has no red at all.
  EXPECT_EQ(RenderTexturedQuadCentre(universe, translator->GetNode(), root + "/render.exr"), Vector(1, 0, 0));
}

TEST_F(ShaderTranslators, ImageSequencesFollowTheFrameAndColourSpacesAskForARefresh) {
  GvNode* image = AddNode(Id("image"), "Tex");
  BaseContainer* data = Data(image);
  data->SetFilename(Id("image.filename"), Filename("/textures/tex.####.exr"));
  data->SetString(Id("image.color_space"), String("auto"));
  OstrelShaderTranslator* translator = Translate(image);
  translator->Export(0);
  // The clean baseline consists of the export, this snapshot and the last exported frame set to
  // the current one. Only then can a dirty answer below be put down to the change made just before
  // it.
  translator->StoreDirtySnapshot();
  context.SetTextureChecks(false);  // no automatic .tx mode
  // Without this the context could hold another frame as the last exported one, and the sequence
  // would look changed before the test has moved the time.
  context.SetLastExportedFrame(context.GetDocumentFrame());
  EXPECT_FALSE(translator->IsDirty());

  // Another frame: a '#' in the file name is enough, timing off. The file changes, so the
  // data bit is set; the node stays where it is.
  doc->SetTime(BaseTime(static_cast<Float64>(context.GetDocumentFrame() + 3), static_cast<Float64>(doc->GetFps())));
  // The dirty state is invalidated after each change, so that the next question is worked out
  // again.
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyData));
  EXPECT_FALSE(translator->IsDirtyFor(kDirtyMatrix));
  EXPECT_FALSE(context.HasTimeDependentShaders()) << "the colour space is as exported";

  // The export above wrote "auto", so the stored colour space now differs from the exported one.
  // The frame is still the later one, which keeps the data bit set for both reasons.
  data->SetString(Id("image.color_space"), String("linear"));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyData));
  EXPECT_TRUE(context.HasTimeDependentShaders()) << "outside the automatic .tx mode the render is refreshed";
  // The flag belongs to the context and not to the translator, so it is put back by hand before
  // the next case.
  context.SetTimeDependentShaders(false);

  // A plain file on another frame stays clean.
  data->SetFilename(Id("image.filename"), Filename("/textures/plain.exr"));
  // Exporting and storing again make the plain file and the new colour space the baseline, which
  // leaves the frame as the one difference afterwards.
  translator->Export(0);
  translator->StoreDirtySnapshot();
  doc->SetTime(BaseTime(static_cast<Float64>(context.GetDocumentFrame() + 1), static_cast<Float64>(doc->GetFps())));
  translator->InvalidateDirtyState();
  EXPECT_FALSE(translator->IsDirty());
}

TEST_F(ShaderTranslators, ImageFilesJoinTheTextureList) {
  GvNode* image = AddNode(Id("image"), "Tex");
  // The default parameter export writes the node's file name; the texture is recorded.
  Data(image)->SetFilename(Id("image.filename"), Filename("/textures/plain.exr"));
  OstrelShaderTranslator* translator = Translate(image);
  translator->Export(0);
  ASSERT_STREQ(OxNodeGetStr(translator->GetNode(), OtString("filename")).c_str(), "/textures/plain.exr");
  // One export gives exactly one record, and the record points at the renderer node, so the file
  // is tied to the node that uses it.
  ASSERT_EQ(context.GetTextureRecords().size(), 1u) << "the texture joins the job's .tx list";
  EXPECT_EQ(context.GetTextureRecords()[0].node, translator->GetNode());
}

TEST_F(ShaderTranslators, UserConstantsOnlyForSceneFilesAtStepZero) {
  GvNode* image = AddNode(Id("image"), "Tex");
  Data(image)->SetBool(Id("image.uniform_scale"), true);
  Data(image)->SetInt32(Id("image.timing_loops"), 3);
  // 3/2 is a time of one and a half seconds, and it arrives as the float 1.5.
  Data(image)->SetTime(Id("image.timing_rangeto"), BaseTime(3, 2));
  OstrelShaderTranslator* translator = Translate(image);
  OtNode* node = translator->GetNode();
  translator->Export(0);
  EXPECT_EQ(OxNodeLookUpUserParameter(node, OtString("c4d_uniform_scale")), nullptr) << "not a scene export";

  // The render kind and the shader graph flag are both set before constants are expected.
  context.SetRenderKind(RenderContext::kSceneExport);
  context.SetShaderGraphExport(true);
  // Step 1 is exported before step 0 on purpose. Once step 0 has declared the constants they are
  // on the node, and a check on step 1 could no longer tell who wrote them.
  translator->Export(1);
  EXPECT_EQ(OxNodeLookUpUserParameter(node, OtString("c4d_uniform_scale")), nullptr) << "step 0 only";
  translator->Export(0);
  ASSERT_NE(OxNodeLookUpUserParameter(node, OtString("c4d_uniform_scale")), nullptr);
  EXPECT_TRUE(OxNodeGetBool(node, OtString("c4d_uniform_scale")));
  EXPECT_EQ(OxNodeGetInt(node, OtString("c4d_timing_loops")), 3);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("c4d_timing_rangeto")), 1.5f);
  // The test stores no rate, yet the constant is declared all the same, so a value left unset is
  // still written.
  EXPECT_NE(OxNodeLookUpUserParameter(node, OtString("c4d_timing_fps")), nullptr);

  OstrelShaderTranslator* sky = Translate(AddNode(Id("sky"), "Sky"));
  // The context still asks for a scene export at step 0, so the constant is left out here because
  // of the entry and not because of the render kind.
  sky->Export(0);
  EXPECT_EQ(OxNodeLookUpUserParameter(sky->GetNode(), OtString("c4d_uniform_scale")), nullptr) << "sky has none";
}

TEST_F(ShaderTranslators, ValueShaderEntriesAndDefaults) {
  context.SetUnitScale(0.01);
  // Kinds 2, 3 and 6 share the colour entry although their values come from different settings.
  // Kind 9 is unknown, gives an empty entry name and makes no node.
  const struct Case {
    Int32 kind;
    const char* entry;
  } cases[] = {{0, "user_data_int"},    {1, "user_data_float"}, {2, "user_data_rgb"}, {3, "user_data_rgb"},
               {4, "user_data_string"}, {6, "user_data_rgb"},   {9, ""}};
  for (const Case& c : cases) {
    GvNode* node = AddOperatorNode(kOstrelValueNodeId, "Value");
    BaseContainer* data = Data(node);
    // Every input gets a value whatever the kind, so reading the wrong one would show up in the
    // exported default.
    data->SetInt32(Id("value.data_type"), c.kind);
    data->SetInt32(Id("value.input_int"), 7);
    data->SetFloat(Id("value.input_float"), 0.5);
    data->SetVector(Id("value.input_vector"), Vector(1, 2, 3));
    data->SetString(Id("value.input_string"), String("text"));
    data->SetVector(Id("value.input_vector_meter"), Vector(100, 200, 300));
    auto* translator = TranslateAs<ValueShaderTranslator>(node);
    EXPECT_EQ(translator->GetClassName(), "ValueShaderTranslator");
    EXPECT_STREQ(translator->GetNodeEntryName(), c.entry) << c.kind;
    OtNode* out = translator->GetNode();
    // The unknown kind ends here, since there is no node to export to or read from.
    if (!*c.entry) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    ASSERT_NE(out, nullptr) << c.kind;
    // Puts a value in place that the export has to remove. Without it, an empty attribute
    // afterwards would prove nothing.
    OxNodeSetStr(out, OtString("attribute"), OtString("leftover"));
    translator->Export(0);
    EXPECT_TRUE(OxNodeGetStr(out, OtString("attribute")).empty()) << c.kind;
    switch (c.kind) {
      case 0: EXPECT_EQ(OxNodeGetInt(out, OtString("default")), 7); break;
      case 1: EXPECT_FLOAT_EQ(OxNodeGetFlt(out, OtString("default")), 0.5f); break;
      // Kind 2 takes its vector unchanged even though the unit scale is 0.01; the scaling belongs
      // to kind 6 alone among the values checked here.
      case 2: EXPECT_EQ(OxNodeGetRGB(out, OtString("default")), (OtRGB{1, 2, 3})); break;
      case 4: EXPECT_STREQ(OxNodeGetStr(out, OtString("default")).c_str(), "text"); break;
      case 6: {
        // Scene units to renderer units, handedness flipped.
        const OtRGB v = OxNodeGetRGB(out, OtString("default"));
        // The input is (100, 200, 300), so the scale of 0.01 gives (1, 2, 3) and the flip turns
        // the last number into -3.
        EXPECT_FLOAT_EQ(v.r, 1.0f);
        EXPECT_FLOAT_EQ(v.g, 2.0f);
        EXPECT_FLOAT_EQ(v.b, -3.0f);
        break;
      }
      default: break;
    }
  }
}

TEST_F(ShaderTranslators, ValueShaderTypeChangeAsksForANewNode) {
  GvNode* node = AddOperatorNode(kOstrelValueNodeId, "Value");
  // Starts as a float, which uses the entry "user_data_float"; the change to 0 further down needs
  // "user_data_int", a different kind of node.
  Data(node)->SetInt32(Id("value.data_type"), 1);
  auto* translator = TranslateAs<ValueShaderTranslator>(node);
  translator->Export(0);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirtyFor(kDirtySelection));
  // Stored again after the first question, so the type change is compared with the state that was
  // just found clean.
  translator->StoreDirtySnapshot();
  Data(node)->SetInt32(Id("value.data_type"), 0);
  EXPECT_TRUE(translator->IsDirtyFor(kDirtySelection)) << "the entry changed";
}

TEST_F(ShaderTranslators, ParticleDataChannels) {
  // Channels 0 and 14 are the lowest and highest named ones used here. 15 and -1 lie just outside
  // and have to give an empty attribute instead of reading past the names.
  const struct {
    Int32 channel;
    const char* attribute;
  } cases[] = {{0, "xp_color"}, {12, "xp_fuel"}, {14, "xp_smoke"}, {15, ""}, {-1, ""}};
  for (const auto& c : cases) {
    GvNode* node = AddOperatorNode(kXpShaderNodeId, "XP");
    Data(node)->SetInt32(1157154571, c.channel);
    auto* translator = TranslateAs<XparticlesShaderTranslator>(node);
    ASSERT_NE(translator->GetNode(), nullptr);
    translator->Export(0);
    const OtString attribute = OxNodeGetStr(translator->GetNode(), OtString("attribute"));
    EXPECT_STREQ(attribute.c_str(), c.attribute) << c.channel;
    // The default is the same opaque magenta for every channel in the table, including the two
    // without a name.
    EXPECT_EQ(OxNodeGetRGBA(translator->GetNode(), OtString("default")), (OtRGBA{1, 0, 1, 1}));
  }
}

TEST_F(ShaderTranslators, ObjectShaderReadsTheLinkedObject) {
  BaseObject* parent = Add(Onull, "Parent");
  // The object sits under a parent so that its global matrix can change while its own position
  // stays as it is.
  BaseObject* object = Add(Onull, "Target", parent);
  object->SetRelPos(Vector(1, 2, 3));
  GvNode* node = AddOperatorNode(kOstrelObjectNodeId, "Obj");
  Data(node)->SetLink(Id("object.ref"), object);
  Data(node)->SetInt32(Id("object.param"), 900093);
  Data(node)->SetInt32(Id("object.param_datatype"), 25);  // the node stores the matrix type
  auto* translator = TranslateAs<ObjectShaderTranslator>(node);
  // The object shader is a kind of value shader: it reuses the choice of entry by value type, and
  // both names have to answer.
  EXPECT_TRUE(translator->IsA("ValueShaderTranslator"));
  EXPECT_TRUE(translator->IsA("ObjectShaderTranslator"));
  // The matrix type selects an entry with sixteen float inputs in place of one default value.
  EXPECT_STREQ(translator->GetNodeEntryName(), "float_to_matrix");
  ASSERT_NE(translator->GetNode(), nullptr);
  translator->Export(0);
  OtMatrix expected;
  // The expected matrix comes from the same conversion helper, with the handedness flip on and a
  // scale of 1. The digits in the input names are row and column, so "input_30" is element [3][0],
  // in the translation row.
  ConvertMatrixToOx(object->GetMg(), expected, true, 1.0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("input_30")), expected[3][0]);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(translator->GetNode(), OtString("input_32")), expected[3][2]);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirtyFor(kDirtyMatrix));

  // Moving the parent moves the global matrix though the object's own count stays.
  translator->StoreDirtySnapshot();
  // Nothing on the object or the shader node is touched here, so the change can be seen only by
  // comparing global matrices.
  parent->SetRelPos(Vector(10, 0, 0));
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));

  // A cleared link: dirty once, then clean after the next snapshot.
  translator->StoreDirtySnapshot();
  Data(node)->SetLink(Id("object.ref"), nullptr);
  // Losing the object has to count as a change, or the node would keep the last matrix. Storing
  // the snapshot then makes the empty link the new normal.
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirtyFor(kDirtyMatrix));

  // An unknown parameter type is one warning and a colour.
  Data(node)->SetLink(Id("object.ref"), object);
  Data(node)->SetInt32(Id("object.param"), 424242);
  Data(node)->SetInt32(Id("object.param_datatype"), 777);
  Data(node)->SetString(Id("object.param_name"), String("odd"));
  // An unknown type falls back to a colour instead of leaving the shader without a kind.
  EXPECT_EQ(translator->GetValueKind(), kValueKindColor);
  // The message is put together from the object's name, the stored parameter name, the material
  // and the node: "Target", "odd", "Mat" and "Obj".
  EXPECT_EQ(RendererMessageCount("Unknown data type of Target.odd in object shader Mat / Obj"), 1);
}

TEST_F(ShaderTranslators, LightBlockerTakesShapeAndShaderFromTheObject) {
  BaseObject* parent = Add(Onull, "Parent");
  BaseObject* shape = Add(Onull, "Shape", parent);
  shape->SetRelPos(Vector(0, 0, 5));
  BaseMaterial* tagMaterial = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(tagMaterial);
  shape->MakeTag(Ttexture);  // no material: the next texture tag's counts
  // The first tag is passed as the predecessor, so this one comes second. The search therefore has
  // to step past a texture tag that holds no material.
  static_cast<TextureTag*>(shape->MakeTag(Ttexture, shape->GetFirstTag()))->SetMaterial(tagMaterial);
  EXPECT_EQ(OstrelLightBlockerTranslator::FindFirstTextureTagMaterial(shape), tagMaterial);
  TestTranslator* materialTranslator = Make(tagMaterial);
  graph.AddTranslator(materialTranslator);
  // The material's translator needs its node before the blocker is exported, because that node is
  // what the blocker's "shader" is to be linked to.
  materialTranslator->EnsureNode();

  GvNode* blocker = AddOperatorNode(kOstrelLightBlockerNodeId, "Blocker");
  // Key 1100 turns on the use of geometry, and key 1101, left empty at first, takes the object.
  // This gives the case of the option being on with nothing to use.
  Data(blocker)->SetBool(1100, true);
  Data(blocker)->SetFloat(945478356, 0.75);
  auto* translator = TranslateAs<OstrelLightBlockerTranslator>(blocker);
  // The reported name differs from the C++ class name, so code that compares class names has to
  // use this one.
  EXPECT_EQ(translator->GetClassName(), "LightBlockerTranslator");
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, OtString("light_blocker")));

  // Use geometry without an object: no matrix, no shader.
  translator->Export(0);
  // Without an object the node holds the identity matrix.
  EXPECT_EQ(OxNodeGetMatrix(node, OtString("geometry_matrix")), OtMatrix({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}));
  EXPECT_EQ(OxNodeGetLink(node, OtString("shader")), nullptr);
  // The snapshot keeps what the last dirty test found: one pass settles it.
  const auto settle = [translator, materialTranslator] {
    materialTranslator->StoreDirtySnapshot();
    translator->StoreDirtySnapshot();
    // The result is ignored. The call is made for what it records, which the second snapshot then
    // stores.
    translator->IsDirty();
    translator->StoreDirtySnapshot();
  };
  settle();
  EXPECT_FALSE(translator->IsDirtyFor(kDirtyMatrix));

  // Linking the object later makes the count test fire.
  translator->StoreDirtySnapshot();
  // Linking changes the blocker's settings and also brings in a matrix it did not have at the last
  // snapshot.
  Data(blocker)->SetLink(1101, shape);
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
  translator->Export(0);
  OtMatrix expected;
  // The global matrix is expected, which includes the parent, and not the object's relative one.
  ConvertMatrixToOx(shape->GetMg(), expected, true, 1.0);
  EXPECT_EQ(OxNodeGetMatrix(node, OtString("geometry_matrix")), expected);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("density")), 0.75f);
  EXPECT_EQ(OxNodeGetLink(node, OtString("shader")), materialTranslator->GetNode()) << "the texture tag's material";
  settle();
  EXPECT_FALSE(translator->IsDirtyFor(kDirtyMatrix));

  // A moving parent re-exports through the global matrix.
  translator->StoreDirtySnapshot();
  // The blocker's own settings and the shape's relative position stay as they were; only the
  // parent moves.
  parent->SetRelPos(Vector(3, 0, 0));
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));

  // A connected shader wins over the tag's material.
  GvNode* texture = AddNode(Id("image"), "Tex");
  OstrelShaderTranslator* source = Translate(texture);
  // This port is the blocker's shader input. The object keeps its texture tag, so the export has
  // two candidates and must choose the connection.
  ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodePorts(texture, 0, blocker, 1651104765).IsEmpty());
  translator->Export(0);
  EXPECT_EQ(OxNodeGetLink(node, OtString("shader")), source->GetNode());
}

TEST_F(ShaderTranslators, DisplacementNormalChain) {
  GvNode* texture = AddNode(Id("image"), "Tex");
  OstrelShaderTranslator* source = Translate(texture);
  GvNode* displacement = AddOperatorNode(kOstrelDisplacementNodeId, "Disp");
  BaseContainer* data = Data(displacement);
  data->SetInt32(dsp::MODE.id, 0);
  // The height is 0.5, with a zero value of 0 and a scale of 1. Subtracting 0 and multiplying by 1
  // change nothing, so neither stage is needed.
  data->SetFloat(dsp::NORMAL_INPUT.id, 0.5);
  data->SetFloat(dsp::NORMAL_ZERO_VALUE.id, 0.0);
  data->SetFloat(dsp::NORMAL_SCALE.id, 1.0);
  auto* translator = TranslateAs<DisplacementShaderTranslator>(displacement);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, OtString("rgb_to_float")));

  // Nothing connected, neutral zero value and scale: the primary node alone.
  translator->Export(0);
  // The stages exist only while they have an effect, and a null pointer is how the translator
  // reports that a stage is absent.
  EXPECT_EQ(translator->GetSubtractNode(), nullptr);
  EXPECT_EQ(translator->GetMultiplyNode(), nullptr);
  EXPECT_EQ(OxNodeGetRGB(node, OtString("input")), (OtRGB{0.5f, 0.5f, 0.5f}));

  // A texture on the height and scale 2: a multiply stage, fed directly at first and
  // through the converter from the next update on.
  ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodePorts(
                   texture, 0, displacement, dsp::NORMAL_INPUT.id)
                   .IsEmpty());
  data->SetFloat(dsp::NORMAL_SCALE.id, 2.0);
  // EnsureNode decides which stages exist and Export fills and links them, so each change of
  // settings in this test is followed by both calls in this order.
  translator->EnsureNode();
  translator->Export(0);
  OtNode* multiply = translator->GetMultiplyNode();
  ASSERT_NE(multiply, nullptr);
  // The extra nodes take the primary node's name with a suffix, which ties them to their owner and
  // lets them be looked up by name.
  EXPECT_EQ(OxNodeGetName(multiply).str(), OxNodeGetName(node).str() + "_multiply");
  EXPECT_EQ(translator->GetInputConverter(), nullptr);
  EXPECT_EQ(OxNodeGetLink(multiply, OtString("input1")), source->GetNode());
  // The scale is a single float but the stage works on colours, so 2 has to be written to all
  // three channels.
  EXPECT_EQ(OxNodeGetRGB(multiply, OtString("input2")), (OtRGB{2, 2, 2}));
  EXPECT_EQ(OxNodeGetLink(node, OtString("input")), multiply);

  // The settings are the same as before. The second pass puts the converter between the texture
  // and the multiply, and the old direct link has to be replaced.
  translator->EnsureNode();
  translator->Export(0);
  OtNode* converter = translator->GetInputConverter();
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(OxNodeGetName(converter).str(), OxNodeGetName(node).str() + "_to_flt");
  // The converter reduces the texture's colour to one float by averaging its channels.
  EXPECT_STREQ(OxNodeGetStr(converter, OtString("mode")).c_str(), "average");
  EXPECT_EQ(OxNodeGetLink(multiply, OtString("input1")), converter);
  EXPECT_EQ(OxNodeGetLink(converter, OtString("input")), source->GetNode());

  // A zero value adds the subtract stage before the multiply; back at 0 it goes again.
  data->SetFloat(dsp::NORMAL_ZERO_VALUE.id, 0.25);
  translator->EnsureNode();
  translator->Export(0);
  // The chain now works out (height - 0.25) * 2, so a height of 0.75 gives 1. With the stages the
  // other way round it would give 1.25, which is why the order of the links is checked.
  OtNode* subtract = translator->GetSubtractNode();
  ASSERT_NE(subtract, nullptr);
  EXPECT_EQ(OxNodeGetLink(multiply, OtString("input1")), subtract);
  EXPECT_EQ(OxNodeGetLink(subtract, OtString("input1")), converter);
  EXPECT_EQ(OxNodeGetRGB(subtract, OtString("input2")), (OtRGB{0.25f, 0.25f, 0.25f}));
  // The name is copied while the node still exists. After the next EnsureNode the pointer refers
  // to a destroyed node and must not be read.
  const std::string subtractName = OxNodeGetName(subtract).str();
  data->SetFloat(dsp::NORMAL_ZERO_VALUE.id, 0.0);
  translator->EnsureNode();
  // The stage is already gone after EnsureNode, before any export has run.
  EXPECT_EQ(translator->GetSubtractNode(), nullptr);
  EXPECT_EQ(OxNodeLookUpByName(universe, OtString(subtractName)), nullptr) << "destroyed";

  // Scale back to 1 with the height still connected: the last stage goes, and its
  // converter with it; the texture feeds the primary node directly.
  const std::string converterName = OxNodeGetName(converter).str();
  // The converter feeds the stages, so once the last stage goes it has nothing left to serve and
  // must be destroyed with it.
  data->SetFloat(dsp::NORMAL_SCALE.id, 1.0);
  translator->EnsureNode();
  translator->Export(0);
  EXPECT_EQ(translator->GetMultiplyNode(), nullptr);
  EXPECT_EQ(translator->GetInputConverter(), nullptr);
  EXPECT_EQ(OxNodeLookUpByName(universe, OtString(converterName)), nullptr) << "no stray converter";
  // The primary node was linked to the multiply node, which no longer exists, so the export has to
  // point it at the texture again.
  EXPECT_EQ(OxNodeGetLink(node, OtString("input")), source->GetNode());

  // Leaving for vector mode: the entry changes and the chain is dropped with the node.
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirtyFor(kDirtySelection));
  translator->StoreDirtySnapshot();
  data->SetInt32(dsp::MODE.id, 1);
  // Mode 1 uses another entry than mode 0, so the existing node cannot be updated in place.
  EXPECT_TRUE(translator->IsDirtyFor(kDirtySelection));
  // Dropping the node also clears the pointers to its helper nodes, so a later pass cannot link to
  // them.
  translator->DisconnectNode();
  EXPECT_EQ(translator->GetMultiplyNode(), nullptr);
  EXPECT_EQ(translator->GetInputConverter(), nullptr);
}

TEST_F(ShaderTranslators, DisplacementVectorSpaces) {
  GvNode* displacement = AddOperatorNode(kOstrelDisplacementNodeId, "Disp");
  BaseContainer* data = Data(displacement);
  data->SetInt32(dsp::MODE.id, 1);
  // Space 0 is world space. The map is expected in object space, so a converter goes in front of
  // the node.
  data->SetInt32(dsp::VECTOR_SPACE.id, 0);
  data->SetVector(dsp::VECTOR_INPUT.id, Vector(1, 2, 3));
  data->SetFloat(dsp::VECTOR_SCALE.id, 0.5);
  auto* translator = TranslateAs<DisplacementShaderTranslator>(displacement);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, OtString("vector_map")));
  translator->Export(0);
  OtNode* converter = translator->GetObjectSpaceConverter();
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(OxNodeGetName(converter).str(), OxNodeGetName(node).str() + "_to_obj");
  EXPECT_EQ(OxNodeGetLink(node, OtString("input")), converter);
  // The vector goes to the converter's input, since the primary node now reads from the converter
  // through its link.
  EXPECT_EQ(OxNodeGetVec(converter, OtString("input")), (OtVector{1, 2, 3}));
  EXPECT_STREQ(OxNodeGetStr(converter, OtString("from")).c_str(), "world");
  EXPECT_STREQ(OxNodeGetStr(converter, OtString("to")).c_str(), "object");
  EXPECT_FALSE(OxNodeGetBool(node, OtString("tangent_space")));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("scale")), 0.5f);

  data->SetInt32(dsp::VECTOR_SPACE.id, 2);
  // Space 2 is tangent space, which needs no conversion: this call removes the converter, and the
  // export then writes the vector on the primary node itself.
  translator->EnsureNode();
  translator->Export(0);
  EXPECT_EQ(translator->GetObjectSpaceConverter(), nullptr);
  EXPECT_TRUE(OxNodeGetBool(node, OtString("tangent_space")));
  EXPECT_EQ(OxNodeGetVec(node, OtString("input")), (OtVector{1, 2, 3}));
  // The link to the former converter has to be cleared too, or the node would still refer to a
  // helper that has been dropped.
  EXPECT_EQ(OxNodeGetLink(node, OtString("input")), nullptr);

  data->SetInt32(dsp::MODE.id, 5);
  // The entry name alone is asked for, without EnsureNode, so the vector node made above stays in
  // place during this check.
  EXPECT_STREQ(translator->GetNodeEntryName(), "") << "an unknown mode makes no node";
}

TEST_F(ShaderTranslators, RampArraysBecomeHostCurves) {
  GvNode* holder = AddNode(Id("ramp_float"), "Ramp");
  OstrelGvShaderNode wrapper(holder);
  // Both keys use id 1100, so the same slot of the node holds a spline in the first half of the
  // test and a gradient in the second.
  const OstrelShaderParam splineKey(1100, "spline");
  const OstrelShaderParam gradientKey(1100, "gradient");

  OtNode* ramp = OxNode(universe, OtString("ramp_float"), OtString("rampf"), nullptr);
  OtArray* positions = OxArrayAllocate(3, 1, OX_TYPE_FLOAT);
  // There is one value fewer than there are positions. The positions set the number of knots, and
  // the third knot has to do without a value.
  OtArray* values = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
  OtArray* interpolations = OxArrayAllocate(3, 1, OX_TYPE_INT);
  const float xs[] = {0.0f, 0.5f, 1.0f};
  // The codes cover three cases: 1 stays 1, 3 becomes 2, and 7 is above the known range and
  // becomes 0.
  const int modes[] = {1, 3, 7};
  for (uint32_t i = 0; i < 3; ++i) {
    OxArraySetFlt(positions, i, xs[i]);
    OxArraySetInt(interpolations, i, modes[i]);
  }
  OxArraySetFlt(values, 0, 0.2f);
  OxArraySetFlt(values, 1, 0.8f);
  OxNodeSetArray(ramp, OtString("position"), positions);
  OxNodeSetArray(ramp, OtString("value"), values);
  OxNodeSetArray(ramp, OtString("interpolation"), interpolations);
  SetSplineFromRampArrays(ramp, &wrapper);
  OwnedSpline spline = wrapper.GetSpline(splineKey);
  ASSERT_NE(spline.data, nullptr);
  ASSERT_EQ(spline.data->GetKnotCount(), 3);
  EXPECT_DOUBLE_EQ(spline.data->GetKnot(2)->position.y, 0.0) << "no value: height 0";
  // 0.8 was stored as a single-precision float, so it does not compare exactly with the double.
  EXPECT_NEAR(spline.data->GetKnot(1)->position.y, 0.8, 1e-6);
  EXPECT_EQ(spline.data->GetKnot(0)->interpolation, 1);
  EXPECT_EQ(spline.data->GetKnot(1)->interpolation, 2) << "renderer 3";
  EXPECT_EQ(spline.data->GetKnot(2)->interpolation, 0) << "above 3";

  // An empty ramp leaves the curve as it is.
  OtNode* empty = OxNode(universe, OtString("ramp_float"), OtString("empty"), nullptr);
  SetSplineFromRampArrays(empty, &wrapper);
  EXPECT_EQ(wrapper.GetSpline(splineKey).data->GetKnotCount(), 3);
  // A null node has to be accepted without a crash; no value is read afterwards.
  SetSplineFromRampArrays(nullptr, &wrapper);

  // A colour ramp without interpolations: 2 on every knot; renderer 3 would give 0.
  OtNode* rgb = OxNode(universe, OtString("ramp_rgb"), OtString("rampc"), nullptr);
  OtArray* rgbPositions = OxArrayAllocate(2, 1, OX_TYPE_FLOAT);
  // One colour serves two positions, so the second knot has no colour of its own and has to turn
  // out black.
  OtArray* colors = OxArrayAllocate(1, 1, OX_TYPE_RGB);
  OxArraySetFlt(rgbPositions, 0, 0.25f);
  OxArraySetFlt(rgbPositions, 1, 0.75f);
  OxArraySetRGB(colors, 0, OtRGB{0.0f, 0.0f, 0.0f});
  OxNodeSetArray(rgb, OtString("position"), rgbPositions);
  OxNodeSetArray(rgb, OtString("color"), colors);
  SetGradientFromRampArrays(rgb, &wrapper, context.GetColorManager());
  OwnedGradient gradient = wrapper.GetGradient(gradientKey);
  ASSERT_NE(gradient.data, nullptr);
  ASSERT_EQ(gradient.data->GetKnotCount(), 2);
  for (Int32 i = 0; i < 2; ++i) {
    EXPECT_EQ(gradient.data->GetKnot(i).interpolation, 2);
    EXPECT_EQ(gradient.data->GetKnot(i).col, Vector()) << "black, or no colour: black";
    // The host's knots carry a bias that the renderer's arrays do not supply here, so the middle
    // value 0.5 is expected on each.
    EXPECT_DOUBLE_EQ(gradient.data->GetKnot(i).bias, 0.5);
  }
  EXPECT_DOUBLE_EQ(gradient.data->GetKnot(1).pos, 0.75);
  // Only the first of the two knots gets a code. Renderer code 3 means 0 in a gradient but 2 in a
  // spline, so the two imports cannot share one mapping.
  OtArray* rgbModes = OxArrayAllocate(1, 1, OX_TYPE_INT);
  OxArraySetInt(rgbModes, 0, 3);
  OxNodeSetArray(rgb, OtString("interpolation"), rgbModes);
  // Imports into the same node again, so the new interpolation has to replace the 2 stored by the
  // first import.
  SetGradientFromRampArrays(rgb, &wrapper, context.GetColorManager());
  EXPECT_EQ(wrapper.GetGradient(gradientKey).data->GetKnot(0).interpolation, 0);
}

TEST_F(ShaderTranslators, OslCodeSetOnACoreThreadAndItsParametersExported) {
  GvNode* gv = AddOperatorNode(kOstrelOslNodeId, "Osl");
  BaseContainer* data = Data(gv);
  data->SetString(Id("osl.code"), String("shader tint(float Kd = 0.5, color tint = 1,\n"
                                         "  output color result = 0) { result = tint * Kd; }"));
  // The container's 0.75 differs from the 0.5 default in the code, so the exported value shows
  // which of the two was used.
  data->SetFloat(Id("osl.param_Kd"), 0.75);
  data->SetVector(Id("osl.param_tint"), Vector(0.1, 0.2, 0.3));
  // The first shader has no "gain". The value waits in the container until the code set further
  // down declares that parameter.
  data->SetFloat(Id("osl.param_gain"), 4.0);

  // The count is compared as a difference, so threads started by earlier tests do not matter.
  const int threadsBefore = OxTestingCoreThreadCount();
  auto* translator = TranslateAs<OstrelOslTranslator>(gv);
  EXPECT_TRUE(translator->IsA("AbstractOstrelShaderTranslator"));
  EXPECT_EQ(translator->GetClassName(), "OstrelOslTranslator");
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, OtString("osl")));
  // Making the node compiles the code once, which accounts for exactly one more thread.
  EXPECT_EQ(OxTestingCoreThreadCount(), threadsBefore + 1);
  EXPECT_EQ(OxTestingLastOslCompileThread(), 1) << "the code is set on a core thread";

  // The util lists the compiled parameters by their OSL names, and only those.
  TranslatorUtil* util = translator->GetTranslatorUtil();
  ASSERT_NE(util, nullptr);
  // Joins each parameter's node name and label into one string, so that a single comparison covers
  // the names, the labels, their order and their number.
  const auto names = [&](const C4DOxParamSet* set) {
    std::vector<std::string> list;
    for (const C4DOxParam* param : set->GetParams()) list.push_back(param->name.str() + ":" + param->label);
    return list;
  };
  EXPECT_EQ(names(util->GetEntryParameters("osl")), (std::vector<std::string>{"param_Kd:Kd", "param_tint:tint"}));
  EXPECT_EQ(names(util->GetEntryOutputs("osl")), (std::vector<std::string>{"param_result:result"}));
  // A component of an output has an id of its own, hashed from the name with its suffix, and is
  // turned back into the output name with ".g" on it.
  EXPECT_EQ(util->GetOutputParameterName("osl", Id("osl.param_result.g"), true), "param_result.g");
  for (TranslatorUtil* listed : AllTranslatorUtils()) EXPECT_NE(listed, util) << "not cleared with the others";

  translator->PrepareMotionKeys(1);
  translator->Export(0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("param_Kd")), 0.75f);
  EXPECT_EQ(OxNodeGetRGB(node, OtString("param_tint")), (OtRGB{0.1f, 0.2f, 0.3f}));

  // An edit in the interactive renderer: the code is set again and the list follows it.
  data->SetString(Id("osl.code"), String("shader gain(float gain = 1, output color result = 0) {}"));
  // Export alone would still work with the old code. OnUpdated is the call that compiles the
  // edited text, which is why the thread count rises once more.
  translator->OnUpdated();
  EXPECT_EQ(OxTestingCoreThreadCount(), threadsBefore + 2);
  EXPECT_EQ(names(util->GetEntryParameters("osl")), (std::vector<std::string>{"param_gain:gain"}));
  translator->Export(0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("param_gain")), 4.0f);
  // An export that still went through the old list would write "param_Kd" to a node that no longer
  // declares it, and the renderer would report that.
  EXPECT_EQ(RendererMessageCount("param_Kd"), 0) << "the old parameters are no longer exported";

  TranslatorUtilEntry listed;
  GetOslParameterList(node, listed);
  EXPECT_EQ(names(listed.params.get()), (std::vector<std::string>{"param_gain:gain"}));
  // The same entry is passed in again while it still holds "gain". A null node has to leave an
  // empty list, not the previous one.
  GetOslParameterList(nullptr, listed);
  EXPECT_TRUE(listed.params->GetParams().empty());
}

TEST_F(ShaderTranslators, OslWithoutANodeCompilesNothing) {
  GvNode* gv = AddOperatorNode(kOstrelOslNodeId, "Osl");
  Data(gv)->SetString(Id("osl.code"), String("shader s(float a = 1) {}"));
  const int threadsBefore = OxTestingCoreThreadCount();
  // Inherits the constructor so that TranslateAs can build it, and changes only the entry name, to
  // one for which no node can be made.
  struct NoEntry : OstrelOslTranslator {
    using OstrelOslTranslator::OstrelOslTranslator;
    const char* GetNodeEntryName() override { return "no_such_entry"; }
  };
  auto* translator = TranslateAs<NoEntry>(gv);
  EXPECT_EQ(translator->GetNode(), nullptr);
  EXPECT_EQ(OxTestingCoreThreadCount(), threadsBefore);
  // The update and the export both have to cope with a null node, and neither may start a core
  // thread.
  translator->OnUpdated();
  translator->Export(0);
  EXPECT_EQ(OxTestingCoreThreadCount(), threadsBefore);
  // The util still hands out a parameter set, which is empty and not null, so callers need no
  // special case.
  EXPECT_EQ(translator->GetTranslatorUtil()->GetEntryParameters("osl")->GetParams().size(), 0u);
}

TEST_F(ShaderTranslators, RendererValuesImportIntoGraphViewNodes) {
  GvNode* gv = AddNode(Id("standard_surface"), "Surf");
  // This node is the source of the import and is made directly in the universe, without a
  // translator.
  OtNode* node = OxNode(universe, OtString("standard_surface"), OtString("/imported"), nullptr);
  OxNodeSetFlt(node, OtString("base"), 0.3f);
  OxNodeSetRGB(node, OtString("base_color"), 0.5f, 0.25f, 1.0f);
  OstrelGvShaderNode shaderNode(gv);
  OstrelColorManager& colors = context.GetColorManager();
  ImportShaderNodeParameters(node, &shaderNode, SharedTranslatorUtil(), &colors, 1.0);
  EXPECT_NEAR(Data(gv)->GetFloat(Id("standard_surface.base")), 0.3, 1e-6);
  // The expectation goes through the same colour manager and mode instead of being written as
  // numbers, so it holds whatever conversion the fixture has set up.
  const Vector expected = colors.ConvertColor(Vector(0.5, 0.25, 1.0), colors.GetProfileConversionMode(), false);
  EXPECT_NEAR(Data(gv)->GetVector(Id("standard_surface.base_color")).z, expected.z, 1e-6)
      << "converted with the profile conversion mode";

  // A plain host object takes nothing.
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  OstrelBaseShaderNode plain(shader);
  ImportShaderNodeParameters(node, &plain, SharedTranslatorUtil(), &colors, 1.0);
  // A key that was not written reads back with the type DA_NIL, so this shows that the import
  // stored nothing, not even a zero.
  EXPECT_FALSE(shader->GetDataInstance()->GetData(Id("standard_surface.base")).GetType() != DA_NIL);
  // The shader was not inserted into a material, so nothing else releases it.
  BaseShader::Free(shader);
}

// The frame calculation needs only a document, so this test runs without the fixture and both
// allocates and frees the document itself.
TEST(ImageSequenceFrame, ModesAndTimings) {
  BaseDocument* doc = BaseDocument::Alloc();
  doc->SetFps(24);
  struct Case {
    Int32 frame, mode, timing, first, last, loops;
    Int32 expected;
  };
  // Ping-pong over 0 to 10 repeats every 20 frames, so frame 12 is on the way back at 20 - 12 = 8.
  // A range of one frame would have a period of 0, which is why 4 to 4 has a row of its own.
  const Case cases[] = {
      {5, 0, 0, 0, 24, 0, 5},    // clamp inside
      {30, 0, 0, 0, 24, 0, 24},  // clamp past the end
      {5, 0, 0, 10, 20, 0, 15},  // offset by the first frame
      {27, 1, 0, 0, 9, 0, 7},    // loop over ten frames
      {12, 2, 0, 0, 10, 0, 8},   // ping-pong on the way back
      {3, 2, 0, 0, 10, 0, 3},    // ping-pong on the way out
      {7, 2, 0, 4, 4, 0, 4},     // one-frame ping-pong shows its frame
      {5, 9, 0, 0, 24, 0, 0},    // unknown mode
      {5, 0, 7, 2, 24, 0, 2},    // unknown timing: no offset
  };
  for (const Case& c : cases) {
    // The loop row folds frame 27 over the ten frames 0 to 9: 27 modulo 10 is 7. Both ends count,
    // so the length is last - first + 1.
    doc->SetTime(BaseTime(c.frame, 24));
    EXPECT_EQ(ComputeTextureSequenceFrame(doc, c.mode, c.timing, c.first, c.last, BaseTime(0.0), 24.0, BaseTime(1.0),
                                          c.loops),
              c.expected)
        << "frame " << c.frame << " mode " << c.mode << " timing " << c.timing;
  }
  // Timing by image rate: 0.5 s at 10 frames per second.
  doc->SetTime(BaseTime(12, 24));
  // Frame 12 at 24 fps is 0.5 s, and 0.5 * 10 = 5. The frame follows the image's own rate and not
  // the document's.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 1, 0, 100, BaseTime(0.0), 10.0, BaseTime(1.0), 0), 5);
  // Timing by range: 1 s range at 24 fps onto 0..10, twice over (one loop).
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 1, 2, 0, 10, BaseTime(0.0), 24.0, BaseTime(1.0), 1), 10);
  // Frame 30 at 24 fps is 1.25 s, past the end of the range at 1 s, so mode 0 stays on the last
  // frame, 10.
  doc->SetTime(BaseTime(30, 24));
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 2, 0, 10, BaseTime(0.0), 24.0, BaseTime(1.0), 0), 10) << "after range";
  // Without a document there is no time to read, and the first frame of the range is returned.
  EXPECT_EQ(ComputeTextureSequenceFrame(nullptr, 0, 0, 3, 10, BaseTime(0.0), 24.0, BaseTime(1.0), 0), 3);
  BaseDocument::Free(doc);
}

}  // namespace

}  // namespace shader_translator_test
