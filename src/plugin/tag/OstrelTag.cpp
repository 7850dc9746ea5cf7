// The object tag's data: its entry cache, defaults, saved form and conversions of older
// documents. Description, enabling and messages are in OstrelTagDescription.cpp.
#include "plugin/tag/OstrelTag.h"

#include <cmath>
#include <set>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hyperfile.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/ObjectTagDefaults.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/XParticlesTagIds.h"
#include "plugin/util/documents/LightSettingIds.h"

namespace {

constexpr Int32 kRecordingLevel = 1000018;  // data up to this level holds no reference pose
constexpr Int32 kGenericGeneratorType = 5159;
constexpr const char* kHairNote =
    "When this option is enabled, hair curves are generated via the Hair Render effect in the render settings. "
    "In some situations where the standard method fails, this is the only way to generate curves properly. For "
    "instance when hair is grown along a Spline or length is controlled by a vertex map.\n\nNote, that this option "
    "is not supported in the IPR because of performance reasons. Also note, that it does not support motion blur.";

// Parameter ids are hashes of names, so renaming a string passed here moves the setting to another
// id and stored values are no longer found.
Int32 Id(const std::string& name) { return ParamIdHash(name); }

// A value absent from the container reads as 0 and is written back as 0.
void Scale(BaseContainer* bc, Int32 id, Float factor) { bc->SetFloat(id, bc->GetFloat(id) * factor); }

// Stores a straight two-point ramp. GeData takes its own copy of the spline, so the local one is
// freed here.
void SetSpline(BaseContainer* bc, Int32 id) {
  SplineData* spline = SplineData::Alloc();
  spline->MakeLinearSplineLinear(2);
  bc->SetData(id, GeData(CUSTOMDATATYPE_SPLINE, *spline));
  SplineData::Free(spline);
}

void SetEmptyList(BaseContainer* bc, Int32 id) {
  InExcludeData list;
  bc->SetData(id, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
}

// The X-Particles channel types of the particle translators.
constexpr Int32 kParticleChannelTypes[] = {
    XParticlesTagIds::kVelocityMapping,    XParticlesTagIds::kAgeMapping,     XParticlesTagIds::kLifeMapping,
    XParticlesTagIds::kMassMapping,        XParticlesTagIds::kSpeedMapping,   XParticlesTagIds::kDensityMapping,
    XParticlesTagIds::kTemperatureMapping, XParticlesTagIds::kFuelMapping,    XParticlesTagIds::kFireMapping,
    XParticlesTagIds::kSmokeMapping,       XParticlesTagIds::kDistanceMapping};

// Carries the settings of a fluid container from the "volume" entry over to the "volume_tfd"
// entry. The old values stay in place, as they are only read.
void ConvertVolumeContainerParams(BaseContainer* bc) {
  bc->SetFloat(ParamIds::kVolumeTfdStepSize, bc->GetFloat(ParamIds::kVolumeStepSize));
  bc->SetBool(626440689, bc->GetBool(337820018));
  ConvertLegacyVisibilityParams(*bc);
  for (const char* name : {"receive_shadows", "self_shadows", "opaque", "matte"})
    bc->SetBool(NameId(EntryNames::kVolumeTfd, name), bc->GetBool(NameId(EntryNames::kVolume, name)));
  // Trace sets are copied only when the stored value really is an array of this plugin's type;
  // otherwise the target keeps what it has.
  if (const GeData* sets = bc->GetDataPointer(ParamIds::kVolumeTraceSets);
      sets && sets->GetType() == kOstrelArrayDataType)
    bc->SetData(ParamIds::kVolumeTfdTraceSets, *sets);
}

// Conversions of the stored values by the level they were written with (cumulative).
void ConvertStoredValues(BaseTag* tag, Int32 level) {
  // The steps run from old to new on one container, and later ones build on earlier results. At
  // level 1000020 a volume step size of 0.1 first becomes 10, and for a fluid container that 10 is
  // then copied to the "volume_tfd" step size. Changing the order would copy the unscaled value.
  BaseContainer* bc = tag->GetDataInstance();
  BaseObject* object = tag->GetObject();
  if (level <= 1000004) bc->SetFloat(ParamIds::kPolymeshSubdivAdaptiveError, bc->GetFloat(ParamIds::kPolymeshSubdivPixelError));
  // The mesh-particles tag's Read pulls the same settings from this tag, so the transfer works
  // from either side. It comes before the later conversions, so the other tag receives the values
  // as they are at this point.
  if (level <= 1000017 && object)
    if (BaseTag* particles = object->GetTag(kMeshParticlesTagId)) particles->GetDataInstance()->MergeContainer(*bc);
  if (level <= 1000024) {
    for (Int32 id : kParticleChannelTypes) bc->SetInt32(id, 1);
    bc->SetBool(XParticlesTagIds::kExportAge, bc->GetBool(XParticlesTagIds::kExportTime));
  }
  if (level <= 1000026) Scale(bc, ParamIds::kVolumeStepSize, 100.0);
  if (level <= 1000099) {
    // This is the entry id last stored by UpdateEntry. It tells which entry's parameters the old
    // visibility settings belong to.
    const Int32 entry = bc->GetInt32(OSTREL_TAG_ENTRY);
    if (entry == EntryIds::kPolymesh || entry == EntryIds::kCurves || entry == EntryIds::kPoints || entry == EntryIds::kGinstance)
      ConvertLegacyVisibilityParams(*bc);
    else if (entry == EntryIds::kVolume && object && object->GetType() == kTurbulenceFdContainerId)
      ConvertVolumeContainerParams(bc);
  }
  // The lower bound matters: data up to 1000099 may just have had its step size copied from one
  // already converted, and must not be scaled again.
  if (level >= 1000100 && level <= 1000104) {
    Scale(bc, ParamIds::kVolumeTfdStepSize, 100.0);
    Scale(bc, ParamIds::kVolumeVoxelFieldStepSize, 100.0);
  }
  if (level <= 1000107) {
    // The old bounds slack becomes the padding and is then scaled by the next step, because every
    // level up to 1000107 is also below 1000123. A slack of 0.5 ends as a padding of 50.
    bc->SetFloat(ParamIds::kVolumeTfdVolumePadding, bc->GetFloat(ParamIds::kVolumeTfdBoundsSlack));
    bc->SetFloat(ParamIds::kVolumeVoxelFieldVolumePadding, bc->GetFloat(ParamIds::kVolumeVoxelFieldBoundsSlack));
  }
  if (level <= 1000123)
    for (Int32 id : {ParamIds::kPerspCameraApertureSize, ParamIds::kFisheyeCameraApertureSize, ParamIds::kPolymeshDispPadding,
                     ParamIds::kPolymeshDispZeroValue, ParamIds::kVolumeTfdVolumePadding,
                     ParamIds::kVolumeVoxelFieldVolumePadding})
      Scale(bc, id, 100.0);
  if (level >= 1000124 && level <= 1000128) Scale(bc, ParamIds::kPolymeshDispZeroValue, 0.01);
  // A stored light radius of 0.25 becomes 25.
  if (level <= 1000133)
    for (Int32 id : {ParamIds::kPointLightRadius, ParamIds::kPhotometricLightRadius, ParamIds::kSpotLightRadius})
      Scale(bc, id, 100.0);
  // Differs on purpose from InitDefaults, which sets 1 for a new tag; a converted tag gets 0.
  if (level <= 1000142) bc->SetInt32(OSTREL_TAG_FROM_FNUMBER, 0);
  // New tags start with the override off, while converted ones have it on.
  if (level <= 1000148) bc->SetBool(ParamIds::kCurvesThicknessOverride, true);
}

// The translator of the first object in the list that has one.
AbstractTranslator* FirstTranslator(BaseTag* tag, BaseObject* first, bool walkChildren) {
  // Visits the given object and the siblings after it. The first translator found is handed to the
  // caller, who has to delete it.
  for (BaseObject* object = first; object; object = object->GetNext())
    if (AbstractTranslator* found = OstrelTag::FindObjectTranslator(tag, object, walkChildren)) return found;
  return nullptr;
}

// What a generator that has never been evaluated generates: a clone without its object tag
// is evaluated in a temporary document, which is freed again.
AbstractTranslator* FindInEvaluatedClone(BaseTag* tag, BaseObject* generator) {
  BaseDocument* scratch = BaseDocument::Alloc();
  // Without a temporary document there is no result, and the caller goes on to the generator's
  // children.
  if (!scratch) return nullptr;
  AbstractTranslator* found = nullptr;
  if (auto* clone = static_cast<BaseObject*>(generator->GetClone(COPYFLAGS_NONE, nullptr))) {
    clone->KillTag(kOstrelObjectTagId);
    // The document takes ownership of the clone, so freeing the document below also frees the
    // clone and its cache.
    scratch->InsertObject(clone, nullptr, nullptr);
    // The current-state command builds the clone's cache.
    ObjectArray objects{clone};
    ApplyObjectCommand(objects, scratch);
    if (BaseObject* cache = clone->GetCache()) found = FirstTranslator(tag, cache, true);
  }
  BaseDocument::Free(scratch);
  return found;
}

}  // namespace

OstrelTag::~OstrelTag() = default;

// Before UpdateEntry has run, or when it found no entry, the shared helper stands in.
TagTranslatorUtil* OstrelTag::GetUtil() const {
  return _cache && _cache->util ? _cache->util : SharedTagTranslatorUtil();
}

Bool OstrelTag::IsInitialized(const BaseTag* tag) const {
  // A container without the flag counts as not initialised, which is what makes a fresh tag
  // receive its defaults.
  return tag->GetDataInstance()->GetBool(OSTREL_TAG_INITIALIZED, false);
}

void OstrelTag::SetInitialized(BaseTag* tag, Bool value) { tag->GetDataInstance()->SetBool(OSTREL_TAG_INITIALIZED, value); }

Bool OstrelTag::Init(GeListNode* node, Bool isCloneInit) {
  auto* tag = static_cast<BaseTag*>(node);
  tag->SetName(String("Ostrel Parameters"));
  _recordingPending = false;
  _cache.reset();
  _lastDirty = 0;
  // The flag sits in the container, so settings already marked as initialised are not overwritten
  // with defaults.
  if (!IsInitialized(tag)) InitDefaults(tag);
  return TagData::Init(node, isCloneInit);
}

void OstrelTag::Free(GeListNode*) { _cache.reset(); }

// May be called repeatedly: InitDefaults sets the flag at its end, so later calls do nothing.
void OstrelTag::EnsureDefaults(BaseTag* tag) {
  if (!IsInitialized(tag)) InitDefaults(tag);
}

// Writes defaults in layers: the renderer's entries, then the tag's own settings, then the
// modules. Each layer can override the one before, so a default placed earlier than its layer may
// be lost.
void OstrelTag::InitDefaults(BaseTag* tag) {
  BaseContainer* bc = tag->GetDataInstance();
  TagTranslatorUtil* shared = SharedTagTranslatorUtil();
  C4DOxNodeEntries* entries = C4DOxNodeEntries::GetInstance(true);
  // If the registry is not available, only the entry defaults are left out; the rest is still
  // written and the tag still counts as initialised.
  if (entries) {
    if (!shared->IsAllBuilt()) shared->BuildAllEntries(*entries);
    std::vector<std::string> names;
    entries->ForEach([&](const NodeEntryInfo* info) {
      // Only cameras, lights and shapes can stand behind an object, so other node types add no
      // parameters here. The names are collected first and the defaults written once the walk over
      // the registry is over.
      if (info->nodeType == OX_NODE_CAMERA || info->nodeType == OX_NODE_LIGHT || info->nodeType == OX_NODE_SHAPE)
        names.push_back(info->name);
    });
    for (const std::string& name : names) shared->SetEntryDefaults(bc, name.c_str());
  }

  bc->SetString(OSTREL_TAG_ATTRIBUTES, String());
  bc->SetBool(OSTREL_TAG_USE_ENTRY, false);
  bc->SetInt32(OSTREL_TAG_CHOSEN_ENTRY, EntryIds::kPolymesh);
  bc->SetBool(OSTREL_TAG_USE_USER_ID, false);
  bc->SetInt32(OSTREL_TAG_USER_ID, 1);
  bc->SetBool(OSTREL_TAG_USE_TOON_ID, false);
  bc->SetString(OSTREL_TAG_TOON_ID, String("group1"));
  for (Int32 id : {804, Int32(OSTREL_TAG_TWO_SIDED), Int32(OSTREL_TAG_MOTION_BLUR)}) bc->SetBool(id, true);
  bc->SetInt32(ParamIds::kPolymeshVertexmapExport, 2);
  SetEmptyList(bc, ParamIds::kPolymeshVertexmaps);
  bc->SetBool(ParamIds::kPolymeshUseMotionVector, false);
  for (Int32 link : {ParamIds::kPolymeshMotionVectorMap, ParamIds::kPolymeshMotionVectorxMap,
                     ParamIds::kPolymeshMotionVectoryMap, ParamIds::kPolymeshMotionVectorzMap})
    bc->SetLink(link, nullptr);
  bc->SetInt32(ParamIds::kPolymeshMotionVectorUnit, 0);
  bc->SetFloat(ParamIds::kPolymeshMotionVectorScale, 1.0);
  bc->SetInt32(ParamIds::kPolymeshMotionVectorMapDatatype, 0);
  bc->SetInt32(ParamIds::kPolymeshMotionVectorMapType, 0);
  for (Int32 name : {ParamIds::kPolymeshMotionVectorMapName, ParamIds::kPolymeshMotionVectorxName,
                     ParamIds::kPolymeshMotionVectoryName, ParamIds::kPolymeshMotionVectorzName})
    bc->SetString(name, String());
  bc->SetLink(OSTREL_TAG_REFERENCE_OBJECT, nullptr);
  bc->SetBool(OSTREL_TAG_EXPORT_PREF, false);
  bc->SetBool(OSTREL_TAG_EXPORT_NREF, false);
  bc->SetInt32(OSTREL_TAG_PREF_SPACE, OSTREL_TAG_PREF_SPACE_OBJECT);
  bc->SetString(OSTREL_TAG_RECORD_SUMMARY, String());
  bc->SetBool(ParamIds::kPolymeshGenerateUvs, false);
  bc->SetLink(ParamIds::kPolymeshGenerateUvsTag, nullptr);
  bc->SetBool(10000, true);
  bc->SetBool(10001, true);

  // The point-shape block writes its own defaults through the same helper that the mesh-particles
  // tag uses, so both tags start alike.
  InitPointShapeDefaults(tag);

  bc->SetBool(ParamIds::kHairExportIds, false);
  bc->SetBool(ParamIds::kHairExportUvs, false);
  bc->SetBool(ParamIds::kHairEnableMotionBlur, true);
  bc->SetBool(ParamIds::kHairUseVideopost, false);
  bc->SetString(ParamIds::kHairUseVideopostNote, String(kHairNote));
  bc->SetBool(ParamIds::kCurvesRender, true);
  bc->SetInt32(ParamIds::kCurvesSampleRate, 5);
  bc->SetFloat(ParamIds::kCurvesCurveWidth, 1.0);
  bc->SetBool(ParamIds::kCurvesExportIds, false);
  SetSpline(bc, ParamIds::kCurvesCurveWidthScale);
  bc->SetLink(OSTREL_TAG_LINE_RADIUS_SHADER, nullptr);
  bc->SetBool(OSTREL_TAG_LINE_MOTION_BLUR, true);
  bc->SetBool(ParamIds::kCurvesThicknessOverride, false);
  bc->SetFloat(ParamIds::kCurvesThicknessMult, 1.0);
  bc->SetFloat(ParamIds::kCurvesThicknessVariation, 0.0);
  bc->SetInt32(ParamIds::kCurvesThicknessSeed, 1);
  SetSpline(bc, ParamIds::kCurvesThicknessRamp);
  bc->SetBool(OSTREL_TAG_APERTURE, false);
  bc->SetBool(LIGHT_MESH_OVERRIDE, false);
  bc->SetFloat(LIGHT_MESH_INTENSITY, 1.0);
  bc->SetFloat(LIGHT_MESH_EXPOSURE, 0.0);
  bc->SetBool(OSTREL_TAG_USE_CAMERA_ENTRY, false);
  bc->SetInt32(OSTREL_TAG_CAMERA_ENTRY, EntryIds::kPerspCamera);
  bc->SetBool(OSTREL_TAG_APERTURE, false);
  bc->SetInt32(OSTREL_TAG_FROM_FNUMBER, 1);
  bc->SetFloat(OSTREL_TAG_FNUMBER, 1.2);
  bc->SetInt32(OSTREL_TAG_FNUMBER_PRESET, 3);
  bc->SetBool(OSTREL_TAG_SHUTTER, false);
  SetEmptyList(bc, LIGHT_FILTERS);
  bc->SetBool(LIGHT_USE_TEMPERATURE, false);
  bc->SetInt32(LIGHT_TEMPERATURE, kDefaultLightTemperature);
  // The default colour is stored by way of the profile of the tag's document, not as raw numbers.
  SetColorInDocumentProfile(*bc, LIGHT_TEMPERATURE_COLOR, kDefaultLightTemperatureColor, true, tag->GetDocument());
  bc->SetBool(LIGHT_TEMPERATURE_MULTIPLY, false);
  bc->SetString(LIGHT_GROUP, String());
  bc->SetBool(ParamIds::kBackgroundRenderAsObject, false);
  bc->SetBool(ParamIds::kBackgroundVisibleInTransmission, false);
  bc->SetBool(OSTREL_TAG_BACKGROUND_SWITCH, false);
  bc->SetInt32(ParamIds::kBackgroundDistanceMode, 0);
  bc->SetFloat(ParamIds::kBackgroundDistance, kBackgroundDefaultDistance);

  std::vector<TagTranslatorUtil*> moduleUtils;
  ModuleManager::GetInstance().Visit([&](const Module& module) {
    for (TagTranslatorUtil* util : module.GetTagTranslatorUtils()) moduleUtils.push_back(util);
  });
  // Modules come last so that they can replace any default above. They run after the visit has
  // ended, not from inside it.
  for (TagTranslatorUtil* util : moduleUtils) util->SetTagDefaults(bc);
  // Set at the very end, since the flag stops InitDefaults from running again through Init or
  // EnsureDefaults.
  SetInitialized(tag, true);
}

// Works out which renderer entry the tag describes and caches it. An entry chosen by the user
// comes first; otherwise the translator of the tag's object decides. The result is also stored in
// the container, where the getters find it when there is no cache. Without an object nothing
// changes, and an existing cache stays.
void OstrelTag::UpdateEntry(BaseTag* tag) {
  BaseObject* object = tag->GetObject();
  if (!object) return;
  BaseContainer* bc = tag->GetDataInstance();
  _cache = std::make_unique<TagEntryCache>();
  _cache->util = SharedTagTranslatorUtil();
  bool chosen = false;
  if (bc->GetBool(OSTREL_TAG_USE_ENTRY)) {
    const Int32 id = bc->GetInt32(OSTREL_TAG_CHOSEN_ENTRY);
    if (NodeEntryInfo* info = C4DOxTagNodeEntries::GetInstance(true)->Find(id)) {
      _cache->entryName = info->name;
      _cache->descriptionId = info->GetDescriptionId();
      chosen = true;
    } else {
      // An unknown id is logged and leaves chosen false, so the object's translator decides below.
      LogError("Invalid node type in Ostrel Tag of %s: %d", StringToStdString(object->GetName()).c_str(), id);
    }
  }
  if (!chosen) {
    // FindObjectTranslator returns a new object. The unique_ptr deletes it when this block ends,
    // so the name and ids are copied into the cache before that.
    std::unique_ptr<AbstractTranslator> translator(FindObjectTranslator(tag, object, false));
    if (!translator) {
      // An empty cache makes the getters fall back to the stored entry, which this path does not
      // touch.
      _cache.reset();
      return;
    }
    const char* name = translator->GetNodeEntryName();
    _cache->entryName = name ? name : "";
    _cache->descriptionId = translator->GetTagNodeEntryId();
    if (TagTranslatorUtil* util = translator->GetTagTranslatorUtil()) _cache->util = util;
    // Object-dependent defaults once per tag and translator class.
    const Int32 classFlag = Id(translator->GetClassName() + "_defaultinit");
    if (!bc->GetBool(classFlag)) {
      // Has to follow the choice of util above, so that the translator's own helper supplies the
      // defaults. The flag is a hash of the class name plus "_defaultinit": moving the tag to an
      // object with another translator class runs this once more, moving it back does not.
      _cache->util->InitObjectDefaults(bc, object);
      bc->SetBool(classFlag, true);
    }
  }
  _cache->defaultInitId = Id(_cache->entryName + "_defaultinit");
  // A tag without an entry name stores -1, not the hash of an empty string.
  bc->SetInt32(OSTREL_TAG_ENTRY, _cache->entryName.empty() ? -1 : Id(_cache->entryName));
  _cache->object = object;
}

// Fills the cache on first use, then answers from it. The returned pointer belongs to the cache or
// to the registry, so a pointer from the cache ends when UpdateEntry or Free replaces or drops it.
const char* OstrelTag::GetEntryName(BaseTag* tag) {
  if (!_cache) UpdateEntry(tag);
  if (_cache) return _cache->entryName.c_str();
  const Int32 stored = tag->GetDataInstance()->GetInt32(OSTREL_TAG_ENTRY);
  if (NodeEntryInfo* info = C4DOxTagNodeEntries::GetInstance(true)->Find(stored)) return info->name.c_str();
  return "";
}

Int32 OstrelTag::GetEntryDescriptionId(BaseTag* tag) {
  if (!_cache) UpdateEntry(tag);
  if (_cache) return _cache->descriptionId;
  const Int32 stored = tag->GetDataInstance()->GetInt32(OSTREL_TAG_ENTRY);
  if (NodeEntryInfo* info = C4DOxTagNodeEntries::GetInstance(true)->Find(stored)) {
    const Int32 id = info->GetDescriptionId();
    // An id of 0 counts as no description and ends in -1, the same answer as for an unknown entry.
    if (id != 0) return id;
  }
  return -1;
}

// Finds the translator that stands for an object and hands it to the caller to delete, or returns
// null. With walkChildren, the objects below are searched when the object itself gives nothing.
AbstractTranslator* OstrelTag::FindObjectTranslator(BaseTag* tag, BaseObject* object, bool walkChildren) {
  if (!object) return nullptr;
  // This type goes straight to the geometry translator, without asking CreateTranslator or looking
  // at what it generates.
  if (object->GetType() == kGenericGeneratorType) return new GeometryTranslator(object, nullptr);
  AbstractTranslator* translator = CreateTranslator(object, nullptr, false);
  // A translator is accepted at once unless it is the generic generator one with a tag entry id of
  // -1, which says nothing about the kind of object.
  if (translator && (!translator->IsA("ObjectGeneratorTranslator") || translator->GetTagNodeEntryId() != -1))
    return translator;
  AbstractTranslator* found = nullptr;
  if (translator) {
    // A generic generator without a tag entry of its own: what it generates decides.
    auto* generator = static_cast<BaseObject*>(translator->GetElement());
    // The generator was fetched from the translator on the line above, so the translator can go
    // now; it must not be used after this.
    delete translator;
    if (generator) {
      // An existing cache is cheaper than evaluating a clone, so the clone is used only when there
      // is none.
      if (BaseObject* cache = generator->GetCache())
        found = FirstTranslator(tag, cache, true);
      else
        found = FindInEvaluatedClone(tag, generator);
      // If the generated objects give nothing, the generator's direct children are tried. False
      // keeps this search from going down through ordinary objects.
      if (!found) found = FirstTranslator(tag, generator->GetDown(), false);
    }
  }
  // Each child is searched with its own children before the next sibling, so the first match in
  // depth order wins.
  if (!found && walkChildren) found = FirstTranslator(tag, object->GetDown(), true);
  return found;
}

Bool OstrelTag::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (!TagData::Read(node, hf, level)) return false;
  auto* tag = static_cast<BaseTag*>(node);
  // A pose block that cannot be read leaves the pose empty; the settings are still the
  // stored ones and are brought up to date all the same.
  if (level <= kRecordingLevel) {
    // Data this old holds no pose block, so none may be read from the file here. The flag notes
    // that the pose is still to be recorded.
    _recordingPending = true;
  } else if (!_reference.Read(hf)) {
    const BaseObject* object = tag->GetObject();
    LogWarning("The reference pose saved in the Ostrel tag of %s cannot be read; the tag keeps its settings without it",
               object ? StringToStdString(object->GetName()).c_str() : "an object");
  }
  ConvertStoredValues(tag, level);
  // Follows the general conversions, so it works on settings that are already up to date.
  UpgradePointShapeSettings(tag, hf, level);
  return true;
}

