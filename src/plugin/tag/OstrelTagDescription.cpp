// The object tag in the attribute manager: its description for the tagged object, enabling,
// sub-values, messages, the reference-pose buttons and the coupling of a camera's f-number
// and aperture size.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_baselist.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_description.h"
#include "c4d_general.h"
#include "plugin/objects/LightFilterMenu.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/tag/OstrelTag.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/documents/XParticlesLibrary.h"
#include "plugin/util/ids/TagDescriptionIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/XParticlesTagIds.h"

namespace {

// Request code that makes Message call EnsureDefaults, arriving as OSTREL_REQUEST_CODE inside a
// MSG_OSTREL_REQUEST container.
constexpr Int32 kRequestEnsureDefaults = 1011;
constexpr Int32 kDataDirtyCountMessage = 7;
constexpr Int32 kRendererPointModes = 3;  // the particles' disk, sphere and quad
constexpr Float kDefaultFocalLength = 36.0;

// The preset menu's value is the index plus one, so value 4 means 1.4. HandleParameterSet checks
// the value against the literal 28, the length of this table; adding or removing a row means
// changing that bound too.
constexpr Float kFNumberPresets[] = {1.0,  1.1,  1.2,  1.4,  1.6,  1.8,  2.0,  2.2,  2.5,  2.8,
                                     3.2,  3.5,  4.0,  4.5,  5.0,  5.6,  6.3,  7.1,  8.0,  9.0,
                                     10.0, 11.0, 13.0, 14.0, 16.0, 18.0, 20.0, 22.0};

// Ids of renderer parameters are hashes of "entry.parameter" names, so the rules below can build
// them from strings at run time.
Int32 Id(const std::string& name) { return ParamIdHash(name); }
// An id with sub-levels, such as one component of a vector, is reduced to its parameter; an empty
// id gives 0.
Int32 FirstLevel(const DescID& id) { return id.GetDepth() > 0 ? id[0].id : 0; }

// Descriptions come from Description::Alloc and have to go back through Description::Free, so a
// unique_ptr needs this in place of delete.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Null when the loaded description has no such element, which is normal because the elements
// depend on the shown entry. Callers test the result, and Hide does nothing in that case.
BaseContainer* Item(Description* description, Int32 id) { return description->GetParameterI(DescID(id)); }
void Hide(Description* description, Int32 id, bool hide) {
  if (BaseContainer* settings = Item(description, id)) settings->SetBool(DESC_HIDE, hide);
}

// Covers the two camera entries with a lens aperture here, perspective and fisheye. The other
// camera entries never match, whatever the suffix.
bool IsCameraEntryParam(Int32 param, const char* suffix) {
  for (const char* camera : {EntryNames::kPerspCamera, EntryNames::kFisheyeCamera})
    if (param == Id(std::string(camera) + "." + suffix)) return true;
  return false;
}

// Enabling rules that name renderer parameters: (parameter, rule).
bool NamedEnabling(const BaseTag* tag, Int32 param, bool& answer) {
  // Each rule assigns the answer and then returns true through the comma operator. The return
  // value therefore says that a rule matched, not that the parameter is enabled; without a match
  // the caller's answer stays untouched.
  const BaseContainer* bc = tag->GetDataInstance();
  for (const char* suffix : {"aperture_blades", "aperture_blade_curvature", "aperture_rotation", "aperture_aspect_ratio"})
    if (IsCameraEntryParam(param, suffix)) return answer = bc->GetInt32(OSTREL_TAG_APERTURE) == 1, true;
  // The size is editable only while it is not derived: with OSTREL_TAG_FROM_FNUMBER at 1 this
  // answers false and GetDEnabling opens the f-number instead, so one of the two drives the other.
  if (IsCameraEntryParam(param, "aperture_size"))
    return answer = bc->GetInt32(OSTREL_TAG_APERTURE) == 1 && bc->GetInt32(OSTREL_TAG_FROM_FNUMBER) == 0, true;
  // Shutter parameters exist under each camera entry's own name, so the ids are built per entry,
  // while the switch OSTREL_TAG_SHUTTER is shared by all six.
  for (const char* camera : {EntryNames::kPerspCamera, EntryNames::kFisheyeCamera, EntryNames::kOrthoCamera,
                             EntryNames::kCylCamera, EntryNames::kSphericalCamera, EntryNames::kVrCamera}) {
    const std::string base(camera);
    if (param == Id(base + "." + ParamNames::kShutterStart) || param == Id(base + "." + ParamNames::kShutterEnd))
      return answer = bc->GetBool(OSTREL_TAG_SHUTTER), true;
    // The curve belongs to the shutter type of the same camera entry and applies only to type 2.
    if (param == Id(base + ".shutter_curve")) return answer = bc->GetInt32(Id(base + ".shutter_type")) == 2, true;
  }
  // The subdivision settings mean something only when a subdivision type other than 0 is chosen.
  for (Int32 id : {ParamIds::kPolymeshSubdivIterations, ParamIds::kPolymeshSubdivAdaptiveError,
                   ParamIds::kPolymeshSubdivAdaptiveMetric, ParamIds::kPolymeshSubdivAdaptiveSpace,
                   ParamIds::kPolymeshSubdivUvSmoothing, ParamIds::kPolymeshSubdivSmoothDerivs,
                   ParamIds::kPolymeshSubdivFrustumIgnore})
    if (param == id) return answer = bc->GetInt32(ParamIds::kPolymeshSubdivType) != 0, true;
  // With automatic channel export at any value but 0, the single export switches cannot be edited.
  for (Int32 id : {ParamIds::kXpexplosiafxExportSmoke, ParamIds::kXpexplosiafxExportColor,
                   ParamIds::kXpexplosiafxExportFire, ParamIds::kXpexplosiafxExportVelocity,
                   ParamIds::kXpexplosiafxExportTemperature, ParamIds::kXpexplosiafxExportUv})
    if (param == id) return answer = bc->GetInt32(ParamIds::kXpexplosiafxAutoChannelExport) == 0, true;
  if (param == ParamIds::kPolymeshVertexmaps)
    return answer = bc->GetInt32(ParamIds::kPolymeshVertexmapExport) == 1, true;
  for (Int32 id : {ParamIds::kPolymeshMotionVectorMap, ParamIds::kPolymeshMotionVectorxMap,
                   ParamIds::kPolymeshMotionVectoryMap, ParamIds::kPolymeshMotionVectorzMap,
                   ParamIds::kPolymeshMotionVectorMapName, ParamIds::kPolymeshMotionVectorxName,
                   ParamIds::kPolymeshMotionVectoryName, ParamIds::kPolymeshMotionVectorzName,
                   ParamIds::kPolymeshMotionVectorMapType, ParamIds::kPolymeshMotionVectorUnit,
                   ParamIds::kPolymeshMotionVectorScale, ParamIds::kPolymeshMotionVectorMapDatatype})
    if (param == id) return answer = bc->GetBool(ParamIds::kPolymeshUseMotionVector), true;
  // The link sits in the slot directly after the colour's id. While it holds something the plain
  // colour is not editable; the document is needed to resolve the link.
  if (param == ParamIds::kBackgroundOffscreenColor)
    return answer = bc->GetLink(ParamIds::kBackgroundOffscreenColor + 1, tag->GetDocument()) == nullptr, true;
  // A cosine power other than exactly 0 locks both the penumbra angle and the roundness.
  if (param == ParamIds::kSpotLightPenumbraAngle || param == ParamIds::kSpotLightRoundness)
    return answer = bc->GetFloat(ParamIds::kSpotLightCosinePower) == 0.0, true;
  if (param == ParamIds::kBackgroundDistanceMode) return answer = bc->GetBool(ParamIds::kBackgroundRenderAsObject), true;
  // Needs both the switch and a distance mode other than 0, so it can be locked while the mode
  // itself is still editable.
  if (param == ParamIds::kBackgroundDistance)
    return answer = bc->GetBool(ParamIds::kBackgroundRenderAsObject) &&
                        bc->GetInt32(ParamIds::kBackgroundDistanceMode) != 0,
           true;
  return false;
}

// X-Particles channel types (id, switch) and the switches that need a newer X-Particles.
struct ChannelRow {
  Int32 type;
  Int32 enabledBy;
};
namespace Xt = XParticlesTagIds;
// Each mapping parameter follows the export switch beside it; GetDEnabling searches the rows in
// order. A new channel needs only a row here.
constexpr ChannelRow kChannelTypes[] = {
    {Xt::kVelocityMapping, Xt::kExportVelocity},       {Xt::kAgeMapping, Xt::kExportAge},
    {Xt::kLifeMapping, Xt::kExportLife},               {Xt::kMassMapping, Xt::kExportMass},
    {Xt::kSpeedMapping, Xt::kExportSpeed},             {Xt::kDensityMapping, Xt::kExportDensity},
    {Xt::kTemperatureMapping, Xt::kExportTemperature}, {Xt::kFuelMapping, Xt::kExportFuel},
    {Xt::kFireMapping, Xt::kExportFire},               {Xt::kSmokeMapping, Xt::kExportSmoke},
    {Xt::kDistanceMapping, Xt::kExportDistance}};
constexpr Int32 kNewerChannelSwitches[] = {Xt::kExportFire, Xt::kExportFuel, Xt::kExportUv, Xt::kExportTemperature,
                                           Xt::kExportSmoke};

}  // namespace

