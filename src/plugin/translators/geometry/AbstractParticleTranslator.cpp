/*
 * Turns a host object's particles into one points node or into instances of shapes, and hands the
 * work on when the mode is kRenderCache. Particle values travel in channels: PrepareMotionKeys
 * creates them and declares the node's arrays, then Export has ReadParticles fill them for each
 * motion key and writes them out. Init has to come first, because it stores the render mode that
 * the channel set depends on. The lifetimes gathered while the keys are read are used after the
 * last key, to complete particles that some keys lack. Settings come from a tag on or above the
 * object, else from the object itself.
 */
#include "plugin/translators/geometry/AbstractParticleTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

constexpr Int32 kVolumeStepSizeId = POINT_STEP_SIZE;     // > 0: render the points as a volume
constexpr Int32 kVelocityUnitId = POINT_MODE_B;          // 0 per frame, else per second
constexpr Int32 kVelocityScaleId = POINT_FACTOR_B;
// The matrix bit belongs here because ComputeDirtyFlags reports a change of time with it: new time
// means new particles, so rewriting "matrix" alone would leave the point arrays stale.
constexpr Int32 kUpdateRecreateMask = kDirtyMatrix | kDirtyCache | kGeometryDirtyMainShading;

// A time with denominator 0 has no value in seconds and counts as 0.
Float64 SecondsOf(const BaseTime& time) { return time.GetDenominator() != 0.0 ? time.Get() : 0.0; }

// The result points into `storage`, so it is valid only while the caller keeps that string alive
// and unchanged. A null object gives an empty name.
const char* ObjectName(BaseObject* object, std::string& storage) {
  storage = object ? object->GetName().GetUtf8() : std::string();
  return storage.c_str();
}

// The channels every render mode reads: the points (points mode) or the particles' matrices
// (instances and caches), and the radii.
void AppendBuiltInChannels(std::vector<std::unique_ptr<ParticleChannel>>& channels, bool points) {
  // The order is relied on: GetBoundingBox takes entry 0 as the points or matrices and entry 1 as
  // the radii.
  if (points)
    channels.push_back(std::make_unique<ParticleChannel>(ParticleChannel::kPosition, "points", OX_TYPE_VECTOR, true));
  else
    channels.push_back(std::make_unique<ParticleChannel>(ParticleChannel::kMatrix, "", DTYPE_MATRIX, true));
  channels.push_back(std::make_unique<ParticleChannel>(ParticleChannel::kRadius, "radius", OX_TYPE_FLOAT, true));
}

// Writes `count` elements of a channel into the node's array from element `base` on.
void WriteChannel(OtArray* array, const ParticleChannel& channel, UInt32 base) {
  const UInt32 count = channel.count;
  const std::size_t size = channel.ElementSize();
  if (count == 0 || size == 0) return;
  // The total spans all keys. With 100 elements and 2 keys it is 200, so key 1 (base 100, count
  // 100) just fits and a base of 200 writes nothing.
  const uint32_t total = OxArrayGetNumElements(array) * OxArrayGetNumKeys(array);
  if (base + count > total) return;
  // The array's own layout matches the channel's for every type but host matrices: copy in
  // bulk, element by element otherwise.
  if (channel.type != DTYPE_MATRIX && OxArrayGetType(array) == channel.type &&
      OxArrayGetDataSize(array) == static_cast<std::size_t>(total) * size) {
    auto* bytes = static_cast<std::byte*>(OxArrayMap(array));
    // A channel bound to this very key of the array already wrote its values there.
    if (bytes && bytes + size * base != channel.data) std::memcpy(bytes + size * base, channel.data, size * count);
    OxArrayUnmap(array);
    return;
  }
  // Reached when the array's type or packed size differs from the channel's. The setter is picked
  // by the channel's type, and a type without a case ends the copy at its first element.
  for (UInt32 i = 0; i < count; ++i) {
    const std::byte* e = channel.Element(i);
    const uint32_t at = base + i;
    switch (channel.type) {
      case OX_TYPE_INT: OxArraySetInt(array, at, *reinterpret_cast<const int32_t*>(e)); break;
      case OX_TYPE_BOOLEAN: OxArraySetBool(array, at, *reinterpret_cast<const bool*>(e)); break;
      case OX_TYPE_FLOAT: OxArraySetFlt(array, at, *reinterpret_cast<const float*>(e)); break;
      case OX_TYPE_RGB: OxArraySetRGB(array, at, *reinterpret_cast<const OtRGB*>(e)); break;
      case OX_TYPE_RGBA: OxArraySetRGBA(array, at, *reinterpret_cast<const OtRGBA*>(e)); break;
      case OX_TYPE_VECTOR: OxArraySetVec(array, at, *reinterpret_cast<const OtVector*>(e)); break;
      case OX_TYPE_VECTOR2: OxArraySetVec2(array, at, *reinterpret_cast<const OtVector2*>(e)); break;
      case OX_TYPE_STRING: OxArraySetStr(array, at, *reinterpret_cast<const OtString*>(e)); break;
      case OX_TYPE_MATRIX: OxArraySetMtx(array, at, *reinterpret_cast<const OtMatrix*>(e)); break;
      default: return;
    }
  }
}

