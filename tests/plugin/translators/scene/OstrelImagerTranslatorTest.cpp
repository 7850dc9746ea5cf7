// The imager translator: the values each imager kind writes, the host-only settings that a
// preset export keeps as user data, and a stack written to a scene file and imported back.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "c4d_videopost.h"
#include "host_testing_registry.h"
#include "ox_testing.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/translators/scene/LightGroupLayers.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/translators/scene/OstrelImagerTranslator.h"
#include "plugin/util/host/HostConversions.h"

namespace ostrel_imager_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Container settings are keyed by the hash of "entry.parameter", so a misspelt name here does not
// fail: it yields another id. The same hash also serves as a value, for the imager type and for
// font family and style.
Int32 Id(const char* name) { return ParamIdHash(name); }

// The tests drive translators by hand: fill an imager's settings, call Translate, then read the
// node's parameters. A second Export on the same translator stands for an update of a running
// render.
class OstrelImagerTranslatorTest : public TranslatorTest {
protected:
  // An imager appended to the document's render settings.
  BaseVideoPost* AddImager(const char* name, const char* entry, BaseContainer** settings) {
    // The settings pointer handed back is the way each test edits the imager, both before the
    // first export and between two exports.
    BaseVideoPost* imager = renderer_elements::AllocImager(name, entry, settings);
    doc->GetActiveRenderData()->InsertVideoPostLast(imager);
    return imager;
  }
  // A translator owned by the test, exported at step 0 after the given input.
  OstrelImagerTranslator* Translate(BaseVideoPost* imager, OstrelImagerTranslator* input = nullptr) {
    // Callers often write Translate(x)->GetNode() and drop the translator, so it is stored here
    // before anything is done with it.
    owned.push_back(std::make_unique<OstrelImagerTranslator>(imager, &context));
    OstrelImagerTranslator* translator = owned.back().get();
    translator->SetRegistered(false);
    // Set before the export, so that the chain is known when the node is written. Without an input
    // the imager is the head of its chain.
    translator->SetInput(input);
    // An imager of an unknown kind gets no node from this call, and the two steps below still run,
    // so they have to cope with a missing node.
    translator->EnsureNode();
    // One motion key is prepared, which makes 0 the only step to export.
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  // Switches the shared context, so it must run before the Translate calls it is meant for.
  // Nothing switches it back: later exports in the same test are preset exports too.
  void PresetExport() {
    context.SetRenderKind(RenderContext::kSceneExport);
    context.SetShaderGraphExport(true);
  }
  // Builds a spline from one row per knot. For example {0.4, 0.7, 2, -0.1, -0.2, 0.1, 0.2} is a
  // knot at (0.4, 0.7) with interpolation 2, left tangent (-0.1, -0.2) and right tangent (0.1,
  // 0.2).
  static SplineData Curve(std::initializer_list<std::array<double, 7>> knots) {
    // x, y, interpolation, left tangent (x, y), right tangent (x, y)
    SplineData spline;
    for (const auto& k : knots) {
      // The index comes from the insertion itself, so the knot filled in below is the new one
      // wherever the spline puts it.
      CustomSplineKnot* knot = spline.GetKnot(spline.InsertKnot(k[0], k[1]));
      // The row holds doubles only, so the interpolation travels as one and is cast back to the
      // host's integer.
      knot->interpolation = static_cast<Int32>(k[2]);
      knot->tangentLeft = Vector(k[3], k[4], 0.0);
      knot->tangentRight = Vector(k[5], k[6], 0.0);
    }
    return spline;
  }
  static std::string Str(OtNode* node, const char* name) { return OxNodeGetStr(node, name).str(); }
  // A missing array gives an empty vector, so a comparison with the expected names fails with a
  // readable message and the loop never touches a null array.
  static std::vector<std::string> Strings(OtNode* node, const char* name) {
    std::vector<std::string> out;
    const OtArray* array = OxNodeGetArray(node, name);
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetStr(array, i).str());
    return out;
  }

  // Keeps the translators alive for the whole test. The vector may move its unique_ptrs as it
  // grows, but not the translators they point to, so raw pointers returned earlier stay valid.
  std::vector<std::unique_ptr<OstrelImagerTranslator>> owned;
};

