// The two renderings of a particle translator that write no "points" node: instances of
// shape objects (render mode 1) and the element's own generator cache (render mode 2).
#include <algorithm>
#include <cstring>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/translators/geometry/AbstractParticleTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// This switch gates the whole record: when it is off, ReadShapeAttributes returns the defaults
// with flags at 0.
constexpr Int32 kShapeAttributesOnId = POINT_SWITCH_A;
// Counted in bytes of UTF-8, without a terminator: a name of 1100 bytes is cut to its first 1023.
constexpr size_t kMaxCacheNameBytes = 1023;

// An object that is in no cache is its own topmost parent, and null gives null.
BaseObject* TopmostCacheParent(BaseObject* object) {
  BaseObject* top = nullptr;
  for (BaseObject* o = object ? object->GetCacheParent() : nullptr; o; o = o->GetCacheParent()) top = o;
  return top ? top : object;
}

}  // namespace

// ---- Shape attributes. ----

void AbstractParticleTranslator::ReadShapeAttributes(ShapeAttributes& attributes) {
  // Starting from a fresh record drops flags and trace sets of an earlier read, which matters
  // because callers pass the long-lived _shapeAttributes.
  attributes = ShapeAttributes();
  const BaseContainer* settings = GetSettingsContainer();
  if (!settings || !settings->GetBool(kShapeAttributesOnId, false)) return;
  C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(EntryNames::kPoints);
  if (const C4DOxParam* visibility = params ? params->FindParamByName(OtString(ParamNames::kVisibility)) : nullptr) {
    const Int32 mask = GetEnumValue(nullptr, visibility, settings);
    // A negative value leaves the visibility flag clear, so no visibility override is handed on.
    if (mask >= 0) {
      attributes.visibility = static_cast<uint8_t>(mask);
      attributes.flags |= ShapeAttributes::kVisibility;
    }
  }
  attributes.selfShadows = settings->GetBool(ParamIds::kPointsSelfShadows, true);
  attributes.opaque = settings->GetBool(ParamIds::kPointsOpaque, true);
  attributes.matte = settings->GetBool(ParamIds::kPointsMatte, false);
  // These three are flagged even at their default values, so with the switch on they are stated
  // explicitly. Visibility and trace sets are flagged only when a usable value was found.
  attributes.flags |= ShapeAttributes::kSelfShadows | ShapeAttributes::kOpaque | ShapeAttributes::kMatte;
  const auto* traceSets =
      static_cast<const OstrelArrayData*>(GetContainerCustomData(*settings, ParamIds::kPointsTraceSets, kOstrelArrayDataType));
  if (traceSets && traceSets->GetCount() > 0) {
    for (const GeData& set : traceSets->values) attributes.traceSets.push_back(StringToStdString(set.GetString()));
    attributes.flags |= ShapeAttributes::kTraceSets;
  }
}

// ---- Render mode 1: instances of shapes. ----

void AbstractParticleTranslator::CollectShapes(std::vector<BaseObject*>& out) {
  // PrepareInstances and the dirty test both collect through here, so that their lists can be
  // compared entry by entry.
  RenderContext* context = GetRenderContext();
  CollectCustomShapes(GetGeometryObject(), context ? context->GetDocument() : nullptr, GetPointsMode(),
                      GetSettingsContainer(), true, out);
}

bool AbstractParticleTranslator::HasShapeChanges() { return (GetUpdateFlags() & kShapesChanged) != 0; }