// Copies element `from` of the array onto element `to` (same type).
void CopyArrayElement(OtArray* array, uint8_t type, uint32_t from, uint32_t to) {
  // Both indices count through all keys, so an element can be copied from one key to another.
  // Types without a case are left as they are.
  switch (type) {
    case OX_TYPE_INT: OxArraySetInt(array, to, OxArrayGetInt(array, from)); break;
    case OX_TYPE_BOOLEAN: OxArraySetBool(array, to, OxArrayGetBool(array, from)); break;
    case OX_TYPE_FLOAT: OxArraySetFlt(array, to, OxArrayGetFlt(array, from)); break;
    case OX_TYPE_RGB: OxArraySetRGB(array, to, OxArrayGetRGB(array, from)); break;
    case OX_TYPE_RGBA: OxArraySetRGBA(array, to, OxArrayGetRGBA(array, from)); break;
    case OX_TYPE_VECTOR: OxArraySetVec(array, to, OxArrayGetVec(array, from)); break;
    case OX_TYPE_VECTOR2: OxArraySetVec2(array, to, OxArrayGetVec2(array, from)); break;
    case OX_TYPE_STRING: OxArraySetStr(array, to, OxArrayGetStr(array, from)); break;
    case OX_TYPE_MATRIX: OxArraySetMtx(array, to, OxArrayGetMtx(array, from)); break;
    default: break;
  }
}

}  // namespace

// The base gets this family's own name and the subclass's name is added after it, so the
// translator can be known by either.
AbstractParticleTranslator::AbstractParticleTranslator(const char* className, BaseList2D* element,
                                                       RenderContext* context)
    : AbstractGeometryTranslator("AbstractParticleTranslator", element, context),
      _instancer(std::make_unique<OstrelInstancer>(this)) {
  AddClassName(className);
}

AbstractParticleTranslator::~AbstractParticleTranslator() {
  // Noted before the list is emptied, since the refresh below is needed only when clones were
  // really freed.
  const bool hadClones = !_ownedClones.empty();
  for (auto it = _ownedClones.rbegin(); it != _ownedClones.rend(); ++it) BaseObject::Free(*it);
  _ownedClones.clear();
  if (hadClones) {
    RefreshElement();
    for (AbstractTranslator* linked : GetLinkedTranslators()) RefreshLinkedTree(linked);
  }
  _shapes.clear();
  // The instancer's node stays with the universe unless this is a scene update.
  RenderContext* context = GetRenderContext();
  if (_instancer) _instancer->Reset(context && context->IsSceneUpdate());
  _particleShapes.clear();
  _instancer.reset();
  ClearChannels();
}

// ---- Settings. ----

BaseContainer* AbstractParticleTranslator::GetSettingsContainer() {
  // The override object is ignored here. Without a tag the object's own container answers, which
  // need not hold the particle settings, so every reader passes a default. Null is returned only
  // without a geometry object.
  if (BaseTag* tag = GetHostObject(false)) return tag->GetDataInstance();
  BaseObject* object = GetGeometryObject();
  return object ? object->GetDataInstance() : nullptr;
}

BaseList2D* AbstractParticleTranslator::GetSettingsObject() {
  BaseObject* object = GetGeometryObject();
  if (!object) return nullptr;
  // Narrower than GetSettingsContainer: a tag on the generator or on a parent is not considered,
  // and the object itself is returned instead.
  if (BaseTag* tag = object->GetTag(kOstrelObjectTagId)) return tag;
  return object;
}

Int32 AbstractParticleTranslator::GetShapeMode() {
  const BaseContainer* settings = GetSettingsContainer();
  return settings ? settings->GetInt32(POINT_SHAPE_PICK_MODE, 0) : 0;
}

Int32 AbstractParticleTranslator::GetShapeSeed() {
  const BaseContainer* settings = GetSettingsContainer();
  // A container without a stored seed gives 0, while having no container at all gives 1.
  return settings ? settings->GetInt32(POINT_SHAPE_SEED, 0) : 1;
}

Int32 AbstractParticleTranslator::GetDefaultPointsMode() {
  // Child shapes become the default only if they are allowed and the object has at least one
  // child; every other case gives mode 1.
  if (!CanUseChildShapes()) return 1;
  BaseObject* object = GetGeometryObject();
  return object && object->GetDown() ? kPointsChildShapes : 1;
}

