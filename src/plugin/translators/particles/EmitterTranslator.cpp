/*
 * Exports the particles of an emitter that are both alive and visible, packed without gaps in the
 * order of the particle tag. GetParticleCount and ReadParticles apply the same flag test, so the
 * count the base stores and the slots filled later agree. The mode methods choose between child
 * shapes, the shape list and the emitter's cache.
 */
#include "plugin/translators/particles/EmitterTranslator.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

constexpr UInt32 kLiveAndVisible = PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE;
// Emitted particles are 100 document units across before the radius variation.
constexpr Float kParticleRadius = 100.0;

// Gives the tag's own flag array, one entry per particle, dead ones included; null and a count of
// 0 without a tag.
const UInt32* ParticleFlags(BaseObject* object, Int32& count) {
  const auto* tag = object ? static_cast<const VariableTag*>(object->GetTag(Tparticle)) : nullptr;
  count = tag ? tag->GetDataCount() : 0;
  return tag ? static_cast<const UInt32*>(tag->GetLowlevelDataAddressR()) : nullptr;
}

}  // namespace

EmitterTranslator::EmitterTranslator(BaseList2D* element, RenderContext* context)
    : AbstractParticleTranslator("EmitterTranslator", element, context) {}

bool EmitterTranslator::ShouldExportChild(BaseList2D* child) {
  (void)child;
  BaseObject* object = GetGeometryObject();
  // A missing switch reads as on, which keeps the children from being exported as objects of their
  // own.
  if (!object) return true;
  // An emitting emitter shows its children through its particles only.
  return !object->GetDataInstance()->GetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
}

OtNode* EmitterTranslator::CreateNode() { return GetGeometryObject() ? AbstractParticleTranslator::CreateNode() : nullptr; }

UInt32 EmitterTranslator::GetParticleCount() {
  Int32 count = 0;
  const UInt32* flags = ParticleFlags(GetSourceObject(), count);
  UInt32 live = 0;
  for (Int32 i = 0; flags && i < count; ++i)
    if ((flags[i] & kLiveAndVisible) == kLiveAndVisible) ++live;
  return live;
}

Int32 EmitterTranslator::GetDefaultPointsMode() {
  BaseObject* object = GetGeometryObject();
  return object && object->GetDown() ? kPointsChildShapes : kPointsShapeList;
}

Int32 EmitterTranslator::GetRenderMode() {
  BaseObject* object = GetGeometryObject();
  // The cache is used only when child shapes and shape mode 0 are chosen and a cache exists;
  // otherwise the base decides.
  if (object && object->GetCache() && GetPointsMode() == kPointsChildShapes && GetShapeMode() == 0) return kRenderCache;
  return AbstractParticleTranslator::GetRenderMode();
}

// Fills the channels for one motion key. The fetched records are released at the end, so the loop
// must not return early.
void EmitterTranslator::ReadParticles(ChannelList& channels, Int32 key) {
  if (channels.empty()) return;
  RadiusVariation variation;
  variation.Read(GetSettingsContainer());
  BaseObject* source = GetSourceObject();
  if (!source || !source->IsInstanceOf(Oparticle)) return;
  Int32 total = 0;
  const UInt32* flags = ParticleFlags(source, total);
  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  Float64* records = static_cast<ParticleObject*>(source)->GetParticleMatrices(context ? context->GetDocument() : nullptr);
  const Matrix global = source->GetMg();
  const UInt32 count = GetStoredParticleCount();
  UInt32 index = 0;
  // Ends at the stored count: if this key has more live particles than that, the surplus is left
  // out.
  for (Int32 p = 0; flags && p < total && index < count; ++p) {
    if ((flags[p] & kLiveAndVisible) != kLiveAndVisible) continue;
    // Here p counts all particles of the tag and i only the exported ones. With particles 0, 2 and
    // 5 live, they fill slots 0, 1 and 2.
    const UInt32 i = index++;
    MarkParticleSeen(i, key);
    Matrix particle;
    if (records) {
      // Each record is 13 numbers wide, of which 12 are used, so particle 2 starts at number 26.
      // The index is widened before the multiplication.
      const Float64* r = records + static_cast<Int>(p) * 13;
      particle = Matrix(Vector(r[0], r[1], r[2]), Vector(r[3], r[4], r[5]), Vector(r[6], r[7], r[8]),
                        Vector(r[9], r[10], r[11]));
    } else {
      particle.off = Vector();
    }
    for (auto& channel : channels) {
      if (!channel->HasData() || i >= channel->count) continue;
      switch (channel->id) {
        case ParticleChannel::kRadius:
          // A variation that leaves the radius unchanged and a unit scale of 0.01 give 100 x 0.01
          // = 1.
          channel->As<float>()[i] = static_cast<float>(variation.Apply(kParticleRadius) * unitScale);
          break;
        case ParticleChannel::kPosition:
          ConvertVectorToOx(records ? particle.off : global.off, channel->As<OtVector>()[i], true, unitScale);
          break;
        case ParticleChannel::kMatrix: {
          Matrix& out = channel->As<Matrix>()[i];
          out = particle;
          out.off = records ? global * particle.off : global.off;
          break;
        }
        default: break;
      }
    }
  }
  // The record array belongs to this method once fetched; the flags belong to the tag and are not
  // freed.
  DeleteMem(records);
}

void EmitterTranslator::Export(Int32 key) {
  const uint64_t started = OxProfileCounter();
  AbstractParticleTranslator::Export(key);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void EmitterTranslator::Export(int)", GetNode());
}
