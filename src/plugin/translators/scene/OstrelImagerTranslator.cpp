/*
 * Translates an imager, one step of the renderer's image post-processing chain, between its host
 * settings and a renderer node, in both directions. Export writes the switch, layer selection and
 * input link, then the general parameters, then the values that depend on the kind, and for a
 * preset also user parameters prefixed "c4d_" that keep host settings the renderer's own
 * parameters do not hold. ImportImagerNode is the way back: it sets the kind first, reads the
 * general parameters, then lets the user parameters and the kind's special cases refine them. Both
 * directions find settings by ids hashed from entry and setting names, so the names used on either
 * side must stay in step. Curves and light mixer layers travel as parallel arrays in which one
 * index describes one knot or layer.
 */
#include "plugin/translators/scene/OstrelImagerTranslator.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "ox/ox.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/translators/scene/LightGroupLayers.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/translators/scene/OverlayTokens.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/TranslatorParamImport.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The kinds with a use-suffix switch and an output suffix of their own.
constexpr const char* kSuffixKinds[] = {EntryNames::kImagerDenoiserOidn, EntryNames::kImagerDenoiserOptix,
                                        EntryNames::kImagerDenoiserVexel, EntryNames::kImagerOverlay};

// Ids are hashes of names: a kind's id comes from its entry name, a setting's id from entry and
// name joined by a dot, such as the overlay's entry followed by ".text". Altering one of these
// strings yields another id, and values stored under the old one are no longer found.
Int32 KindId(const char* entry) { return ParamIdHash(entry); }
Int32 SettingId(const char* entry, const char* name) { return ParamIdHash(std::string(entry) + "." + name); }

// Hashes the names in the list until one matches the kind. The null result for other kinds doubles
// as the test for "has a suffix", so callers use the returned entry directly as their condition.
const char* SuffixKindEntry(Int32 kind) {
  for (const char* entry : kSuffixKinds)
    if (KindId(entry) == kind) return entry;
  return nullptr;
}

// Each name serves twice: with "_spline" it names the host setting, and as a base it names the
// node's arrays. "RGB" thus reads the setting ending in "RGB_spline" and fills "RGB_position",
// "RGB_value" and "RGB_interpolation".
const char* const kCurveChannels[] = {"RGB", "R", "G", "B"};
// Counts intervals, not points: ExportSplineArrays adds one for the closing point, so a curve is
// written as 101 samples.
constexpr Int32 kCurveSamples = 100;

std::string Utf8(const String& text) { return StringToStdString(text); }

// Where the switch lives depends on what the imager is. A shader defers to the video post that
// owns it, a video post has its own disabled bit, and an object follows its render visibility. A
// null imager, a shader without an owner and other types count as enabled.
bool IsImagerEnabled(BaseList2D* imager) {
  if (!imager) return true;
  if (imager->GetType() == kOstrelImagerShaderId) {
    BaseList2D* owner = imager->GetMain();
    return !owner || !owner->GetBit(BIT_VPDISABLED);
  }
  if (imager->GetType() == kOstrelImagerVideoPostId) return !imager->GetBit(BIT_VPDISABLED);
  if (imager->IsInstanceOf(Obase)) return IsObjectRenderable(static_cast<BaseObject*>(imager));
  return true;
}

// The node's array of that name when it holds exactly `count` elements (filled in place),
// else a new one set on the node. The node owns it either way.
OtArray* ArrayOfSize(OtNode* node, const OtString& name, uint32_t count, uint8_t type) {
  // Both size and type must match for reuse, since the callers write by index with the setter of
  // that type. On reuse the old contents stay, so a caller has to overwrite the elements it cares
  // about.
  OtArray* array = OxNodeGetArray(node, name);
  if (array && OxArrayGetNumElements(array) == count && OxArrayGetType(array) == type) return array;
  // Cleared: not every caller writes every element (the tangents of a sampled curve).
  array = CreateZeroedOxArray(count, 1, type);
  OxNodeSetArray(node, name, array);
  return array;
}

// The getter takes a node that is not const; the cast lets the import code, which holds const
// nodes, share it. The result is const again, so the array is only read through it.
const OtArray* NodeArray(const OtNode* node, const std::string& name) {
  return OxNodeGetArray(const_cast<OtNode*>(node), OtString(name.c_str()));
}