// Fills out with one entry per particle, indexed like the particles. A pick outside the shape
// list, which includes any pick from an empty list, leaves null, and ExportInstances passes over
// that particle.
void AbstractParticleTranslator::PickShapes(const std::vector<BaseObject*>& shapes, std::vector<BaseObject*>& out) {
  ShapePicker picker;
  picker.mode = GetShapeMode();
  picker.shapeCount = static_cast<Int32>(shapes.size());
  picker.pointCount = static_cast<Int32>(_particleCount);
  const Int32 seed = GetShapeSeed();
  picker.generator.Init(seed);
  std::unique_ptr<ParticleChannel> ids;
  if (picker.mode == SHAPE_PICK_RANDOM) ids = ReadIdChannel();
  picker.ReadWeights(GetSettingsContainer());
  out.assign(_particleCount, nullptr);
  for (UInt32 i = 0; i < _particleCount; ++i) {
    // In random mode the generator is reseeded from the particle's id before its pick, so the
    // choice goes with the id and not with the picks made before it. Without an id the generator
    // runs on from where it stands.
    if (ids && i < ids->count) picker.Reseed(ids->As<int32_t>()[i], seed);
    const Int32 index = picker.Pick(static_cast<Int32>(i));
    if (index >= 0 && index < picker.shapeCount) out[i] = shapes[static_cast<size_t>(index)];
  }
}

// Attributes and particle count are read on each call, while the shape lists and the instance
// nodes are rebuilt only on a shape change. ExportInstances relies on this having run before it.
void AbstractParticleTranslator::PrepareInstances() {
  ReadShapeAttributes(_shapeAttributes);
  _particleCount = GetParticleCount();
  if (_particleCount == 0) return;
  if (!HasShapeChanges()) {
    // With unchanged shapes the picks in _particleShapes stay valid, so only the instancer's links
    // are renewed.
    _instancer->RelinkTranslators();
    return;
  }
  _particleShapes.clear();
  _shapes.clear();
  CollectShapes(_shapes);
  // Both lists are empty at this point, which makes ExportInstances return at once.
  if (_shapes.empty()) return;
  PickShapes(_shapes, _particleShapes);
  _instancer->Reset(false);
  // PickShapes has sized the list to _particleCount, so the count and the pointer passed here
  // agree.
  _instancer->CollectInstanceNodes(static_cast<Int32>(_particleCount), _particleShapes.data());
}

// Clearing both lists also blocks ExportInstances until PrepareInstances has filled them again.
void AbstractParticleTranslator::ResetInstancing(bool destroyNode) {
  _shapes.clear();
  _instancer->Reset(destroyNode);
  _particleShapes.clear();
}