// Runs in layers: the tag's own description, the cycle menus from the registries, the parameters
// of the shown entry, then hiding by value and object type. The hiding has to come last, because
// it changes elements that the entry's description brings in. The const_casts are there because
// looking up the entry may fill the lazy cache.
Bool OstrelTag::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* tag = static_cast<BaseTag*>(const_cast<GeListNode*>(node));
  auto* self = const_cast<OstrelTag*>(this);
  if (!description || !description->LoadDescription(tag->GetType())) return false;
  BaseObject* object = tag->GetObject();
  if (!object) return false;
  const BaseContainer* bc = tag->GetDataInstance();
  if (object->GetType() == Ocamera) {
    Hide(description, OSTREL_TAG_CAMERA_GROUP, false);
    if (const BaseContainer* choices = C4DOxCameras::GetInstance(true)->GetChoices())
      if (BaseContainer* item = Item(description, OSTREL_TAG_CAMERA_ENTRY)) item->SetContainer(DESC_CYCLE, *choices);
    // The size also depends on the focal length, which lives in the camera object and whose edits
    // never reach HandleParameterSet. Deriving it again here lets the displayed size follow the
    // camera.
    if (bc->GetInt32(OSTREL_TAG_FROM_FNUMBER) != 0) self->UpdateApertureSize(tag);
  }
  if (const BaseContainer* choices = C4DOxTagNodeEntries::GetInstance(true)->GetChoices())
    if (BaseContainer* item = Item(description, OSTREL_TAG_CHOSEN_ENTRY)) item->SetContainer(DESC_CYCLE, *choices);

  // Copied into a string because the following calls may rebuild the cache that holds the name.
  const std::string entry = self->GetEntryName(tag);
  std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
  const Int32 descriptionId = self->GetEntryDescriptionId(tag);
  // Without an entry the description keeps only the tag's own parameters.
  if (descriptionId != 0 && !entry.empty()) {
    // With -1 there is no description resource to load, and the builder gets an empty scratch
    // description together with the entry name. Only 0 or an empty name skips the entry
    // altogether.
    if (descriptionId != -1) scratch->LoadDescription(descriptionId);
    self->GetUtil()->BuildEntryDescription(tag, scratch.get(), description, entry.c_str());
  }

  // The data type and the map type together select at most one of four groups. With data type 1
  // and map type 0 only the link-vector group stays visible; a data type of 2 would hide all four.
  const Int32 k = bc->GetInt32(ParamIds::kPolymeshMotionVectorMapDatatype);
  const Int32 t = bc->GetInt32(ParamIds::kPolymeshMotionVectorMapType);
  Hide(description, ParamIds::kPolymeshMotionVectorLinkGrp, !(k == 0 && t == 0));
  Hide(description, ParamIds::kPolymeshMotionVectorLinkVectorGrp, !(k == 1 && t == 0));
  Hide(description, ParamIds::kPolymeshMotionVectorNameGrp, !(k == 0 && t == 1));
  Hide(description, ParamIds::kPolymeshMotionVectorNameVectorGrp, !(k == 1 && t == 1));

  const Int32 type = object->GetType();
  if (type == Oline || type == kXpTrailId) Hide(description, ParamIds::kCurvesSampleRate, true);
  // For trails the width is either set outright or scaled, so one of the two fields is hidden.
  // Variation, seed and ramp are then moved under the visible one: with the override on, that is
  // the curve width. Left under a hidden parent they would have no visible element to unfold from.
  if (type == kXpTrailId) {
    const bool override = bc->GetBool(ParamIds::kCurvesThicknessOverride);
    Hide(description, ParamIds::kCurvesThicknessOverride, false);
    Hide(description, ParamIds::kCurvesCurveWidth, !override);
    Hide(description, ParamIds::kCurvesThicknessMult, override);
    const Int32 parent = override ? ParamIds::kCurvesCurveWidth : ParamIds::kCurvesThicknessMult;
    for (Int32 id : {ParamIds::kCurvesThicknessVariation, ParamIds::kCurvesThicknessSeed, ParamIds::kCurvesThicknessRamp})
      if (BaseContainer* item = Item(description, id)) item->SetInt32(DESC_PARENT_COLLAPSE, parent);
  }
  // Tells the host that the description has been filled; it must be set before the base class is
  // called with these flags.
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return TagData::GetDDescription(node, description, flags);
}

