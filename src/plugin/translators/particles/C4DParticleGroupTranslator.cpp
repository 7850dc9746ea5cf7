/*
 * Turns a point object and its vertex-map and vertex-colour tags into the channels that the
 * particle base exports. The attribute name links the parts: it picks the channel id, the tag
 * setting that switches the attribute on, and the data read for it. CreateChannels decides which
 * channels exist, ResetParticleTracking records which index each particle id owns, and
 * ReadParticles then fills the channels at a motion key. While that id map is empty, point i is
 * particle i and channels are filled one at a time; otherwise each point is sent to its id's
 * index. Without a tag, each setting has a fallback in code.
 */
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_particles.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {

constexpr Int32 kParticleMotionBlurId = POINT_SWITCH_B;
constexpr Int32 kVelocityMotionId = POINT_SWITCH_C;

// Setting ids are hashed from text, so an attribute needs no entry in a table: "color" is switched
// by the hash of "pgroup_tag.export_color". Changing the prefix or the suffixes would orphan the
// values already stored in tags.
Int32 ParamId(const std::string& name) { return static_cast<Int32>(HashName(("pgroup_tag." + name).c_str())); }

// The attribute names the translator treats apart: the radius and alignment feed the points'
// placement, the colour defaults to exported, the two velocities may blur the motion.
constexpr char kRadiusAttribute[] = "radius";
constexpr char kAlignmentAttribute[] = "alignment";
constexpr char kColorAttribute[] = "color";
constexpr char kVelocityAttribute[] = "velocity";
constexpr char kAngularVelocityAttribute[] = "angularvelocity";
// The alignment's channel id: a user channel's, the hash of its name.
constexpr Int32 kAlignmentChannel = NameId(kAlignmentAttribute);

// A tag's attribute name: its name with every "__" removed.
std::string CleanName(BaseTag* tag) {
  std::string name = tag->GetName().GetUtf8();
  // The search restarts from the front after each removal, so pairs formed by an earlier cut go
  // too: "a____b" becomes "ab", while "a___b" keeps one underscore and becomes "a_b".
  for (size_t at = name.find("__"); at != std::string::npos; at = name.find("__")) name.erase(at, 2);
  return name;
}

// The radius lands on the base's built-in channel; other names, "color" included, use the hash of
// the name. CreateChannels and GatherAttributes must both go through here, or a channel would not
// find its tag's data.
Int32 ChannelIdOf(const std::string& name) { return name == kRadiusAttribute ? ParticleChannel::kRadius : NameId(name); }

bool IsAttributeTag(BaseTag* tag) { return tag->GetType() == Tvertexmap || tag->GetType() == Tvertexcolor; }

// The particle ids of a group object through the host's particle library; null without.
const Int32* ParticleIds(BaseObject* object, Int32& count) {
  // Zeroed first, so that a caller who gets null also gets an empty range.
  count = 0;
  static C4DLibrary* cache = nullptr;
  auto* library = reinterpret_cast<ParticleLibrary*>(
      CheckLib(ID_PARTICLE_LIBRARY, static_cast<Int>(sizeof(ParticleLibrary)), &cache));
  if (!library || !library->GetParticleIds || !object) return nullptr;
  return library->GetParticleIds(object, &count);
}

// One row per attribute that has a default on the tag page. The rows only seed settings: an
// attribute outside the table can still be exported once its own "export_" setting is true.
struct Switch {
  const char* name;
  bool exportDefault;
  Int32 mapping;  // -1: none
};
constexpr Switch kSwitches[] = {
    {kRadiusAttribute, true, -1},          {kColorAttribute, true, -1}, {kVelocityAttribute, false, 1},
    {kAngularVelocityAttribute, false, 1}, {"age", false, 2},           {"lifetime", false, 2},
    {"distance", false, 2},
};

}  // namespace

// ---- Tag utility. ----

void C4DParticleGroupTagTranslatorUtil::SetTagDefaults(BaseContainer* container) {
  if (!container) return;
  for (const Switch& s : kSwitches) {
    container->SetBool(ParamId(std::string("export_") + s.name), s.exportDefault);
    // Radius and colour carry -1 and so get no "_mapping" entry; "age" gets "age_mapping" set to
    // 2.
    if (s.mapping >= 0) container->SetInt32(ParamId(std::string(s.name) + "_mapping"), s.mapping);
  }
  container->SetBool(ParamId("export_minmax"), false);
}

