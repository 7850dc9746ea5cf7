/*
 * Turns an X-Particles emitter into a renderer particle node with optional "xp_*" channels. Init
 * first splits off particles whose group has a group object into child translators, and the group
 * filter then decides which particles this translator counts, indexes and writes.
 * PrepareMotionKeys reads the materials and tag switches, CreateChannels builds the channel list
 * from them, and ReadParticles fills it in one walk per motion key. Counting, indexing and reading
 * must use the same filter, or slots and stored count would disagree. Export keeps the X-Particles
 * material prepared from the first key to the last, since radius, colour and transparency may be
 * sampled from it.
 */
#include "plugin/translators/particles/XPTranslator.h"

#include <algorithm>
#include <set>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_render.h"
#include "c4d_videopost.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/particles/XPGroupTranslator.h"
#include "plugin/translators/particles/XPLibrary.h"
#include "plugin/translators/particles/XPParticleLibrary.h"
#include "plugin/translators/particles/XPTagTranslatorUtil.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/XParticlesChannelNames.h"
#include "plugin/util/ids/XParticlesTagIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

constexpr Int32 kInheritedGroupIdParam = 34020;
constexpr Int32 kEmitterObjectListParam = 10510;
constexpr Int32 kNotGeneratedParam = 10001;
// Generic point switches that get their meaning here: C moves particles by their velocity, B
// allows motion blur for them at all.
constexpr Int32 kVelocityMotionId = POINT_SWITCH_C;
constexpr Int32 kParticleMotionBlurId = POINT_SWITCH_B;
// Host units, used when the radius switch is off; the unit scale still applies, so at a scale of
// 0.01 it becomes 1.0.
constexpr Float kRadiusWithoutExport = 100.0;
// Material changes the dirty test watches: the flag the material reports, and its data, which an
// edit of its parameters raises; with the first alone an edited material never re-exported.
constexpr Int32 kMaterialDirtyFlags = DIRTYFLAGS_CHILDREN | DIRTYFLAGS_DATA;

// Channel ids of the "xp_*" channels besides the built-in roles.
enum : Int32 {
  // These ids share one switch in ReadParticles with the built-in ParticleChannel ids, so they
  // must differ from the ones handled there.
  kAge = 0, kLife = 1, kColor = 2, kMass = 3, kSpeed = 4, kId = 5, kDensity = 6, kSpin = 7, kTransparency = 8,
  kTemperature = 9, kFuel = 10, kFire = 11, kSmoke = 12, kUv = 13, kDistance = 14,
};

// When a channel exists: its switch, or an X-Particles material for the sampled channels.
enum class Condition { kSwitch, kSwitchOrMaterial, kMaterial };

// One optional channel: its id and type, when it exists, and the tag parameter that holds its
// range mode. The type must agree with the cast ReadParticles uses for that id, since values are
// written as raw bytes.
struct ChannelRow {
  Int32 id;
  const char* name;
  uint8_t type;
  Condition condition;
  XPTranslator::Switch switchIndex;
  Int32 rangeId;  // 0: no range mode
  bool needsMajorAbove2;
};

namespace Xp = XParticlesChannelNames;
namespace Xt = XParticlesTagIds;