Int32 AbstractParticleTranslator::GetPointsMode() {
  const BaseContainer* settings = GetSettingsContainer();
  // -1 marks a missing value, so a stored -1 also falls back to the default, which depends on the
  // object's children and can change when they do.
  const Int32 mode = settings ? settings->GetInt32(POINT_SHAPE, -1) : -1;
  return mode != -1 ? mode : GetDefaultPointsMode();
}

Int32 AbstractParticleTranslator::GetRenderMode() {
  const Int32 points = GetPointsMode();
  // Every mode but the two shape modes counts as points, kPointsDisabled included; IsEnabled is
  // what keeps that one from being exported. kRenderCache is not among the answers given here.
  return points == kPointsShapeList || points == kPointsChildShapes ? kRenderInstances : kRenderPoints;
}

bool AbstractParticleTranslator::IsEnabled() {
  BaseObject* object = GetGeometryObject();
  if (object && !IsObjectRenderable(object)) return false;
  if (!AbstractTranslator::IsEnabled()) return false;
  return GetPointsMode() != kPointsDisabled;
}

Int32 AbstractParticleTranslator::GetObjectKind() const {
  // The getters used below are not const although they only look settings up, hence the cast.
  auto* self = const_cast<AbstractParticleTranslator*>(this);
  if (!self->GetGeometryObject()) return kObjectKindOther;
  if (self->GetRenderMode() == kRenderInstances) return kObjectKindLight;
  return AbstractGeometryTranslator::GetObjectKind();
}

bool AbstractParticleTranslator::IsVolume() const {
  auto* self = const_cast<AbstractParticleTranslator*>(this);
  // Instances are no volume whatever the step size says. In the other modes a missing or zero step
  // size means surfaces.
  if (self->GetRenderMode() == kRenderInstances) return false;
  const BaseContainer* settings = self->GetSettingsContainer();
  return settings && settings->GetFloat(kVolumeStepSizeId, 0.0) > 0.0;
}

BaseTag* AbstractParticleTranslator::GetHostObject(bool useOverride) {
  // Tags are searched from near to far: the object's own, then that of its direct cache parent,
  // then those of its ancestors. The first match wins, so a tag on the object hides all others.
  BaseObject* object = useOverride && GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  if (!object) return nullptr;
  if (BaseTag* tag = object->GetTag(kOstrelObjectTagId)) return tag;
  if (BaseObject* generator = object->GetCacheParent())
    if (BaseTag* tag = generator->GetTag(kOstrelObjectTagId)) return tag;
  // A tag above that chose the points entry (a group's, say) gives its values to the
  // particles below it; a tag above for every entry does not.
  const Int32 points = ParamIdHash(GetNodeEntryName());
  // The nearest parent wins. All tags of a parent are walked, because it may carry several of this
  // type and only one that chose this entry may answer.
  for (BaseObject* parent = GetParentObject(object); parent; parent = GetParentObject(parent))
    for (BaseTag* tag = parent->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetType() == kOstrelObjectTagId && tag->GetDataInstance()->GetInt32(OSTREL_TAG_ENTRY) == points)
        return tag;
  return nullptr;
}

BaseObject* AbstractParticleTranslator::GetSourceObject() {
  return GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
}

// ---- Channels. ----

void AbstractParticleTranslator::CreateChannels() { AppendBuiltInChannels(_channels, _renderMode == kRenderPoints); }

void AbstractParticleTranslator::ClearChannels() { _channels.clear(); }

ParticleChannel* AbstractParticleTranslator::FindChannel(Int32 id) const {
  ParticleChannel* found = nullptr;
  // The loop does not stop at a match, so the last channel with the id wins. The scan in
  // PrepareMotionKeys also keeps the last one, so the copies made there and the channels found
  // here belong together.
  for (const auto& channel : _channels)
    if (channel->id == id) found = channel.get();
  return found;
}

void AbstractParticleTranslator::ApplyChannelRanges(bool reportBounds) {
  // Channels in kRangeReport mode are handled only when their bounds are going to be exported; the
  // other modes are applied on each call.
  for (auto& channel : _channels)
    if (reportBounds || channel->rangeMode != ParticleChannel::kRangeReport) channel->ApplyRange();
}

std::unique_ptr<ParticleChannel> AbstractParticleTranslator::ReadIdChannel() {
  // Relies on _particleCount, so PrepareMotionKeys or GetBoundingBox must have set it. No ids or
  // no particles gives null; otherwise the caller owns the channel returned.
  if (!HasParticleIds() || _particleCount == 0) return nullptr;
  ChannelList temporary;
  temporary.push_back(std::make_unique<ParticleChannel>(ParticleChannel::kParticleId, "id", OX_TYPE_INT, false));
  temporary.back()->Resize(_particleCount);
  ReadKeyZeroAside(temporary);
  return std::move(temporary.back());
}

