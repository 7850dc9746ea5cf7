// Which parameters of a renderer shader node are enabled: lobes hidden by full metalness or
// transmission, switched-off layers, image timing and colour correction, volume emission
// modes and the switches and modes of texture shaders. The rules only grey parameters out;
// each reads the node's present values (a connected weight counts as in use).
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/shadernodes/OstrelShaderGvOperator.h"
#include "plugin/util/ids/RendererIds.h"

namespace pn = ParamNames;

namespace {

// What a rule reads of the node; parameters by id or by "<entry>.<parameter>".
class RuleContext {
public:
  // The container is held by reference, not copied, so the rules see the values present at the
  // moment of the query. The node and its container must be non-null and outlive the context,
  // which is why one is made for each query and then dropped.
  RuleContext(GvNode* node) : node(node), data(*node->GetOpContainerInstance()) {}
  // With BelowOne this splits a weight into three states. At 0 just BelowOne holds, at 1 just
  // Active, at 0.4 both. A connected port makes both true, because the value it will deliver is
  // not known here, so neither test greys anything out.
  bool Active(const std::string& p) const { return IsPortConnectedOrAboveZero(node, ParamIdHash(p)); }
  bool BelowOne(const std::string& p) const { return IsPortConnectedOrBelowOne(node, ParamIdHash(p)); }
  bool On(const std::string& p) const { return On(ParamIdHash(p)); }
  // A value missing from the container reads as false here and as 0 in Int, so a rule that accepts
  // mode 0 also accepts a node that has not stored the mode yet.
  bool On(Int32 id) const { return data.GetBool(id); }
  Int32 Int(const std::string& p) const { return Int(ParamIdHash(p)); }
  Int32 Int(Int32 id) const { return data.GetInt32(id); }
  bool IntIs(const std::string& p, std::initializer_list<Int32> values) const {
    const Int32 v = Int(p);
    for (Int32 value : values)
      if (v == value) return true;
    return false;
  }
  // The link is resolved in the node's own document. A link whose target can't be found there
  // counts as no link.
  bool HasLink(Int32 id) const { return data.GetLink(id, node->GetDocument()) != nullptr; }
  // Unlike the other tests this one depends on the document's render settings, so its answer can
  // change while the node itself stays the same.
  bool UsesContourFilter() const { return GetRenderFilterType(node->GetDocument()) == kContourFilterId; }
  Float FloatOf(Int32 id) const { return data.GetFloat(id); }

private:
  GvNode* node;
  const BaseContainer& data;
};

using Rule = std::function<bool(const RuleContext&)>;

// "#322088734" gives the id 322088734 directly, while "flakes.pref_name" is hashed. The text after
// # must be a decimal number that fits an int, since std::stoi throws otherwise, and that would
// happen while the rule table is being built.
Int32 ParameterId(const std::string& name) { return name[0] == '#' ? std::stoi(name.substr(1)) : ParamIdHash(name); }

// A parameter a rule governs: its id, or its name "<entry>.<parameter>" or "#<id>".
struct RuleParameter {
  // These constructors are deliberately implicit, so that one braced list can mix ids, names and
  // "#<id>" strings. The const char* one is needed beside the std::string one because a literal
  // would otherwise take two user-defined conversions, which the language doesn't allow.
  RuleParameter(Int32 parameterId) : id(parameterId) {}
  RuleParameter(const char* name) : id(ParameterId(name)) {}
  RuleParameter(const std::string& name) : id(ParameterId(name)) {}
  Int32 id;
};

// One rule for a family of parameters.
struct EnablingRow {
  std::vector<RuleParameter> parameters;
  // True means enabled. The same answer holds for each parameter of the row.
  Rule rule;
};

// Joins entry and name with a dot, so "matrix_transform" and "axis" give the id of
// "matrix_transform.axis". The strings can be temporaries because just the resulting id is kept.
std::vector<RuleParameter> Qualified(const std::string& entry, std::initializer_list<const char*> names) {
  std::vector<RuleParameter> out;
  for (const char* name : names) out.push_back(entry + "." + name);
  return out;
}

std::vector<EnablingRow> StandardSurfaceRows() {
  // The prefix already ends with the dot. The lambdas below capture it, and each other, by value
  // because the rules live on in a static table after this function has returned.
  const std::string e = std::string(EntryNames::kStandardSurface) + ".";
  auto notMetal = [e](const RuleContext& c) { return c.BelowOne(e + pn::kMetalness); };
  auto notTrans = [e](const RuleContext& c) { return c.BelowOne(e + pn::kTransmission); };
  // Subsurface counts as visible just when neither metalness nor transmission is full and its own
  // weight is in use. With metalness 0.5, transmission 0 and subsurface 0.3 it holds; raising
  // metalness to 1 makes it false.
  auto sss = [=](const RuleContext& c) { return notMetal(c) && notTrans(c) && c.Active(e + pn::kSubsurface); };
  auto trans = [=](const RuleContext& c) { return notMetal(c) && c.Active(e + pn::kTransmission); };
  // Metalness 1 with transmission 0 keeps base and base colour enabled, since metalness is active,
  // but greys specular IOR and the transmission weight. Metalness 0 with transmission 1 greys the
  // base pair and enables the transmission parameters, of which depth, scatter and the others in
  // that row also need thin-walled off. The two switches combine through the helpers above, so
  // changing a helper affects several rows at once.
  return {
      {Qualified(EntryNames::kStandardSurface, {pn::kBase, pn::kBaseColor}),
       [=](const RuleContext& c) { return c.Active(e + pn::kMetalness) || notTrans(c); }},
      {Qualified(EntryNames::kStandardSurface, {pn::kDiffuseRoughness, pn::kSubsurface}),
       [=](const RuleContext& c) { return notMetal(c) && notTrans(c); }},
      {Qualified(EntryNames::kStandardSurface, {pn::kSpecularIOR, pn::kTransmission}), notMetal},
      {Qualified(EntryNames::kStandardSurface, {pn::kTransmissionColor}), trans},
      {Qualified(EntryNames::kStandardSurface, {pn::kTransmissionDepth, pn::kTransmissionScatter, pn::kTransmissionScatterAnisotropy,
                                      pn::kTransmissionDispersion, pn::kTransmissionExtraRoughness, pn::kDielectricPriority,
                                      pn::kTransmitAovs}),
       [=](const RuleContext& c) { return trans(c) && !c.On(e + pn::kThinWalled); }},
      {Qualified(EntryNames::kStandardSurface, {pn::kSubsurfaceColor, pn::kSubsurfaceType, pn::kSssPresets}), sss},
      {Qualified(EntryNames::kStandardSurface, {pn::kSubsurfaceRadius, pn::kSubsurfaceScale, pn::kUniformSssRadius}),
       [=](const RuleContext& c) { return sss(c) && !c.On(e + pn::kThinWalled); }},
      {Qualified(EntryNames::kStandardSurface, {pn::kSubsurfaceAnisotropy}),
       [=](const RuleContext& c) { return sss(c) && c.IntIs(e + pn::kSubsurfaceType, {1, 2}); }},
  };
}

std::vector<EnablingRow> OpenPbrRows() {
  const std::string e = std::string(EntryNames::kOpenPbrSurface) + ".";
  auto notMetal = [e](const RuleContext& c) { return c.BelowOne(e + pn::kBaseMetalness); };
  auto notTrans = [e](const RuleContext& c) { return c.BelowOne(e + pn::kTransmissionWeight); };
  // Full metalness overrides transmission: with both weights at 1 this is false, and the
  // transmission details are greyed.
  auto trans = [=](const RuleContext& c) { return notMetal(c) && c.Active(e + pn::kTransmissionWeight); };
  auto sss = [=](const RuleContext& c) { return notMetal(c) && notTrans(c) && c.Active(e + pn::kSubsurfaceWeight); };
  // Makes a rule that asks for one weight in use. The rule keeps the pointer p, not a copy of the
  // text, so pass names with static lifetime, such as the ParamNames constants.
  auto active = [e](const char* p) { return [e, p](const RuleContext& c) { return c.Active(e + p); }; };
  return {
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kBaseWeight}),
       [=](const RuleContext& c) { return c.Active(e + pn::kBaseMetalness) || notTrans(c); }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kBaseColor}),
       [=](const RuleContext& c) { return c.Active(e + pn::kBaseWeight) && notTrans(c); }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kBaseDiffuseRoughness}),
       [=](const RuleContext& c) {
         // Diffuse roughness stays useful without a base when a thin wall has subsurface. Base
         // weight 0 with subsurface 0.5 gives enabled if thin-walled is on and greyed if it is
         // off.
         return notMetal(c) && notTrans(c) &&
                (c.Active(e + pn::kBaseWeight) || (c.Active(e + pn::kSubsurfaceWeight) && c.On(e + pn::kGeometryThinWalled)));
       }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kTransmissionWeight}), notMetal},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kSubsurfaceWeight}), [=](const RuleContext& c) { return notMetal(c) && notTrans(c); }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kTransmissionColor}), trans},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kTransmissionDepth, pn::kTransmissionScatter, pn::kTransmissionScatterAnisotropy,
                                     pn::kTransmissionDispersionScale, pn::kTransmissionDispersionAbbeNumber,
                                     pn::kDielectricPriority, pn::kTransmissionTransmitAovs}),
       [=](const RuleContext& c) { return trans(c) && !c.On(e + pn::kGeometryThinWalled); }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kSubsurfaceColor, pn::kSubsurfaceScatterAnisotropy, pn::kSubsurfacePresets}), sss},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kSubsurfaceRadius, pn::kSubsurfaceRadiusScale}),
       [=](const RuleContext& c) { return sss(c) && !c.On(e + pn::kGeometryThinWalled); }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kSpecularColor}), active(pn::kSpecularWeight)},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kSpecularRoughness, pn::kSpecularRoughnessAnisotropy, pn::kGeometryTangent}),
       [=](const RuleContext& c) { return c.Active(e + pn::kSpecularWeight) || trans(c); }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kSpecularIor}),
       [=](const RuleContext& c) {
         // Either lobe keeps the IOR in use, but full metalness greys it whatever the two weights
         // are. Specular 0, transmission 0.5 and metalness 0 give enabled.
         return (c.Active(e + pn::kSpecularWeight) || c.Active(e + pn::kTransmissionWeight)) && notMetal(c);
       }},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kCoatColor, pn::kCoatRoughness, pn::kCoatRoughnessAnisotropy, pn::kCoatIor,
                                     pn::kCoatDarkening, pn::kGeometryCoatNormal, pn::kGeometryCoatTangent}),
       active(pn::kCoatWeight)},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kFuzzColor, pn::kFuzzRoughness}), active(pn::kFuzzWeight)},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kThinFilmThickness, pn::kThinFilmIor}), active(pn::kThinFilmWeight)},
      {Qualified(EntryNames::kOpenPbrSurface, {pn::kEmissionColor}), active(pn::kEmissionLuminance)},
  };
}