// Host interpolation ↔ renderer interpolation of curve knots.
int ToRendererInterpolation(Int32 host) { return host == 1 ? 1 : host == 2 ? 3 : 2; }
// Undoes the mapping above for the three host values: 0 goes out as 2 and returns as 0, 1 stays 1,
// and 2 goes out as 3 and returns as 2. Other renderer values fall back to host 0.
Int32 ToHostInterpolation(int renderer) { return renderer == 1 ? 1 : renderer == 3 ? 2 : 0; }

}  // namespace

OstrelImagerTranslator::OstrelImagerTranslator(BaseList2D* imager, RenderContext* context)
    : AbstractTranslator("OstrelImagerTranslator", imager, context) {}

TranslatorUtil* OstrelImagerTranslator::GetTranslatorUtil() { return GetImagerTranslatorUtil(); }

// The returned pointer refers to the text held in _entryName, so it is valid only until the next
// call assigns that member or the translator goes away. Null means that the element has no imager
// settings.
const char* OstrelImagerTranslator::GetNodeEntryName() {
  const BaseContainer* settings = GetImagerSettings(GetElement());
  if (!settings) return nullptr;
  _entryName = Utf8(C4DOxImagers::GetInstance(true)->GetEntryName(settings->GetInt32(IMAGER_TYPE)));
  return _entryName.c_str();
}

// Passes the key count on for the host parameters before the steps are exported. It is narrowed to
// eight bits, so counts must stay within 0 to 255.
void OstrelImagerTranslator::PrepareMotionKeys(Int32 keyCount) {
  OtNode* node = GetNode();
  BaseShader* shader = GetImagerShader(GetElement());
  if (node && shader) GetTranslatorUtil()->ExportHostParameters(node, shader, static_cast<uint8_t>(keyCount));
}

// Works at step 0 only; later motion steps return before touching the node. The order matters: the
// kind's parameters follow the general pass so that their values stand where both write the same
// parameter, for example an emptied colour space. The user parameters come last and only when the
// context exports a scene.
void OstrelImagerTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseShader* shader = GetImagerShader(GetElement());
  if (!node || !shader || step != 0) return;
  const uint64_t started = OxProfileCounter();

  OxNodeSetBool(node, ParamNames::kEnable, IsImagerEnabled(shader));
  OxNodeSetStr(node, ParamNames::kLayerSelection, OtString(Utf8(C4DOxImagers::GetLayerSelection(shader)).c_str()));
  // Written even without an input: the null pointer clears a link left from an earlier export, so
  // an imager that has become the first in its chain does not keep its former predecessor.
  OxNodeSetPtr(node, ParamNames::kInput, _input ? _input->GetNode() : nullptr);
  ExportAllParameters(node, shader, step);
  const Int32 kind = shader->GetDataInstance()->GetInt32(IMAGER_TYPE);
  ExportKindParameters(node, shader, kind);
  RenderContext* context = GetRenderContext();
  if (context && context->GetExportFlag()) ExportUserData(node, shader, kind);

  // Nothing is reported when the counter has not advanced since the start.
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void OstrelImagerTranslator::Export(int)", node);
}

