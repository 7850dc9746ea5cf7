// Upgrade on read: nodes stored by older versions get their values rewritten step by step,
// from the level their file was written at up to the current one. Each step names the
// shader it acts on and reads the node's type afresh, so a step that changes the type hands
// the node to the later steps as its new shader.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shadernodes/OstrelShaderGvOperator.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RetiredRendererIds.h"

namespace {

// The retired entries the steps name, by name (no other file reads them).
constexpr char kFogName[] = "fog";
// The string goes into the shader id and into the ids of its parameters below, so changing it
// would shift them together and the fog step would no longer match stored nodes or find their
// values.
constexpr char kLightDecayName[] = "light_decay";
constexpr char kFlakesName[] = "flakes";
constexpr char kAmbientOcclusionName[] = "ambient_occlusion";
// Enumerator values must be constant expressions, so these hashes are computed at compile time.
// The enum is unscoped, which lets its members convert to the Int32 shader field of UpgradeStep.
enum : Int32 {
  kFog = NameId(kFogName),
  kLightDecay = NameId(kLightDecayName),
  kAtmosphereVolume = NameId("atmosphere_volume"),
  kFlakes = NameId(kFlakesName),
  kAmbientOcclusion = NameId(kAmbientOcclusionName),
};
// The retired parameters the steps read or set, of entries that remain and of retired ones.
constexpr Int32 kXparticlesColorChannel = NameId(EntryNames::kXparticles, "color_channel");
// NormalMapStep takes 0 as tangent space and any other value as not tangent space.
constexpr Int32 kNormalMapMode = NameId(EntryNames::kNormalMap, "mode");
constexpr Int32 kNormalMapNormalize = NameId(EntryNames::kNormalMap, "normalize");
// The flips are stored per colour channel. NormalMapStep carries them along with the channel swaps
// instead of copying them one to one.
constexpr Int32 kNormalMapFlipR = NameId(EntryNames::kNormalMap, "flip_r");
constexpr Int32 kNormalMapFlipG = NameId(EntryNames::kNormalMap, "flip_g");
constexpr Int32 kNormalMapFlipB = NameId(EntryNames::kNormalMap, "flip_b");
constexpr Int32 kNormalMapSwapRG = NameId(EntryNames::kNormalMap, "swap_r_g");
constexpr Int32 kNormalMapSwapGB = NameId(EntryNames::kNormalMap, "swap_g_b");
constexpr Int32 kStandardAovDirectSss = NameId(EntryNames::kStandard, "aov_direct_sss");
constexpr Int32 kStandardAovIndirectSss = NameId(EntryNames::kStandard, "aov_indirect_sss");
constexpr Int32 kSkinAovDirectSss = NameId(EntryNames::kSkin, "aov_direct_sss");
constexpr Int32 kSkinAovIndirectSss = NameId(EntryNames::kSkin, "aov_indirect_sss");
constexpr Int32 kFogDistance = NameId(kFogName, "distance");
constexpr Int32 kFogHeight = NameId(kFogName, "height");
constexpr Int32 kFogGroundPoint = NameId(kFogName, "ground_point");
constexpr Int32 kLightDecayNearStart = NameId(kLightDecayName, "near_start");
constexpr Int32 kLightDecayNearEnd = NameId(kLightDecayName, "near_end");
constexpr Int32 kLightDecayFarStart = NameId(kLightDecayName, "far_start");
constexpr Int32 kLightDecayFarEnd = NameId(kLightDecayName, "far_end");
constexpr Int32 kGoboSscale = NameId(EntryNames::kGobo, "sscale");
constexpr Int32 kGoboTscale = NameId(EntryNames::kGobo, "tscale");
constexpr Int32 kGoboSwrap = NameId(EntryNames::kGobo, "swrap");
constexpr Int32 kGoboTwrap = NameId(EntryNames::kGobo, "twrap");
constexpr Int32 kHairGloss = NameId(EntryNames::kHair, "gloss");
constexpr Int32 kHairGloss2 = NameId(EntryNames::kHair, "gloss2");
constexpr Int32 kHairSpecGloss = NameId(EntryNames::kHair, "spec_gloss");
constexpr Int32 kHairSpec2Gloss = NameId(EntryNames::kHair, "spec2_gloss");
constexpr Int32 kImageIgnoreMissingTiles = NameId(EntryNames::kImage, "ignore_missing_tiles");
constexpr Int32 kFlakesScale = NameId(kFlakesName, "scale");
constexpr Int32 kAmbientOcclusionNearClip = NameId(kAmbientOcclusionName, "near_clip");
constexpr Int32 kAmbientOcclusionFarClip = NameId(kAmbientOcclusionName, "far_clip");

// Read skips the type comparison for this value, so a step marked with it must decide for itself
// whether a node concerns it.
constexpr Int32 kAnyShader = 0;
// The divisions are in floating point and give about 0.12 per channel; with integer operands they
// would give 0.
const Vector kLegacyNodeColor(31.0 / 255.0, 31.0 / 255.0, 31.0 / 255.0);

// Not repeatable: a second run would multiply again, turning 2 into 200 and then 20000. Nothing in
// the data marks a value as scaled, so only the level range of the step prevents that. An id
// without an entry reads as 0.0 and is stored as 0.0.
void Scale(BaseContainer& data, Int32 id, Float factor) { data.SetFloat(id, data.GetFloat(id) * factor); }

// The colour is set through the node's own SetParameter, not in the operator container that most
// steps edit, which is why actions receive both the node and its data.
void SetLegacyColor(GvNode* node) { node->SetParameter(DescID(GV_NODE_COLOR), GeData(kLegacyNodeColor), DESCFLAGS_SET_NONE); }

// Tests for presence, not for value: a stored 0.0 or black counts as the user's choice and stays.
void SetIfMissing(BaseContainer& data, Int32 id, const GeData& value) {
  if (!data.GetDataPointer(id)) data.SetData(id, value);
}

// Unlike SetIfMissing, this treats an absent entry and a stored empty text alike, because
// GetString returns an empty string for both. A name the user typed is kept.
void FillEmptyString(BaseContainer& data, Int32 id, const char* text) {
  if (data.GetString(id).IsEmpty()) data.SetString(id, String(text));
}

// Declared ahead because the lambdas in the step table call it before its definition.
void StoreUpgradeNotes(BaseContainer& data);

using StepAction = void (*)(GvNode* node, BaseContainer& data);

// One row of the upgrade table. Both level bounds are inclusive, so a step with toLevel 1000099
// still runs for a file written at 1000099 and is skipped from 1000100 on. The action is a plain
// function pointer, so a lambda used here can't capture anything.
struct UpgradeStep {
  Int32 fromLevel;  // the lowest file level the step runs for
  Int32 toLevel;    // the highest
  Int32 shader;     // kAnyShader for every node
  StepAction action;
};

// Math shaders whose inputs were stored as RGB vectors, with those inputs in order.
struct MathInputs {
  Int32 shader;
  // Parameter ids, not input positions; ConvertMathInputs uses them directly as container keys.
  std::vector<Int32> inputs;
};

// The retired math entries among them, by name, with their inputs' names.
struct RetiredMathEntry {
  const char* entry;
  // Names without the entry prefix. MathShaders hashes each one together with its entry, so "base"
  // gives different ids under "log" and "pow".
  std::vector<const char*> inputs;
};
const RetiredMathEntry kRetiredMathEntries[] = {
    {"max", {"input1", "input2"}}, {"min", {"input1", "input2"}},    {"log", {"input", "base"}},
    {"pow", {"base", "exponent"}}, {"modulo", {"input", "divisor"}}, {"atan", {"y", "x"}},
    {"reciprocal", {"input"}},     {"abs", {"input"}},               {"exp", {"input"}},
    {"fraction", {"input"}},       {"is_finite", {"input"}},         {"sign", {"input"}},
    {"sqrt", {"input"}},
};

// Built once, on the first call, and shared by IsMathShader and ConvertMathInputs. Current shaders
// come with ready ids, while the retired ones are hashed from their names. The returned reference
// stays valid because the vector is a function-local static.
const std::vector<MathInputs>& MathShaders() {
  static const std::vector<MathInputs> rows = [] {
    std::vector<MathInputs> made = {
        {EntryIds::kDivide, {ParamIds::kDivideInput1, ParamIds::kDivideInput2}},
        {EntryIds::kAdd, {ParamIds::kAddInput1, ParamIds::kAddInput2}},
        {EntryIds::kSubtract, {ParamIds::kSubtractInput1, ParamIds::kSubtractInput2}},
        {EntryIds::kMultiply, {ParamIds::kMultiplyInput1, ParamIds::kMultiplyInput2}},
        {EntryIds::kNegate, {ParamIds::kNegateInput}},
        {EntryIds::kRange, {ParamIds::kRangeInput}},
        {EntryIds::kTrigo, {ParamIds::kTrigoInput}},
    };
    // Each retired entry becomes a row of the same form as the current ones. For example, "atan"
    // gives the shader id of "atan" with the ids of its "y" and "x" inputs, in that order.
    for (const RetiredMathEntry& retired : kRetiredMathEntries) {
      MathInputs row{NameId(retired.entry), {}};
      for (const char* input : retired.inputs) row.inputs.push_back(NameId(retired.entry, input));
      made.push_back(row);
    }
    return made;
  }();
  return rows;
}

// Looks up the node's current type and converts the inputs of the matching row from RGB vectors. A
// type without a row leaves the data untouched.
void ConvertMathInputs(GvNode*, BaseContainer& data) {
  const Int32 shader = data.GetInt32(OSTREL_SHADER_GV_TYPE);
  for (const MathInputs& row : MathShaders())
    if (row.shader == shader)
      for (Int32 input : row.inputs) ConvertToVColorValue(data, input, OX_TYPE_RGB);
}

// A linear search, enough for a table this short that is consulted only while old files load.
bool IsMathShader(Int32 shader) {
  for (const MathInputs& row : MathShaders())
    if (row.shader == shader) return true;
  return false;
}

// Carries the old normal-map settings over to the newer parameters. The source vector and the mode
// are copied, while signed conversion and normalising are switched on whatever was stored. The
// flips and the two swap switches are then folded into three axis inversions and one order number.
// It must run while the type is still kNormalMap, and only once per stored node, since it
// overwrites its targets.
void NormalMapStep(GvNode*, BaseContainer& data) {
  data.SetVector(ParamIds::kNormalMapInput, data.GetVector(ParamIds::kNormalMapNormalMap));
  data.SetBool(ParamIds::kNormalMapTangentSpace, data.GetInt32(kNormalMapMode) == 0);
  data.SetBool(ParamIds::kNormalMapColorToSigned, true);
  data.SetBool(kNormalMapNormalize, true);
  // The flips are kept in constants, so the assignments below can exchange them without a
  // temporary variable.
  const Bool a = data.GetBool(kNormalMapFlipR), b = data.GetBool(kNormalMapFlipG), c = data.GetBool(kNormalMapFlipB);
  const Bool swapRG = data.GetBool(kNormalMapSwapRG), swapGB = data.GetBool(kNormalMapSwapGB);
  // With no swap, the flips map straight to x, y and z with order 0. A lone green-blue swap gives
  // order 1, a lone red-green swap order 2, and both together order 3. For example, flip_g with
  // only swap_r_g set makes x true and y false with order 2, so the inversion ends up on x.
  Bool x = a, y = b, z = c;
  Int32 order = 0;
  if (!swapRG && swapGB) y = c, z = b, order = 1;
  else if (swapRG && !swapGB) x = b, y = a, order = 2;
  else if (swapRG && swapGB) x = b, y = c, z = a, order = 3;
  data.SetBool(ParamIds::kNormalMapInvertX, x);
  data.SetBool(ParamIds::kNormalMapInvertY, y);
  data.SetBool(ParamIds::kNormalMapInvertZ, z);
  data.SetInt32(ParamIds::kNormalMapOrder, order);
}

// Each AOV-write shader keeps its name under an id hashed from its own entry name, so the caller
// passes that name and the id is computed at run time. The extra argument is why the table wraps
// this function in lambdas. Copying to one common id lets a reader find the name without knowing
// the shader type.
void CopyAovName(GvNode*, BaseContainer& data, const char* entry) {
  data.SetString(OSTREL_SHADER_GV_LAST_AOV_NAME, data.GetString(ParamIdHash(std::string(entry) + ".aov_name")));
}

// The steps in table order. Ids are the name hashes of "<entry>.<parameter>".
const std::vector<UpgradeStep>& Steps() {
  // Rows run from top to bottom, and later rows may build on earlier ones. An image node from
  // level 1000050 first gets the automatic colour space from the 1000101 row and then passes
  // through UpgradeLegacyColorSpace in the 1000150 row; the reverse order would overwrite the
  // upgraded value. New steps therefore belong at the end, with the last level that still needs
  // them as toLevel.
  static const std::vector<UpgradeStep> steps = {
      // 1: image file names were stored as texts.
      {INT_MIN, 1000001, kAnyShader,
       [](GvNode* node, BaseContainer& data) {
         // The row applies to any shader, so the stored text decides: where there is none, the
         // parameter isn't touched and no empty Filename is written.
         const String path = data.GetString(ParamIds::kImageFilename);
         if (!path.IsEmpty()) node->SetParameter(DescID(ParamIds::kImageFilename), GeData(Filename(path)), DESCFLAGS_SET_NONE);
       }},
      // 2: blend mode 6 became 17.
      {INT_MIN, 1000005, EntryIds::kLayerColor,
       [](GvNode*, BaseContainer& data) {
         // Only the exact value 6 is replaced, in each of the eight layers; other modes keep their
         // numbers.
         for (const Int32 id : {ParamIds::kLayerColorLayer1Blend, ParamIds::kLayerColorLayer2Blend,
                                ParamIds::kLayerColorLayer3Blend, ParamIds::kLayerColorLayer4Blend,
                                ParamIds::kLayerColorLayer5Blend, ParamIds::kLayerColorLayer6Blend,
                                ParamIds::kLayerColorLayer7Blend, ParamIds::kLayerColorLayer8Blend})
           if (data.GetInt32(id) == 6) data.SetInt32(id, 17);
       }},
      // 3: math inputs became vertex-colour values (every math shader, see MathShaders).
      {INT_MIN, 1000006, kAnyShader,
       [](GvNode* node, BaseContainer& data) {
         // The row covers any shader because the math shaders are many; the lookup here takes the
         // place of the table's single shader id.
         if (IsMathShader(data.GetInt32(OSTREL_SHADER_GV_TYPE))) ConvertMathInputs(node, data);
       }},
      // 4: default SSS AOV names.
      {INT_MIN, 1000008, EntryIds::kStandard,
       [](GvNode*, BaseContainer& data) {
         // Names the user gave these AOVs are kept; only empty ones get the default.
         FillEmptyString(data, kStandardAovDirectSss, "direct_sss");
         FillEmptyString(data, kStandardAovIndirectSss, "indirect_sss");
       }},
      {INT_MIN, 1000008, EntryIds::kSkin,
       [](GvNode*, BaseContainer& data) {
         FillEmptyString(data, kSkinAovDirectSss, "direct_sss");
         FillEmptyString(data, kSkinAovIndirectSss, "indirect_sss");
       }},
      // 5: fog distances from metres to centimetres.
      {INT_MIN, 1000014, kFog,
       [](GvNode*, BaseContainer& data) {
         // A distance stored as 2.5 becomes 250, so the fog keeps its size in the scene.
         Scale(data, kFogDistance, 100.0);
         Scale(data, kFogHeight, 100.0);
         // Scale handles only floats, so the point is multiplied as a vector, with all three
         // components scaled alike.
         data.SetVector(kFogGroundPoint, data.GetVector(kFogGroundPoint) * 100.0);
       }},
      // 6: the image preview follows the file.
      {INT_MIN, 1000019, EntryIds::kImage, [](GvNode* node, BaseContainer&) { RefreshImagePreviewFile(node); }},
      // 7: layers got an on switch.
      {INT_MIN, 1000020, EntryIds::kLayer,
       [](GvNode*, BaseContainer& data) {
         // The switch is set without looking at a stored value, so all eight layers of an older
         // node count as on. The id is derived from the entry name and a layer number starting at
         // 1.
         for (int n = 1; n <= 8; ++n) data.SetBool(RetiredIds::OldLayerEnable(EntryNames::kLayer, n), true);
       }},
      {INT_MIN, 1000020, EntryIds::kLayerColor,
       [](GvNode*, BaseContainer& data) {
         for (int n = 1; n <= 8; ++n) data.SetBool(RetiredIds::OldLayerEnable(EntryNames::kLayerColor, n), true);
       }},
      // 8: light decay distances to centimetres.
      {INT_MIN, 1000021, kLightDecay,
       [](GvNode*, BaseContainer& data) {
         // All four limits are scaled by the same factor, so the proportions between the near and
         // far ranges stay as they were.
         for (Int32 id : {kLightDecayNearStart, kLightDecayNearEnd, kLightDecayFarStart, kLightDecayFarEnd}) Scale(data, id, 100.0);
       }},
      // 9: renamed and renumbered parameters.
      {INT_MIN, 1000099, EntryIds::kGobo,
       [](GvNode*, BaseContainer& data) {
         data.SetFloat(kGoboSscale, data.GetFloat(ParamIds::kGoboScaleS));
         data.SetFloat(kGoboTscale, data.GetFloat(ParamIds::kGoboScaleT));
         data.SetInt32(kGoboSwrap, data.GetInt32(ParamIds::kGoboWrapS));
         data.SetInt32(kGoboTwrap, data.GetInt32(ParamIds::kGoboWrapT));
       }},
      {INT_MIN, 1000099, EntryIds::kHair,
       [](GvNode*, BaseContainer& data) {
         // The old entries stay in the container; only the new ids receive copies. A gloss that
         // was never stored reads as 0.0 and is written as such.
         data.SetFloat(kHairSpecGloss, data.GetFloat(kHairGloss));
         data.SetFloat(kHairSpec2Gloss, data.GetFloat(kHairGloss2));
       }},
      {INT_MIN, 1000099, EntryIds::kStateFloat,
       [](GvNode*, BaseContainer& data) {
         // The value is read once and the branches exclude each other, so an old 2 becomes 4 and
         // isn't then moved on to 5. Old values 4 to 8 become 5 to 9; the rest stay.
         const Int32 v = data.GetInt32(ParamIds::kStateFloatVariable);
         if (v == 2) data.SetInt32(ParamIds::kStateFloatVariable, 4);
         else if (v >= 4 && v <= 8) data.SetInt32(ParamIds::kStateFloatVariable, v + 1);
       }},
      {INT_MIN, 1000099, EntryIds::kStateInt,
       [](GvNode*, BaseContainer& data) {
         // Values above 4 move down by two, so 7 becomes 5, while 4 and lower stay.
         const Int32 v = data.GetInt32(ParamIds::kStateIntVariable);
         if (v > 4) data.SetInt32(ParamIds::kStateIntVariable, v - 2);
       }},
      {INT_MIN, 1000099, EntryIds::kStateVector,
       [](GvNode*, BaseContainer& data) {
         // Values above 11 move down by one, so 13 becomes 12, while 11 and lower stay.
         const Int32 v = data.GetInt32(ParamIds::kStateVectorVariable);
         if (v > 11) data.SetInt32(ParamIds::kStateVectorVariable, v - 1);
       }},
      {INT_MIN, 1000099, kAtmosphereVolume,
       [](GvNode*, BaseContainer& data) {
         data.SetFloat(2088653378, data.GetFloat(1958270366));
         data.SetInt32(171996105, data.GetInt32(302379117));
         // This value and the next are read as integers and stored as floats, so the cast changes
         // their type in the container as well as their id.
         data.SetFloat(197575784, static_cast<Float>(data.GetInt32(1566195388)));
         data.SetFloat(1503820750, static_cast<Float>(data.GetInt32(669469994)));
         data.SetFloat(1543056813, data.GetFloat(382036655));
         data.SetFloat(2079945008, data.GetFloat(1318597292));
         data.SetFloat(184550583, data.GetFloat(292999281));
         data.SetVector(533200988, data.GetVector(301149768));
         data.SetVector(940988696, data.GetVector(458242492));
       }},
      {INT_MIN, 1000099, EntryIds::kSky, [](GvNode*, BaseContainer& data) { ConvertLegacyVisibilityParams(data); }},
      {INT_MIN, 1000099, EntryIds::kNoise, [](GvNode*, BaseContainer& data) { data.SetVector(ParamIds::kNoiseColor2, Vector(1.0)); }},
      {INT_MIN, 1000099, EntryIds::kXparticles,
       [](GvNode*, BaseContainer& data) {
         data.SetInt32(ParamIds::kXparticlesChannel, data.GetInt32(kXparticlesColorChannel));
       }},
      {INT_MIN, 1000099, EntryIds::kColorCorrect,
       [](GvNode*, BaseContainer& data) {
         // At these levels the source is a single float, hence OX_TYPE_FLOAT. Levels 1000101 to
         // 1000105 stored RGB vectors instead and are handled by a separate row below, and no
         // level falls into both ranges.
         ConvertToVColorValue(data, ParamIds::kColorCorrectMultiply, OX_TYPE_FLOAT);
         ConvertToVColorValue(data, ParamIds::kColorCorrectAdd, OX_TYPE_FLOAT);
       }},
      // 10: replaced shaders.
      {INT_MIN, 1000100, RetiredIds::kMix,
       [](GvNode*, BaseContainer& data) {
         // Changing the type first is harmless to the copies below, because they read by the
         // retired ids and not by the node's type. Rows after this one see the node as mix_rgba.
         data.SetInt32(OSTREL_SHADER_GV_TYPE, EntryIds::kMixRgba);
         // The input is copied as a whole GeData, so its data type survives, and an absent input
         // stays absent. The copy is made before SetData runs because the pointer refers into the
         // same container that is about to change.
         if (const GeData* input1 = data.GetDataPointer(RetiredIds::kMixInput1)) data.SetData(ParamIds::kMixRgbaInput1, GeData(*input1));
         if (const GeData* input2 = data.GetDataPointer(RetiredIds::kMixInput2)) data.SetData(ParamIds::kMixRgbaInput2, GeData(*input2));
         data.SetFloat(ParamIds::kMixRgbaMix, data.GetFloat(RetiredIds::kMixMix));
       }},
      {INT_MIN, 1000100, RetiredIds::kRaySwitch, [](GvNode*, BaseContainer& data) { data.SetInt32(OSTREL_SHADER_GV_TYPE, EntryIds::kRaySwitchShader); }},
      // 11: renamed image parameters, the RGBA switch and the new normal map.
      {INT_MIN, 1000101, EntryIds::kImage,
       [](GvNode*, BaseContainer& data) {
         data.SetBool(ParamIds::kImageIgnoreMissingTextures, data.GetBool(kImageIgnoreMissingTiles));
         data.SetVector(ParamIds::kImageMissingTextureColor, data.GetVector(ParamIds::kImageMissingTileColor));
         // Set unconditionally, so nodes of these levels all start from the automatic colour
         // space.
         data.SetString(ParamIds::kImageColorSpace, String(kColorSpaceAuto));
       }},
      {INT_MIN, 1000101, EntryIds::kSwitch,
       [](GvNode*, BaseContainer& data) {
         // From here on the node is a switch_rgba, and any later row for kSwitch would pass it by.
         data.SetInt32(OSTREL_SHADER_GV_TYPE, EntryIds::kSwitchRgba);
         data.SetInt32(ParamIds::kSwitchRgbaIndex, data.GetInt32(ParamIds::kSwitchIndex));
         // Input i goes to switch_rgba's input i, as stored files of this level expect.
         for (Int32 i = 1; i <= 20; ++i) {
           // Input numbers start at 1 and run to 20. The same suffix is joined to both entry
           // names, so ".input3" of the old shader feeds ".input3" of the new one.
           const std::string input = ".input" + std::to_string(i);
           // An input that was never stored reads as a zero vector and is written as one, so
           // afterwards all twenty exist.
           data.SetVector(ParamIdHash(EntryNames::kSwitchRgba + input), data.GetVector(ParamIdHash(EntryNames::kSwitch + input)));
         }
       }},
      {INT_MIN, 1000101, EntryIds::kNormalMap, NormalMapStep},
      // 12: colour-correct values stored as RGB vectors by these levels only, on any node.
      {1000101, 1000105, kAnyShader,
       [](GvNode*, BaseContainer& data) {
         // The one conversion with a lower level bound: before 1000101 these values weren't stored
         // as RGB vectors, and reading them as such would be the wrong source type.
         ConvertToVColorValue(data, ParamIds::kColorCorrectMultiply, OX_TYPE_RGB);
         ConvertToVColorValue(data, ParamIds::kColorCorrectAdd, OX_TYPE_RGB);
       }},
      // 13: the legacy surface shaders.
      {INT_MIN, 1000105, EntryIds::kStandard, [](GvNode* node, BaseContainer& data) { SetLegacyColor(node), StoreUpgradeNotes(data); }},
      {INT_MIN, 1000105, EntryIds::kHair, [](GvNode* node, BaseContainer& data) { SetLegacyColor(node), StoreUpgradeNotes(data); }},
      {INT_MIN, 1000105, EntryIds::kSkin, [](GvNode* node, BaseContainer& data) { SetLegacyColor(node), StoreUpgradeNotes(data); }},
      // 14 to 18.
      {INT_MIN, 1000107, EntryIds::kNormalMap, [](GvNode*, BaseContainer& data) { data.SetFloat(ParamIds::kNormalMapStrength, 1.0); }},
      {INT_MIN, 1000109, kFlakes,
       [](GvNode*, BaseContainer& data) {
         // The scale turns into its reciprocal, so 4 becomes 0.25. Zero has no reciprocal and gets
         // 10 instead, which also covers a node with no stored scale.
         const Float scale = data.GetFloat(kFlakesScale);
         data.SetFloat(kFlakesScale, scale == 0.0 ? 10.0 : 1.0 / scale);
       }},
      {INT_MIN, 1000119, EntryIds::kLayer, [](GvNode* node, BaseContainer&) { SetLegacyColor(node); }},
      {INT_MIN, 1000119, EntryIds::kLayerColor, [](GvNode* node, BaseContainer&) { SetLegacyColor(node); }},
      {INT_MIN, 1000123, kAmbientOcclusion,
       [](GvNode*, BaseContainer& data) {
         // Both clip distances are scaled together; scaling only one could put the near limit
         // beyond the far one.
         Scale(data, kAmbientOcclusionNearClip, 100.0);
         Scale(data, kAmbientOcclusionFarClip, 100.0);
       }},
      {INT_MIN, 1000123, EntryIds::kCurvature, [](GvNode*, BaseContainer& data) { Scale(data, ParamIds::kCurvatureRadius, 100.0); }},
      {INT_MIN, 1000123, EntryIds::kUtility, [](GvNode*, BaseContainer& data) { Scale(data, ParamIds::kUtilityAoDistance, 100.0); }},
      {INT_MIN, 1000124, EntryIds::kStandardSurface,
       [](GvNode*, BaseContainer& data) {
         // These rows supply values only where a file holds none, so a node that already stores a
         // sheen keeps it, even when it is 0.
         SetIfMissing(data, ParamIds::kStandardSurfaceSheen, GeData(Float(0.0)));
         SetIfMissing(data, ParamIds::kStandardSurfaceSheenColor, GeData(Vector(1.0)));
         SetIfMissing(data, ParamIds::kStandardSurfaceSheenRoughness, GeData(Float(0.3)));
       }},
      {INT_MIN, 1000124, EntryIds::kRange,
       [](GvNode*, BaseContainer& data) {
         // Contrast 1 with pivot, bias and gain at 0.5 are filled in one by one, so a node that
         // stores only some of them keeps those.
         SetIfMissing(data, ParamIds::kRangeContrast, GeData(Float(1.0)));
         SetIfMissing(data, ParamIds::kRangeContrastPivot, GeData(Float(0.5)));
         SetIfMissing(data, ParamIds::kRangeBias, GeData(Float(0.5)));
         SetIfMissing(data, ParamIds::kRangeGain, GeData(Float(0.5)));
       }},
      {INT_MIN, 1000124, EntryIds::kClamp, [](GvNode*, BaseContainer& data) { SetIfMissing(data, ParamIds::kClampMaxColor, GeData(Vector(1.0))); }},
      // 19: kinds the material-level upgrade converts.
      {INT_MIN, 1000130, EntryIds::kXparticles,
       [](GvNode* node, BaseContainer& data) { SetLegacyColor(node), data.SetBool(OSTREL_SHADER_GV_LEGACY, true); }},
      {INT_MIN, 1000130, EntryIds::kNormalDisplacement,
       [](GvNode* node, BaseContainer& data) { SetLegacyColor(node), data.SetBool(OSTREL_SHADER_GV_LEGACY, true); }},
      {INT_MIN, 1000130, EntryIds::kVectorDisplacement,
       [](GvNode* node, BaseContainer& data) { SetLegacyColor(node), data.SetBool(OSTREL_SHADER_GV_LEGACY, true); }},
      // 20: AOV-write shaders remember their AOV name.
      {INT_MIN, 1000138, EntryIds::kAovWriteInt, [](GvNode* node, BaseContainer& data) { CopyAovName(node, data, EntryNames::kAovWriteInt); }},
      {INT_MIN, 1000138, EntryIds::kAovWriteFloat, [](GvNode* node, BaseContainer& data) { CopyAovName(node, data, EntryNames::kAovWriteFloat); }},
      {INT_MIN, 1000138, EntryIds::kAovWriteRgb, [](GvNode* node, BaseContainer& data) { CopyAovName(node, data, EntryNames::kAovWriteRgb); }},
      {INT_MIN, 1000138, EntryIds::kAovWriteRgba, [](GvNode* node, BaseContainer& data) { CopyAovName(node, data, EntryNames::kAovWriteRgba); }},
      {INT_MIN, 1000138, EntryIds::kAovWriteVector,
       [](GvNode* node, BaseContainer& data) { CopyAovName(node, data, EntryNames::kAovWriteVector); }},
      // 21 to 24.
      {INT_MIN, 1000143, EntryIds::kMixShader, [](GvNode*, BaseContainer& data) { data.SetBool(2035598873, true); }},
      {INT_MIN, 1000150, EntryIds::kImage, [](GvNode* node, BaseContainer&) { UpgradeLegacyColorSpace(node, ParamIds::kImageColorSpace); }},
      {INT_MIN, 1000155, EntryIds::kStandardVolume, [](GvNode*, BaseContainer& data) { data.SetFloat(1318364237, 1.0); }},
      {INT_MIN, 1000165, EntryIds::kStandardVolume,
       [](GvNode*, BaseContainer& data) {
         // Written without a presence check: whatever a node of these levels held under the six
         // ids is replaced.
         data.SetFloat(326694647, 0.0);
         data.SetFloat(446401013, 0.15);
         data.SetFloat(446572245, 0.5);
         data.SetFloat(2110655756, 0.0);
         data.SetFloat(1230146578, 0.15);
         data.SetFloat(1230317810, 0.5);
       }},
  };
  return steps;
}

// Stores all three texts in any node it is called for, whether standard, hair or skin. The id
// serves both as the container key and as the selector of the text.
void StoreUpgradeNotes(BaseContainer& data) {
  for (Int32 id : {OSTREL_SHADER_GV_NOTE_STANDARD, OSTREL_SHADER_GV_NOTE_HAIR, OSTREL_SHADER_GV_NOTE_SKIN})
    data.SetString(id, UpgradeNoteText(id));
}

}  // namespace

