/*
 * Fills the particle base's arrays from one Thinking Particles group. ResolveGroup finds the group
 * and runs again whenever the object behind the translator may have changed; without a group,
 * Export writes nothing. WalkParticles lists the alive ids, and the particle count, the id-to-slot
 * map and the channel reading are all built on that list. CreateChannels decides which channels
 * exist and of which type, and ReadParticles then fills them once per motion key, finding each
 * particle's slot by its id. The system's change counter is read in ComputeDirtyFlags and kept by
 * StoreDirtySnapshot for the next comparison.
 */
#include "plugin/translators/particles/TPTranslator.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_particles.h"
#include "plugin/objects/OstrelTP.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

constexpr Int32 kParticleMotionBlurId = POINT_SWITCH_B;
constexpr Int32 kVelocityMotionId = POINT_SWITCH_C;
// Particle sizes and alignments are in hundredths of document units.
constexpr Float kSizeScale = 0.01;

// The type chosen here fixes what a channel element holds, and the switch at the end of
// ReadParticles writes exactly that type, so the two must change together. A host type not listed
// gives OX_TYPE_UNDEFINED, which keeps CreateChannels from making a channel for it.
uint8_t DataChannelType(Int32 hostType) {
  switch (hostType) {
    case DTYPE_COLOR: return OX_TYPE_RGB;
    case DTYPE_STATICTEXT:
    case DTYPE_STRING:
    case DTYPE_FILENAME: return OX_TYPE_STRING;
    case DTYPE_LONG: return OX_TYPE_INT;
    case DTYPE_REAL:
    case DTYPE_TIME: return OX_TYPE_FLOAT;
    case DTYPE_VECTOR: return OX_TYPE_VECTOR;
    case DTYPE_MATRIX: return OX_TYPE_MATRIX;
    case DTYPE_BOOL: return OX_TYPE_BOOLEAN;
    default: return OX_TYPE_UNDEFINED;
  }
}

// A data channel's display name up to its first '(' without the blanks before it: "size
// (real)" is found as "size".
std::string CutName(const String& display) {
  std::string text = display.GetUtf8();
  // Without a '(' find returns npos, and substr then keeps the whole name.
  text = text.substr(0, text.find('('));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Time is a fraction, so a zero denominator is answered with 0 seconds before Get can divide by
// it.
Float64 Seconds(const BaseTime& time) { return time.GetDenominator() != 0.0 ? time.Get() : 0.0; }

}  // namespace

TPTranslator::TPTranslator(BaseList2D* element, RenderContext* context)
    : AbstractParticleTranslator("TPTranslator", element, context) {}

// The render context's document comes first, the job's document is the fallback. Callers must
// expect null, when there is no document or the document has no particle system.
TP_MasterSystem* TPTranslator::GetSystem() const {
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  if (!doc) doc = GetJobDocument();
  return doc ? GetParticleSystem(doc) : nullptr;
}

void TPTranslator::ResolveGroup() {
  // Cleared first, so that every early exit leaves no group rather than the one found earlier.
  _group = nullptr;
  BaseObject* object = GetSourceObject();
  if (!object) return;
  const Int32 index = object->GetDataInstance()->GetInt32(TP_GROUP_INDEX);
  if (TP_MasterSystem* system = GetSystem()) {
    TPChannelBuffer groups;
    const Int32 count = system->GetParticleGroups(nullptr, &groups, TP_MasterSystem::kAllGroups, true);
    // The index must fit both the reported count and the buffer: with three groups, 0 to 2 are
    // accepted, while -1 or 3 leaves the group null and leads to the warning below.
    if (index >= 0 && index < count && index < groups.count) _group = groups.elements[index];
  }
  if (!_group) RendererLogWarning("%s: no TP group found, export skipped", GetElementName().GetUtf8().c_str());
}

// Walks the host's groups anew on each call and caches nothing. The position of an id can
// therefore differ between two calls when particles were born or died in between, which is why
// slots are looked up by id and not by position.
std::vector<Int32> TPTranslator::WalkParticles() const {
  std::vector<Int32> ids;
  TP_MasterSystem* system = GetSystem();
  if (!system || !_group) return ids;
  TPChannelBuffer groups;
  system->GetParticleGroups(_group, &groups, TP_MasterSystem::kAllGroups, true);
  for (Int64 g = 0; g < groups.count; ++g) {
    const TP_PGroup* group = groups.elements[g];
    for (Int32 i = 0; i < group->GetParticleCount(); ++i) {
      const Int32 id = group->GetParticleId(i);
      if (system->Alive(id)) ids.push_back(id);
    }
  }
  return ids;
}