// Writes one motion key: reads the channels, works out a scale per particle, then joins particle
// matrix and shape matrix. Matrices are written for each key, but attributes, colours and user
// channels only for key 0.
void AbstractParticleTranslator::ExportInstances(Int32 key) {
  if (!GetGeometryObject() || _particleCount == 0 || _shapes.empty() || _particleShapes.empty()) return;
  ReadParticles(_channels, key);
  ApplyChannelRanges();
  RenderContext* context = GetRenderContext();
  // Velocity is applied only when there is more than one motion key, and before the matrix channel
  // is looked up, so the placement below uses what it leaves there.
  if (context && context->GetMotionKeyCount() > 1 && UsesVelocityBlur()) ApplyVelocity(key);
  ParticleChannel* radius = FindChannel(ParticleChannel::kRadius);
  ParticleChannel* matrix = FindChannel(ParticleChannel::kMatrix);
  ParticleChannel* color = FindChannel(ParticleChannel::kColor);
  ParticleChannel* idChannel = FindChannel(ParticleChannel::kParticleId);
  // The matrix channel is the one channel that cannot be done without: it places the instances.
  if (!matrix || !matrix->HasData()) return;
  // The three lengths can differ, because the picks may date from an earlier pass than the
  // channels. With 100 particles, 90 matrices and 100 picks, 90 instances are written and no array
  // is read past its end.
  const UInt32 count = std::min({_particleCount, matrix->count, static_cast<UInt32>(_particleShapes.size())});

  std::vector<Float> scales(count, 1.0);
  if (UsesRadiusAsScale() && radius && radius->HasData()) {
    // Particles beyond the end of the radius channel keep the scale 1.0.
    for (UInt32 i = 0; i < count && i < radius->count; ++i) scales[i] = radius->As<float>()[i];
  } else {
    RadiusVariation variation;
    variation.Read(GetSettingsContainer());
    // Declared outside the branch because ids may point into its data, which must live until the
    // loop below is done.
    std::unique_ptr<ParticleChannel> ownIds;
    const int32_t* ids = nullptr;
    UInt32 idCount = 0;
    if (variation.HasVariation()) {
      // Ids are looked for only when sizes vary: first in the channels already read, then by a
      // separate read.
      if (idChannel && idChannel->HasData()) {
        ids = idChannel->As<int32_t>();
        idCount = idChannel->count;
      } else if ((ownIds = ReadIdChannel())) {
        ids = ownIds->As<int32_t>();
        idCount = ownIds->count;
      }
    }
    for (UInt32 i = 0; i < count; ++i) {
      // Reseeding by id ties the size to the particle, so it does not depend on the particle's
      // place in the list, which may change between keys.
      if (ids && i < idCount) variation.Reseed(ids[i]);
      scales[i] = variation.Apply(1.0);
    }
  }

  OstrelInstanceProperties properties;
  Matrix* placed = properties.InitMatrices(count);
  Vector* displayColor = nullptr;
  // Properties that do not move are added once, with the first key.
  if (key == 0) {
    properties.AddShapeAttributes(_shapeAttributes);
    if (color)
      displayColor = static_cast<Vector*>(properties.AddArray("display_color", count, InstancePropertyType::HostColor));
  }
  const Matrix* particles = matrix->As<Matrix>();
  for (UInt32 i = 0; i < count; ++i) {
    BaseObject* shape = _particleShapes[i];
    // The slot is skipped, not closed up, so index i means the same particle in the matrices, the
    // colours and the picks.
    if (!shape) continue;
    // The instance keeps the shape's own orientation and size, not its position.
    Matrix s = shape->GetMg();
    s.off = Vector();
    // Scaling the three axes resizes the shape about its own origin. An axis of (1, 0, 0) with
    // scale 2 becomes (2, 0, 0).
    if (scales[i] != 1.0) {
      s.v1 *= scales[i];
      s.v2 *= scales[i];
      s.v3 *= scales[i];
    }
    // The right-hand matrix acts first: the shape is oriented and scaled, then placed by the
    // particle. With scale 2 and an unrotated particle at (10, 0, 0), the shape's point (1, 0, 0)
    // goes to (2, 0, 0) and then to (12, 0, 0).
    placed[i] = particles[i] * s;
    if (displayColor && color->HasData() && i < color->count) {
      // Only the first three floats of the element are used, so a fourth component would be
      // ignored.
      const std::byte* c = color->Element(i);
      const auto* rgb = reinterpret_cast<const float*>(c);
      displayColor[i] = Vector(rgb[0], rgb[1], rgb[2]);
    }
  }
  ExportInstanceChannels(key, properties);
  _instancer->Export(key, properties);
}