// Values that depend on the kind of group and not on the attribute. A multi-group also starts with
// its points mode disabled, in line with the default its translator gives when asked.
void C4DParticleGroupTagTranslatorUtil::ApplyClassDefaults(BaseContainer* container, BaseObject* object) {
  if (!container) return;
  container->SetFloat(POINT_RADIUS_SCALE, 1.0);
  container->SetBool(kVelocityMotionId, true);
  container->SetInt32(POINT_MODE_B, 1);
  if (object && object->GetType() == Oparticlemultigroup)
    container->SetInt32(POINT_SHAPE, AbstractParticleTranslator::kPointsDisabled);
}

void C4DParticleGroupTagTranslatorUtil::InitObjectDefaults(BaseContainer* container, BaseObject* object) {
  // The shared defaults go first, because the group's own values must overwrite them where both
  // set the same id.
  TagTranslatorUtil::InitObjectDefaults(container, object);
  ApplyClassDefaults(container, object);
}

C4DParticleGroupTagTranslatorUtil* GetParticleGroupTagTranslatorUtil() {
  // Created on first use and owned by this function; callers share the pointer and must not delete
  // it.
  static C4DParticleGroupTagTranslatorUtil util;
  return &util;
}

// ---- Translator. ----

C4DParticleGroupTranslator::C4DParticleGroupTranslator(BaseList2D* element, RenderContext* context)
    : AbstractParticleTranslator("C4DParticleGroupTranslator", element, context) {}

Int32 C4DParticleGroupTranslator::GetTagNodeEntryId() { return kParticleGroupTagDescriptionId; }

BaseContainer* C4DParticleGroupTranslator::GetSettingsContainer() {
  // Null when the object has no tag, which is an ordinary case: each caller here supplies its own
  // fallback for it.
  BaseTag* tag = GetHostObject(false);
  return tag ? tag->GetDataInstance() : nullptr;
}

bool C4DParticleGroupTranslator::IsMotionBlurred() {
  // The base can veto the blur; the tag's switch can only narrow its answer, and a group without a
  // tag follows the base.
  if (!AbstractParticleTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetSettingsContainer();
  return settings ? settings->GetBool(kParticleMotionBlurId) : true;
}

bool C4DParticleGroupTranslator::UsesVelocityBlur() {
  const BaseContainer* settings = GetSettingsContainer();
  return settings ? settings->GetBool(kVelocityMotionId) : true;
}

bool C4DParticleGroupTranslator::ExportsChannelRanges() {
  const BaseContainer* settings = GetSettingsContainer();
  return settings && settings->GetBool(ParamId("export_minmax"));
}

UInt32 C4DParticleGroupTranslator::GetParticleCount() {
  BaseObject* object = GetSourceObject();
  // Anything that is not a point object counts as empty, which also guards the cast below.
  if (!object || !object->IsInstanceOf(Opoint)) return 0;
  return static_cast<UInt32>(std::max<Int32>(static_cast<PointObject*>(object)->GetPointCount(), 0));
}

// Surfaces get one shader per universe, found again by its fixed name, so several groups share the
// same pair of nodes instead of adding their own. The colour node reads the "color" user data of
// the points and feeds the base colour. Volumes keep the base's default.
OtNode* C4DParticleGroupTranslator::AssignDefaultShader() {
  if (IsVolume()) return AbstractParticleTranslator::AssignDefaultShader();
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  static const OtString kColorName("default_particle_color");
  static const OtString kShaderName("default_particle_shader");
  OtNode* color = OxNodeLookUpByName(universe, kColorName);
  if (!color) color = OxNode(universe, OtString(EntryNames::kUserDataRgb), kColorName);
  if (color) OxNodeSetStr(color, OtString(ParamNames::kAttribute), OtString(ParamNames::kColor));
  OtNode* shader = OxNodeLookUpByName(universe, kShaderName);
  if (!shader) shader = OxNode(universe, OtString(EntryNames::kStandardSurface), kShaderName);
  if (shader && color) OxNodeLink(color, OtString(ParamNames::kBaseColor), shader);
  return shader;
}

void C4DParticleGroupTranslator::Export(Int32 key) {
  // The time is reported against the node after the base export has run; a span of zero ticks is
  // not reported.
  const uint64_t started = OxProfileCounter();
  AbstractParticleTranslator::Export(key);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void C4DParticleGroupTranslator::Export(int)", GetNode());
}

// Adds one channel per attribute tag to those the base made. Nothing is read here: the ids set now
// are matched to the tags' data in ReadParticles.
void C4DParticleGroupTranslator::CreateChannels() {
  AbstractParticleTranslator::CreateChannels();
  BaseObject* object = GetSourceObject();
  if (!object) return;
  const BaseContainer* settings = GetSettingsContainer();
  RenderContext* context = GetRenderContext();
  const bool velocityMotion = context && context->GetMotionKeyCount() > 1 && UsesVelocityBlur();
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (!IsAttributeTag(tag)) continue;
    const std::string name = CleanName(tag);
    // These two shape the base's radius and matrix channels, so they get no user channel of their
    // own.
    if (name == kRadiusAttribute || name == kAlignmentAttribute) continue;
    // With a tag, its switch decides, and a name it has never stored reads as off. Without a tag
    // only "color" is exported.
    const bool exported = settings ? settings->GetBool(ParamId("export_" + name)) : name == kColorAttribute;
    // Blur by velocity needs these values even when their export is switched off, but only when
    // there is more than one motion key.
    const bool motion = velocityMotion && (name == kVelocityAttribute || name == kAngularVelocityAttribute);
    if (!exported && !motion) continue;
    uint8_t type = OX_TYPE_FLOAT;
    // Vertex maps hold one float per point. Vertex colours hold four, of which three are exported,
    // as a colour for "color" and as a vector for other names.
    if (tag->GetType() == Tvertexcolor) type = name == kColorAttribute ? OX_TYPE_RGB : OX_TYPE_VECTOR;
    auto channel = std::make_unique<ParticleChannel>(ChannelIdOf(name), name.c_str(), type, false);
    if (settings) channel->SetRange(settings->GetInt32(ParamId(name + "_mapping"), 1), 0.0f, 0.0f);
    GetChannels().push_back(std::move(channel));
  }
}

