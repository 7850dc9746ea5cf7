/*
 * Rebuilds retired standard, skin, hair and volume_collector nodes of a graph-view network as
 * nodes of the current types. The public upgrades at the end hand Upgrade a target type and a row
 * function. Upgrade makes the replacement, lets the row function write its values and carry
 * connections over, and removes the old node last, so the old node must stay readable until its
 * rows have run. Values whose meaning changed go through the converting transfers, the others
 * through TransferGvParameter. The volume rows compute values and move no connections.
 */
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "c4d_graphview.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/conversion/ShaderNodeRewiring.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

namespace sp = ShaderParamTable;

// Joins entry and parameter name with a dot before hashing, which gives the host id of a parameter
// that has no constant above. A misspelt name raises no error here; it just yields a different id.
Int32 Id(const char* entry, const char* name) { return ParamIdHash(std::string(entry) + "." + name); }

// The parameters of the retired standard and skin shaders that only these upgrades read one by
// one, and the two of the standard surface the parameter table lacks (the rows of TransferRows
// name the rest; those another file reads too are in the id table).
constexpr Int32 kStandardIor = NameId(EntryNames::kStandard, "IOR");
constexpr Int32 kStandardSpecularAnisotropy = NameId(EntryNames::kStandard, "specular_anisotropy");
constexpr Int32 kStandardSpecularRotation = NameId(EntryNames::kStandard, "specular_rotation");
constexpr Int32 kStandardTransmittance = NameId(EntryNames::kStandard, "transmittance");
constexpr Int32 kStandardDispersionAbbe = NameId(EntryNames::kStandard, "dispersion_abbe");
constexpr Int32 kStandardRefractionRoughness = NameId(EntryNames::kStandard, "refraction_roughness");
constexpr Int32 kStandardSpecularRoughness = NameId(EntryNames::kStandard, "specular_roughness");
constexpr Int32 kSkinShallowScatterRadius = NameId(EntryNames::kSkin, "shallow_scatter_radius");
constexpr Int32 kStandardSurfaceCaustics = NameId(EntryNames::kStandardSurface, "caustics");
constexpr Int32 kStandardSurfaceExitToBackground = NameId(EntryNames::kStandardSurface, "exit_to_background");

// The node's live container, not a copy: a write through the reference changes the node at once.
// The node must not be null.
BaseContainer& Values(GvNode* node) { return *node->GetOpContainerInstance(); }

// Relies on the source staying null when nothing is connected to the port.
bool IsFed(GvNode* node, Int32 portId) {
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  OstrelShaderNetwork::GetGvInputSource(node, portId, source, port);
  return source != nullptr;
}

// ---- converting transfers: the converted value, then the first old parameter's connection

void TransferAnisotropy(GvNode* old, Int32 oldId, GvNode* made, Int32 newId) {
  // The old neutral value is 0.5 and the new one 0: 0.5 gives 0, 0.2 gives 0.6, and 0 and 1 both
  // give 1. Which side of 0.5 the old value lay on is lost here; TransferRotation makes up for it.
  Values(made).SetFloat(newId, std::abs(Values(old).GetFloat(oldId) - 0.5) * 2.0);
  MoveGvInputConnection(old, oldId, made, newId);
}

void TransferRotation(GvNode* old, Int32 rotationId, Int32 anisotropyId, GvNode* made, Int32 newId) {
  const Float anisotropy = Values(old).GetFloat(anisotropyId);
  // The old rotation counts half, and an anisotropy strictly between 0 and 0.5 adds 0.25 for the
  // direction that the absolute value in TransferAnisotropy drops. Rotation 0.4 gives 0.45 with
  // anisotropy 0.3, but 0.2 with anisotropy 0.7. An anisotropy of exactly 0 adds nothing.
  Values(made).SetFloat(newId, 0.5 * Values(old).GetFloat(rotationId) + (anisotropy > 0.0 && anisotropy < 0.5 ? 0.25 : 0.0));
  MoveGvInputConnection(old, rotationId, made, newId);
}