// Hands the non-built-in, named channels with data to the instances as properties, each with an
// optional pair of range values. Colour is left out because ExportInstances sends it as
// display_color.
void AbstractParticleTranslator::ExportInstanceChannels(Int32 key, OstrelInstanceProperties& properties) {
  if (key != 0) return;
  const bool ranges = ExportsChannelRanges();
  // The property kind of each channel type; STRING channels hold C strings.
  const auto kindOf = [](uint8_t type) -> Int32 {
    switch (type) {
      case OX_TYPE_INT: return InstancePropertyType::Int;
      case OX_TYPE_BOOLEAN: return InstancePropertyType::Bool;
      case OX_TYPE_FLOAT: return InstancePropertyType::Float;
      case OX_TYPE_RGB: return InstancePropertyType::Rgb;
      case OX_TYPE_RGBA: return InstancePropertyType::Rgba;
      case OX_TYPE_VECTOR: return InstancePropertyType::Vector;
      case OX_TYPE_VECTOR2: return InstancePropertyType::Vector2;
      case OX_TYPE_STRING: return InstancePropertyType::String;
      case OX_TYPE_MATRIX: return InstancePropertyType::Matrix;
      case DTYPE_MATRIX: return InstancePropertyType::HostMatrix;
      default: return 0;
    }
  };
  for (auto& channel : _channels) {
    if (channel->builtIn || channel->name.empty() || channel->id == ParticleChannel::kColor || !channel->HasData())
      continue;
    const Int32 kind = kindOf(channel->type);
    const std::string name = channel->name.str();
    void* values = properties.AddArray(name.c_str(), channel->count, kind);
    if (!values) continue;
    if (kind == InstancePropertyType::String) {
      // The property array holds std::string objects, so the texts are assigned one by one and not
      // copied as bytes. A null text leaves its entry as AddArray made it.
      auto* strings = static_cast<std::string*>(values);
      for (UInt32 i = 0; i < channel->count; ++i)
        if (const char* text = channel->As<const char*>()[i]) strings[i] = text;
    } else if (kind == InstancePropertyType::HostMatrix) {
      std::copy_n(channel->As<Matrix>(), channel->count, static_cast<Matrix*>(values));
    } else {
      // The byte count comes from the property kind, so a channel's elements must have the same
      // size and layout as those of the kind that kindOf gives for its type.
      std::memcpy(values, channel->data, InstancePropertyArray::PlainElementSize(kind) * channel->count);
    }
    // Bounds are written for these three types only; the other types are sent without them.
    const bool rangeable = channel->type == OX_TYPE_INT || channel->type == OX_TYPE_FLOAT || channel->type == OX_TYPE_VECTOR;
    if (!ranges || channel->rangeMode == ParticleChannel::kRangeNone || !rangeable) continue;
    const auto bound = [&](const char* suffix, Float32 value) {
      void* out = properties.AddValue((name + suffix).c_str(), kind);
      if (channel->type == OX_TYPE_INT)
        *static_cast<Int32*>(out) = static_cast<Int32>(value);
      else
        *static_cast<Float32*>(out) = value;  // a vector gets it in its first component
    };
    // A channel named age gets age_min and age_max. For an integer channel the bound is cut toward
    // zero, so 2.7 becomes 2.
    bound("_min", channel->effectiveMin);
    bound("_max", channel->effectiveMax);
  }
}

// ---- Render mode 2: the generator cache. ----

void AbstractParticleTranslator::AddCacheObjectTree(BaseObject* object) {
  // The index is the list size before the push, hence the object's own position, parents before
  // children. For A with children B and C, and D under B, the order is A 0, B 1, D 2, C 3. It is
  // stored in the object's container so that a clone carries it and can find its source again.
  object->GetDataInstance()->SetInt32(kCacheIndexId, static_cast<Int32>(_cacheList.size()));
  _cacheList.push_back(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) AddCacheObjectTree(child);
}

void AbstractParticleTranslator::RebuildCacheList() {
  _cacheList.clear();
  BaseObject* object = GetGeometryObject();
  for (BaseObject* top = object ? object->GetCache() : nullptr; top; top = top->GetNext()) AddCacheObjectTree(top);
  _topCacheParent = TopmostCacheParent(object);
  // Read after the walk, so that IsCacheListCurrent compares against the state left by writing the
  // indices.
  _topDirty = _topCacheParent ? _topCacheParent->GetDirty(DIRTYFLAGS_ALL) : 0;
}

// The list holds raw pointers into the cache, so it counts as current only if the topmost parent's
// dirty count is unchanged and the first entry is still the cache's first object. Without a cache,
// only an empty list is current.
bool AbstractParticleTranslator::IsCacheListCurrent() {
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  BaseObject* top = TopmostCacheParent(object);
  if (!top || top->GetDirty(DIRTYFLAGS_ALL) != _topDirty) return false;
  BaseObject* cache = object->GetCache();
  if (!cache) return _cacheList.empty();
  return !_cacheList.empty() && _cacheList.front() == cache;
}

BaseObject* AbstractParticleTranslator::GetPolygonObject(Int32 index) {
  if (!IsCacheListCurrent()) RebuildCacheList();
  // An index outside the list gives null.
  return index >= 0 && static_cast<size_t>(index) < _cacheList.size() ? _cacheList[static_cast<size_t>(index)] : nullptr;
}