// Rows that need a major version above 2 must stay at the end, because CreateChannels stops at the
// first one it may not export. The transparency row carries kSwitchCount as its index, which lies
// past the last switch; its condition depends on the material alone, so the index is not used.
constexpr ChannelRow kChannels[] = {
    {ParticleChannel::kVelocity, Xp::kVelocity, OX_TYPE_VECTOR, Condition::kSwitch, XPTranslator::kExportVelocity, Xt::kVelocityMapping, false},
    {kAge, Xp::kAge, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportAge, Xt::kAgeMapping, false},
    {kLife, Xp::kLife, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportLife, Xt::kLifeMapping, false},
    {kColor, Xp::kColor, OX_TYPE_RGB, Condition::kSwitchOrMaterial, XPTranslator::kExportColor, 0, false},
    {kMass, Xp::kMass, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportMass, Xt::kMassMapping, false},
    {kSpeed, Xp::kSpeed, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportSpeed, Xt::kSpeedMapping, false},
    {kId, Xp::kId, OX_TYPE_INT, Condition::kSwitch, XPTranslator::kExportId, 0, false},
    {kDensity, Xp::kDensity, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportDensity, Xt::kDensityMapping, false},
    {kSpin, Xp::kSpin, OX_TYPE_VECTOR, Condition::kSwitch, XPTranslator::kExportSpin, 0, false},
    {kDistance, Xp::kDistance, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportDistance, Xt::kDistanceMapping, false},
    {kTransparency, Xp::kTransparency, OX_TYPE_FLOAT, Condition::kMaterial, XPTranslator::kSwitchCount, 0, false},
    {kTemperature, Xp::kTemperature, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportTemperature, Xt::kTemperatureMapping, true},
    {kFuel, Xp::kFuel, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportFuel, Xt::kFuelMapping, true},
    {kFire, Xp::kFire, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportFire, Xt::kFireMapping, true},
    {kSmoke, Xp::kSmoke, OX_TYPE_FLOAT, Condition::kSwitch, XPTranslator::kExportSmoke, Xt::kSmokeMapping, true},
    {kUv, Xp::kUv, OX_TYPE_VECTOR2, Condition::kSwitch, XPTranslator::kExportUv, 0, true},
};

// Null without a context; callers pass the result on or test it themselves.
BaseDocument* JobDocument(const RenderContext* context) { return context ? context->GetDocument() : nullptr; }

}  // namespace

XPTranslator::XPTranslator(BaseList2D* element, RenderContext* context)
    : XPTranslator("XPTranslator", element, context) {}

// The base is given the plain class name, and a derived class adds its own on top. The sample
// context allocated here belongs to the translator and is freed in the destructor.
XPTranslator::XPTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : AbstractParticleTranslator("XPTranslator", element, context),
      _emitter(static_cast<BaseObject*>(element)),
      _sampleContext(VolumeData::Alloc()) {
  if (std::string(className) != "XPTranslator") AddClassName(className);
  // The initialiser casts before the type is known, so an element that is not an object is dropped
  // here, before the pointer is used.
  if (element && !element->IsInstanceOf(Obase)) _emitter = nullptr;
}

XPTranslator::~XPTranslator() {
  ReleaseVideoPost();
  VolumeData::Free(_sampleContext);
}

TagTranslatorUtil* XPTranslator::GetTagTranslatorUtil() { return GetXPTagTranslatorUtil(); }

// ---- Materials and settings. ----

BaseMaterial* XPTranslator::FindXPMaterial(BaseObject* object) {
  // The first matching texture tag wins. An object carrying both a particle and a gaseous material
  // yields only the one whose tag comes first.
  if (!object) return nullptr;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial();
    if (material && (material->GetType() == kXpMaterialId || material->GetType() == kXpGaseousMaterialId))
      return material;
  }
  return nullptr;
}

Int32 XPTranslator::GroupIdOf(BaseObject* group) {
  // Group numbers start at 1 for the split, so 0 for a null group matches no collected id.
  if (!group) return 0;
  const BaseContainer* data = group->GetDataInstance();
  // The forced id is written only while a copy of the document renders (the scene hook
  // removes it afterwards and on load): absent, it reads -1.
  const Int32 id = data->GetInt32(kXpGroupForcedEmitterId, -1);
  // Only -1 falls back to the inherited id; a forced id of 0 is taken as it is.
  return id == -1 ? data->GetInt32(kInheritedGroupIdParam) : id;
}