void TransferReflectanceAsIor(GvNode* old, Int32 oldId, GvNode* made, Int32 newId) {
  const Float f = Values(old).GetFloat(oldId);
  // Solves the reflectance at normal incidence, f = ((n - 1) / (n + 1))^2, for n. With f = 0.04, s
  // is 0.2 and the index 1.2 / 0.8 = 1.5. At f = 1 the divisor below would be zero, so values
  // above 0.99999 take the root of 0.9999, an index of about 39999; negative values count as 0 and
  // give index 1.
  const Float s = f > 0.99999 ? std::sqrt(0.9999) : f < 0.0 ? 0.0 : std::sqrt(f);
  Values(made).SetFloat(newId, (1.0 + s) / (1.0 - s));
  MoveGvInputConnection(old, oldId, made, newId);
}

// The colour is weighted in linear space; the document profile stays the stored one.
void TransferWeightedColor(GvNode* old, Int32 weightId, Int32 colorId, GvNode* made, Int32 newId) {
  const BaseDocument* doc = GetActiveDocument();
  // The weight is folded into the tint, so a weight of 0.5 halves each linear component. It enters
  // with its stored value; the connection moved below is the colour's.
  const Vector linear = ConvertColorFromDocumentProfile(Values(old).GetVector(colorId), doc) * Values(old).GetFloat(weightId);
  Values(made).SetVector(newId, ConvertColorToDocumentProfile(linear, true, doc));
  MoveGvInputConnection(old, colorId, made, newId);
}

void TransferGlossAsRoughness(GvNode* old, Int32 oldId, GvNode* made, Int32 newId) {
  // Higher gloss means lower roughness: a gloss of 10 gives about 0.44 and 100 about 0.19. Towards
  // zero the power grows without bound, and the cap turns that into roughness 1.
  Values(made).SetFloat(newId, std::min(0.9928 * std::pow(Values(old).GetFloat(oldId), -0.355), 1.0));
  MoveGvInputConnection(old, oldId, made, newId);
}

void TransferAngleAsShift(GvNode* old, Int32 oldId, GvNode* made, Int32 newId) {
  // The scale is turned round and centred on 0.5: an old value of 0 gives 0.5, 90 gives 0 and -90
  // gives 1. Values beyond that range are not clamped.
  Values(made).SetFloat(newId, 0.5 - Values(old).GetFloat(oldId) / 180.0);
  MoveGvInputConnection(old, oldId, made, newId);
}

// For a single number whose successor holds three components: 0.3 becomes (0.3, 0.3, 0.3), so the
// channels stay equal.
void TransferFloatAsGrey(GvNode* old, Int32 oldId, GvNode* made, Int32 newId) {
  const Float f = Values(old).GetFloat(oldId);
  Values(made).SetVector(newId, Vector(f, f, f));
  MoveGvInputConnection(old, oldId, made, newId);
}

// Container id under which TransferHairRootTipColor stores the gradient of its ramp.
constexpr Int32 kRampGradient = 1100;

// Cosmetic: without a registry or a record for the type, the node keeps the colour it was created
// with.
void SetRegistryNodeColor(GvNode* node, Int32 typeId) {
  if (C4DOxShaders* shaders = C4DOxShaders::GetInstance(true))
    if (const auto* info = static_cast<const C4DOxShaderInfo*>(shaders->Find(typeId)))
      node->SetParameter(DescID(GV_NODE_COLOR), GeData(info->GetNodeColor()), DESCFLAGS_SET_NONE);
}

// Moves the source feeding old's input to an input port of the ramp; the old port goes.
void MoveToRampKnot(GvNode* old, Int32 oldId, GvNode* ramp, Int32 rampPort) {
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  OstrelShaderNetwork::GetGvInputSource(old, oldId, source, port);
  // An input without a source leaves the ramp's port alone, and the knot keeps its stored colour.
  if (!source || !port) return;
  // The id is read before the network changes, so that the reconnection below does not depend on
  // the port pointer.
  const Int32 sourcePortId = port->GetMainID();
  OstrelShaderNetwork::RemoveGvInputPortById(old, oldId);
  OstrelShaderNetwork::ConnectGvNodes(source, sourcePortId, ramp, rampPort);
}