// Upgrades the node's container in place and only then calls the base class, so the base reads
// values in their current form. A null element skips the upgrade, but the base still runs and
// supplies the result.
Bool OstrelShaderGvOperator::Read(GeListNode* element, HyperFile* hf, Int32 level) {
  auto* node = static_cast<GvNode*>(element);
  if (node) {
    // A reference to the node's live container, not a copy, so each step sees what earlier steps
    // wrote and nothing has to be stored back.
    BaseContainer& data = *node->GetOpContainerInstance();
    for (const UpgradeStep& step : Steps()) {
      // A file may match many rows: a level 1000120 curvature node skips everything that ends at
      // 1000119 or below and still gets its radius scaled by the 1000123 row.
      if (level < step.fromLevel || level > step.toLevel) continue;
      // The type comes from the container on each pass and must not be cached before the loop,
      // since the replaced-shader rows change it.
      if (step.shader != kAnyShader && data.GetInt32(OSTREL_SHADER_GV_TYPE) != step.shader) continue;
      step.action(node, data);
    }
    // Choosing the type a stored node already has keeps its values: a node of a file without
    // the applied type would otherwise have its stored values replaced by the defaults.
    if (!data.GetDataPointer(OSTREL_SHADER_GV_APPLIED_TYPE))
      data.SetInt32(OSTREL_SHADER_GV_APPLIED_TYPE, data.GetInt32(OSTREL_SHADER_GV_TYPE));
  }
  return OstrelShaderGvOperatorData::Read(element, hf, level);
}