// Handles values whose host form differs from the renderer's: a switch combined with a text, font
// ids that become a font name, curves that become arrays, and the "auto" colour space that becomes
// an empty string. The suffix test stands apart from the chain of kinds because the overlay needs
// both.
void OstrelImagerTranslator::ExportKindParameters(OtNode* node, BaseShader* shader, Int32 kind) {
  const BaseContainer* settings = shader->GetDataInstance();
  if (const char* entry = SuffixKindEntry(kind)) {
    const bool useSuffix = settings->GetBool(SettingId(entry, "use_suffix"));
    // With the switch off an empty suffix is still written, so that a suffix from an earlier
    // export does not linger on the node. The user's text stays in the settings and returns when
    // the switch goes on again.
    const std::string suffix = useSuffix ? Utf8(settings->GetString(SettingId(entry, "output_suffix"))) : std::string();
    OxNodeSetStr(node, ParamNames::kOutputSuffix, OtString(suffix.c_str()));
  }
  if (kind == EntryIds::kImagerOverlay) {
    String text = settings->GetString(SettingId(EntryNames::kImagerOverlay, "text"));
    RenderContext* context = GetRenderContext();
    // A scene export for presets keeps the tokens, so that the preset expands them when used.
    if (!(context && context->GetExportFlag())) text = ExpandOverlayTokens(text, context ? context->GetDocument() : nullptr);
    OxNodeSetStr(node, ParamNames::kText, OtString(Utf8(text).c_str()));
    const Int32 family = settings->GetInt32(SettingId(EntryNames::kImagerOverlay, "font_family"));
    if (family == OstrelFonts::kDefaultFont) {
      OxNodeSetStr(node, ParamNames::kFont, OtString());
    } else {
      // The settings store family and style as ids, while the node takes one string. The style id
      // is looked up within the family, so the family name must be resolved first. A family "Sans"
      // with the style "Bold" gives "Sans Bold"; an empty style name leaves just "Sans", without a
      // trailing space.
      OstrelFonts* fonts = OstrelFonts::GetInstance(true);
      const String familyName = fonts ? fonts->GetFontName(family) : String();
      std::string font = Utf8(familyName);
      const String style =
          fonts ? fonts->GetStyleName(familyName, settings->GetInt32(SettingId(EntryNames::kImagerOverlay, "font_style"))) : String();
      if (!Utf8(style).empty()) font += " " + Utf8(style);
      OxNodeSetStr(node, ParamNames::kFont, OtString(font.c_str()));
    }
  } else if (kind == EntryIds::kImagerLightMixer) {
    ExportLightMixer(node, shader);
  } else if (kind == EntryIds::kImagerColorCurves) {
    // The renderer gets the curve sampled, without tangents. The exact knots are written
    // separately by ExportUserData, for presets only.
    for (const char* channel : kCurveChannels)
      ExportSplineArrays(settings, SettingId(EntryNames::kImagerColorCurves, (std::string(channel) + "_spline").c_str()), node,
                         channel, kCurveSamples, false);
    // The node expresses "auto" as an empty string, and ImportImagerNode turns the empty string
    // back into the keyword. Writing the keyword itself would hand the node a colour space name
    // that is only a host setting.
    const Int32 spaceId = SettingId(EntryNames::kImagerColorCurves, "working_color_space");
    if (settings->GetString(spaceId) == String(kColorSpaceAuto))
      OxNodeSetStr(node, ParamNames::kWorkingColorSpace, OtString());
    else
      ExportParameterByNameTo(node, "working_color_space", shader, spaceId, false, 0, settings);
  } else if (kind == EntryIds::kImagerTonemap) {
    // Only the "auto" case needs a rewrite here; another choice keeps what the general pass has
    // written.
    if (settings->GetString(SettingId(EntryNames::kImagerTonemap, "lut_working_color_space")) == String(kColorSpaceAuto))
      OxNodeSetStr(node, ParamNames::kLutWorkingColorSpace, OtString());
  }
}

// Spreads the layer list over six arrays of equal length, where index i in each belongs to layer
// i. The arrays are sized before the loop, so the fill cannot run past their end. An empty list
// gives arrays of no elements, which removes the layers of an earlier export.
void OstrelImagerTranslator::ExportLightMixer(OtNode* node, BaseShader* shader) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(shader, layers);
  const auto count = static_cast<uint32_t>(layers.size());
  const OtString nameName("layer_name"), enableName("layer_enable"), soloName("layer_solo"),
      intensityName("layer_intensity"), exposureName("layer_exposure"), tintName("layer_tint");
  OtArray* names = ArrayOfSize(node, nameName, count, OX_TYPE_STRING);
  OtArray* enables = ArrayOfSize(node, enableName, count, OX_TYPE_BOOLEAN);
  OtArray* solos = ArrayOfSize(node, soloName, count, OX_TYPE_BOOLEAN);
  OtArray* intensities = ArrayOfSize(node, intensityName, count, OX_TYPE_FLOAT);
  OtArray* exposures = ArrayOfSize(node, exposureName, count, OX_TYPE_FLOAT);
  OtArray* tints = ArrayOfSize(node, tintName, count, OX_TYPE_RGB);
  for (uint32_t i = 0; i < count; ++i) {
    // The host stores "mute" and the node "enable", so the flag is inverted: a muted layer is
    // written as false. A group "key" is written as "RGBA_key", and ImportLightMixer removes that
    // prefix again.
    const LightGroupLayer& layer = layers[i];
    // The mixer reads each group's beauty layer; the residual lights have a name of their own.
    const std::string name = layer.name == "<residual_lights>" ? layer.name : "RGBA_" + layer.name;
    OxArraySetStr(names, i, OtString(name.c_str()));
    OxArraySetBool(enables, i, !layer.mute);
    OxArraySetBool(solos, i, layer.solo);
    OxArraySetFlt(intensities, i, static_cast<float>(layer.intensity));
    OxArraySetFlt(exposures, i, static_cast<float>(layer.exposure));
    OxArraySetRGB(tints, i,
                  OtRGB{static_cast<float>(layer.tint[0]), static_cast<float>(layer.tint[1]),
                        static_cast<float>(layer.tint[2])});
  }
  // Set again after the fill, so that a render under way learns of a changed mix.
  OxNodeSetArray(node, nameName, names);
  OxNodeSetArray(node, enableName, enables);
  OxNodeSetArray(node, soloName, solos);
  OxNodeSetArray(node, intensityName, intensities);
  OxNodeSetArray(node, exposureName, exposures);
  OxNodeSetArray(node, tintName, tints);
  const BaseContainer* settings = shader->GetDataInstance();
  // The user's output name counts only while its switch is on; otherwise the mix is written to the
  // beauty output.
  const bool own = settings->GetBool(ParamIds::kImagerLightMixerUseOutputName);
  const std::string output = own ? Utf8(settings->GetString(ParamIds::kImagerLightMixerOutputName)) : AovNames::kBeauty;
  OxNodeSetStr(node, ParamNames::kOutputName, OtString(output.c_str()));
}