// Makes translators for the trees below the first cache object. Without radius variation they use
// the cache objects themselves; with it, each child is cloned, because its scale must differ from
// that of the host's object.
void AbstractParticleTranslator::CreateCacheTranslators() {
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  ReadShapeAttributes(_shapeAttributes);
  const std::string text = ShapeAttributesText(_shapeAttributes);
  // Must come before the cloning below: the clones take over the indices written here.
  if (!IsCacheListCurrent()) RebuildCacheList();
  RadiusVariation variation;
  variation.Read(GetSettingsContainer());
  BaseObject* first = object->GetCache();
  if (!first) return;
  if (!variation.IsActive()) {
    for (BaseObject* child = first->GetDown(); child; child = child->GetNext()) CreateCacheTranslatorTree(child, text);
    return;
  }
  std::vector<BaseTag*> textureTags;
  CollectTextureTags(textureTags);
  std::vector<BaseTag*> shaderTags;
  CollectAovTags(shaderTags);
  for (BaseObject* child = first->GetDown(); child; child = child->GetNext()) {
    auto* copy = static_cast<BaseObject*>(child->GetClone(COPYFLAGS_NONE, nullptr));
    if (!copy) continue;
    // Inserted first one by one, each list walked from its end: the copy carries the
    // shader tags, then the texture tags, each in listed order, before its own tags.
    for (auto it = textureTags.rbegin(); it != textureTags.rend(); ++it)
      if (auto* tag = static_cast<BaseTag*>((*it)->GetClone(COPYFLAGS_NONE, nullptr))) copy->InsertTag(tag, nullptr);
    for (auto it = shaderTags.rbegin(); it != shaderTags.rend(); ++it)
      if (auto* tag = static_cast<BaseTag*>((*it)->GetClone(COPYFLAGS_NONE, nullptr))) copy->InsertTag(tag, nullptr);
    // The matrix is taken from the original, which still stands in its hierarchy; the copy has no
    // parent to inherit a transform from.
    Matrix m = child->GetMg();
    const Float s = variation.Apply(1.0);
    m.v1 *= s;
    m.v2 *= s;
    m.v3 *= s;
    copy->SetMg(m);
    CreateCacheTranslatorTree(copy, text);
  }
}

// For a copy, only the root ends up in _ownedClones: its descendants have a parent and are freed
// together with it.
void AbstractParticleTranslator::CreateCacheTranslatorTree(BaseObject* object, const std::string& attributes) {
  CreateCacheTranslator(object, attributes);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
    CreateCacheTranslatorTree(child, attributes);
}

void AbstractParticleTranslator::CreateCacheTranslator(BaseObject* object, const std::string& attributes) {
  AbstractTranslator* translator = nullptr;
  // On a refresh a new translator is made and linked; otherwise one is acquired through the links.
  if (NeedsRefresh()) {
    translator = CreateTranslator(object, GetRenderContext(), true);
    if (translator) AddLink(translator, true);
  } else {
    translator = AcquireLinkedTranslator(object, true);
  }
  if (translator) {
    std::string name = _shortNodeName + "|" + ElementPath(object).GetUtf8();
    if (name.size() > kMaxCacheNameBytes) name.resize(kMaxCacheNameBytes);
    translator->SetExplicitName(name.c_str());
    translator->SetParentTranslator(this);
    if (GetUpdateFlags() & kAttributesChanged) {
      translator->SetAttributeText(String(attributes.c_str()));
      // The not-computed value is a marker and not a set of flags, so it is replaced, while real
      // flags are kept and extended.
      translator->SetDirtyFlags(translator->GetDirtyFlags() == kDirtyNotComputed
                                    ? kDirtyMatrix
                                    : (translator->GetDirtyFlags() | kDirtyMatrix));
      translator->PropagateUpdateFlags();
      if (TranslationGraph* graph = GetGraph()) graph->QueueUpdate(translator);
    } else if (translator->GetAttributeText().IsEmpty()) {
      // A translator made since the attributes last changed (a new cache object, or one remade
      // for a refreshing cache) would otherwise render without the shape's visibility and sets.
      translator->SetAttributeText(String(attributes.c_str()));
    }
  }
  // A copy made here is in no host list: it is this translator's to free.
  if (!object->GetUp() && !object->GetPred() && !object->GetNext() && !object->GetDocument() &&
      !object->GetCacheParent() && std::find(_ownedClones.begin(), _ownedClones.end(), object) == _ownedClones.end())
    _ownedClones.push_back(object);
}