// The first source that knows the parameter decides: point shape rules, the switch, the named
// rules, then the X-Particles tables. A parameter that none of them knows is enabled.
Bool OstrelTag::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                             const BaseContainer*) const {
  auto* tag = static_cast<BaseTag*>(const_cast<GeListNode*>(node));
  // Sub-channels are judged by their parameter, so the components of a vector are enabled or
  // locked together.
  const Int32 param = FirstLevel(id);
  bool handled = false;
  // The handled flag is needed because a false answer alone could mean either a locked parameter
  // or one the point shape rules do not cover.
  const bool shapeAnswer = GetPointShapeEnabling(tag, param, handled);
  if (handled) return shapeAnswer;
  const BaseContainer* bc = tag->GetDataInstance();
  switch (param) {
    case OSTREL_TAG_FROM_FNUMBER:
      return bc->GetInt32(OSTREL_TAG_APERTURE) == 1;
    case OSTREL_TAG_FNUMBER:
    case OSTREL_TAG_FNUMBER_PRESET:
      return bc->GetInt32(OSTREL_TAG_APERTURE) == 1 && bc->GetInt32(OSTREL_TAG_FROM_FNUMBER) == 1;
    case LIGHT_TEMPERATURE:
    case LIGHT_TEMPERATURE_COLOR:
    case LIGHT_TEMPERATURE_MULTIPLY:
      return bc->GetBool(LIGHT_USE_TEMPERATURE);
    case OSTREL_TAG_CAMERA_ENTRY:
      return bc->GetBool(OSTREL_TAG_USE_CAMERA_ENTRY);
    case OSTREL_TAG_CHOSEN_ENTRY:
      return bc->GetBool(OSTREL_TAG_USE_ENTRY);
    case OSTREL_TAG_USER_ID:
      return bc->GetBool(OSTREL_TAG_USE_USER_ID);
    case OSTREL_TAG_TOON_ID:
      return bc->GetBool(OSTREL_TAG_USE_TOON_ID);
    case ParamIds::kPolymeshGenerateUvsTag:
      return bc->GetBool(ParamIds::kPolymeshGenerateUvs);
    case OSTREL_TAG_BACKGROUND_SWITCH:
      return bc->GetBool(ParamIds::kBackgroundRenderAsObject);
    case LIGHT_MESH_OVERRIDE:
      return bc->GetBool(OSTREL_TAG_APERTURE);
    case LIGHT_MESH_INTENSITY:
    case LIGHT_MESH_EXPOSURE:
      return bc->GetBool(OSTREL_TAG_APERTURE) && bc->GetBool(LIGHT_MESH_OVERRIDE);
    default:
      break;
  }
  bool answer = true;
  if (NamedEnabling(tag, param, answer)) return answer;
  for (const ChannelRow& row : kChannelTypes)
    if (param == row.type) return bc->GetBool(row.enabledBy);
  // These channels need X-Particles 3 or later by major version; with 2 the switches stay locked.
  for (Int32 channelSwitch : kNewerChannelSwitches)
    if (param == channelSwitch) return XParticlesMajorVersion() > 2;
  // The voxel step size is locked by the automatic step only when the tag shows the ExplosiaFX
  // description. Under any other description the same parameter stays editable.
  if (param == ParamIds::kVolumeVoxelFieldStepSize &&
      const_cast<OstrelTag*>(this)->GetEntryDescriptionId(tag) == kExplosiaFxTagDescriptionId)
    return !bc->GetBool(ParamIds::kXpexplosiafxAutoStepSize);
  return true;
}