// Equal, unconnected colours stay one colour; otherwise a "hair_color" ramp from root to tip.
void TransferHairRootTipColor(GvNode* old, Int32 rootId, Int32 tipId, GvNode* made, Int32 newId) {
  const Vector root = Values(old).GetVector(rootId);
  const Vector tip = Values(old).GetVector(tipId);
  const bool rootFed = IsFed(old, rootId);
  const bool tipFed = IsFed(old, tipId);
  // The comparison is exact, and a connection on either input forces the ramp even when the stored
  // colours match, since the source may deliver something else.
  if (root == tip && !rootFed && !tipFed) {
    TransferGvParameter(old, tipId, made, newId);
    return;
  }
  // Written before the ramp exists: if the ramp cannot be created, the function returns and the
  // hair keeps the tip colour.
  Values(made).SetVector(newId, tip);
  GvNode* ramp = OstrelShaderNetwork::CreateGvShaderNode(made->GetNodeMaster(), kOstrelShaderNodeId,
                                                         EntryIds::kRampRgb, 250, 200, nullptr);
  if (!ramp) return;
  Int32 x = 0, y = 0;
  GetGraphNodePosition(made, x, y);
  BaseContainer* layout = GetGraphNodePositionContainer(*ramp->GetDataInstance(), GV_DEFAULT_NODE_WIDTH, GV_DEFAULT_NODE_HEIGHT);
  // The ramp goes 150 units back in x and 40 further in y from the new node: a hair node at (500,
  // 300) puts it at (350, 340).
  layout->SetInt32(100, x - 150);
  layout->SetInt32(101, y + 40);
  ramp->SetName(String("hair_color"));
  SetRegistryNodeColor(ramp, EntryIds::kRampRgb);
  Values(ramp).SetInt32(ParamIds::kRampRgbInput, 2);
  Gradient gradient;
  // The root sits at position 0 and the tip at position 1; the other fields are the same for both
  // knots.
  gradient.InsertKnot(GradientKnot{root, 1.0, 0.0, 0.5, 0, 2});
  gradient.InsertKnot(GradientKnot{tip, 1.0, 1.0, 0.5, 0, 2});
  Values(ramp).SetData(kRampGradient, GeData(CUSTOMDATATYPE_GRADIENT, gradient));
  // The first value port takes the root's source and the next one the tip's, in the order the
  // knots were inserted above. Reordering the knots means reordering these ports.
  if (rootFed) MoveToRampKnot(old, rootId, ramp, RAMP_VALUE_PORTS);
  if (tipFed) MoveToRampKnot(old, tipId, ramp, RAMP_VALUE_PORTS + 1);
  OstrelShaderNetwork::ConnectGvNodes(ramp, 0, made, newId);
}

// ---- the upgrades

using Rows = void (*)(GvNode* old, GvNode* made);

// Shared frame of the upgrades in this file. The row function may assume that both nodes exist and
// that the old one still has its values and connections.
void Upgrade(GvNode* old, Int32 newTypeId, Rows rows) {
  if (!old) return;
  GvNode* made = CreateUpgradedGvNode(old, newTypeId);
  // Without a replacement the old node has to stay, so this returns before FinishGvUpgrade would
  // remove it.
  if (!made) return;
  rows(old, made);
  // Comes last, because the rows read their values and take their connections from the old node.
  FinishGvUpgrade(old, made);
}

// Parameter names without their entry; TransferRows puts the entry names in front.
struct IdRow {
  const char* from;
  const char* to;
};