void AbstractParticleTranslator::ReadKeyZeroAside(ChannelList& channels) {
  // Reading key 0 again must not change what the export has recorded of lifetimes.
  std::vector<Lifetime> saved = std::move(_lifetimes);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly. With an empty list
  // MarkParticleSeen returns at once, and the extra read records nothing.
  _lifetimes.clear();
  ReadParticles(channels, 0);
  _lifetimes = std::move(saved);
}

void AbstractParticleTranslator::DeclareChannelArray(ParticleChannel& channel, UInt32 count, Int32 keys) {
  OtNode* node = GetNode();
  if (!node || channel.name.empty()) return;
  // Memory is left uncleared only when the reader promises to clear what it does not write;
  // otherwise skipped particles would show leftover values.
  OtArray* array = _uncleared ? OxArrayAllocate(count, static_cast<uint8_t>(keys), channel.type)
                              : CreateZeroedOxArray(count, static_cast<uint8_t>(keys), channel.type);
  // Channels that are not built in have no parameter on the node yet, so they must be declared
  // before the array is set.
  if (!channel.builtIn) OxNodeDeclare(node, channel.name, channel.uniformDeclaration.c_str());
  OxNodeSetArray(node, channel.name, array);
}

void AbstractParticleTranslator::MarkParticleSeen(UInt32 index, Int32 key) {
  // Key -1 (the read at the current time) is no motion key.
  if (key < 0 || _lifetimes.empty() || index >= _lifetimes.size()) return;
  Lifetime& life = _lifetimes[index];
  // The pair is a half-open range: first key seen, and one past the last key seen. A particle read
  // in keys 1 and 2 of 4 ends up as (1, 3). Keys have to arrive in rising order, because the end
  // is simply overwritten.
  if (life.first == -1) life.first = key;
  life.second = key + 1;
}

// ---- Set-up. ----

void AbstractParticleTranslator::Init() {
  AbstractGeometryTranslator::Init();
  // A disabled translator stops before any shape or cache translators are set up for it.
  if (!IsEnabled()) return;
  const Int32 mode = GetRenderMode();
  // The instancing and cache paths ask for the stored mode while they set up.
  _renderMode = mode;
  if (mode == kRenderInstances || mode == kRenderCache) {
    // An existing name is kept, so setting up again does not rename the node. The short name is
    // the full one without its first character.
    if (_nodeName.empty()) {
      _nodeName = DefaultNodeName();
      _shortNodeName = _nodeName.empty() ? std::string() : _nodeName.substr(1);
    }
    if (mode == kRenderInstances)
      PrepareInstances();
    else
      CreateCacheTranslators();
  } else {
    // Drops a name left from an instances or cache set-up when the mode has changed to points.
    _nodeName.clear();
  }
}

void AbstractParticleTranslator::EnsureNode() {
  switch (GetRenderMode()) {
    case kRenderPoints:
      // Other update bits keep the present node and its arrays.
      if (GetUpdateFlags() & kUpdateRecreateMask) RecreateNode();
      break;
    case kRenderInstances:
      // The instancer's node stands for the particles in this mode, so the translator's own node
      // is disconnected.
      _instancer->CreateNode();
      DisconnectNode();
      break;
    case kRenderCache: DisconnectNode(); break;
    default: break;
  }
}