Bool OstrelTag::GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const {
  auto* tag = static_cast<BaseTag*>(const_cast<GeListNode*>(node));
  auto* self = const_cast<OstrelTag*>(this);
  // Only ids with a positive second level go to the translator utility; plain parameters are left
  // with the flags as they came, so the host reads them from the container.
  if (id.GetDepth() > 1 && id[1].id > 0) {
    const std::string entry = self->GetEntryName(tag);
    if (!entry.empty()) {
      // The utility reports through an Int32 reference, so the flags make a round trip through a
      // local; without the copy back the host would not learn that the value was answered.
      Int32 answered = flags;
      self->GetUtil()->GetDParameter(tag, id, data, answered, entry.c_str());
      flags = DESCFLAGS_GET(answered);
    }
  }
  return true;
}

Bool OstrelTag::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  auto* tag = static_cast<BaseTag*>(node);
  // Mirrors GetDParameter: the same ids must be routed in both directions, or a sub-value would be
  // written in one place and read from another.
  if (id.GetDepth() > 1 && id[1].id > 0) {
    const std::string entry = GetEntryName(tag);
    if (!entry.empty()) {
      Int32 answered = flags;
      GetUtil()->SetDParameter(tag, id, data, answered, entry.c_str());
      flags = DESCFLAGS_SET(answered);
    }
  }
  return true;
}