// Records the index each particle id has now, so that later reads can put the same particle in the
// same slot. Ids 7, 3, 9 give 7→0, 3→1, 9→2. Entries are added or overwritten, not removed, and a
// repeated id keeps its last index. Without ids the map is left as it is.
void C4DParticleGroupTranslator::ResetParticleTracking() {
  BaseObject* object = GetSourceObject();
  Int32 count = 0;
  const Int32* ids = ParticleIds(object, count);
  if (!ids) return;
  const Int32 points = static_cast<Int32>(GetParticleCount());
  std::map<Int32, UInt32>& map = GetIdIndexMap();
  // Bounded by both counts, as the id array and the point array may differ in length.
  for (Int32 i = 0; i < points && i < count; ++i) map[ids[i]] = static_cast<UInt32>(i);
}

namespace {

using ChannelList = AbstractParticleTranslator::ChannelList;

// Channels bound to arrays nothing has written yet read zero where a read leaves them out.
void ClearUnwritten(ChannelList& channels) {
  for (auto& channel : channels)
    if (channel->unwritten) channel->ZeroFrom(0);
}

// Channel id → the data of the tag that carries it, and the count of its values.
void GatherAttributes(PointObject* object, std::unordered_map<Int32, const void*>& attributes,
                      std::unordered_map<Int32, Int32>& sizes) {
  // The pointers lead into the tags' own storage, so those of an earlier read are dropped before
  // the tags are walked again.
  attributes.clear();
  attributes.max_load_factor(1.0f);
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (!IsAttributeTag(tag)) continue;
    const Int32 id = ChannelIdOf(CleanName(tag));
    const auto* data = static_cast<VariableTag*>(tag);
    // When two tags clean to the same name the later one wins, for the data and the size alike, so
    // the pair stays consistent.
    attributes[id] = data->GetLowlevelDataAddressR();
    sizes[id] = data->GetDataCount();
  }
}

// One read's attribute data, looked up once for all points: the radius, the alignment and
// each user channel's; and the value of point i for the radius, matrix and user channels.
struct PointValues {
  // The tag data behind one channel. Sources run parallel to the channel list, so the index c must
  // mean the same channel in both.
  struct Source {
    const void* data = nullptr;
    Int32 size = 0;
    bool velocity = false;
  };
  const Float32* radii = nullptr;
  Int32 radiusSize = 0;
  const ColorA32* alignment = nullptr;
  Int32 alignmentSize = 0;
  std::vector<Source> sources;
  Float scale = 1.0;

  // A point without a value counts as radius 1, whether the attribute is missing, switched off or
  // shorter than the point list.
  Float RadiusOf(Int32 i) const { return radii && i < radiusSize ? static_cast<Float>(radii[i]) : 1.0; }