void AbstractParticleTranslator::PrepareMotionKeys(Int32 keyCount) {
  const UInt32 count = GetParticleCount();
  _particleCount = count;
  if (GetRenderMode() == kRenderInstances) _instancer->SetMotionKeyCount(keyCount);
  // Channels are rebuilt for each export, as the render mode and the count may differ from the
  // last one. CreateChannels goes by the _renderMode that Init stored.
  ClearChannels();
  CreateChannels();
  // Points of one key are read straight into the node's arrays (ExportPointChannels): no
  // buffers of their own. Every other rendering, and the current-time read of several keys,
  // needs them now.
  const bool direct = keyCount <= 1 && GetRenderMode() == kRenderPoints;
  for (auto& channel : _channels) {
    if (direct)
      channel->SetCount(count);
    else
      channel->Resize(count);
  }
  // Key -1 reads the particles at the current time. It has to come before the copies below, which
  // take their positions and velocities from this read.
  if (keyCount > 1) ReadParticles(_channels, -1);
  // Cleared even for a single key, so copies of an earlier export cannot move the particles of
  // this one.
  _positionCopy.reset();
  _matrixCopy.reset();
  _velocityCopy.reset();
  _angularVelocityCopy.reset();
  if (keyCount >= 2) {
    if (UsesVelocityBlur()) {
      ParticleChannel* position = nullptr;
      ParticleChannel* matrix = nullptr;
      ParticleChannel* velocity = nullptr;
      ParticleChannel* angular = nullptr;
      for (auto& channel : _channels) {
        const std::string name = channel->name.c_str();
        if (channel->id == ParticleChannel::kPosition) position = channel.get();
        if (channel->id == ParticleChannel::kMatrix) matrix = channel.get();
        // A channel counts as the velocity by its id or by one of three exact spellings, which
        // lets a user's own channel drive the blur.
        if (channel->id == ParticleChannel::kVelocity || name == "velocity" || name == "Velocity" || name == "vel")
          velocity = channel.get();
        if (channel->id == ParticleChannel::kAngularVelocity || name == "angularvelocity") angular = channel.get();
      }
      std::string storage;
      const char* objectName = ObjectName(GetGeometryObject(), storage);
      if (!position && !matrix) RendererLogWarning("Could not find position channel in %s", objectName);
      if (!velocity)
        RendererLogWarning(
            "Could not find velocity channel in %s. Velocity channels must be named as 'velocity' or 'Velocity'.",
            objectName);
      // Without both a velocity and a position or matrix no copies are made; ApplyVelocity then
      // returns early and the keys keep the values read for them.
      if (velocity && (position || matrix)) {
        if (position) _positionCopy = position->Clone();
        if (matrix) _matrixCopy = matrix->Clone();
        _velocityCopy = velocity->Clone();
        if (angular) _angularVelocityCopy = angular->Clone();
      }
    }
    // -1 means not seen in any key yet; MarkParticleSeen fills the pairs in while the keys are
    // read.
    if (_trackLifetimes) _lifetimes.assign(count, Lifetime(-1, -1));
    _idToIndex.clear();
    ResetParticleTracking();
  }
  OtNode* node = GetNode();
  // Everything above also serves renderings that have no points node of their own, so the channels
  // are ready even when this returns.
  if (!node || !GetGeometryObject()) return;
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  // The arrays store the number of keys in one byte: 0 becomes 1, and 300 would become 255 instead
  // of wrapping to 44.
  const uint8_t keys = static_cast<uint8_t>(std::clamp<Int32>(keyCount, 1, 255));
  _freshArrays = true;
  // A single key read straight into the arrays by a reader that clears what it leaves out
  // writes every value once: the arrays are not cleared beforehand.
  _uncleared = direct && ClearsUnwrittenValues();
  for (auto& channel : _channels) DeclareChannelArray(*channel, count, keys);
}

// ---- Export. ----

void AbstractParticleTranslator::Export(Int32 key) {
  // Particles not written in this key keep radius 0 (channels bound to a node array are
  // cleared when they are bound).
  for (auto& channel : _channels)
    if (channel->id == ParticleChannel::kRadius) channel->Zero();
  RenderContext* context = GetRenderContext();
  // With 3 motion keys the last is 2; without a context there is one key, 0. Missing keys are
  // filled only then, because a lifetime is not known before every key has been read.
  const Int32 lastKey = (context ? std::max<Int32>(context->GetMotionKeyCount(), 1) : 1) - 1;
  switch (GetRenderMode()) {
    case kRenderInstances:
      ExportInstances(key);
      if (key == lastKey) FillMissingKeys();
      return;
    case kRenderCache: ExportCacheObjects(key); return;
    case kRenderPoints: break;
    default: return;
  }
  OtNode* node = GetNode();
  if (!node || !GetGeometryObject()) return;
  AbstractGeometryTranslator::Export(key);
  ExportPointChannels(key);
  if (key == lastKey) FillMissingKeys();
  if (key == 0) OxNodeSetInt(node, OtString(ParamNames::kMode), GetPointsMode());
}

void AbstractParticleTranslator::BindChannelsToNode(Int32 key) {
  OtNode* node = GetNode();
  RenderContext* context = GetRenderContext();
  // With several keys a particle missing from a key keeps the values of the key before (the
  // channel's own buffer), which the completion of lifetimes relies on.
  const bool direct = !context || context->GetMotionKeyCount() <= 1;
  for (auto& channel : _channels) {
    OtArray* array = channel->name.empty() || !node ? nullptr : OxNodeGetArray(node, channel->name);
    const std::size_t size = channel->ElementSize();
    // Writing straight into the array needs the same type and count and no padding: 1000 floats of
    // 4 bytes in one key must take exactly 4000 bytes. If one test fails, the channel uses its own
    // buffer and WriteChannel copies it later.
    const bool fits = direct && array && size > 0 && channel->type != DTYPE_MATRIX &&
                      OxArrayGetType(array) == channel->type && OxArrayGetNumElements(array) == channel->count &&
                      key >= 0 && key < OxArrayGetNumKeys(array) &&
                      OxArrayGetDataSize(array) == size * channel->count * OxArrayGetNumKeys(array);
    if (!fits) {
      // In the direct case PrepareMotionKeys gave the channel a count but no memory, so a buffer
      // is needed before the read. A channel still bound elsewhere gets its own as well.
      if (!channel->HasData() || channel->IsBound()) channel->Resize(channel->count);
      continue;
    }
    auto* bytes = static_cast<std::byte*>(OxArrayMap(array));
    channel->Bind(bytes + size * channel->count * static_cast<std::size_t>(key));
    // Arrays made by PrepareMotionKeys start zeroed, or unwritten for a reader that clears
    // what it leaves out; a key written before keeps its values but the radius.
    channel->unwritten = _freshArrays && _uncleared;
    // An array that was exported before still holds the old radii, and a particle that is gone now
    // would stay visible with them.
    if (channel->id == ParticleChannel::kRadius && !_freshArrays) channel->Zero();
    // The array stays mapped while the channel points into it; UnbindChannels unmaps it.
    _mappedArrays.push_back(array);
  }
}