void XPTranslator::AssignXPMaterials(BaseObject* object) {
  // Sets the member that suits the material's type and leaves the other alone, so a caller who
  // wants a fresh state must clear both first.
  BaseMaterial* material = FindXPMaterial(object);
  if (!material) return;
  if (material->GetType() == kXpMaterialId)
    _xpMaterial = material;
  else
    _gaseousMaterial = material;
}

void XPTranslator::FindXPMaterials() {
  SetXPMaterials(nullptr, nullptr);
  // An override object stands in for the emitter, so its texture tags take precedence over those
  // of the geometry object.
  AssignXPMaterials(GetOverrideObject() ? GetOverrideObject() : GetGeometryObject());
}

void XPTranslator::ReleaseVideoPost() {
  // Only a video post allocated here is freed; one found in the document is merely forgotten.
  // Clearing both members makes a second call do nothing.
  if (_ownsVideoPost && _videoPost) BaseVideoPost::Free(_videoPost);
  _videoPost = nullptr;
  _ownsVideoPost = false;
}

// Refreshes what the export depends on: materials, the video post used for sampling, and the
// channel switches. The video post is looked up only with a particle material, because nothing
// else samples through it.
void XPTranslator::ReadXPSettings() {
  FindXPMaterials();
  if (_xpMaterial) {
    BaseVideoPost* found = FindVideoPost(kXpVideoPostId, JobDocument(GetRenderContext()));
    if (found) {
      // A post allocated earlier gives way once the document has one of its own. When the same
      // pointer is found again there is nothing to release.
      if (found != _videoPost) ReleaseVideoPost();
      _videoPost = found;
    } else if (!_ownsVideoPost || !_videoPost) {
      // Reached when no post of our own is held: this drops a pointer to a document post that can
      // no longer be found, before a replacement is allocated.
      ReleaseVideoPost();
      // The sampling needs a video post; X-Particles answers without one in the document.
      _videoPost = BaseVideoPost::Alloc(kXpVideoPostId);
      // A failed allocation leaves the pointer null and the ownership flag false, so the next call
      // tries again.
      _ownsVideoPost = _videoPost != nullptr;
    }
  }
  if (BaseTag* tag = GetHostObject(false)) {
    const BaseContainer* settings = tag->GetDataInstance();
    // Switch i is read from kSwitchIds[i], so that array and the Switch enum must keep the same
    // order. A parameter missing from the tag reads as off.
    for (Int32 i = 0; i < kSwitchCount; ++i) _switches[i] = settings->GetBool(XPTagTranslatorUtil::kSwitchIds[i]);
  } else {
    // Without a tag radius and colour are on, as in the tag's defaults; the other switches keep
    // the values they hold.
    _switches[kExportRadius] = true;
    _switches[kExportColor] = true;
  }
  // The tag has no say in these: from here on a particle material, when there is one, supplies
  // radius, colour and transparency.
  _useMaterialRadius = true;
  _useMaterialColor = true;
  _exportTransparency = true;
}

// ---- Enabled state and element changes. ----

bool XPTranslator::IsEnabled() {
  if (!GetElement() || IsElementReplaced()) return false;
  BaseObject* geometry = GetGeometryObject();
  if (!geometry || !IsObjectRenderable(geometry)) return false;
  // An emitter that emits from listed objects hands its particles to them.
  const auto* list = static_cast<const InExcludeData*>(
      geometry->GetDataInstance()->GetCustomDataType(kEmitterObjectListParam, CUSTOMDATATYPE_INEXCLUDE_LIST));
  if (list && list->GetObjectCount() > 0) return false;
  // A disabled points mode switches off the whole emitter, not just a channel.
  return GetPointsMode() != kPointsDisabled;
}

bool XPTranslator::RefreshElement() {
  const bool changed = AbstractParticleTranslator::RefreshElement();
  // The cached emitter and materials belong to the previous element, so both are read again as
  // soon as the base reports a change.
  if (changed) {
    _emitter = static_cast<BaseObject*>(GetElement());
    FindXPMaterials();
  }
  return changed;
}