  // Builds the particle's matrix from its alignment, its radius and a point that the caller has
  // already placed. A point without alignment keeps the unit axes. Neither the unit scale nor the
  // radius variation enters here.
  void WriteMatrix(Int32 i, const Vector& point, std::byte* out) const {
    Matrix placed;
    if (alignment && i < alignmentSize) {
      // The attribute is a unit quaternion (a, b, c, d).
      const Float a = alignment[i].x, b = alignment[i].y, c = alignment[i].z, d = alignment[i].w;
      // The quaternion (0, 0, 0, 1) gives the unit axes. With c = d = 0.7071 and a = b = 0 the
      // rows become (0, -1, 0), (1, 0, 0) and (0, 0, 1), a quarter turn about the third axis.
      placed.v1 = Vector(1 - 2 * (b * b + c * c), 2 * (a * b - c * d), 2 * (a * c + b * d));
      placed.v2 = Vector(2 * (a * b + c * d), 1 - 2 * (a * a + c * c), 2 * (b * c - a * d));
      placed.v3 = Vector(2 * (a * c - b * d), 2 * (b * c + a * d), 1 - 2 * (a * a + b * b));
    }
    if (radii && i < radiusSize) {
      const Float radius = RadiusOf(i);
      placed.v1 *= radius;
      placed.v2 *= radius;
      placed.v3 *= radius;
    }
    placed.off = point;
    *reinterpret_cast<Matrix*>(out) = placed;
  }

  // Writes nothing for a point beyond the tag's data, so the caller has to see to it that the slot
  // already holds, or later gets, a defined value.
  void WriteUser(const ParticleChannel& channel, size_t c, Int32 i, std::byte* out) const {
    const void* data = sources[c].data;
    if (!data || i >= sources[c].size) return;
    if (channel.type == OX_TYPE_FLOAT) {
      *reinterpret_cast<float*>(out) = static_cast<const Float32*>(data)[i];
    } else {
      const ColorA32& v = static_cast<const ColorA32*>(data)[i];
      // Only "velocity" is a distance in space and goes through the same conversion as positions;
      // other vectors are copied as they are, and the fourth component is dropped.
      if (sources[c].velocity)
        ConvertVectorToOx(Vector(v.x, v.y, v.z), *reinterpret_cast<OtVector*>(out), true, scale);
      else
        *reinterpret_cast<OtVector*>(out) = OtVector{v.x, v.y, v.z};
    }
  }
};

// Points as they are placed: by the object's matrix when `moved`.
struct PointPlacement {
  // The matrix m is always filled in, as the identity when the object's matrix is unused. The flag
  // lets the point-order read skip that needless multiplication.
  const Vector* points = nullptr;
  Matrix m;
  bool moved = false;
};