// Builds one row for each layer of each layer shader, so that a layer's parameters follow that
// layer's own switch and no other.
std::vector<EnablingRow> LayerRows() {
  std::vector<EnablingRow> rows;
  for (const char* entry : LayerShaderEntries())
    for (int n = 1; n <= kLayerShaderLayers; ++n) {
      const std::string layer = std::string(entry) + ".";
      // Layer numbers start at 1 and are appended to the prefix without a separator; the hash has
      // to be taken from exactly the name the entry uses.
      const std::string number = std::to_string(n);
      EnablingRow row;
      // The enable switch itself is left out of the row. Governed by its own value, it would grey
      // out once switched off and the user could not switch it on again. The names are compared
      // with strcmp because two equal strings may have different addresses.
      for (const char* prefix : LayerShaderPrefixes(entry))
        if (std::strcmp(prefix, kLayerEnablePrefix) != 0) row.parameters.push_back(layer + prefix + number);
      const std::string enable = layer + kLayerEnablePrefix + number;
      row.rule = [enable](const RuleContext& c) { return c.On(enable); };
      rows.push_back(std::move(row));
    }
  return rows;
}

std::vector<EnablingRow> OtherRows() {
  // The parameter type is left open, so on and is accept an id or a name; the overloads of On and
  // Int then pick the direct read or the hashed one.
  auto on = [](auto p) { return [p](const RuleContext& c) { return c.On(p); }; };
  auto is = [](auto p, std::initializer_list<Int32> values) {
    // The values are copied into a vector because the array behind an initializer_list ends with
    // the calling expression, while the rule is called much later.
    std::vector<Int32> v(values);
    return [p, v](const RuleContext& c) {
      for (Int32 value : v)
        if (c.Int(p) == value) return true;
      return false;
    };
  };
  namespace volume = ShaderParamTable::standard_volume;
  // Some rows complement each other: of the add and remove colour correct buttons exactly one is
  // enabled, and likewise for the two contour filter buttons. Others overlap or leave gaps. Volume
  // emission mode 1 enables the emission row alone, mode 3 also the temperature and blackbody row,
  // and mode 0 neither. A matrix rotation_type other than 0 or 1 greys both the rotation pair and
  // the axis and angle pair.
  return {
      {Qualified(EntryNames::kImage, {pn::kTimingMode, pn::kTimingTiming, pn::kTimingFrom, pn::kTimingTo, pn::kTimingFps, pn::kTimingCalculate}),
       on(ParamIds::kImageTimingEnable)},
      {Qualified(EntryNames::kImage, {pn::kTimingLoops, pn::kTimingRangefrom, pn::kTimingRangeto}),
       [](const RuleContext& c) {
         // Both conditions are needed: a timing value of 2 left over from earlier use must not
         // enable the loop and range fields while image timing is off.
         return c.On(ParamIds::kImageTimingEnable) && c.Int(ParamIds::kImageTimingTiming) == 2;
       }},
      {{"image.add_color_correct"}, [](const RuleContext& c) { return !c.HasLink(ParamIds::kImageColorCorrectLink); }},
      {{"image.remove_color_correct"}, [](const RuleContext& c) { return c.HasLink(ParamIds::kImageColorCorrectLink); }},
      {{volume::EMISSION.id, ParamIds::kStandardVolumeEmissionColor, volume::EMISSION_CHANNEL.id, "#322088734"},
       [](const RuleContext& c) { return c.Int(volume::EMISSION_MODE.id) != 0; }},
      {Qualified(EntryNames::kStandardVolume, {pn::kTemperature, pn::kTemperatureChannel, pn::kBlackbodyKelvin, pn::kBlackbodyIntensity,
                                     "blackbody_contrast"}),
       is(volume::EMISSION_MODE.id, {3})},
      {{ParamIds::kToonSilhouetteColor, ParamIds::kToonSilhouetteTonemap, ParamIds::kToonSilhouetteOpacity,
        ParamIds::kToonSilhouetteWidthScale, "#1558650986"},
       on(ParamIds::kToonEnableSilhouette)},
      {{"toon.set_contour_filter"}, [](const RuleContext& c) { return !c.UsesContourFilter(); }},
      {{"toon.unset_contour_filter"}, [](const RuleContext& c) { return c.UsesContourFilter(); }},
      {{"standard_hair.roughness_azimuthal"}, on(ParamIds::kStandardHairRoughnessAnisotropic)},
      {{ParamIds::kStandardKsn},
       [](const RuleContext& c) { return c.On(ParamIds::kStandardSpecularFresnel) && !c.On(ParamIds::kStandardFresnelUseIor); }},
      {{ParamIds::kStandardKrn},
       [](const RuleContext& c) { return c.On(ParamIds::kStandardFresnel) && !c.On(ParamIds::kStandardFresnelUseIor); }},
      {{ParamIds::kMixShaderMix}, [](const RuleContext& c) { return c.Int(ParamIds::kMixShaderMode) != 1; }},
      {{"matrix_transform.rotation", "matrix_transform.rotation_order"}, is("matrix_transform.rotation_type", {0})},
      {{"matrix_transform.axis", "matrix_transform.angle"}, is("matrix_transform.rotation_type", {1})},
      {{"uv_projection.u_angle"}, is("uv_projection.projection_type", {1, 2})},
      {{"uv_projection.v_angle"}, is("uv_projection.projection_type", {1})},
      {{"uv_projection.pref_name"}, is("uv_projection.coord_space", {2})},
      {{ParamIds::kCellNoiseDensity}, is(ParamIds::kCellNoisePattern, {2, 3})},
      {{ParamIds::kCellNoisePrefName}, is(ParamIds::kCellNoiseCoordSpace, {2})},
      {{ParamIds::kNoiseColor1, ParamIds::kNoiseColor2}, is(ParamIds::kNoiseMode, {0})},
      {{ParamIds::kNoisePrefName}, is(ParamIds::kNoiseCoordSpace, {2})},
      {{ParamIds::kCarPaintPrefName}, is(ParamIds::kCarPaintFlakeCoordSpace, {2})},
      {{"flakes.pref_name"}, is("flakes.coord_space", {2})},
      {{"triplanar.input_Y", "triplanar.input_Z"}, on(ParamIds::kTriplanarInputPerAxis)},
      {{ParamIds::kTriplanarPrefName, "#1625577749"}, is(ParamIds::kTriplanarCoordSpace, {2})},
      {{ParamIds::kClampMin, ParamIds::kClampMax}, is(ParamIds::kClampMode, {0})},
      {{ParamIds::kClampMinColor, ParamIds::kClampMaxColor}, is(ParamIds::kClampMode, {1})},
      {{ParamIds::kUvTransformWrapFrameColor},
       [](const RuleContext& c) {
         // One axis is enough. U at 0 and V at 1 enable the frame colour, both at 0 grey it.
         return c.Int(ParamIds::kUvTransformWrapFrameU) == 1 || c.Int(ParamIds::kUvTransformWrapFrameV) == 1;
       }},
      {Qualified("volume_sample_float", {pn::kSdfOffset, pn::kSdfBlend, pn::kSdfInvert}),
       is("volume_sample_float.volume_type", {1})},
      {{"#2099093329"}, [](const RuleContext& c) { return c.FloatOf(106490404) != 0.0; }},
  };
}