TEST_F(OstrelImagerTranslatorTest, ChainSwitchAndSelection) {
  BaseContainer* a = nullptr;
  BaseContainer* b = nullptr;
  BaseVideoPost* first = AddImager("First", "imager_exposure", &a);
  BaseVideoPost* second = AddImager("Second", "imager_white_balance", &b);
  // The off switch is a bit on the video post itself, not a value in the settings container.
  second->SetBit(BIT_VPDISABLED);
  b->SetInt32(IMAGER_LAYER_SELECTION, 2);
  b->SetString(IMAGER_LAYER_CUSTOM, String("diffuse"));
  a->SetFloat(Id("imager_exposure.exposure"), 1.5);
  // The chain is built from the head: the first translator has to exist before the second can take
  // it as its input.
  OstrelImagerTranslator* one = Translate(first);
  OstrelImagerTranslator* two = Translate(second, one);
  ASSERT_NE(one->GetNode(), nullptr);
  ASSERT_NE(two->GetNode(), nullptr);
  EXPECT_TRUE(one->IsEnabled());
  EXPECT_EQ(OxNodeGetPtr(one->GetNode(), "input"), nullptr);
  EXPECT_EQ(OxNodeGetPtr(two->GetNode(), "input"), one->GetNode());
  EXPECT_TRUE(OxNodeGetBool(one->GetNode(), "enable"));
  // A switched-off imager stays in the chain and tells the renderer so.
  EXPECT_FALSE(OxNodeGetBool(two->GetNode(), "enable"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(one->GetNode(), "exposure"), 1.5f);
  // The expected text comes from the same registry call the plugin offers, so the test fixes that
  // the translator writes that selection, not how it is spelled. The next check keeps two empty
  // strings from passing as a match.
  EXPECT_EQ(Str(two->GetNode(), "layer_selection"), StringToStdString(C4DOxImagers::GetLayerSelection(second)));
  EXPECT_FALSE(Str(two->GetNode(), "layer_selection").empty());

  // An imager kind the registry does not know makes no node.
  BaseContainer* unknown = nullptr;
  BaseVideoPost* odd = AddImager("Odd", "imager_unknown", &unknown);
  // Translate goes through all of its steps for the unknown kind as well. The outcome is an empty
  // entry name, a null node and no warning, so such an imager is passed over silently.
  OstrelImagerTranslator* none = Translate(odd);
  EXPECT_EQ(std::string(none->GetNodeEntryName()), "");
  EXPECT_EQ(none->GetNode(), nullptr);
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

TEST_F(OstrelImagerTranslatorTest, KindsWriteTheirOwnValues) {
  BaseContainer* denoise = nullptr;
  BaseContainer* plain = nullptr;
  BaseContainer* overlay = nullptr;
  BaseContainer* tonemap = nullptr;
  BaseContainer* curves = nullptr;
  BaseVideoPost* withSuffix = AddImager("Denoise", "imager_denoiser_oidn", &denoise);
  BaseVideoPost* noSuffix = AddImager("Plain", "imager_denoiser_optix", &plain);
  BaseVideoPost* text = AddImager("Text", "imager_overlay", &overlay);
  BaseVideoPost* tone = AddImager("Tone", "imager_tonemap", &tonemap);
  BaseVideoPost* curve = AddImager("Curves", "imager_color_curves", &curves);
  // The denoisers form a pair: this one has its suffix switched on, while the next gets suffix
  // text without the switch, which must keep "_unused" off the node.
  denoise->SetBool(Id("imager_denoiser_oidn.use_suffix"), true);
  denoise->SetString(Id("imager_denoiser_oidn.output_suffix"), String("_clean"));
  plain->SetString(Id("imager_denoiser_optix.output_suffix"), String("_unused"));
  overlay->SetInt32(Id("imager_overlay.font_family"), OstrelFonts::kDefaultFont);
  overlay->SetBool(Id("imager_overlay.use_suffix"), true);
  overlay->SetString(Id("imager_overlay.output_suffix"), String("_text"));
  tonemap->SetString(Id("imager_tonemap.lut_working_color_space"), String("auto"));
  curves->SetString(Id("imager_color_curves.working_color_space"), String("auto"));
  // The middle knot lies at x = 0.5 so that it falls on a sample. With 101 samples over 0 to 1,
  // sample 50 is at 50 / 100 = 0.5 and must read the knot's 0.25 whatever the interpolation
  // between knots.
  const SplineData gamma = Curve({{0, 0, 1, 0, 0, 0, 0}, {0.5, 0.25, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0}});
  curves->SetData(Id("imager_color_curves.R_spline"), GeData(CUSTOMDATATYPE_SPLINE, gamma));

  EXPECT_EQ(Str(Translate(withSuffix)->GetNode(), "output_suffix"), "_clean");
  EXPECT_EQ(Str(Translate(noSuffix)->GetNode(), "output_suffix"), "");
  OtNode* textNode = Translate(text)->GetNode();
  EXPECT_EQ(Str(textNode, "output_suffix"), "_text");
  EXPECT_EQ(Str(textNode, "font"), "");
  EXPECT_EQ(Str(Translate(tone)->GetNode(), "lut_working_color_space"), "");

  OstrelImagerTranslator* curveTranslator = Translate(curve);
  OtNode* curveNode = curveTranslator->GetNode();
  EXPECT_EQ(Str(curveNode, "working_color_space"), "");
  // Each channel has parallel arrays named after it, such as R_position, R_value and
  // R_interpolation. All four channels must be sampled, also the three whose curves were left
  // alone.
  for (const char* channel : {"RGB", "R", "G", "B"}) {
    const std::string base(channel);
    const OtArray* positions = OxNodeGetArray(curveNode, (base + "_position").c_str());
    ASSERT_NE(positions, nullptr) << channel;
    // 101 samples make 100 equal steps, so the last index is 100 and its position is exactly the
    // end of the range, 1.0.
    ASSERT_EQ(OxArrayGetNumElements(positions), 101u) << channel;
    EXPECT_FLOAT_EQ(OxArrayGetFlt(positions, 100), 1.0f);
    EXPECT_EQ(OxArrayGetInt(OxNodeGetArray(curveNode, (base + "_interpolation").c_str()), 7), 2);
  }
  // The edited channel follows its curve; the others are the identity.
  EXPECT_NEAR(OxArrayGetFlt(OxNodeGetArray(curveNode, "R_value"), 50), 0.25f, 1e-5);
  // G was not edited, so its sample 50 returns its own position, 0.5. This also shows that the
  // edit of R did not spill into another channel.
  EXPECT_NEAR(OxArrayGetFlt(OxNodeGetArray(curveNode, "G_value"), 50), 0.5f, 1e-5);
  // Only a preset export carries the knots.
  EXPECT_EQ(OxNodeGetArray(curveNode, "c4d_R_position"), nullptr);

  // An edited curve (the same number of samples) is written to the node again, so that a
  // running render sees it.
  int valueWrites = 0;
  // Watching starts after the first export, so only writes made by the re-export are counted.
  OxTestingWatchParameter(curveNode, "R_value", [&] { ++valueWrites; });
  // Two knots instead of three, yet again 101 samples: the array's size gives no hint of the
  // change, only its values do.
  const SplineData flat = Curve({{0, 0.5, 1, 0, 0, 0, 0}, {1, 0.5, 1, 0, 0, 0, 0}});
  curves->SetData(Id("imager_color_curves.R_spline"), GeData(CUSTOMDATATYPE_SPLINE, flat));
  curveTranslator->Export(0);
  // The callback refers to a local counter, so it is taken off the node before that counter goes
  // out of scope.
  OxTestingWatchParameter(curveNode, "R_value", nullptr);
  // Exactly one write: the array is set as a whole, not once per sample. Sample 10 sits at x =
  // 0.1, where the flat curve gives 0.5 and an identity curve would give 0.1.
  EXPECT_EQ(valueWrites, 1);
  EXPECT_NEAR(OxArrayGetFlt(OxNodeGetArray(curveNode, "R_value"), 10), 0.5f, 1e-5);
}

TEST_F(OstrelImagerTranslatorTest, OverlayFontAndTokens) {
  const String family = OstrelFonts::GetInstance(true)->GetFontName(Id("Sans"));
  // The rest of the test relies on the font registry knowing "Sans" under its hashed name, so it
  // stops here if that does not hold.
  ASSERT_EQ(StringToStdString(family), "Sans");
  BaseContainer* overlay = nullptr;
  BaseVideoPost* text = AddImager("Text", "imager_overlay", &overlay);
  // Family and style are stored as ids. The translator has to turn both back into names and join
  // them with a space, giving "Sans Bold".
  overlay->SetInt32(Id("imager_overlay.font_family"), Id("Sans"));
  overlay->SetInt32(Id("imager_overlay.font_style"), Id("Bold"));
  overlay->SetString(Id("imager_overlay.text"), String("<scene> by <author> <frame>"));
  // The document's name supplies <scene>, without the extension: "shot.c4d" becomes "shot".
  doc->SetDocumentName(Filename("shot.c4d"));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetString(DOCUMENT_INFO_AUTHOR, String("Ana"));

  OtNode* node = Translate(text)->GetNode();
  EXPECT_EQ(Str(node, "font"), "Sans Bold");
  // A render expands the tokens it knows and leaves the others for the renderer.
  EXPECT_EQ(Str(node, "text"), "shot by Ana <frame>");

  // Style 0 stands for no style, so the font is the family name alone, with no trailing space.
  overlay->SetInt32(Id("imager_overlay.font_style"), 0);
  // From here on the text must stay as typed: a preset is meant for other documents too, where
  // <scene> and <author> have other values.
  PresetExport();
  node = Translate(text)->GetNode();
  EXPECT_EQ(Str(node, "font"), "Sans");
  EXPECT_EQ(Str(node, "text"), "<scene> by <author> <frame>");
}

TEST_F(OstrelImagerTranslatorTest, LightMixerLayers) {
  BaseContainer* mixer = nullptr;
  BaseVideoPost* imager = AddImager("Mixer", "imager_light_mixer", &mixer);
  // This layer sets mute, intensity, exposure and tint to telling values, so that a field written
  // to the wrong array shows. Only the green part of the tint is changed, index 1, which is read
  // back below as .g.
  LightGroupLayer key;
  key.name = "key";
  key.mute = true;
  key.intensity = 2.0;
  key.exposure = -1.0;
  key.tint[1] = 0.5;
  LightGroupLayer residual;
  // A reserved name in angle brackets: it goes to the node as it stands, whereas the plain group
  // "key" becomes "RGBA_key".
  residual.name = "<residual_lights>";
  residual.solo = true;
  // The layers are stored in the imager's settings and the translator reads them from there at
  // each export. Their order is kept: index 0 in every node array is the key layer, index 1 the
  // residual one.
  WriteLightGroupLayers(imager, {key, residual});

  OstrelImagerTranslator* translator = Translate(imager);
  OtNode* node = translator->GetNode();
  EXPECT_EQ(Strings(node, "layer_name"), (std::vector<std::string>{"RGBA_key", "<residual_lights>"}));
  // The host stores mute and the node stores enable, so the value is inverted: muted key gives
  // false, unmuted residual gives true.
  EXPECT_FALSE(OxArrayGetBool(OxNodeGetArray(node, "layer_enable"), 0));
  EXPECT_TRUE(OxArrayGetBool(OxNodeGetArray(node, "layer_enable"), 1));
  EXPECT_TRUE(OxArrayGetBool(OxNodeGetArray(node, "layer_solo"), 1));
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(node, "layer_intensity"), 0), 2.0f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(node, "layer_exposure"), 0), -1.0f);
  EXPECT_FLOAT_EQ(OxArrayGetRGB(OxNodeGetArray(node, "layer_tint"), 0).g, 0.5f);
  // Without use_output_name the output is called "RGBA"; the last part of the test switches the
  // setting on and gets its own name.
  EXPECT_EQ(Str(node, "output_name"), "RGBA");

  // A new mix with the same layers is written to the node, so that a running render sees it
  // (the arrays filled in place alone would change no parameter the core hears of).
  int intensityWrites = 0;
  OxTestingWatchParameter(node, "layer_intensity", [&] { ++intensityWrites; });
  key.intensity = 3.0;
  WriteLightGroupLayers(imager, {key, residual});
  translator->Export(0);
  OxTestingWatchParameter(node, "layer_intensity", nullptr);
  // As with the curves, one write per re-export is expected, made after the whole array has its
  // new values.
  EXPECT_EQ(intensityWrites, 1);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(node, "layer_intensity"), 0), 3.0f);
  EXPECT_EQ(Strings(node, "layer_name"), (std::vector<std::string>{"RGBA_key", "<residual_lights>"}));

  // A re-export with one layer fewer shrinks every array.
  mixer->SetBool(Id("imager_light_mixer.use_output_name"), true);
  mixer->SetString(Id("imager_light_mixer.output_name"), String("mixed"));
  // The residual layer is dropped, so two entries must become one.
  WriteLightGroupLayers(imager, {key});
  translator->Export(0);
  EXPECT_EQ(Strings(node, "layer_name"), (std::vector<std::string>{"RGBA_key"}));
  // The layer arrays are read side by side by index, so a tint left over from the dropped layer
  // would no longer match the names.
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "layer_tint")), 1u);
  EXPECT_EQ(Str(node, "output_name"), "mixed");
}