// Old and new names are hashed against different entries: the row {"Kd", "base"} reads Kd of the
// old entry and writes base of the new one. Meant for parameters whose value keeps its meaning.
void TransferRows(GvNode* old, const char* oldEntry, GvNode* made, const char* newEntry, std::initializer_list<IdRow> rows) {
  for (const IdRow& row : rows) TransferGvParameter(old, Id(oldEntry, row.from), made, Id(newEntry, row.to));
}

// specular_IOR and coat_IOR from the old Fresnel switches.
void TransferStandardIors(GvNode* old, GvNode* made) {
  // These three switches decide whether an index comes from the old IOR or from a reflectance. The
  // coat index is written only when the first switch is on; otherwise this function leaves it as
  // the new node has it.
  const bool fresnel = Values(old).GetBool(ParamIds::kStandardFresnel);
  const bool useIor = Values(old).GetBool(ParamIds::kStandardFresnelUseIor);
  const bool specularFresnel = Values(old).GetBool(ParamIds::kStandardSpecularFresnel);
  const Int32 ior = kStandardIor;
  const Int32 specularIor = sp::standard_surface::SPECULAR_IOR.id;
  const Int32 coatIor = sp::standard_surface::COAT_IOR.id;
  // With the specular switch off, the specular index is the old IOR whatever useIor says; useIor
  // then matters for the coat alone.
  if (!specularFresnel) {
    TransferGvParameter(old, ior, made, specularIor);
    if (fresnel) {
      if (useIor) TransferGvParameter(old, ior, made, coatIor);
      else TransferReflectanceAsIor(old, ParamIds::kStandardKrn, made, coatIor);
    }
  } else if (useIor) {
    TransferGvParameter(old, ior, made, specularIor);
    if (fresnel) TransferGvParameter(old, ior, made, coatIor);
  } else {
    // Neither index comes from IOR here: a Ksn of 0.04 becomes a specular_IOR of 1.5, and Krn
    // gives the coat index in the same way.
    TransferReflectanceAsIor(old, ParamIds::kStandardKsn, made, specularIor);
    if (fresnel) TransferReflectanceAsIor(old, ParamIds::kStandardKrn, made, coatIor);
  }
}

// Folds several old switches into one: a single true is enough, and an empty list gives false.
bool AnyBool(GvNode* node, const char* entry, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (Values(node).GetBool(Id(entry, name))) return true;
  return false;
}