// Null materials and repeats stay in the list, so reordering tags or clearing a material also
// shows up as a difference.
std::vector<BaseList2D*> AbstractParticleTranslator::CurrentTextureMaterials() {
  std::vector<BaseTag*> tags;
  CollectTextureTags(tags);
  std::vector<BaseList2D*> materials;
  for (BaseTag* tag : tags) materials.push_back(static_cast<TextureTag*>(tag)->GetMaterial());
  return materials;
}

// Keyed by tag, so an added or removed tag makes the maps differ just as a changed count does.
std::map<BaseTag*, UInt32> AbstractParticleTranslator::CurrentTagDirtyCounts() {
  std::vector<BaseTag*> tags;
  CollectAovTags(tags);
  std::map<BaseTag*, UInt32> counts;
  for (BaseTag* tag : tags) counts[tag] = tag->GetDirty(DIRTYFLAGS_ALL);
  return counts;
}

void AbstractParticleTranslator::ExportCacheObjects(Int32 key) {
  (void)key;
  // The cache objects (or their copies, which carry the element's tags) shade themselves:
  // this translator keeps only the materials of its texture tags, in the order the dirty test
  // reads them. Recorded with or without copies: kept for copies alone, the test compared the
  // current materials with none and found the translator changed on every pass.
  MaterialAssignment& record = GetMaterialAssignment();
  record.Clear();
  record.unrestrictedMaterials = CurrentTextureMaterials();
  // The dirty test compares tag counts only while copies exist, so they are recorded under the
  // same condition.
  if (!_ownedClones.empty()) _tagDirty = CurrentTagDirtyCounts();
  UpdateCacheObjectMatrices();
}

// Moves the copies after their sources. Translators that use the cache objects directly need
// nothing here, as _ownedClones is then empty.
void AbstractParticleTranslator::UpdateCacheObjectMatrices() {
  std::vector<BaseObject*> source;
  if (GetOverrideObject()) {
    ObjectArray found;
    ::CollectCacheObjects(GetOverrideObject(), found);
    // The copies' indices were given in the order of AddCacheObjectTree, so this list has to
    // follow that order too.
    source.assign(found.begin(), found.end());
  } else {
    if (!IsCacheListCurrent()) RebuildCacheList();
    source = _cacheList;
  }
  RadiusVariation variation;
  variation.Read(GetSettingsContainer());
  const bool active = variation.IsActive();
  for (BaseObject* clone : _ownedClones) {
    const Int32 index = clone->GetDataInstance()->GetInt32(kCacheIndexId, 0);
    // A copy whose source is gone keeps the matrix it had.
    if (index < 0 || static_cast<size_t>(index) >= source.size() || !source[static_cast<size_t>(index)]) continue;
    Matrix m = source[static_cast<size_t>(index)]->GetMg();
    if (active) {
      // Copies are visited in the order they were made, the same order in which
      // CreateCacheTranslators applied the variation.
      const Float s = variation.Apply(1.0);
      m.v1 *= s;
      m.v2 *= s;
      m.v3 *= s;
    }
    clone->SetMg(m);
  }
}

void AbstractParticleTranslator::ClearCacheObjects() {
  if (_ownedClones.empty()) return;
  for (auto it = _ownedClones.rbegin(); it != _ownedClones.rend(); ++it) BaseObject::Free(*it);
  _ownedClones.clear();
  RefreshLinkedTree(this);
}

// ---- Relinking and node collection. ----

void AbstractParticleTranslator::ClearLinked() {
  // The stored mode says what was built before, GetRenderMode what is wanted now; the two together
  // decide what is torn down before the base class clears its links.
  const Int32 stored = _renderMode;
  if (!IsEnabled()) {
    ClearCacheObjects();
    ResetInstancing(true);
  } else {
    const Int32 mode = GetRenderMode();
    if (stored == kRenderCache) {
      ClearCacheObjects();
      if (mode != kRenderCache) {
        // ClearCacheObjects returns early when there are no copies, so translators made on the
        // cache objects themselves need this call.
        RefreshLinkedTree(this);
        if (mode == kRenderInstances && HasShapeChanges()) ResetInstancing(true);
      }
    } else if ((mode == kRenderInstances && HasShapeChanges()) || (stored == kRenderInstances && mode != stored)) {
      // Reached when the shapes of an instancing element changed, or when it has left instancing
      // for another mode.
      ResetInstancing(true);
    }
  }
  AbstractGeometryTranslator::ClearLinked();
}