// Children are exported as objects of their own only when the generator flag is off. A flag that
// was never set counts as on and holds them back; without a geometry object they are let through.
bool TPTranslator::ShouldExportChild(BaseList2D* child) {
  (void)child;
  BaseObject* object = GetGeometryObject();
  if (!object) return true;
  return !object->GetDataInstance()->GetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
}

void TPTranslator::SetOverrideObject(BaseObject* object) {
  AbstractParticleTranslator::SetOverrideObject(object);
  // Resolved after the base has switched objects, because the group index is read from the source
  // object.
  ResolveGroup();
}

void TPTranslator::ClearOverrideObject() {
  AbstractParticleTranslator::ClearOverrideObject();
  ResolveGroup();
}

void TPTranslator::Init() {
  // Resolved before the base's Init, so that _group is already settled for whatever the base calls
  // on this translator meanwhile.
  ResolveGroup();
  AbstractParticleTranslator::Init();
}

void TPTranslator::ClearLinked() {
  ResolveGroup();
  AbstractParticleTranslator::ClearLinked();
}

// The object's switch can only take blur away: when the base says no, it is not asked. Without a
// settings container the base's yes stands.
bool TPTranslator::IsMotionBlurred() {
  if (!AbstractParticleTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetSettingsContainer();
  return settings ? settings->GetBool(kParticleMotionBlurId) : true;
}

bool TPTranslator::UsesVelocityBlur() {
  const BaseContainer* settings = GetSettingsContainer();
  return settings && settings->GetBool(kVelocityMotionId);
}

void TPTranslator::PrepareMotionKeys(Int32 keyCount) {
  // The object's array parameters are sized first: sized after the particle arrays they
  // would replace "points" and "radius" by the object's (empty) values.
  OtNode* node = GetNode();
  BaseObject* object = GetGeometryObject();
  // The key count is passed on as a single byte, so it is held to 1 to 255. A count of 300 becomes
  // 255, where a bare cast would give 44.
  if (node && object)
    SharedTagTranslatorUtil()->ExportHostParameters(node, object, static_cast<uint8_t>(std::clamp<Int32>(keyCount, 1, 255)));
  AbstractParticleTranslator::PrepareMotionKeys(keyCount);
}

void TPTranslator::ComputeDirtyFlags() {
  AbstractParticleTranslator::ComputeDirtyFlags();
  TP_MasterSystem* system = GetSystem();
  // Without a system the counter reads 0, so a system that appears later with another value is
  // noticed as a change.
  _currentSystemDirty = system ? system->GetChangeValue() : 0;
  // The floor of 0 matters when the flags are negative: -1 has all bits set, and or-ing a bit into
  // it would leave -1, so the matrix flag could not be told apart.
  if (_currentSystemDirty != _storedSystemDirty) SetDirtyFlags(std::max<Int32>(GetDirtyFlags(), 0) | kDirtyMatrix);
}

void TPTranslator::StoreDirtySnapshot() {
  AbstractParticleTranslator::StoreDirtySnapshot();
  // The count the last test read, not the system's count now: a change made after the test
  // has not been exported yet and must still be found by the next one.
  _storedSystemDirty = _currentSystemDirty;
}

void TPTranslator::Export(Int32 key) {
  const uint64_t started = OxProfileCounter();
  if (_group) {
    AbstractParticleTranslator::Export(key);
    OtNode* node = GetNode();
    BaseObject* object = GetGeometryObject();
    // The parameters follow the base's export and are written again for every key. The particle
    // geometry translator overrides this call to write none.
    if (node && object) ExportAllParameters(node, object, key);
  }
  const uint64_t ended = OxProfileCounter();
  // Two equal counter readings mean nothing was measured, and no profile entry is made.
  if (ended != started) OxProfileUpdate(started, ended, "virtual void TPTranslator::Export(int)", GetNode());
}

UInt32 TPTranslator::GetParticleCount() { return static_cast<UInt32>(WalkParticles().size()); }

// Gives each alive particle its slot in walk order: ids 7, 3, 9 are stored as 7→0, 3→1, 9→2. If a
// later key walks them as 3, 9, 7, ReadParticles still writes particle 7 to slot 0.
void TPTranslator::ResetParticleTracking() {
  std::map<Int32, UInt32>& map = GetIdIndexMap();
  const std::vector<Int32> ids = WalkParticles();
  for (size_t i = 0; i < ids.size(); ++i) map[ids[i]] = static_cast<UInt32>(i);
}

// Built-in names are tested first and so win over a data channel of the same name. A data channel
// whose type has no renderer counterpart is passed over, and the search goes on to the next one
// with that name.
Int32 TPTranslator::GetChannelType(const char* name) {
  const std::string text = name ? name : "";
  if (text == "velocity" || text == "scale") return OX_TYPE_VECTOR;
  if (text == "mass" || text == "age") return OX_TYPE_FLOAT;
  if (text == "color") return OX_TYPE_RGB;
  if (TP_MasterSystem* system = GetSystem()) {
    for (Int32 c = 0; c < system->GetDataChannelCount(); ++c) {
      if (CutName(system->GetDataChannelName(c)) != text) continue;
      const uint8_t type = DataChannelType(system->GetDataChannelType(c));
      if (type != OX_TYPE_UNDEFINED) return type;
    }
  }
  return OX_TYPE_UNDEFINED;
}

void TPTranslator::CreateChannels() {
  AbstractParticleTranslator::CreateChannels();
  BaseObject* object = GetSourceObject();
  std::vector<std::string> names;
  if (object) {
    // Names are separated by any white space, so a data channel whose cut name contains a blank
    // cannot be reached from this list.
    std::istringstream words(object->GetDataInstance()->GetString(TP_CHANNELS).GetUtf8());
    for (std::string word; words >> word;) names.push_back(word);
  }
  RenderContext* context = GetRenderContext();
  // Velocity blur needs the velocities even when the user did not name them. They are added only
  // for more than one motion key, and only when absent, so that the channel is not made twice.
  if (context && context->GetMotionKeyCount() > 1 && UsesVelocityBlur() &&
      std::find(names.begin(), names.end(), "velocity") == names.end())
    names.push_back("velocity");
  for (const std::string& name : names) {
    const Int32 type = GetChannelType(name.c_str());
    // A name that nothing recognises is dropped without a message, and the other channels are
    // still made.
    if (type == OX_TYPE_UNDEFINED) continue;
    const Int32 id = name == "velocity" ? ParticleChannel::kVelocity
                                        : static_cast<Int32>(std::abs(static_cast<int32_t>(HashName(name.c_str()))));
    GetChannels().push_back(std::make_unique<ParticleChannel>(id, name.c_str(), static_cast<uint8_t>(type), false));
  }
}

void TPTranslator::ReadParticles(ChannelList& channels, Int32 key) {
  TP_MasterSystem* system = GetSystem();
  if (channels.empty() || !system) return;
  RenderContext* context = GetRenderContext();
  const Float scale = context ? context->GetUnitScale() : 1.0;
  RadiusVariation variation;
  variation.Read(GetSettingsContainer());
  const std::map<Int32, UInt32>& map = GetIdIndexMap();
  const UInt32 count = GetStoredParticleCount();
  const std::vector<Int32> ids = WalkParticles();
  // Colours are converted to the rendering space through the context; without a context they pass
  // unchanged.
  const auto toRendering = [&](const Vector& color) {
    return context ? context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true) : color;
  };
  for (size_t walk = 0; walk < ids.size(); ++walk) {
    const Int32 id = ids[walk];
    UInt32 index = static_cast<UInt32>(walk);
    // With an empty map the walk position itself serves as the slot. Otherwise a particle missing
    // from the map, such as one born after it was filled, has no slot and is left out.
    if (!map.empty()) {
      auto it = map.find(id);
      if (it == map.end()) continue;
      index = it->second;
    }
    // The arrays were sized for the stored count, so particles beyond it are dropped instead of
    // being written past the end.
    if (index >= count) continue;
    // Marked only once the slot is known to be valid. A particle that has died by this key is not
    // in the walk, so its slot stays unmarked for the key.
    MarkParticleSeen(index, key);
    for (auto& channel : channels) {
      if (!channel->HasData() || index >= channel->count) continue;
      std::byte* out = channel->Element(index);
      const std::string name = channel->name.c_str();
      switch (channel->id) {
        case ParticleChannel::kPosition:
          ConvertVectorToOx(system->Position(id), *reinterpret_cast<OtVector*>(out), true, scale);
          continue;
        case ParticleChannel::kMatrix: {
          // Only the three axes are scaled, the offset is kept as the system gives it: an axis of
          // length 250 becomes 2.5. The element is written as the host's Matrix, not as the
          // renderer's OtMatrix that matrix data channels use.
          Matrix m = system->Alignment(id);
          m.v1 *= kSizeScale;
          m.v2 *= kSizeScale;
          m.v3 *= kSizeScale;
          *reinterpret_cast<Matrix*>(out) = m;
          continue;
        }
        case ParticleChannel::kRadius:
          // Seeding with the particle's id gives it the same variation at every key, whatever its
          // place in the walk. A size of 50 enters the variation as 0.5.
          if (variation.HasVariation()) variation.Reseed(id);
          *reinterpret_cast<float*>(out) = static_cast<float>(variation.Apply(system->Size(id) * kSizeScale));
          continue;
        case ParticleChannel::kParticleId: *reinterpret_cast<int32_t*>(out) = id; continue;
        // The cases above go straight to the next channel. Velocity has a fixed id but no case, so
        // it comes through here and is told by its name, like the hashed channels.
        default: break;
      }
      if (name == "velocity") {
        ConvertVectorToOx(system->Velocity(id), *reinterpret_cast<OtVector*>(out), true, scale);
      } else if (name == "mass") {
        *reinterpret_cast<float*>(out) = static_cast<float>(system->Mass(id));
      } else if (name == "age") {
        *reinterpret_cast<float*>(out) = static_cast<float>(Seconds(system->Age(id)));
      } else if (name == "scale") {
        const Vector s = system->Scale(id);
        *reinterpret_cast<OtVector*>(out) = OtVector{static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)};
      } else if (name == "color") {
        const Vector c = toRendering(system->Color(id));
        *reinterpret_cast<OtRGB*>(out) = OtRGB{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
      } else {
        for (Int32 c = 0; c < system->GetDataChannelCount(); ++c) {
          if (CutName(system->GetDataChannelName(c)) != name) continue;
          const GeData value = system->GetData(id, c);
          switch (system->GetDataChannelType(c)) {
            case DTYPE_COLOR: {
              const Vector v = toRendering(value.GetVector());
              *reinterpret_cast<OtRGB*>(out) = OtRGB{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
              break;
            }
            case DTYPE_STATICTEXT:
            case DTYPE_STRING: *reinterpret_cast<OtString*>(out) = OtString(value.GetString().GetUtf8()); break;
            case DTYPE_FILENAME:
              *reinterpret_cast<OtString*>(out) = OtString(value.GetFilename().GetString().GetUtf8());
              break;
            case DTYPE_LONG: *reinterpret_cast<int32_t*>(out) = value.GetInt32(); break;
            case DTYPE_REAL: *reinterpret_cast<float*>(out) = static_cast<float>(value.GetFloat()); break;
            case DTYPE_TIME: *reinterpret_cast<float*>(out) = static_cast<float>(Seconds(value.GetTime())); break;
            case DTYPE_VECTOR: {
              OtVector v;
              // A data vector is converted with the factor 1.0, so its numbers do not follow the
              // unit scale as positions and velocities do.
              ConvertVectorToOx(value.GetVector(), v, false, 1.0);
              *reinterpret_cast<OtVector*>(out) = v;
              break;
            }
            case DTYPE_MATRIX: ConvertMatrixToOx(value.GetMatrix(), *reinterpret_cast<OtMatrix*>(out), false, scale); break;
            case DTYPE_BOOL: *reinterpret_cast<uint8_t*>(out) = value.GetInt32() != 0 ? 1 : 0; break;
            default: break;
          }
        }
      }
    }
  }
}