// The pose goes directly after the base data, the same order in which Read takes it back. Changing
// what is written here needs a new level and a matching branch in Read.
Bool OstrelTag::Write(const GeListNode* node, HyperFile* hf) const {
  if (!TagData::Write(node, hf)) return false;
  return _reference.Write(hf);
}

Bool OstrelTag::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                       AliasTrans* trans) const {
  if (!TagData::CopyTo(dest, snode, dnode, flags, trans)) return false;
  // The reference pose is a member outside the container, so the base class does not copy it. The
  // entry cache is left out, and the copy builds its own when first asked.
  if (auto* target = dynamic_cast<OstrelTag*>(dest)) _reference.CopyTo(target->_reference);
  return true;
}

EXECUTIONRESULT OstrelTag::Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, Int32, EXECUTIONFLAGS) {
  return EXECUTIONRESULT_OK;
}

// Gives an object tag to objects whose material has a shader connected to the displacement port.
// Objects that already have the tag are left alone, so their own displacement height stays.
void AddDisplacementTags(BaseDocument* doc) {
  if (!doc) return;
  std::vector<BaseObject*> objects;
  CollectDocumentObjects(doc, objects);
  for (BaseObject* object : objects) {
    bool tagged = false;
    bool displaced = false;
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() == kOstrelObjectTagId) tagged = true;
      // Once displacement is found, further texture tags are skipped, but the loop goes on because
      // the object tag may come later in the list.
      if (tag->GetType() != Ttexture || displaced) continue;
      BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial();
      if (!material || !OstrelShaderNetwork::IsOstrelMaterial(material)) continue;
      // The root node returned is owned here and only tested for existence; the unique_ptr frees
      // it at the end of the pass.
      std::unique_ptr<OstrelShaderNode> root(OstrelShaderNetwork::GetRootNode(material, OSTREL_ROOT_PORT_DISPLACEMENT));
      displaced = root != nullptr;
    }
    if (!displaced || tagged) continue;
    // Creating the tag runs its Init, so the defaults are already in the container and the height
    // set next replaces the default one.
    if (BaseTag* created = object->MakeTag(kOstrelObjectTagId))
      created->GetDataInstance()->SetFloat(ParamIds::kPolymeshDispHeight, 100.0);
  }
}