void AbstractParticleTranslator::UnbindChannels() {
  for (auto& channel : _channels) {
    channel->unwritten = false;
    // The pointer into the array is given up before the array is unmapped below, as it must not be
    // used after that.
    if (channel->IsBound()) channel->SetCount(channel->count);
  }
  for (OtArray* array : _mappedArrays) OxArrayUnmap(array);
  _mappedArrays.clear();
}

void AbstractParticleTranslator::ExportPointChannels(Int32 key) {
  // The channels write straight into this key of the node's arrays while the key is read.
  BindChannelsToNode(key);
  // Both flags describe arrays nobody has written yet, so they are dropped once the binding has
  // read them. The next export into the same arrays then clears the radii.
  _freshArrays = false;
  _uncleared = false;
  ReadParticles(_channels, key);
  // Bounds are constants of the node and not motion values, so they come from key 0 alone.
  const bool ranges = key == 0 && ExportsChannelRanges();
  ApplyChannelRanges(ranges);
  RenderContext* context = GetRenderContext();
  // Replaces the positions just read for this key, so it has to run after the read and before the
  // arrays are written.
  if (context && context->GetMotionKeyCount() > 1 && UsesVelocityBlur()) ApplyVelocity(key);
  OtNode* node = GetNode();
  for (auto& channel : _channels) {
    if (!channel->HasData() || channel->name.empty()) continue;
    OtArray* array = OxNodeGetArray(node, channel->name);
    if (!array) continue;
    // Keys lie one after another in the array: with 500 elements per key, key 2 starts at element
    // 1000.
    WriteChannel(array, *channel, OxArrayGetNumElements(array) * static_cast<UInt32>(key));
    if (ranges && channel->rangeMode != ParticleChannel::kRangeNone) {
      // Full names: a name cut to a fixed length could collide with the other bound or with
      // the channel's own array.
      const std::string base = channel->name.c_str();
      const OtString minName(base + "_min");
      const OtString maxName(base + "_max");
      // Integer channels get integer bounds, cut toward zero by the cast; every other type gets
      // float bounds.
      if (channel->type == OX_TYPE_INT) {
        OxNodeDeclare(node, minName, "constant INT");
        OxNodeDeclare(node, maxName, "constant INT");
        OxNodeSetInt(node, minName, static_cast<int>(channel->effectiveMin));
        OxNodeSetInt(node, maxName, static_cast<int>(channel->effectiveMax));
      } else {
        OxNodeDeclare(node, minName, "constant FLOAT");
        OxNodeDeclare(node, maxName, "constant FLOAT");
        OxNodeSetFlt(node, minName, channel->effectiveMin);
        OxNodeSetFlt(node, maxName, channel->effectiveMax);
      }
    }
  }
  UnbindChannels();
}