// One table serves every node type. It needs no check of the type, because the hashed names
// include the entry, so a query for one shader's parameter doesn't meet another shader's rule.
const std::unordered_map<Int32, Rule>& Rules() {
  // Built once, on the first query, which the language makes thread-safe. The rules must therefore
  // hold no node or document state; they get it through the context at each call.
  static const std::unordered_map<Int32, Rule> rules = [] {
    std::unordered_map<Int32, Rule> byId;
    // Assignment replaces, so an id listed in two rows keeps just the later rule; the conditions
    // are not combined. The order of the four tables and of their rows decides which one wins. To
    // add a condition to a governed parameter, extend its existing rule.
    for (auto rows : {StandardSurfaceRows(), OpenPbrRows(), LayerRows(), OtherRows()})
      for (const EnablingRow& row : rows)
        for (const RuleParameter& parameter : row.parameters) byId[parameter.id] = row.rule;
    // Each id has its own copy of the rule, so the rows can be destroyed at this point.
    return byId;
  }();
  return rules;
}

}  // namespace

Bool OstrelShaderGvOperator::GetDEnabling(const GeListNode* element, const DescID& id, const GeData& data,
                                          DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  // The cast is there because the context takes a non-const node. The rules just read from it, and
  // must stay that way since this method is const and may be called whenever the host draws the
  // parameters.
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  // The depth is tested before id[0] is read, as an empty id has no first level.
  if (node && id.GetDepth() > 0) {
    const auto& rules = Rules();
    // Just the first level is looked up, so a component of a vector or colour follows the rule of
    // the whole parameter.
    const auto it = rules.find(id[0].id);
    // A rule's answer is final in both directions: the base is not asked, even when the rule
    // enables the parameter. The passed data value is not used here either; the rule reads the
    // container.
    if (it != rules.end()) return it->second(RuleContext(node));
  }
  return OstrelShaderGvOperatorData::GetDEnabling(element, id, data, flags, itemdesc);
}