// Values that need no conversion go through TransferRows; the statements between those blocks
// handle parameters that are converted, merged or set to a constant.
void StandardRows(GvNode* old, GvNode* made) {
  TransferRows(old, EntryNames::kStandard, made, EntryNames::kStandardSurface,
               {{"Kd", "base"}, {"Kd_color", "base_color"}, {"diffuse_roughness", "diffuse_roughness"},
                {"Ks", "specular"}, {"Ks_color", "specular_color"}, {"specular_roughness", "specular_roughness"}});
  TransferStandardIors(old, made);
  TransferAnisotropy(old, kStandardSpecularAnisotropy, made, sp::standard_surface::SPECULAR_ANISOTROPY.id);
  // Needs the old anisotropy as stored, because the converted one no longer tells which side of
  // 0.5 it came from.
  TransferRotation(old, kStandardSpecularRotation, kStandardSpecularAnisotropy, made,
                   sp::standard_surface::SPECULAR_ROTATION.id);
  TransferRows(old, EntryNames::kStandard, made, EntryNames::kStandardSurface, {{"Kt", "transmission"}, {"Kt_color", "transmission_color"}});
  // Only whether the old transmittance is black counts here: (0.2, 0, 0) gives a depth of 100,
  // black gives 0.
  Values(made).SetFloat(sp::standard_surface::TRANSMISSION_DEPTH.id,
                        Values(old).GetVector(kStandardTransmittance) != Vector() ? 100.0 : 0.0);
  TransferGvParameter(old, kStandardDispersionAbbe, made, sp::standard_surface::TRANSMISSION_DISPERSION.id);
  // The new value is a difference from the specular roughness: refraction 0.5 with specular 0.2
  // gives 0.3. A refraction roughness below the specular one gives a negative number, which is
  // stored unclamped.
  Values(made).SetFloat(sp::standard_surface::TRANSMISSION_EXTRA_ROUGHNESS.id,
                        Values(old).GetFloat(kStandardRefractionRoughness) -
                            Values(old).GetFloat(kStandardSpecularRoughness));
  TransferRows(old, EntryNames::kStandard, made, EntryNames::kStandardSurface,
               {{"Ksss", "subsurface"}, {"Ksss_color", "subsurface_color"}, {"sss_radius", "subsurface_radius"},
                {"uniform_sss_radius", "uniform_sss_radius"}, {"Kr", "coat"}, {"Kr_color", "coat_color"}});
  // No old parameter is read for this; the coat is made smooth whatever the new node started with.
  Values(made).SetFloat(sp::standard_surface::COAT_ROUGHNESS.id, 0.0);
  TransferRows(old, EntryNames::kStandard, made, EntryNames::kStandardSurface,
               {{"emission", "emission"}, {"emission_color", "emission_color"}, {"opacity", "opacity"}});
  // Three caustics switches become one, so a node that had just one kind enabled comes out with
  // the common switch on.
  Values(made).SetBool(kStandardSurfaceCaustics,
                       AnyBool(old, EntryNames::kStandard, {"enable_glossy_caustics", "enable_reflective_caustics", "enable_refractive_caustics"}));
  TransferRows(old, EntryNames::kStandard, made, EntryNames::kStandardSurface,
               {{"enable_internal_reflections", "internal_reflections"}, {"indirect_diffuse", "indirect_diffuse"},
                {"indirect_specular", "indirect_specular"}});
  // Reflection and refraction had a switch each; either one turns the common switch on.
  Values(made).SetBool(kStandardSurfaceExitToBackground,
                       AnyBool(old, EntryNames::kStandard, {"reflection_exit_use_environment", "refraction_exit_use_environment"}));
  TransferGvParameter(old, ParamIds::kStandardNormal, made, sp::standard_surface::NORMAL.id);
}

// The shallow scatter colour and radius become the subsurface ones, weighted by sss_weight.
void SkinRows(GvNode* old, GvNode* made) {
  TransferRows(old, EntryNames::kSkin, made, EntryNames::kStandardSurface, {{"sss_weight", "subsurface"}, {"shallow_scatter_color", "subsurface_color"}});
  TransferFloatAsGrey(old, kSkinShallowScatterRadius, made, sp::standard_surface::SUBSURFACE_RADIUS.id);
  TransferRows(old, EntryNames::kSkin, made, EntryNames::kStandardSurface,
               {{"specular_weight", "specular"}, {"specular_color", "specular_color"},
                {"specular_roughness", "specular_roughness"}, {"specular_ior", "specular_IOR"}});
}

void HairRows(GvNode* old, GvNode* made) {
  constexpr const char* hair = EntryNames::kHair;
  constexpr const char* to = EntryNames::kStandardHair;
  TransferHairRootTipColor(old, Id(hair, "rootcolor"), Id(hair, "tipcolor"), made, Id(to, "base_color"));
  TransferGvParameter(old, Id(hair, "kd_ind"), made, Id(to, "indirect_diffuse"));
  // Both speculars and the transmission had a weight beside their colour; here each pair becomes
  // one tint.
  TransferWeightedColor(old, Id(hair, "spec"), Id(hair, "spec_color"), made, Id(to, "specular_tint"));
  TransferWeightedColor(old, Id(hair, "spec2"), Id(hair, "spec2_color"), made, Id(to, "specular2_tint"));
  TransferGlossAsRoughness(old, Id(hair, "spec_gloss"), made, Id(to, "roughness"));
  TransferAngleAsShift(old, Id(hair, "spec_shift"), made, Id(to, "shift"));
  TransferWeightedColor(old, Id(hair, "transmission"), Id(hair, "transmission_color"), made, Id(to, "transmission_tint"));
  TransferGvParameter(old, Id(hair, "opacity"), made, Id(to, "opacity"));
  // Set outright rather than carried over, so the hair's colour rests on the base_color written
  // above.
  Values(made).SetFloat(Id(to, "melanin"), 0.0);
}