namespace {

Float FocalLength(const BaseTag* tag) {
  const BaseObject* object = tag->GetObject();
  // The cast is valid only after the type check. A tag without an object, or on something other
  // than a camera, uses 36. Both conversions take their focal length from here, so they work from
  // the same lens.
  return object && object->GetType() == Ocamera ? static_cast<const CameraObject*>(object)->GetFocus()
                                                 : kDefaultFocalLength;
}

// The aperture-size parameter of the tag's camera entry; 0 for other entries.
Int32 ApertureSizeId(const BaseContainer* bc) {
  // Relies on the recorded entry in the container, not on the cache. MarkMaterials resets that
  // record to 0, for which no size parameter is found.
  const Int32 entry = bc->GetInt32(OSTREL_TAG_ENTRY);
  if (entry == EntryIds::kPerspCamera) return ParamIds::kPerspCameraApertureSize;
  if (entry == EntryIds::kFisheyeCamera) return ParamIds::kFisheyeCameraApertureSize;
  return 0;
}

}  // namespace

void OstrelTag::UpdateApertureSize(BaseTag* tag) {
  const Float fNumber = tag->GetDataInstance()->GetFloat(OSTREL_TAG_FNUMBER);
  const Float radius = ApertureRadius(tag->GetDocument(), FocalLength(tag), fNumber);
  // ApertureSizeId reads the recorded entry, so the entry is refreshed before the size is looked
  // up when the cache has been dropped.
  if (!_cache) UpdateEntry(tag);
  BaseContainer* bc = tag->GetDataInstance();
  // No size from an f-number that is not positive, and nothing that is not a number.
  if (!(fNumber > 0.0) || !std::isfinite(radius)) return;
  if (const Int32 sizeId = ApertureSizeId(bc)) bc->SetFloat(sizeId, radius);
}