void XPTranslator::SetOverrideObject(BaseObject* object) {
  // The base call comes first because FindXPMaterials asks GetOverrideObject, which has to answer
  // with the new object by then.
  AbstractParticleTranslator::SetOverrideObject(object);
  _emitter = object;
  FindXPMaterials();
}

void XPTranslator::ClearOverrideObject() {
  AbstractParticleTranslator::ClearOverrideObject();
  // Particles come from the translator's own element again, and the materials must be looked up
  // again to match it.
  _emitter = static_cast<BaseObject*>(GetElement());
  FindXPMaterials();
}

bool XPTranslator::IsVolume() const {
  if (AbstractParticleTranslator::IsVolume()) return true;
  // Looks at the object's tags instead of _gaseousMaterial, so the answer does not depend on the
  // settings having been read. The cast is needed because GetGeometryObject is not const.
  BaseMaterial* material = FindXPMaterial(const_cast<XPTranslator*>(this)->GetGeometryObject());
  return material && material->GetType() == kXpGaseousMaterialId;
}

bool XPTranslator::IsGenerated() const {
  BaseObject* geometry = const_cast<XPTranslator*>(this)->GetGeometryObject();
  if (!geometry) return false;
  BaseTag* tag = geometry->GetTag(kXpNotGeneratedTagId);
  // Without the tag, or with its parameter off, the object counts as generated; only a missing
  // geometry object or the parameter set says otherwise.
  return !(tag && tag->GetDataInstance()->GetBool(kNotGeneratedParam));
}