// The exponential of each component on its own, as VolumeRows needs it for a colour.
Vector Exp(const Vector& v) { return Vector(std::exp(v.x), std::exp(v.y), std::exp(v.z)); }

// Per component: zero extinction scatters nothing instead of dividing by zero.
Vector ScatterColor(const Vector& scattering, const Vector& extinction) {
  auto ratio = [](Float s, Float a) { return a == 0.0 ? 0.0 : s / a; };
  return Vector(ratio(scattering.x, extinction.x), ratio(scattering.y, extinction.y), ratio(scattering.z, extinction.z));
}

// Reduces the old coefficients to a density, a scatter colour and a transparent colour. The
// arithmetic runs on linear colours, and results return to the document profile as they are
// written.
void VolumeRows(GvNode* old, GvNode* made) {
  constexpr const char* from = EntryNames::kVolumeCollector;
  constexpr const char* to = EntryNames::kStandardVolume;
  const BaseContainer& v = Values(old);
  const BaseDocument* doc = GetActiveDocument();
  auto linear = [&](const char* name) { return ConvertColorFromDocumentProfile(v.GetVector(Id(from, name)), doc); };
  const Int32 scatteringSource = v.GetInt32(Id(from, "scattering_source"));
  const Int32 attenuationSource = v.GetInt32(Id(from, "attenuation_source"));
  const Int32 emissionSource = v.GetInt32(Id(from, "emission_source"));
  const Vector scattering = linear("scattering");
  const Vector emission = linear("emission");
  const String emissionChannel = v.GetString(Id(from, "emission_channel"));

  // The scattering coefficient s is colour times intensity. The separate scattering value
  // multiplies it just for source 0; with other sources it is ignored.
  Vector s = linear("scattering_color") * v.GetFloat(Id(from, "scattering_intensity"));
  if (scatteringSource == 0) s = s * scattering;
  Vector a = linear("attenuation_color") * v.GetFloat(Id(from, "attenuation_intensity"));
  // Source 0 uses the attenuation value. Source 2 borrows the scattering value instead, provided
  // that scattering itself has source 0.
  if (attenuationSource == 0) a = a * linear("attenuation");
  else if (attenuationSource == 2 && scatteringSource == 0) a = a * scattering;
  // In mode 0 the attenuation is absorption alone, so scattering is added to get extinction: s =
  // 0.3 and a = 0.1 give 0.4, hence a scatter colour of 0.75. In other modes the value is taken as
  // extinction already.
  if (v.GetInt32(Id(from, "attenuation_mode")) == 0) a = a + s;
  // The mean extinction becomes the density and the transparent colour keeps the tint: a = (1, 2,
  // 3) gives density 2 and exp(-0.5, -1, -1.5), about (0.61, 0.37, 0.22).
  const Float density = (a.x + a.y + a.z) / 3.0;
  // No density: nothing absorbs, the volume is clear rather than undefined.
  const Vector transparent = density == 0.0 ? Vector(1.0, 1.0, 1.0) : Exp(-a / density);
  const Vector emissionColor = emissionSource == 0 ? linear("emission_color") * emission : linear("emission_color");
  // Whether there is emission is read from the stored value, before any profile conversion.
  const bool emits = v.GetVector(Id(from, "emission")) != Vector();
  // Source 0 emits when its stored value is not black, source 1 when a channel is named, and other
  // sources always get mode 1.
  const Int32 emissionMode = emissionSource == 0   ? (emits ? 1 : 0)
                             : emissionSource == 1 ? (emissionChannel.IsEmpty() ? 0 : 1)
                                                   : 1;
  BaseContainer& out = Values(made);
  out.SetFloat(Id(to, "density"), density);
  // The density follows a channel only when the old scattering was read from one.
  out.SetString(Id(to, "density_channel"), scatteringSource == 1 ? v.GetString(Id(from, "scattering_channel")) : String());
  // The amount of scattering already lies in scatter_color, the ratio of s to extinction, so this
  // weight stays at 1.
  out.SetFloat(Id(to, "scatter"), 1.0);
  out.SetVector(Id(to, "scatter_color"), ConvertColorToDocumentProfile(ScatterColor(s, a), true, doc));
  out.SetFloat(Id(to, "scatter_anisotropy"), v.GetFloat(Id(from, "anisotropy")));
  out.SetVector(Id(to, "transparent"), ConvertColorToDocumentProfile(transparent, true, doc));
  out.SetFloat(Id(to, "transparent_depth"), 1.0);
  out.SetInt32(Id(to, "emission_mode"), emissionMode);
  // The intensity keeps a parameter of its own and is not multiplied into emission_color.
  out.SetFloat(Id(to, "emission"), v.GetFloat(Id(from, "emission_intensity")));
  out.SetVector(Id(to, "emission_color"), ConvertColorToDocumentProfile(emissionColor, true, doc));
  out.SetString(Id(to, "emission_channel"), emissionSource == 1 ? emissionChannel : String());
  // An offset, not a colour, so it is copied without profile conversion.
  out.SetVector(Id(to, "displacement"), v.GetVector(Id(from, "position_offset")));
  out.SetInt32(Id(to, "interpolation"), v.GetInt32(Id(from, "interpolation")));
}

}  // namespace