void OstrelTag::UpdateFNumber(BaseTag* tag) {
  BaseContainer* bc = tag->GetDataInstance();
  const Int32 sizeId = ApertureSizeId(bc);
  // Entries without an aperture size use 1.5 here, so the f-number is still computed for them; a
  // camera entry with a missing size reads 0 and stops at the next check.
  const Float size = sizeId ? bc->GetFloat(sizeId, 0.0) : 1.5;
  // A size that is not positive would make the f-number infinite (a division by zero) and
  // store it over the user's.
  if (!(size > 0.0)) return;
  const Float fNumber = FNumberFromApertureRadius(tag->GetDocument(), FocalLength(tag), size);
  if (!std::isfinite(fNumber) || !(fNumber > 0.0)) return;
  // The preset is cleared only when the f-number really changes, so a conversion that returns the
  // stored value keeps the user's preset. Writing to the container directly sends no post-set
  // message, so the f-number and the size do not trigger each other endlessly.
  if (fNumber != bc->GetFloat(OSTREL_TAG_FNUMBER)) {
    bc->SetInt32(OSTREL_TAG_FNUMBER_PRESET, 0);
    bc->SetFloat(OSTREL_TAG_FNUMBER, fNumber);
  }
}

void OstrelTag::RecordReference(BaseTag* tag, BaseObject* object, bool withStatus) {
  if (withStatus) SetStatusText("Recording reference object...");
  // A null object counts as a failure. A failed recording also discards the pose recorded earlier,
  // and the summary is rewritten in either case so that it matches what the tag holds.
  const bool recorded = object && RecordReferenceGeometry(object, _reference);
  if (!recorded) _reference.Clear();
  if (withStatus) SetStatusText(recorded ? "Reference object recorded successfully" : "Failed to record reference object");
  tag->GetDataInstance()->SetString(OSTREL_TAG_RECORD_SUMMARY, FormatReferenceGeometryStatus(_reference));
}