// Saves the host side of a preset: selection settings, font ids, suffix switch, exact curve knots
// and the like. ImportImagerNode looks these up by the same strings, so a parameter renamed here
// has to be renamed there too. An empty imager name is not written, and the import then takes the
// node's name.
void OstrelImagerTranslator::ExportUserData(OtNode* node, BaseShader* shader, Int32 kind) {
  const BaseContainer* settings = shader->GetDataInstance();
  const std::string uiName = Utf8(GetImagerName(GetElement()));
  if (!uiName.empty()) {
    OxNodeDeclare(node, "ui_name", "constant STRING");
    OxNodeSetStr(node, "ui_name", OtString(uiName.c_str()));
  }
  ExportUserParameter(DTYPE_LONG, settings, IMAGER_SCOPE, "c4d_selection_scope");
  ExportUserParameter(DTYPE_LONG, settings, IMAGER_DRIVER_MODE, "c4d_selection_driver_mode");
  std::string drivers;
  const auto* list = settings->GetData(IMAGER_DRIVERS).GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : nullptr;
  // Drivers are stored by name, joined by commas, as in "A,B", since an object link means nothing
  // outside its document. Entries that no longer resolve to an object are skipped, and the comma
  // goes in only before a later name, so no empty pieces arise. A missing list gives an empty
  // string.
  for (Int32 i = 0; list && i < list->GetObjectCount(); ++i) {
    BaseList2D* driver = list->ObjectFromIndex(doc, i);
    if (!driver) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += Utf8(driver->GetName());
  }
  OxNodeDeclare(node, "c4d_selection_drivers", "constant STRING");
  OxNodeSetStr(node, "c4d_selection_drivers", OtString(drivers.c_str()));
  ExportUserParameter(DTYPE_LONG, settings, IMAGER_LAYER_SELECTION, "c4d_selection_aov_mode");
  ExportUserParameter(DTYPE_STRING, settings, IMAGER_LAYER_CUSTOM, "c4d_selection_aov_expression");

  // The switch and the text are saved separately here. The node's own suffix parameter is empty
  // while the switch is off, so the text could not be recovered from it.
  if (const char* entry = SuffixKindEntry(kind)) {
    if (kind == EntryIds::kImagerOverlay) {
      ExportUserParameter(DTYPE_LONG, settings, SettingId(entry, "font_family"), "c4d_font_family");
      ExportUserParameter(DTYPE_LONG, settings, SettingId(entry, "font_style"), "c4d_font_style");
    }
    ExportUserParameter(DTYPE_BOOL, settings, SettingId(entry, "use_suffix"), "c4d_use_suffix");
    ExportUserParameter(DTYPE_STRING, settings, SettingId(entry, "output_suffix"), "c4d_suffix");
  } else if (kind == EntryIds::kImagerLightMixer) {
    ExportUserParameter(DTYPE_BOOL, settings, ParamIds::kImagerLightMixerUseOutputName, "c4d_use_output_name");
    ExportUserParameter(DTYPE_STRING, settings, ParamIds::kImagerLightMixerOutputName, "c4d_output_name");
  } else if (kind == EntryIds::kImagerColorCurves) {
    for (const char* channel : kCurveChannels) {
      const std::string base = std::string("c4d_") + channel;
      // The four user arrays must be declared before ExportSplineArrays sets them, because a node
      // accepts only parameters it knows. For "RGB" the base is "c4d_RGB", which keeps them apart
      // from the renderer's sampled arrays. The sample count of 0 asks for the knots themselves,
      // with tangents.
      OxNodeDeclare(node, OtString((base + "_position").c_str()), "constant ARRAY FLOAT");
      OxNodeDeclare(node, OtString((base + "_value").c_str()), "constant ARRAY FLOAT");
      OxNodeDeclare(node, OtString((base + "_interpolation").c_str()), "constant ARRAY INT");
      OxNodeDeclare(node, OtString((base + "_tangent").c_str()), "constant ARRAY FLOAT");
      ExportSplineArrays(settings, SettingId(EntryNames::kImagerColorCurves, (std::string(channel) + "_spline").c_str()), node,
                         base, 0, true);
    }
  } else if (kind == EntryIds::kImagerTonemap) {
    ExportUserParameter(DTYPE_LONG, settings, SettingId(EntryNames::kImagerTonemap, "lut_mode"), "c4d_lut_mode");
    ExportUserParameter(DTYPE_FILENAME, settings, SettingId(EntryNames::kImagerTonemap, "lut_folder"), "c4d_lut_folder");
    ExportUserParameter(DTYPE_LONG, settings, SettingId(EntryNames::kImagerTonemap, "lut_file"), "c4d_lut_file");
  }
}