void AbstractParticleTranslator::ApplyVelocity(Int32 key) {
  (void)key;
  if ((!_positionCopy && !_matrixCopy) || !_velocityCopy) return;
  ParticleChannel* position = FindChannel(ParticleChannel::kPosition);
  ParticleChannel* matrix = FindChannel(ParticleChannel::kMatrix);
  if (!position && !matrix) return;
  // A missing unit or scale reads as per second and 1: the geometry object's own container
  // (used without a tag) holds neither, and velocity motion must not vanish there.
  Int32 unit = 1;
  Float scale = 1.0;
  if (const BaseContainer* settings = GetSettingsContainer()) {
    unit = settings->GetInt32(kVelocityUnitId, 1);
    scale = settings->GetFloat(kVelocityScaleId, 1.0);
  }
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  if (!doc) doc = GetJobDocument();
  // The offset is the document's time minus the render time, so the document must already stand at
  // the key's time; the key number itself is not used. At 1.02 s for a render at 1.00 s it is 0.02
  // s, and a velocity of 10 per second moves a point by 0.2. Per frame at 25 fps it becomes 0.5
  // frames, which moves it by 5.
  Float64 t = doc ? SecondsOf(doc->GetTime()) : 0.0;
  if (context && context->GetRenderTime().GetDenominator() != 0.0) t -= context->GetRenderTime().Get();
  if (unit == 0 && doc) t *= doc->GetFps();
  t *= scale;
  const float tf = static_cast<float>(t);
  const UInt32 count = _particleCount;
  if (position && _positionCopy && position->HasData() && _positionCopy->HasData()) {
    // The smallest count limits the loop, since the copies date from the current-time read and may
    // differ in length from the channels.
    const UInt32 n = std::min({count, position->count, _positionCopy->count, _velocityCopy->count});
    const OtVector* from = _positionCopy->As<OtVector>();
    const OtVector* velocity = _velocityCopy->As<OtVector>();
    OtVector* out = position->As<OtVector>();
    // Each key starts from the untouched copy and not from the previous result, so the motion does
    // not add up from key to key.
    for (UInt32 i = 0; i < n; ++i)
      out[i] = OtVector{from[i].x + velocity[i].x * tf, from[i].y + velocity[i].y * tf, from[i].z + velocity[i].z * tf};
  }
  if (matrix && _matrixCopy && matrix->HasData() && _matrixCopy->HasData()) {
    const UInt32 n = std::min({count, matrix->count, _matrixCopy->count, _velocityCopy->count});
    const Float unitScale = context ? context->GetUnitScale() : 1.0;
    const Matrix* from = _matrixCopy->As<Matrix>();
    const OtVector* velocity = _velocityCopy->As<OtVector>();
    const OtVector* angular = _angularVelocityCopy && _angularVelocityCopy->HasData() ? _angularVelocityCopy->As<OtVector>() : nullptr;
    Matrix* out = matrix->As<Matrix>();
    for (UInt32 i = 0; i < n; ++i) {
      Vector v;
      // Velocities are in renderer units while the matrices are in host units, so the scale is
      // inverted here; a scale of 0 counts as 1.
      ConvertVectorToC4D(velocity[i], v, false, unitScale != 0.0 ? 1.0 / unitScale : 1.0);
      // Particles without spin keep the axes read for this key; only their offset is replaced.
      if (angular && i < _angularVelocityCopy->count &&
          (angular[i].x != 0.0f || angular[i].y != 0.0f || angular[i].z != 0.0f)) {
        Matrix rotation;
        AnglesToRotationMatrix(Vector(angular[i].x, angular[i].y, angular[i].z) * t, rotation);
        out[i].v1 = rotation.TransformVector(from[i].v1);
        out[i].v2 = rotation.TransformVector(from[i].v2);
        out[i].v3 = rotation.TransformVector(from[i].v3);
      }
      out[i].off = from[i].off + v * t;
    }
  }
}

void AbstractParticleTranslator::FillMissingKeys() {
  if (_lifetimes.empty()) return;
  if (GetRenderMode() == kRenderInstances) {
    _instancer->ApplyLifetimeKeys(_lifetimes);
    return;
  }
  OtNode* node = GetNode();
  if (!node) return;
  RenderContext* context = GetRenderContext();
  const Int32 keyCount = context ? std::max<Int32>(context->GetMotionKeyCount(), 1) : 1;
  const UInt32 count = _particleCount;
  for (UInt32 i = 0; i < count && i < _lifetimes.size(); ++i) {
    // With 4 keys and a lifetime of (1, 3), key 0 takes the values of key 1 with radius 0, and key
    // 3 gets radius 0. The particle is thus invisible outside its life and does not streak in from
    // a wrong place.
    const auto [first, last] = _lifetimes[i];
    if (first == -1) continue;
    for (auto& channel : _channels) {
      if (channel->name.empty()) continue;
      OtArray* array = OxNodeGetArray(node, channel->name);
      if (!array) continue;
      const uint32_t perKey = OxArrayGetNumElements(array);
      const bool radius = channel->id == ParticleChannel::kRadius;
      for (Int32 k = first - 1; k >= 0; --k) {
        if (radius)
          OxArraySetFlt(array, i + static_cast<uint32_t>(k) * perKey, 0.0f);
        else
          CopyArrayElement(array, channel->type, i + static_cast<uint32_t>(first) * perKey,
                           i + static_cast<uint32_t>(k) * perKey);
      }
      // After the end only the radius is changed. A particle seen in the last key has an end equal
      // to the key count and is skipped.
      if (radius && last > 0 && last < keyCount)
        for (Int32 k = last; k < keyCount; ++k) OxArraySetFlt(array, i + static_cast<uint32_t>(k) * perKey, 0.0f);
    }
  }
}

// ---- Bounds. ----