// Runs after the host has stored the new value, so each case reads it from the container and only
// updates what depends on it.
void OstrelTag::HandleParameterSet(BaseTag* tag, Int32 id) {
  BaseContainer* bc = tag->GetDataInstance();
  switch (id) {
    case OSTREL_TAG_EXPORT_PREF:
    case OSTREL_TAG_EXPORT_NREF:
      // Records only when an export is switched on and no pose exists yet; an existing pose is
      // never replaced by toggling these switches.
      if (bc->GetBool(id) && _reference.IsEmpty()) RecordReference(tag, tag->GetObject(), true);
      return;
    case OSTREL_TAG_FROM_FNUMBER:
      // Switching to the f-number first derives it from the current size, so the change of mode
      // starts from the aperture the user already had.
      if (bc->GetInt32(OSTREL_TAG_FROM_FNUMBER) == 1) UpdateFNumber(tag);
      return;
    case OSTREL_TAG_FNUMBER:
      // A typed f-number is no longer a preset, so the menu goes to 0 before the size is derived.
      bc->SetInt32(OSTREL_TAG_FNUMBER_PRESET, 0);
      UpdateApertureSize(tag);
      return;
    case OSTREL_TAG_FNUMBER_PRESET: {
      const Int32 preset = bc->GetInt32(OSTREL_TAG_FNUMBER_PRESET);
      const Float current = bc->GetFloat(OSTREL_TAG_FNUMBER);
      // Preset 11 gives index 10, which is 3.2. Values outside 1 to 28, such as 0, keep the
      // current f-number, and the size is derived again either way.
      bc->SetFloat(OSTREL_TAG_FNUMBER, preset >= 1 && preset <= 28 ? kFNumberPresets[preset - 1] : current);
      UpdateApertureSize(tag);
      return;
    }
    case LIGHT_TEMPERATURE:
    case LIGHT_TEMPERATURE_COLOR: {
      // The integer reading serves as the fallback when the container yields no float for the
      // temperature.
      const Float kelvin = bc->GetFloat(LIGHT_TEMPERATURE, bc->GetInt32(LIGHT_TEMPERATURE));
      bc->SetVector(LIGHT_TEMPERATURE_COLOR, Vector(TemperatureToRGB(Float32(kelvin))));
      return;
    }
    case OSTREL_TAG_CAMERA_ENTRY:
    case OSTREL_TAG_USE_CAMERA_ENTRY:
    case OSTREL_TAG_USE_ENTRY:
    case OSTREL_TAG_CHOSEN_ENTRY:
      // Dropping the cache is enough: the entry is worked out again the next time it is asked for.
      _cache.reset();
      return;
    case LIGHT_GROUP:
      CallCommand(kRemoveUnusedLightGroupsCommandId);
      return;
    // The particles' point mode the tag shows and the point shape the particle translators
    // write as the node's mode are one choice for the renderer's own modes: an edit of either
    // sets the other (a custom shape leaves the point mode as it was).
    case ParamIds::kPointsMode:
      bc->SetInt32(POINT_SHAPE, bc->GetInt32(ParamIds::kPointsMode));
      return;
    case POINT_SHAPE:
      if (const Int32 shape = bc->GetInt32(POINT_SHAPE); shape >= 0 && shape < kRendererPointModes)
        bc->SetInt32(ParamIds::kPointsMode, shape);
      return;
    default:
      break;
  }
  // Checked after the switch because this id is hashed from names at run time. Editing the size by
  // hand carries the f-number along.
  if (IsCameraEntryParam(id, "aperture_size")) UpdateFNumber(tag);
}

void OstrelTag::MarkMaterials(BaseTag* tag, void* data) {
  // Has to be a copy, since resetting the cache destroys the stored name. It is compared with the
  // newly found entry below, so the tag becomes dirty only when the entry changed.
  const std::string remembered = _cache ? _cache->entryName : std::string();
  if (_cache) {
    _cache.reset();
    tag->GetDataInstance()->SetInt32(OSTREL_TAG_ENTRY, 0);
  }
  if (remembered != GetEntryName(tag)) tag->SetDirty(DIRTYFLAGS_DATA);
  // A pending recording gets one attempt: the flag is cleared even when the link is empty or is
  // not an object. A pose that already exists is kept, and no status text is shown.
  if (_recordingPending) {
    BaseList2D* reference = tag->GetDataInstance()->GetLink(OSTREL_TAG_REFERENCE_OBJECT, nullptr);
    if (reference && _reference.IsEmpty() && reference->IsInstanceOf(Obase))
      RecordReference(tag, static_cast<BaseObject*>(reference), false);
    _recordingPending = false;
  }
  // With data attached, the message only refreshes the entry and the pending pose; marking happens
  // for a message without data.
  if (data) return;
  const BaseContainer* bc = tag->GetDataInstance();
  BaseDocument* doc = tag->GetDocument();
  const char* entry = GetEntryName(tag);
  // Looked up without creating: an entry that is not a light or camera marks nothing, and
  // creating would enter the tag's mesh or particle entry into the lights' and cameras'
  // registries, where every later walk of them would meet it.
  if (C4DOxLights::GetInstance(true)->FindByName(entry, false)) {
    // The filter list may be absent, and an element may no longer resolve in the document; both
    // are skipped.
    if (const auto* filters = static_cast<const InExcludeData*>(
            bc->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST)))
      for (Int32 i = 0; i < filters->GetObjectCount(); ++i)
        if (BaseList2D* element = filters->ObjectFromIndex(doc, i)) element->SetBit(BIT_MATMARK);
  }
  if (C4DOxCameras::GetInstance(true)->FindByName(entry, false))
    if (BaseList2D* filter = bc->GetLink(Id(std::string(entry) + ".filtermap"), doc)) filter->SetBit(BIT_MATMARK);
}