bool XPTranslator::IsMotionBlurred() {
  if (!AbstractParticleTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetSettingsContainer();
  // The base can veto blur, and the particle switch can veto it too; without a settings container
  // the base's yes stands.
  return !settings || settings->GetBool(kParticleMotionBlurId, false);
}

bool XPTranslator::UsesVelocityBlur() {
  const BaseContainer* settings = GetSettingsContainer();
  return settings && settings->GetBool(kVelocityMotionId);
}

bool XPTranslator::ExportsChannelRanges() {
  BaseTag* tag = GetHostObject(false);
  return tag && tag->GetDataInstance()->GetBool(XParticlesTagIds::kExportMinmax);
}

// ---- Groups. ----

bool XPTranslator::PassesGroupFilter(Int32 group) const {
  // The filter is either one of the two named modes or a group number: with 3, only particles of
  // group 3 pass.
  switch (_groupFilter) {
    case kAllParticles: return true;
    // Particles of a group without a group translator stay with the emitter: rendered by
    // nobody, they left the picture without a word.
    case kUngroupedParticles: return group < 1 || _splitGroups.count(group) == 0;
    default: return group == _groupFilter;
  }
}

// Walks the particles once to collect the distinct group numbers in use, then looks for a group
// object for each. Numbers below 1 mean no group and are left out.
void XPTranslator::CreateGroupTranslators() {
  const XPParticleLibrary library;
  std::set<Int32> ids;
  for (XPParticle* p = library.GetFirstParticle(_emitter); p; p = library.GetNextParticle(p)) {
    const Int32 group = library.GetGroup(p);
    if (group >= 1) ids.insert(group);
  }
  // An emitter without grouped particles keeps this mode, which lets GetParticleCount ask the
  // library instead of walking.
  _groupFilter = kAllParticles;
  if (ids.empty()) return;
  _groupFilter = kUngroupedParticles;
  ObjectArray groups;
  CollectObjectsOfType(groups, kXpGroupId, true, JobDocument(GetRenderContext()));
  for (Int32 id : ids) {
    // When several group objects answer to the same number, the first one collected is used.
    const auto object = std::find_if(groups.begin(), groups.end(), [id](BaseObject* g) { return GroupIdOf(g) == id; });
    if (object == groups.end()) {
      const std::string name = _emitter ? _emitter->GetName().GetUtf8() : std::string();
      RendererLogWarning("%s: X-Particles group %d has no group object; its particles render with the emitter",
                         name.c_str(), static_cast<int>(id));
      continue;
    }
    // Parent, emitter and filter are set before Init, so that it runs with the right particles
    // selected.
    auto* group = new XPGroupTranslator(*object, GetRenderContext());
    group->SetParent(this);
    group->SetEmitter(static_cast<BaseObject*>(GetElement()));
    group->SetGroupFilter(id);
    group->SetRegistered(false);
    group->Init();
    AddLink(group, true);
    _groupTranslators.push_back(group);
    // Entered only once a translator exists. With groups 1 and 2 in use and an object for group 1
    // alone, the set is {1} and the emitter keeps group 2 together with the ungrouped particles.
    _splitGroups.insert(id);
  }
}

void XPTranslator::Init() {
  _groupTranslators.clear();
  // A number left from an earlier split would make the emitter skip particles that no group
  // translator takes.
  _splitGroups.clear();
  if (!GetGeometryObject()) return;
  // The split comes before the base's Init, so anything the base does there already sees the final
  // filter.
  CreateGroupTranslators();
  AbstractParticleTranslator::Init();
}

// ---- Particles. ----

UInt32 XPTranslator::GetParticleCount() {
  if (!_emitter) return 0;
  const XPParticleLibrary library;
  // The library's total is right only when no particle is filtered out; otherwise they are counted
  // one by one with the filter.
  if (_groupFilter == kAllParticles) return static_cast<UInt32>(library.GetParticleCount(_emitter));
  UInt32 count = 0;
  for (XPParticle* p = library.GetFirstParticle(_emitter); p; p = library.GetNextParticle(p))
    if (PassesGroupFilter(library.GetGroup(p))) ++count;
  return count;
}

// Gives each particle that passes the filter a slot in walk order: ids 7, 9 and 12 get 0, 1 and 2.
// ReadParticles uses these slots to find the same particle again at another key. If an id occurs
// twice, the later slot replaces the earlier one.
void XPTranslator::ResetParticleTracking() {
  const XPParticleLibrary library;
  std::map<Int32, UInt32>& map = GetIdIndexMap();
  UInt32 index = 0;
  for (XPParticle* p = library.GetFirstParticle(_emitter); p; p = library.GetNextParticle(p))
    if (PassesGroupFilter(library.GetGroup(p))) map[library.GetId(p)] = index++;
}

void XPTranslator::AddXPChannel(Int32 id, const char* name, uint8_t type, const BaseContainer* settings,
                                Int32 rangeId) {
  auto channel = std::make_unique<ParticleChannel>(id, name, type, false);
  // Without a tag, or for rows whose range id is 0, the channel keeps the range state it was
  // constructed with.
  if (settings && rangeId != 0) channel->SetRange(settings->GetInt32(rangeId), 0.0f, 0.0f);
  GetChannels().push_back(std::move(channel));
}

void XPTranslator::CreateChannels() {
  AbstractParticleTranslator::CreateChannels();
  const Int32 major = XPLibrary::MajorVersionOf(XPLibrary::GetVersionString());
  RenderContext* context = GetRenderContext();
  // Velocity blur cannot work without the velocity channel, so it is switched on even if the tag
  // leaves it off. With a single motion key there is nothing to blur.
  if (context && context->GetMotionKeyCount() > 1 && UsesVelocityBlur()) _switches[kExportVelocity] = true;
  BaseTag* tag = GetHostObject(false);
  const BaseContainer* settings = tag ? tag->GetDataInstance() : nullptr;
  for (const ChannelRow& row : kChannels) {
    // Ends the loop instead of skipping the row, relying on the table's order. Version text
    // "4.0.641" gives 4 and goes on; an empty text gives 0 and stops here.
    if (row.needsMajorAbove2 && major <= 2) break;
    bool wanted = false;
    switch (row.condition) {
      case Condition::kSwitch: wanted = _switches[row.switchIndex]; break;
      // A particle material brings the colour channel with it even when the colour switch is off.
      case Condition::kSwitchOrMaterial: wanted = _switches[row.switchIndex] || _xpMaterial; break;
      case Condition::kMaterial: wanted = _xpMaterial != nullptr; break;
    }
    if (wanted) AddXPChannel(row.id, row.name, row.type, settings, row.rangeId);
  }
}

// Walks the emitter once and writes each particle's values into its slot of each channel for this
// motion key. Radius and position are fetched up front because several channels and the material
// sampling need them.
void XPTranslator::ReadParticles(ChannelList& channels, Int32 key) {
  if (channels.empty() || !_emitter) return;
  RenderContext* context = GetRenderContext();
  VideoPostStruct* call = context ? context->GetRenderCall() : nullptr;
  // A running render call's volume data is preferred; the translator's own context serves when
  // there is no call.
  VolumeData* sampleContext = call && call->vd ? call->vd : _sampleContext;
  RadiusVariation variation;
  variation.Read(GetSettingsContainer());
  // Decides whether colours sampled from the material still need converting. That is so only in
  // interactive rendering with an X-Particles version that delivers them unconverted.
  const bool legacyColor = context && context->GetRenderKind() == RenderContext::kIpr &&
                           XPLibrary::IsLegacyColorVersion(XPLibrary::ParseVersion(XPLibrary::GetVersionString()));
  const Float scale = context ? context->GetUnitScale() : 1.0;
  const Int32 conversion = GetProfileConversionMode();
  const auto toRendering = [&](const Vector& color) {
    return context ? context->GetColorManager().ConvertVector(color, conversion, true) : color;
  };
  BaseMaterial* material = _xpMaterial;
  const XPParticleLibrary library;
  const std::map<Int32, UInt32>& map = GetIdIndexMap();
  const UInt32 count = GetStoredParticleCount();
  UInt32 kept = 0;
  for (XPParticle* p = library.GetFirstParticle(_emitter); p; p = library.GetNextParticle(p)) {
    if (!PassesGroupFilter(library.GetGroup(p))) continue;
    const Int32 id = library.GetId(p);
    // The walk position is the slot only while the id map is empty. It advances for each particle
    // that passes the filter, even one skipped below.
    UInt32 index = kept++;
    if (!map.empty()) {
      // The map keeps slots steady between keys. If ids 7, 9 and 12 hold slots 0, 1 and 2 and 7
      // has died, 9 comes first in the walk but still goes to slot 1. A particle that is not in
      // the map has no slot and is skipped.
      const auto it = map.find(id);
      if (it == map.end()) continue;
      index = it->second;
    }
    // Storage was sized beforehand, so particles beyond that size are dropped; the test precedes
    // MarkParticleSeen, which takes the slot number.
    if (index >= count) continue;
    MarkParticleSeen(index, key);
    const Vector position = library.GetPosition(p);
    // The particle's radius in host units, before the variation.
    Float radius = material && _useMaterialRadius
                       ? library.SampleMaterialRadius(material, p, position, sampleContext, _videoPost)
                       : library.GetRadius(p);
    // Replaces the sampled radius as well, and so affects both the radius and the matrix channel.
    if (!_switches[kExportRadius]) radius = kRadiusWithoutExport;
    for (auto& channel : channels) {
      // Channels can differ in size, so the slot is tested against each one before its raw memory
      // is touched.
      if (!channel->HasData() || index >= channel->count) continue;
      std::byte* out = channel->Element(index);
      switch (channel->id) {
        case ParticleChannel::kPosition:
          ConvertVectorToOx(position, *reinterpret_cast<OtVector*>(out), true, scale);
          break;
        case ParticleChannel::kRadius:
          // The seed is the particle's id and not its slot, so its variation does not depend on
          // where it comes in the walk.
          variation.Reseed(id);
          *reinterpret_cast<float*>(out) = static_cast<float>(variation.Apply(radius) * scale);
          break;
        case ParticleChannel::kMatrix: {
          // The axes carry the size, here without the radius variation, while the offset stays as
          // the library gives it. Radius 5 at unit scale 0.1 multiplies the axes by 0.5.
          const Float size = radius * scale;
          Matrix m = library.GetMatrix(p);
          if (size != 1.0) {
            m.v1 *= size;
            m.v2 *= size;
            m.v3 *= size;
          }
          *reinterpret_cast<Matrix*>(out) = m;
          break;
        }
        case ParticleChannel::kVelocity:
          ConvertVectorToOx(library.GetVelocity(p), *reinterpret_cast<OtVector*>(out), true, scale);
          break;
        // The built-in id and the "xp" id channel hold the same integer.
        case ParticleChannel::kParticleId:
        case kId: *reinterpret_cast<int32_t*>(out) = id; break;
        case kColor: {
          Vector color;
          if (material && _useMaterialColor) {
            // Sampling gets the particle's own radius, not the local one, which may already come
            // from the material or be the fixed 100.
            color = library.SampleMaterialColor(material, p, position, sampleContext, _videoPost, library.GetRadius(p));
            if (legacyColor) color = toRendering(color);
          } else {
            // The particle's own colour is converted in each render kind, unlike the sampled one.
            color = toRendering(library.GetColor(p));
          }
          *reinterpret_cast<OtRGB*>(out) =
              OtRGB{static_cast<float>(color.x), static_cast<float>(color.y), static_cast<float>(color.z)};
          break;
        }
        case kSpin: {
          // The vector means something only in state 1; otherwise zero is written, so the slot
          // does not keep an old value. The scale is 1.0 because spin is not a length.
          const Vector spin = library.GetSpinState(p) == 1 ? library.GetSpin(p) : Vector();
          ConvertVectorToOx(spin, *reinterpret_cast<OtVector*>(out), false, 1.0);
          break;
        }
        case kTransparency:
          *reinterpret_cast<float*>(out) = static_cast<float>(
              material && _exportTransparency
                  ? library.SampleMaterialTransparency(material, p, position, sampleContext, _videoPost,
                                                       library.GetRadius(p))
                  : 0.0);
          break;
        case kUv: {
          // V is flipped, so 0.25 is written as 0.75; the third component is dropped.
          const Vector uv = library.GetUV(p);
          *reinterpret_cast<OtVector2*>(out) = OtVector2{static_cast<float>(uv.x), static_cast<float>(1.0 - uv.y)};
          break;
        }
        case kAge: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetAge(p)); break;
        case kLife: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetLife(p)); break;
        case kMass: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetMass(p)); break;
        case kSpeed: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetSpeed(p)); break;
        case kDensity: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetDensity(p)); break;
        case kTemperature: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetTemperature(p)); break;
        case kFuel: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetFuel(p)); break;
        case kFire: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetFire(p)); break;
        case kSmoke: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetSmoke(p)); break;
        case kDistance: *reinterpret_cast<float*>(out) = static_cast<float>(library.GetDistance(p)); break;
        // A channel with an id not listed here is left as it is.
        default: break;
      }
    }
  }
}