// Fills the first `end` values of channel c, point i being particle i; gives how many of
// them it wrote.
Int32 ReadChannelInPointOrder(ParticleChannel& channel, size_t c, Int32 end, const PointValues& values,
                              RadiusVariation& variation, const PointPlacement& placement) {
  const Float scale = values.scale;
  const Vector* points = placement.points;
  const Matrix& m = placement.m;
  switch (channel.id) {
    case ParticleChannel::kPosition: {
      auto* out = channel.As<OtVector>();
      // The choice is made once, outside the loops; the three branches differ only in the work
      // they can leave out.
      if (placement.moved)
        for (Int32 i = 0; i < end; ++i) ConvertVectorToOx(m * points[i], out[i], true, scale);
      else if (scale != 1.0)
        for (Int32 i = 0; i < end; ++i) ConvertVectorToOx(points[i], out[i], true, scale);
      else
        for (Int32 i = 0; i < end; ++i) ConvertVectorToOx(points[i], out[i], true, 1.0);
      return end;
    }
    case ParticleChannel::kRadius: {
      auto* out = channel.As<float>();
      if (variation.HasVariation()) {
        for (Int32 i = 0; i < end; ++i) {
          // Seeding with the particle's number before each draw makes its random radius
          // independent of the order of the loop and the same at each read.
          variation.Reseed(i);
          out[i] = static_cast<float>(variation.Apply(values.RadiusOf(i)) * scale);
        }
      } else {
        // Without a random part the variation is its scale: Apply(r) is scale x r.
        const Float factor = variation.Apply(1.0);
        const Float32* radii = values.radii;
        // The number of points that have a radius of their own. With end 10 and 6 radii, 6 values
        // come from the tag and the last 4 take the unit radius below.
        const Int32 sized = radii ? std::max(0, std::min(end, values.radiusSize)) : 0;
        if (sized > 0 && factor == 1.0 && scale == 1.0)  // the attribute's values as they are
          std::memcpy(out, radii, sizeof(float) * static_cast<size_t>(sized));
        else
          for (Int32 i = 0; i < sized; ++i) out[i] = static_cast<float>(factor * static_cast<Float>(radii[i]) * scale);
        // The result for a radius of 1: a variation scale of 2 and a unit scale of 0.01 give 0.02.
        const auto unit = static_cast<float>(factor * 1.0 * scale);
        for (Int32 i = sized; i < end; ++i) out[i] = unit;
      }
      return end;
    }
    case ParticleChannel::kMatrix:
      // Written through Element because the slot is addressed as raw bytes of the channel's type.
      for (Int32 i = 0; i < end; ++i)
        values.WriteMatrix(i, placement.moved ? m * points[i] : points[i], channel.Element(i));
      return end;
    case ParticleChannel::kParticleId: {
      auto* out = channel.As<int32_t>();
      // Without tracking by id the point's number stands in for the id.
      for (Int32 i = 0; i < end; ++i) out[i] = i;
      return end;
    }
    default: break;
  }
  // From here on the channel comes from a tag, or has no data at all, in which case nothing is
  // written and 0 is returned.
  const PointValues::Source& source = values.sources[c];
  if (channel.type == OX_TYPE_FLOAT && source.data) {
    // The copy must not run past the shorter of the output and the tag; a negative bound is raised
    // to zero before it becomes a size.
    const Int32 copied = std::max(0, std::min(end, source.size));
    if (copied > 0) std::memcpy(channel.As<float>(), source.data, sizeof(float) * static_cast<size_t>(copied));
    return copied;
  }
  for (Int32 i = 0; i < end; ++i) values.WriteUser(channel, c, i, channel.Element(i));
  return source.data ? std::min(end, source.size) : 0;
}

// Points are particles in order: each channel is filled in one pass over the first n points,
// on the export thread. The pass is bound by the first touch of the node's new arrays, which
// more threads do not speed up; starting them cost more than the conversion itself.
void ReadInPointOrder(ChannelList& channels, Int32 n, const PointValues& values, RadiusVariation& variation,
                      const PointPlacement& placement) {
  for (size_t c = 0; c < channels.size(); ++c) {
    ParticleChannel* channel = channels[c].get();
    if (!channel->HasData()) continue;
    // The unsigned channel count is capped at the largest Int32 before the cast, which would
    // otherwise turn a large count negative.
    const Int32 end = std::max(0, std::min<Int32>(n, static_cast<Int32>(std::min<UInt32>(channel->count, 0x7fffffff))));
    const Int32 written = ReadChannelInPointOrder(*channel, c, end, values, variation, placement);
    // The values past those the read wrote.
    if (channel->unwritten) channel->ZeroFrom(static_cast<UInt32>(std::clamp(written, 0, end)));
  }
}

// The particles tracked by id: point i carries the particle of ids[i], written at that
// particle's index (below count); markSeen(index) is called for each written.
template <typename MarkSeen>
void ReadById(ChannelList& channels, Int32 pointCount, const Int32* ids, Int32 idCount,
              const std::map<Int32, UInt32>& map, UInt32 count, const PointValues& values,
              RadiusVariation& variation, const PointPlacement& placement, const MarkSeen& markSeen) {
  const Float scale = values.scale;
  // Points reach the slots in arbitrary order and some slots get none, so there is no single tail
  // to clear afterwards: the channels have to be zeroed before the first write.
  ClearUnwritten(channels);
  for (Int32 i = 0; i < pointCount; ++i) {
    // A point without an id cannot be matched to a slot and is left out.
    if (!ids || i >= idCount) continue;
    const Int32 id = ids[i];
    auto it = map.find(id);
    // The id was not there when the map was built, for example a particle born since; it has no
    // slot and is skipped.
    if (it == map.end()) continue;
    const UInt32 index = it->second;
    // The map may hold indices beyond the particles stored for this export, and neither the
    // tracking nor the channels have room for them.
    if (index >= count) continue;
    markSeen(index);
    // Multiplied in each case, since the matrix is the identity when the object's own is not used.
    const Vector point = placement.m * placement.points[i];
    for (size_t c = 0; c < channels.size(); ++c) {
      ParticleChannel* channel = channels[c].get();
      if (!channel->HasData() || index >= channel->count) continue;
      std::byte* out = channel->Element(index);
      switch (channel->id) {
        case ParticleChannel::kPosition: ConvertVectorToOx(point, *reinterpret_cast<OtVector*>(out), true, scale); continue;
        case ParticleChannel::kRadius:
          // Seeded by id and not by point number, so a particle keeps its random radius when its
          // place in the point list changes.
          if (variation.HasVariation()) variation.Reseed(id);
          *reinterpret_cast<float*>(out) = static_cast<float>(variation.Apply(values.RadiusOf(i)) * scale);
          continue;
        case ParticleChannel::kMatrix: values.WriteMatrix(i, point, out); continue;
        case ParticleChannel::kParticleId: *reinterpret_cast<int32_t*>(out) = id; continue;
        // Reads at the point's place i and writes at the particle's index; the two differ as soon
        // as particles are born or die.
        default: values.WriteUser(*channel, c, i, out); continue;
      }
    }
  }
}

}  // namespace