void AbstractParticleTranslator::GetBoundingBox(BoundingBox& box) {
  const Int32 mode = GetRenderMode();
  BaseObject* object = GetGeometryObject();
  if (mode == kRenderCache) {
    // Cached objects bring their own bounds, so the first cache object and its siblings are simply
    // joined.
    for (BaseObject* top = object ? object->GetCache() : nullptr; top; top = top->GetNext()) box.AddObject(top, true);
    return;
  }
  // Set here too, because bounds can be asked for before PrepareMotionKeys has counted the
  // particles for an export.
  _particleCount = GetParticleCount();
  const UInt32 count = _particleCount;
  ChannelList temporary;
  AppendBuiltInChannels(temporary, mode == kRenderPoints);
  for (auto& channel : temporary) channel->Resize(count);
  ReadKeyZeroAside(temporary);
  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  OtBBox bounds;
  for (UInt32 i = 0; i < count; ++i) {
    OtVector p;
    if (mode == kRenderPoints)
      p = temporary[0]->As<OtVector>()[i];
    else
      ConvertVectorToOx(temporary[0]->As<Matrix>()[i].off, p, true, unitScale);
    // The first particle sets both corners, so the origin is not drawn into the box by a default
    // value.
    if (i == 0) {
      bounds.min = bounds.max = p;
    } else {
      bounds.min = OtVector{std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
      bounds.max = OtVector{std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
    }
  }
  const Float inverse = unitScale != 0.0 ? 1.0 / unitScale : 1.0;
  ConvertBBoxToC4D(bounds, box, true, inverse);
  // One margin fits all particles: the largest radius is added on every side, which may make the
  // box larger than needed but cuts nothing off.
  float largest = 0.0f;
  const float* radii = temporary[1]->As<float>();
  for (UInt32 i = 0; i < count; ++i) largest = std::max(largest, radii[i]);
  Float pad = inverse * largest;
  // For instances the margin also grows with the largest half-size of the shapes. A margin of 2
  // and a half-size of 100 give 2 * 100 * 1.4142135 * 0.01, about 2.83. The shapes are those of
  // the last dirty snapshot; with none the margin is 0.
  if (mode == kRenderInstances) {
    Float shapeRadius = 0.0;
    for (BaseObject* shape : _shapes) {
      const Vector rad = shape ? shape->GetRad() : Vector();
      shapeRadius = std::max({shapeRadius, rad.x, rad.y, rad.z});
    }
    pad *= shapeRadius * 1.4142135 * 0.01;
  }
  box.min -= Vector(pad, pad, pad);
  box.max += Vector(pad, pad, pad);
  box.content = true;
}

// ---- Dirty tracking. ----

Float64 AbstractParticleTranslator::CurrentTimeSeconds() const {
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  // Without a document the time is 0 both in the snapshot and in the test, so it causes no update.
  return doc ? SecondsOf(doc->GetTime()) : 0.0;
}

void AbstractParticleTranslator::StoreDirtySnapshot() {
  AbstractGeometryTranslator::StoreDirtySnapshot();
  _timeSnapshot = CurrentTimeSeconds();
  // Lifetimes belong to the export just finished; left in place, they would make a later export
  // with one key fill in missing keys from old data.
  _lifetimes.clear();
  _shapes.clear();
  CollectShapes(_shapes);
  _shapeModeSnapshot = GetShapeMode();
  _seedSnapshot = GetShapeSeed();
  _weightsSnapshot.clear();
  ReadWeights(_weightsSnapshot);
}

void AbstractParticleTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  // A negative value has its high bits set, and -1 has all of them, so adding bits to it would say
  // nothing. It is taken as no change first.
  Int32 dirty = std::max<Int32>(GetDirtyFlags(), 0);
  // Particles can move with time though nothing on the object was edited. The comparison is exact,
  // so any step of time counts, backwards too.
  if (CurrentTimeSeconds() != _timeSnapshot) dirty |= kDirtyMatrix;
  dirty = ComputeInstancingDirtyFlags(dirty);
  SetDirtyFlags(dirty);
}

namespace {
void RefreshTree(AbstractTranslator* translator, std::set<AbstractTranslator*>& visited) {
  // Links can be shared or lead back to an earlier translator; the visited set ends such loops and
  // refreshes each one once.
  if (!translator || !visited.insert(translator).second) return;
  // Refreshed before its links are read, so the walk follows the links it has afterwards.
  translator->RefreshElement();
  for (AbstractTranslator* linked : translator->GetLinkedTranslators()) RefreshTree(linked, visited);
}
}  // namespace

void AbstractParticleTranslator::RefreshLinkedTree(AbstractTranslator* translator) {
  // The set lasts for one call, so a translator reached from two roots is refreshed once for each.
  std::set<AbstractTranslator*> visited;
  RefreshTree(translator, visited);
}