// Writes a host curve in one of three forms: evaluated at even steps when samples is at least 1,
// knot by knot when it is 0, or as a straight line from (0,0) to (1,1) when the setting holds no
// curve. Base is the prefix of the array names. User parameters named this way must already be
// declared by the caller.
void ExportSplineArrays(const BaseContainer* settings, Int32 hostId, OtNode* node, const std::string& base,
                        Int32 samples, bool withTangents) {
  if (!settings || !node) return;
  const auto* spline = static_cast<const SplineData*>(GetContainerCustomData(*settings, hostId, CUSTOMDATATYPE_SPLINE));
  // Without a curve, sampled or not, the two-point linear curve.
  uint32_t count = 2;
  // With 100 samples this is 101, as both ends are included; with 0 it is the number of knots, and
  // a curve without knots gives empty arrays.
  if (spline) count = samples >= 1 ? static_cast<uint32_t>(samples) + 1 : static_cast<uint32_t>(spline->GetKnotCount());
  OtArray* positions = ArrayOfSize(node, OtString((base + "_position").c_str()), count, OX_TYPE_FLOAT);
  OtArray* values = ArrayOfSize(node, OtString((base + "_value").c_str()), count, OX_TYPE_FLOAT);
  OtArray* interpolations = ArrayOfSize(node, OtString((base + "_interpolation").c_str()), count, OX_TYPE_INT);
  // Four floats belong to a knot, in the order left x, left y, right x, right y. Knot 2 thus
  // occupies elements 8 to 11. ImportSplineArrays reads the same layout.
  OtArray* tangents =
      withTangents ? ArrayOfSize(node, OtString((base + "_tangent").c_str()), count * 4, OX_TYPE_FLOAT) : nullptr;

  if (spline && samples >= 1) {
    double x = 0.0;
    // Steps x evenly from 0 to 1: with 100 samples, element 25 lies at about 0.25 and element 100
    // at about 1. The steps are summed in double precision and narrowed only when stored, which
    // keeps the rounding error small.
    for (uint32_t i = 0; i < count; ++i, x += 1.0 / samples) {
      const double y = spline->GetPoint(x).y;
      OxArraySetFlt(positions, i, static_cast<float>(x));
      OxArraySetFlt(values, i, static_cast<float>(y));
      OxArraySetInt(interpolations, i, 2);
    }
  } else if (spline) {
    // Sorts copies, so that the host's curve keeps its own knot order, while the arrays list
    // positions in ascending order. The sort is stable: two knots at the same x, which form a
    // vertical jump, keep their sequence and so the direction of the jump.
    std::vector<CustomSplineKnot> knots;
    for (Int32 i = 0; i < spline->GetKnotCount(); ++i) knots.push_back(*spline->GetKnot(i));
    std::stable_sort(knots.begin(), knots.end(),
                     [](const CustomSplineKnot& a, const CustomSplineKnot& b) { return a.position.x < b.position.x; });
    for (uint32_t i = 0; i < count; ++i) {
      const CustomSplineKnot& knot = knots[i];
      OxArraySetFlt(positions, i, static_cast<float>(knot.position.x));
      OxArraySetFlt(values, i, static_cast<float>(knot.position.y));
      OxArraySetInt(interpolations, i, ToRendererInterpolation(knot.interpolation));
      if (!tangents) continue;
      OxArraySetFlt(tangents, 4 * i, static_cast<float>(knot.tangentLeft.x));
      OxArraySetFlt(tangents, 4 * i + 1, static_cast<float>(knot.tangentLeft.y));
      OxArraySetFlt(tangents, 4 * i + 2, static_cast<float>(knot.tangentRight.x));
      OxArraySetFlt(tangents, 4 * i + 3, static_cast<float>(knot.tangentRight.y));
    }
  } else {
    const float linearTangents[2][4] = {{0.0f, 0.0f, 0.125f, 0.125f}, {-0.125f, -0.125f, 0.125f, 0.125f}};
    // The index serves as both position and value, which gives the points (0,0) and (1,1). The
    // count is 2 in this branch, so the arrays have exactly the elements written here.
    for (uint32_t i = 0; i < 2; ++i) {
      OxArraySetFlt(positions, i, static_cast<float>(i));
      OxArraySetFlt(values, i, static_cast<float>(i));
      OxArraySetInt(interpolations, i, 1);
      for (uint32_t j = 0; tangents && j < 4; ++j) OxArraySetFlt(tangents, 4 * i + j, linearTangents[i][j]);
    }
  }
  // Set again after the fill: filled in place alone, an edited curve of the same size changed
  // no parameter the core hears of, and a render under way kept the old curve.
  OxNodeSetArray(node, OtString((base + "_position").c_str()), positions);
  OxNodeSetArray(node, OtString((base + "_value").c_str()), values);
  OxNodeSetArray(node, OtString((base + "_interpolation").c_str()), interpolations);
  if (tangents) OxNodeSetArray(node, OtString((base + "_tangent").c_str()), tangents);
}