// Looks up the tags, settings and placement once, then hands the channels to one of the two
// readers. Which one is decided by the id map alone, so the map must be set up before the first
// key is read.
void C4DParticleGroupTranslator::ReadParticles(ChannelList& channels, Int32 key) {
  BaseObject* source = GetSourceObject();
  if (channels.empty() || !source || !source->IsInstanceOf(Opoint)) {
    // Even with nothing to read, bound but unwritten arrays must not go out with undefined
    // contents.
    ClearUnwritten(channels);
    return;
  }
  auto* object = static_cast<PointObject*>(source);
  std::unordered_map<Int32, Int32> sizes;
  GatherAttributes(object, _attributes, sizes);
  const BaseContainer* settings = GetSettingsContainer();
  // The radius counts as exported when there is no tag or the tag lacks the setting. Switched off,
  // it leaves the radii null and each point falls back to radius 1.
  const bool radiusOn = !settings || settings->GetBool(ParamId(std::string("export_") + kRadiusAttribute), true);
  // Sets the size to 0 along with a null pointer, so a stale size never accompanies missing data.
  const auto source_of = [&](Int32 id, Int32& size) -> const void* {
    auto it = _attributes.find(id);
    size = it != _attributes.end() ? sizes[id] : 0;
    return it != _attributes.end() ? it->second : nullptr;
  };
  PointValues values;
  if (radiusOn) values.radii = static_cast<const Float32*>(source_of(ParticleChannel::kRadius, values.radiusSize));
  values.alignment = static_cast<const ColorA32*>(source_of(kAlignmentChannel, values.alignmentSize));
  RadiusVariation variation;
  variation.Read(settings);
  RenderContext* context = GetRenderContext();
  values.scale = context ? context->GetUnitScale() : 1.0;
  PointPlacement placement;
  placement.m = UsesObjectMatrix() ? object->GetMg() : Matrix();
  placement.points = object->GetPointR();
  const Int32 pointCount = object->GetPointCount();
  const UInt32 count = GetStoredParticleCount();
  const std::map<Int32, UInt32>& map = GetIdIndexMap();
  Int32 idCount = 0;
  // The ids are asked for only when they will be used. If the library gives none although the map
  // has entries, the read by id writes no particles.
  const Int32* ids = map.empty() ? nullptr : ParticleIds(object, idCount);
  // One source per channel, built-in ones included, to keep the indices aligned.
  values.sources.resize(channels.size());
  for (size_t c = 0; c < channels.size(); ++c) {
    values.sources[c].data = source_of(channels[c]->id, values.sources[c].size);
    values.sources[c].velocity = std::string(channels[c]->name.c_str()) == kVelocityAttribute;
  }

  if (map.empty()) {
    // Reading stops at the smaller of the current points and the stored count, so particles beyond
    // the stored count are not read.
    const Int32 n = std::min<Int32>(pointCount, static_cast<Int32>(std::min<UInt32>(count, 0x7fffffff)));
    // Lifetimes are marked only for a real key and when they are being tracked.
    if (key >= 0 && !GetLifetimes().empty())
      for (Int32 i = 0; i < n; ++i) MarkParticleSeen(static_cast<UInt32>(i), key);
    placement.moved = UsesObjectMatrix();
    ReadInPointOrder(channels, n, values, variation, placement);
    return;
  }
  ReadById(channels, pointCount, ids, idCount, map, count, values, variation, placement,
           [&](UInt32 index) { MarkParticleSeen(index, key); });
}