GvNode* CreateUpgradedGvNode(GvNode* old, Int32 newTypeId) {
  if (!old) return nullptr;
  OstrelGvShaderNode wrapped(old);
  // The unique_ptr owns just the wrapper, which dies on return; the graph-view node taken out of
  // it lives on in the network. The cast below relies on ReplaceShaderNode answering a graph-view
  // wrapper with another one.
  const std::unique_ptr<OstrelShaderNode> made(ReplaceShaderNode(&wrapped, newTypeId));
  return made ? static_cast<OstrelGvShaderNode*>(made.get())->GetGvNode() : nullptr;
}

// The wrappers live for this call alone; they let graph-view nodes use the general
// TransferParameter.
void TransferGvParameter(GvNode* from, Int32 fromId, GvNode* to, Int32 toId) {
  OstrelGvShaderNode source(from), target(to);
  TransferParameter(&source, OstrelShaderParam(fromId), &target, OstrelShaderParam(toId));
}

// For transfers that have written a converted value themselves and need just the connection to
// follow.
void MoveGvInputConnection(GvNode* from, Int32 fromId, GvNode* to, Int32 toId) {
  OstrelGvShaderNode source(from), target(to);
  MoveInputConnection(&source, OstrelShaderParam(fromId), &target, OstrelShaderParam(toId));
}

// The new node must not be null, and callers must not use the old one after this call.
void FinishGvUpgrade(GvNode* old, GvNode* made) {
  OstrelShaderNetwork::RemoveGvNode(old);
  // Without an open editor for the network there is no display, and the upgrade is complete all
  // the same.
  if (GvDisplay* display = GvGetWorld()->GetMasterDisplay(made->GetNodeMaster())) {
    display->SelectNode(made, true, false, true);
    display->Update();
  }
}

// Null nodes are turned away in Upgrade. The standard and skin upgrades share a target type and
// differ in their rows.
void UpgradeStandardSurfaceShader(GvNode* node) { Upgrade(node, EntryIds::kStandardSurface, StandardRows); }
void UpgradeStandardHairShader(GvNode* node) { Upgrade(node, EntryIds::kStandardHair, HairRows); }
void UpgradeSkinShader(GvNode* node) { Upgrade(node, EntryIds::kStandardSurface, SkinRows); }
void UpgradeStandardVolumeShader(GvNode* node) { Upgrade(node, EntryIds::kStandardVolume, VolumeRows); }