// Rebuilds a host curve from the arrays that ExportSplineArrays wrote and stores it under hostId.
// A node without positions leaves the setting as it was, instead of replacing it with an empty
// curve.
void ImportSplineArrays(BaseContainer* settings, Int32 hostId, const OtNode* node, const std::string& base) {
  if (!settings || !node) return;
  // The exact knots of a preset when present, else the renderer's own (sampled) arrays.
  auto pick = [&](const char* ending) -> const OtArray* {
    // For the base "RGB" this tries "c4d_RGB_position" first and then "RGB_position". The choice
    // is made for each array on its own. Tangents are looked up only in the user form, as the
    // sampled arrays have none.
    const std::string user = "c4d_" + base + ending;
    if (OxNodeLookUpUserParameter(node, OtString(user.c_str()))) return NodeArray(node, user);
    return NodeArray(node, base + ending);
  };
  const OtArray* positions = pick("_position");
  if (!positions || OxArrayGetNumElements(positions) == 0) return;
  const OtArray* values = pick("_value");
  const OtArray* interpolations = pick("_interpolation");
  const std::string tangentName = "c4d_" + base + "_tangent";
  const OtArray* tangents =
      OxNodeLookUpUserParameter(node, OtString(tangentName.c_str())) ? NodeArray(node, tangentName) : nullptr;
  // Positions set the number of knots; the other arrays may be missing or shorter, and then the
  // fallback stands in for the element instead of a read past the end.
  auto at = [](const OtArray* array, uint32_t i, float fallback) {
    return array && i < OxArrayGetNumElements(array) ? OxArrayGetFlt(array, i) : fallback;
  };

  SplineData* spline = SplineData::Alloc();
  // Starts from no points, so that the curve holds only the knots inserted below.
  spline->DeleteAllPoints();
  for (uint32_t i = 0; i < OxArrayGetNumElements(positions); ++i) {
    const int interpolation = interpolations && i < OxArrayGetNumElements(interpolations)
                                  ? OxArrayGetInt(interpolations, i)
                                  : 2;
    // The knot is fetched through the index that the insertion returns, not through i, since its
    // place in the curve need not match its place in the array. If no knot comes back, its
    // interpolation and tangents are skipped.
    const Int32 index = spline->InsertKnot(OxArrayGetFlt(positions, i), at(values, i, 0.0f));
    CustomSplineKnot* knot = spline->GetKnot(index);
    if (!knot) continue;
    knot->interpolation = ToHostInterpolation(interpolation);
    if (tangents) {
      knot->tangentLeft = Vector(at(tangents, 4 * i, 0.0f), at(tangents, 4 * i + 1, 0.0f), 0.0);
      knot->tangentRight = Vector(at(tangents, 4 * i + 2, 0.0f), at(tangents, 4 * i + 3, 0.0f), 0.0);
    }
  }
  settings->SetData(hostId, GeData(CUSTOMDATATYPE_SPLINE, *spline));
  SplineData::Free(spline);
}