Bool OstrelTag::Message(GeListNode* node, Int32 type, void* data) {
  auto* tag = static_cast<BaseTag*>(node);
  // The point shape code sees each message first, and its handling does not stop the tag's own.
  HandlePointShapeMessage(tag, type, data);
  switch (type) {
    case MSG_UPDATE:
      // The stored pointer is only compared and never followed, so it does no harm if the former
      // object has already been deleted.
      if (_cache && _cache->object != tag->GetObject()) {
        _cache.reset();
        tag->SetDirty(DIRTYFLAGS_DATA);
      }
      break;
    case kDataDirtyCountMessage: {
      const UInt32 dirty = tag->GetDirty(DIRTYFLAGS_DESCRIPTION);
      // Comparing with the last seen count raises the change counter once per change instead of
      // once per message.
      if (dirty != _lastDirty) {
        _lastDirty = dirty;
        GeData count;
        tag->GetParameter(DescID(OSTREL_TAG_CHANGE_COUNT), count, DESCFLAGS_GET_NONE);
        tag->SetParameter(DescID(OSTREL_TAG_CHANGE_COUNT), GeData(count.GetInt32() + 1), DESCFLAGS_SET_NONE);
      }
      break;
    }
    case MSG_OSTREL_REQUEST:
      if (auto* request = static_cast<BaseContainer*>(data)) {
        const Int32 code = request->GetInt32(OSTREL_REQUEST_CODE);
        if (code == kRequestEnsureDefaults) EnsureDefaults(tag);
        // Hands out a pointer to the tag's own pose, not a copy. It is valid only while the tag
        // exists, and its contents change with the next recording or clearing.
        if (code == OSTREL_REQUEST_REFERENCE_GEOMETRY) request->SetVoid(OSTREL_REQUEST_ANSWER1, &_reference);
      }
      break;
    case MSG_DESCRIPTION_COMMAND:
      if (data) {
        const Int32 button = FirstLevel(static_cast<DescriptionCommand*>(data)->_descId);
        if (button == OSTREL_TAG_RECORD) {
          RecordReference(tag, tag->GetObject(), true);
        } else if (button == OSTREL_TAG_CLEAR_RECORD) {
          // The summary is stored as text in the container, so it has to be rewritten whenever the
          // pose is cleared.
          _reference.Clear();
          tag->GetDataInstance()->SetString(OSTREL_TAG_RECORD_SUMMARY, FormatReferenceGeometryStatus(_reference));
        } else if (button == LIGHT_ADD_FILTER) {
          ShowLightFilterMenu(tag, LIGHT_FILTERS);
        }
      }
      break;
    // Only the first level of the id counts, so an edit of a sub-channel is handled like an edit
    // of its parameter.
    case MSG_DESCRIPTION_POSTSETPARAMETER:
      if (const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr)
        HandleParameterSet(tag, FirstLevel(*id));
      break;
    case MSG_MARK_MATERIALS:
      MarkMaterials(tag, data);
      break;
    default:
      break;
  }
  return true;
}