// ---- Export. ----

void XPTranslator::PrepareMotionKeys(Int32 keyCount) {
  if (!GetGeometryObject()) return;
  // Comes before the base call so that the base works with the current materials and switches.
  ReadXPSettings();
  AbstractParticleTranslator::PrepareMotionKeys(keyCount);
}

void XPTranslator::Export(Int32 key) {
  ProfileScope scope("virtual void XPTranslator::Export(int)", GetNode());
  RenderContext* context = GetRenderContext();
  // Preparation happens once, at the first key, and lasts until the last key below.
  if (key == 0 && _xpMaterial) {
    // The material's sampling answers only for a material prepared for this document.
    // A material left prepared by an interrupted export is released when it is still this one
    // (another may have been freed meanwhile): the host pairs each preparation with a release,
    // and one left unpaired holds its resources for the rest of the session.
    if (_preparedMaterial == _xpMaterial) _xpMaterial->FreeRender();
    InitRenderStruct irs;
    irs.doc = JobDocument(context);
    if (irs.doc) irs.time = irs.doc->GetTime();
    // A failed preparation leaves null here, so the last key does not release a material that was
    // not prepared.
    _preparedMaterial = _xpMaterial->InitRender(irs) == INITRENDERRESULT_OK ? _xpMaterial : nullptr;
  }
  // Runs between preparing and releasing the material, so sampling done in here finds it ready.
  AbstractParticleTranslator::Export(key);
  OtNode* node = GetNode();
  // A step size of 0 would leave the gaseous volume without a usable step, so 0.1 is filled in; a
  // value already set is kept.
  if (key == 0 && node && _gaseousMaterial && OxNodeGetFlt(node, OtString(ParamNames::kStepSize)) == 0.0f)
    OxNodeSetFlt(node, OtString(ParamNames::kStepSize), 0.1f);
  // Three motion keys give 2. With no context or no keys it is 0, so the material is prepared and
  // released in the same call.
  const Int32 lastKey = (context ? std::max<Int32>(context->GetMotionKeyCount(), 1) : 1) - 1;
  if (key == lastKey && _preparedMaterial) {
    _preparedMaterial->FreeRender();
    _preparedMaterial = nullptr;
  }
}