// An imager stack exported as a preset, written to a scene file, loaded into a fresh
// universe and imported into fresh imagers of another document comes back as it was.
TEST_F(OstrelImagerTranslatorTest, PresetRoundTripThroughASceneFile) {
  // This driver exists only in the source document. The imager refers to it below, and the import
  // must cope with not finding it.
  BaseObject* driver = renderer_elements::AllocDriver("Beauty", "driver_exr");
  doc->InsertObject(driver, nullptr, nullptr);
  BaseContainer* curves = nullptr;
  BaseContainer* mixer = nullptr;
  BaseContainer* denoise = nullptr;
  BaseVideoPost* curveImager = AddImager("Grade", "imager_color_curves", &curves);
  BaseVideoPost* mixerImager = AddImager("Mix", "imager_light_mixer", &mixer);
  BaseVideoPost* denoiseImager = AddImager("Clean", "imager_denoiser_vexel", &denoise);
  denoiseImager->SetBit(BIT_VPDISABLED);
  // The three knots use three different interpolations and uneven tangents, so a swap of left and
  // right, of x and y or of two knots would be noticed on the way back.
  const SplineData knots = Curve({{0, 0.1, 1, 0, 0, 0.2, 0.1}, {0.4, 0.7, 2, -0.1, -0.2, 0.1, 0.2}, {1, 0.9, 0, -0.3, 0, 0, 0}});
  curves->SetData(Id("imager_color_curves.G_spline"), GeData(CUSTOMDATATYPE_SPLINE, knots));
  curves->SetString(Id("imager_color_curves.working_color_space"), String("ACEScg"));
  // Scope, driver mode and driver list are among the host-only settings, so they can only come
  // back through the user data a preset export adds.
  curves->SetInt32(IMAGER_SCOPE, IMAGER_SCOPE_OTHER);
  curves->SetInt32(IMAGER_DRIVER_MODE, 1);
  InExcludeData drivers;
  drivers.InsertObject(driver, 0);
  curves->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, drivers));
  LightGroupLayer fill;
  fill.name = "fill";
  fill.intensity = 0.5;
  fill.tint[0] = 0.25;
  LightGroupLayer residual;
  residual.name = "<residual_lights>";
  residual.mute = true;
  WriteLightGroupLayers(mixerImager, {fill, residual});
  mixer->SetBool(Id("imager_light_mixer.use_output_name"), true);
  mixer->SetString(Id("imager_light_mixer.output_name"), String("mix"));
  denoise->SetBool(Id("imager_denoiser_vexel.use_suffix"), true);
  denoise->SetString(Id("imager_denoiser_vexel.output_suffix"), String("_dn"));

  // Must precede the translations: an ordinary export would carry samples only, and the knots
  // could not be restored.
  PresetExport();
  // Translated in stack order, each imager taking the one before it as input.
  OstrelImagerTranslator* one = Translate(curveImager);
  OstrelImagerTranslator* two = Translate(mixerImager, one);
  Translate(denoiseImager, two);
  TempFolderTree folder;
  const std::string file = folder.Path("stack.osc");
  ASSERT_TRUE(OxSceneWrite(universe, file.c_str(), nullptr, nullptr));

  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, file.c_str(), nullptr));
  // Two documents tell two roles apart: the target receives the imagers, the active one is what
  // the host shows. Were they the same, the light group checks further down could not tell which
  // was used.
  BaseDocument* target = BaseDocument::Alloc();
  BaseDocument* active = BaseDocument::Alloc();
  InsertBaseDocument(active);
  SetActiveDocument(active);
  std::vector<BaseVideoPost*> imported;
  for (const char* name : {"/Grade", "/Mix", "/Clean"}) {
    const OtNode* node = OxNodeLookUpByName(loaded, name);
    ASSERT_NE(node, nullptr) << name;
    // Allocated without a name and as another kind on purpose, so the import has to set both name
    // and type itself.
    BaseVideoPost* imager = renderer_elements::AllocImager("", "imager_exposure");
    target->GetActiveRenderData()->InsertVideoPostLast(imager);
    OstrelImagerTranslator::ImportImagerNode(node, imager, target, nullptr, 1.0);
    imported.push_back(imager);
  }
  // The node is called "/Grade" but the imager gets "Grade" back, without the slash, as a preset
  // carries the host's own name.
  EXPECT_EQ(StringToStdString(imported[0]->GetName()), "Grade");
  EXPECT_EQ(StringToStdString(imported[2]->GetName()), "Clean");
  EXPECT_TRUE(IsVideoPostEnabled(imported[0]));
  EXPECT_FALSE(IsVideoPostEnabled(imported[2]));

  const BaseContainer* grade = GetImagerSettings(imported[0]);
  EXPECT_EQ(grade->GetInt32(IMAGER_TYPE), Id("imager_color_curves"));
  EXPECT_EQ(grade->GetInt32(IMAGER_SCOPE), IMAGER_SCOPE_OTHER);
  EXPECT_EQ(grade->GetInt32(IMAGER_DRIVER_MODE), 1);
  EXPECT_EQ(StringToStdString(grade->GetString(Id("imager_color_curves.working_color_space"))), "ACEScg");
  const auto* curve = grade->GetData(Id("imager_color_curves.G_spline")).GetCustomDataType<SplineData>(CUSTOMDATATYPE_SPLINE);
  ASSERT_NE(curve, nullptr);
  // Three knots and not 101: where a node has both samples and the carried knots, the import takes
  // the knots.
  ASSERT_EQ(curve->GetKnotCount(), 3);
  for (Int32 i = 0; i < 3; ++i) {
    const CustomSplineKnot& want = *knots.GetKnot(i);
    const CustomSplineKnot& got = *curve->GetKnot(i);
    // Coordinates may differ by a rounding error after the trip through the file; the
    // interpolation is an integer and must match exactly.
    EXPECT_NEAR(got.position.x, want.position.x, 1e-6) << i;
    EXPECT_NEAR(got.position.y, want.position.y, 1e-6) << i;
    EXPECT_EQ(got.interpolation, want.interpolation) << i;
    EXPECT_NEAR(got.tangentLeft.x, want.tangentLeft.x, 1e-6) << i;
    EXPECT_NEAR(got.tangentLeft.y, want.tangentLeft.y, 1e-6) << i;
    EXPECT_NEAR(got.tangentRight.x, want.tangentRight.x, 1e-6) << i;
    EXPECT_NEAR(got.tangentRight.y, want.tangentRight.y, 1e-6) << i;
  }
  // The driver list names a driver the target document does not have: it stays empty.
  const auto* list = grade->GetData(IMAGER_DRIVERS).GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  EXPECT_TRUE(!list || list->GetObjectCount() == 0);

  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imported[1], layers);
  ASSERT_EQ(layers.size(), 2u);
  // The group is "fill" again, although a mixer node lists ordinary groups with the "RGBA_"
  // prefix.
  EXPECT_EQ(layers[0].name, "fill");
  // 0.5 and 0.25 are exact in binary at any float width, so these strict comparisons hold even
  // after a trip through single precision.
  EXPECT_DOUBLE_EQ(layers[0].intensity, 0.5);
  EXPECT_DOUBLE_EQ(layers[0].tint[0], 0.25);
  EXPECT_EQ(layers[1].name, "<residual_lights>");
  EXPECT_TRUE(layers[1].mute);
  const BaseContainer* mix = GetImagerSettings(imported[1]);
  // The test never sets this flag on the source imager; the import has to leave it on.
  EXPECT_TRUE(mix->GetBool(Id("imager_light_mixer.initialized")));
  EXPECT_EQ(StringToStdString(mix->GetString(Id("imager_light_mixer.output_name"))), "mix");
  // The mixer's groups join the host's active document, the one the user works in.
  EXPECT_TRUE(LightGroupTable(active).Contains(std::string("fill")));
  // The residual entry stands for no group of its own, so it must not be entered in the table.
  EXPECT_FALSE(LightGroupTable(active).Contains(std::string("<residual_lights>")));
  EXPECT_FALSE(LightGroupTable(target).Contains(std::string("fill")));

  const BaseContainer* clean = GetImagerSettings(imported[2]);
  EXPECT_TRUE(clean->GetBool(Id("imager_denoiser_vexel.use_suffix")));
  EXPECT_EQ(StringToStdString(clean->GetString(Id("imager_denoiser_vexel.output_suffix"))), "_dn");
  // The target was never inserted into the host's document list, so it is freed by hand. The
  // active one was, and is left to the reset that follows.
  BaseDocument::Free(target);
  HostTestResetDocuments();
  OxUniverseDestroy(loaded);
  // Not even the driver that could not be found may cause a warning.
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