namespace {

// Reverses ExportLightMixer and also makes the layers' light groups known to the active document.
// The name array decides how many layers there are, and unnamed ones are dropped. Where another
// array is missing or too short, a layer counts as enabled and not soloed, with intensity 1 and
// exposure 0.
void ImportLightMixer(const OtNode* node, BaseList2D* imager, BaseContainer* settings) {
  const OtArray* names = NodeArray(node, "layer_name");
  const OtArray* enables = NodeArray(node, "layer_enable");
  const OtArray* solos = NodeArray(node, "layer_solo");
  const OtArray* intensities = NodeArray(node, "layer_intensity");
  const OtArray* exposures = NodeArray(node, "layer_exposure");
  const OtArray* tints = NodeArray(node, "layer_tint");
  auto has = [](const OtArray* array, uint32_t i) { return array && i < OxArrayGetNumElements(array); };
  std::vector<LightGroupLayer> layers;
  for (uint32_t i = 0; names && i < OxArrayGetNumElements(names); ++i) {
    std::string name = OxArrayGetStr(names, i).str();
    if (name.empty()) continue;
    // Drops the five characters of the prefix, so "RGBA_key" becomes the group "key". The residual
    // layer was written without a prefix and passes through unchanged.
    if (StartsWith(name.c_str(), "RGBA_", false)) name = name.substr(5);
    LightGroupLayer layer;
    layer.name = name;
    layer.mute = has(enables, i) ? !OxArrayGetBool(enables, i) : false;
    layer.solo = has(solos, i) && OxArrayGetBool(solos, i);
    layer.intensity = has(intensities, i) ? OxArrayGetFlt(intensities, i) : 1.0;
    layer.exposure = has(exposures, i) ? OxArrayGetFlt(exposures, i) : 0.0;
    const OtRGB tint = has(tints, i) ? OxArrayGetRGB(tints, i) : OtRGB{0.0f, 0.0f, 0.0f};
    layer.tint[0] = tint.r;
    layer.tint[1] = tint.g;
    layer.tint[2] = tint.b;
    layers.push_back(std::move(layer));
  }
  // The groups join the document the user works in.
  if (BaseDocument* doc = GetActiveDocument()) {
    LightGroupTable table;
    table.Collect(doc);
    bool added = false;
    for (const LightGroupLayer& layer : layers) {
      // The residual layer holds the lights of no group: as a group it would list one that no
      // light is in.
      if (layer.name == "<residual_lights>" || table.Contains(layer.name)) continue;
      table.Add(layer.name);
      added = true;
    }
    // Stored only when a group was really new; otherwise the document's table is left untouched.
    if (added) table.Store(doc);
  }
  WriteLightGroupLayers(imager, layers);
  settings->SetBool(ParamIds::kImagerLightMixerInitialized, true);
  ImportUserParameter(DTYPE_BOOL, settings, ParamIds::kImagerLightMixerUseOutputName, "c4d_use_output_name",
                      node);
  ImportUserParameter(DTYPE_STRING, settings, ParamIds::kImagerLightMixerOutputName, "c4d_output_name", node);
}

}  // namespace