OtNode* XPTranslator::AssignDefaultShader() {
  // The surface shader built below is for points; volumes take the base's choice.
  if (IsVolume()) return AbstractParticleTranslator::AssignDefaultShader();
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  static const OtString kColorName("default_xparticles_color");
  static const OtString kShaderName("default_xparticles");
  // Both nodes are looked up by fixed names before being created, so emitters in the same universe
  // share one pair instead of each adding their own.
  OtNode* color = OxNodeLookUpByName(universe, kColorName);
  if (!color) color = OxNode(universe, OtString(EntryNames::kUserDataRgb), kColorName);
  if (color) OxNodeSetStr(color, OtString(ParamNames::kAttribute), OtString(XParticlesChannelNames::kColor));
  OtNode* shader = OxNodeLookUpByName(universe, kShaderName);
  if (!shader) shader = OxNode(universe, OtString(EntryNames::kStandardSurface), kShaderName);
  // Colours the surface from the "xp_color" user data; linked only when both nodes exist.
  if (shader && color) OxNodeLink(color, OtString(ParamNames::kBaseColor), shader);
  return shader;
}

// ---- Dirty state. ----

void XPTranslator::ReadDirtyChecksums() {
  // The material may have been swapped since the last check, so it is found again before its
  // checksum is read. No material counts as 0.
  FindXPMaterials();
  _materialDirty = _xpMaterial ? static_cast<Int32>(_xpMaterial->GetDirty(kMaterialDirtyFlags)) : 0;
  AbstractParticleTranslator::ReadDirtyChecksums();
}

void XPTranslator::ComputeDirtyFlags() {
  AbstractParticleTranslator::ComputeDirtyFlags();
  // The flags can be negative. ORing a bit into -1 would change nothing, as it has all bits set
  // already, so negative values are raised to 0 first.
  if (_materialDirty != _materialDirtySnapshot) SetDirtyFlags(std::max<Int32>(GetDirtyFlags(), 0) | kDirtyCache);
}

void XPTranslator::StoreDirtySnapshot() {
  // From now on the current checksum counts as exported, and only a different one marks the cache
  // dirty again.
  _materialDirtySnapshot = _materialDirty;
  AbstractParticleTranslator::StoreDirtySnapshot();
}