// A channel without curve data is the two-point linear curve, whether or not it is sampled.
TEST_F(OstrelImagerTranslatorTest, AChannelWithoutCurveDataIsTheTwoPointLine) {
  BaseContainer* curves = nullptr;
  BaseVideoPost* imager = AddImager("Curves", "imager_color_curves", &curves);
  // A newly allocated imager has curve data for its channels, as the sampled G channel below
  // shows, so B's has to be removed to reach this case.
  curves->RemoveData(Id("imager_color_curves.B_spline"));
  OtNode* node = Translate(imager)->GetNode();
  const OtArray* positions = OxNodeGetArray(node, "B_position");
  ASSERT_NE(positions, nullptr);
  // Two points, (0, 0) and (1, 1), in place of 101 samples. The interpolation is 1 here, while
  // sampled channels use 2.
  ASSERT_EQ(OxArrayGetNumElements(positions), 2u);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(positions, 1), 1.0f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(node, "B_value"), 1), 1.0f);
  EXPECT_EQ(OxArrayGetInt(OxNodeGetArray(node, "B_interpolation"), 0), 1);
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "G_position")), 101u) << "a channel with its curve is sampled";
}

TEST_F(OstrelImagerTranslatorTest, SampledCurvesImportAsOneKnotPerSample) {
  BaseContainer* curves = nullptr;
  BaseVideoPost* imager = AddImager("Grade", "imager_color_curves", &curves);
  // No preset export here, so the node has samples but no knots and the import has to build the
  // curve from the samples.
  OtNode* node = Translate(imager)->GetNode();
  // An empty colour space on the node is read as the host's "auto".
  OxNodeSetStr(node, "working_color_space", OtString());
  // This imager joins no document, which is why the test frees it at the end.
  BaseVideoPost* target = renderer_elements::AllocImager("", "imager_exposure");
  OstrelImagerTranslator::ImportImagerNode(node, target, doc, nullptr, 1.0);
  const BaseContainer* settings = GetImagerSettings(target);
  const auto* curve = settings->GetData(Id("imager_color_curves.B_spline")).GetCustomDataType<SplineData>(CUSTOMDATATYPE_SPLINE);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetKnotCount(), 101);
  EXPECT_EQ(curve->GetKnot(10)->interpolation, CustomSplineKnotInterpolationBezier);
  EXPECT_EQ(StringToStdString(settings->GetString(Id("imager_color_curves.working_color_space"))), "auto");
  // Named after the node when the node carries no name of the host's; its shader too, so that
  // a later kind change keeps the name.
  EXPECT_EQ(StringToStdString(target->GetName()), "/Grade");
  EXPECT_EQ(StringToStdString(GetImagerShader(target)->GetName()), "/Grade");
  // The kind is changed by writing the type and then calling the handler directly. The name
  // survives because the shader carries it as well as the video post.
  GetImagerSettings(target)->SetInt32(IMAGER_TYPE, Id("imager_tonemap"));
  OstrelImager::OnKindChanged(GetImagerShader(target));
  EXPECT_EQ(StringToStdString(target->GetName()), "/Grade");
  BaseVideoPost::Free(target);
}

}  // namespace

}  // namespace ostrel_imager_translator_test