// Fills an existing imager from a renderer node. Name, kind and switch are applied even for a kind
// that is not registered; the parameters follow only for a registered one. The general import runs
// before the user parameters, so that the host settings saved in a preset have the last word.
// Nodes without user parameters, such as those from a plain scene, go through the same steps.
void OstrelImagerTranslator::ImportImagerNode(const OtNode* node, BaseList2D* imager, BaseDocument* doc,
                                              OstrelColorManager* colorManager, Float unitScale) {
  BaseContainer* settings = GetImagerSettings(imager);
  if (!node || !imager || !settings) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  const std::string entryName = entry ? OxNodeEntryGetName(entry).str() : std::string();
  // The kind is the hash of the entry name, the same value the export side compares with. A node
  // without an entry gets 0.
  const Int32 kind = entryName.empty() ? 0 : KindId(entryName.c_str());
  settings->SetInt32(IMAGER_TYPE, kind);

  BaseList2D* videoPost = GetImagerVideoPost(imager);
  BaseList2D* named = videoPost ? videoPost : imager;
  if (OxNodeLookUpUserParameter(node, OtString("ui_name")))
    named->SetName(String(OxNodeGetStr(node, "ui_name").c_str()));
  else
    named->SetName(String(OxNodeGetName(node).c_str()));
  // Its shader carries the same name, as every imager's does: left with the automatic name of
  // the kind it was made with, a later kind change renamed the video post and lost this name.
  if (BaseShader* shader = GetImagerShader(named)) shader->SetName(named->GetName());
  SetVideoPostEnabled(videoPost, OxNodeGetBool(node, ParamNames::kEnable));
  if (!C4DOxImagers::GetInstance(true)->Find(kind)) return;

  ImportNodeParameters(node, settings, SharedTranslatorUtil(), colorManager,
                       colorManager ? colorManager->GetProfileConversionMode() : 0, unitScale);
  // A preset keeps the overlay's tokens unexpanded, so the text enters the setting with them and
  // is expanded at a later render export.
  if (kind == EntryIds::kImagerOverlay)
    settings->SetString(SettingId(EntryNames::kImagerOverlay, "text"), String(OxNodeGetStr(node, ParamNames::kText).c_str()));

  ImportUserParameter(DTYPE_LONG, settings, IMAGER_SCOPE, "c4d_selection_scope", node);
  ImportUserParameter(DTYPE_LONG, settings, IMAGER_DRIVER_MODE, "c4d_selection_driver_mode", node);
  // Finds the drivers again by name in the given document. Names without a match are dropped, and
  // so is an object of that name which is not a driver. With no names or no document the imager's
  // present list stays.
  if (OxNodeLookUpUserParameter(node, OtString("c4d_selection_drivers"))) {
    const std::string names = OxNodeGetStr(node, "c4d_selection_drivers").str();
    if (!names.empty() && doc) {
      InExcludeData drivers;
      std::vector<std::string> pieces;
      SplitString(names, ",", pieces);
      for (const std::string& name : pieces) {
        if (name.empty()) continue;
        BaseObject* object = doc->SearchObject(String(name.c_str()));
        if (object && object->GetType() == kOstrelDriverObjectId) drivers.InsertObject(object, 0);
      }
      settings->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, drivers));
    }
  }
  ImportUserParameter(DTYPE_LONG, settings, IMAGER_LAYER_SELECTION, "c4d_selection_aov_mode", node);
  ImportUserParameter(DTYPE_STRING, settings, IMAGER_LAYER_CUSTOM, "c4d_selection_aov_expression", node);

  if (const char* suffixEntry = SuffixKindEntry(kind)) {
    ImportUserParameter(DTYPE_BOOL, settings, SettingId(suffixEntry, "use_suffix"), "c4d_use_suffix", node);
    ImportUserParameter(DTYPE_STRING, settings, SettingId(suffixEntry, "output_suffix"), "c4d_suffix", node);
    if (kind == EntryIds::kImagerOverlay) {
      ImportUserParameter(DTYPE_LONG, settings, SettingId(suffixEntry, "font_family"), "c4d_font_family", node);
      ImportUserParameter(DTYPE_LONG, settings, SettingId(suffixEntry, "font_style"), "c4d_font_style", node);
    }
  } else if (kind == EntryIds::kImagerLightMixer) {
    ImportLightMixer(node, imager, settings);
  } else if (kind == EntryIds::kImagerColorCurves) {
    // The channel name alone is passed as base; ImportSplineArrays adds the "c4d_" prefix itself
    // when it looks for the exact knots.
    for (const char* channel : kCurveChannels)
      ImportSplineArrays(settings, SettingId(EntryNames::kImagerColorCurves, (std::string(channel) + "_spline").c_str()), node,
                         channel);
    // Counterpart of the export, which writes "auto" as an empty string. It comes after the
    // general import so that the keyword replaces the empty value.
    if (OxNodeGetStr(node, ParamNames::kWorkingColorSpace).empty())
      settings->SetString(SettingId(EntryNames::kImagerColorCurves, "working_color_space"), String(kColorSpaceAuto));
  } else if (kind == EntryIds::kImagerTonemap) {
    ImportUserParameter(DTYPE_LONG, settings, SettingId(EntryNames::kImagerTonemap, "lut_mode"), "c4d_lut_mode", node);
    ImportUserParameter(DTYPE_FILENAME, settings, SettingId(EntryNames::kImagerTonemap, "lut_folder"), "c4d_lut_folder", node);
    ImportUserParameter(DTYPE_LONG, settings, SettingId(EntryNames::kImagerTonemap, "lut_file"), "c4d_lut_file", node);
    // The same return from empty to "auto" as for the curves, here for the colour space of the
    // lookup table.
    if (OxNodeGetStr(node, ParamNames::kLutWorkingColorSpace).empty())
      settings->SetString(SettingId(EntryNames::kImagerTonemap, "lut_working_color_space"), String(kColorSpaceAuto));
  }
}