void AbstractParticleTranslator::CollectNodeIds(std::set<Int32>& ids) {
  AbstractGeometryTranslator::CollectNodeIds(ids);
  // The ids come from three places: the base class, the instancer, and linked translators for
  // which this one is a propagating linker. Other links are passed over.
  _instancer->CollectNodeIds(ids);
  for (AbstractTranslator* linked : GetLinkedTranslators())
    if (linked && linked->IsPropagatingLinker(this)) linked->CollectNodeIds(ids);
}

void AbstractParticleTranslator::CollectNodes(std::set<OtNode*>* nodes) {
  AbstractGeometryTranslator::CollectNodes(nodes);
  // Gathers from the same three sources as CollectNodeIds; the two must stay in step.
  _instancer->CollectNodes(nodes);
  for (AbstractTranslator* linked : GetLinkedTranslators())
    if (linked && linked->IsPropagatingLinker(this)) linked->CollectNodes(nodes);
}

// ---- Dirty tests of instances and cache objects. ----

void AbstractParticleTranslator::ReadWeights(std::vector<Float>& out) {
  const BaseContainer* settings = GetSettingsContainer();
  // With weights switched off nothing is added, so turning the switch on or off changes the
  // comparison with the snapshot.
  if (settings && settings->GetBool(POINT_SHAPE_USE_WEIGHTS, false)) ReadShapeWeightPositions(settings, out);
}

// Adds flags to those passed in and never removes any. Checks run from cheap to costly and stop at
// the first difference.
Int32 AbstractParticleTranslator::ComputeInstancingDirtyFlags(Int32 dirty) {
  const Int32 mode = GetRenderMode();
  if (mode == kRenderInstances && !(dirty & kShapesChanged)) {
    std::vector<BaseObject*> shapes;
    CollectShapes(shapes);
    const Int32 shapeMode = GetShapeMode();
    // Shapes are compared by pointer and order, so swapping two of them counts as a change, since
    // picks are indices into the list.
    bool changed = shapes != _shapes || shapeMode != _shapeModeSnapshot;
    // Seed and weights are compared only in the pick modes that use them, so editing an idle
    // setting does not rebuild the instances.
    if (!changed && shapeMode == SHAPE_PICK_RANDOM) changed = GetShapeSeed() != _seedSnapshot;
    if (!changed && (shapeMode == SHAPE_PICK_RANDOM || shapeMode == SHAPE_PICK_RANGES)) {
      std::vector<Float> weights;
      ReadWeights(weights);
      changed = weights != _weightsSnapshot;
    }
    if (changed) {
      dirty |= kShapesChanged;
    } else if (IsEnabled()) {
      // The instancer is asked only when the shapes are unchanged, because a shape change rebuilds
      // its nodes anyway. Without shapes it is given a count of 0.
      _instancer->ComputeDirtyFlags(dirty, shapes.empty() ? 0 : static_cast<Int32>(GetParticleCount()));
    }
  }
  if (mode == kRenderCache) {
    if (CurrentTextureMaterials() != GetMaterialAssignment().unrestrictedMaterials ||
        (!_ownedClones.empty() && CurrentTagDirtyCounts() != _tagDirty))
      dirty |= kShapesChanged | kDirtyCache;
  }
  if (mode == kRenderInstances || mode == kRenderCache) {
    ShapeAttributes current;
    ReadShapeAttributes(current);
    // Compared with the record that PrepareInstances or CreateCacheTranslators read last. The
    // attributes flag is the one CreateCacheTranslator tests before it hands the new text to
    // existing translators.
    if (!(current == _shapeAttributes)) dirty |= kShapesChanged | kAttributesChanged;
  }
  return dirty;
}
