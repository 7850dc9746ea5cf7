/*
 * Publishes the plug-in's data to others as two static tables of function pointers, one for trails
 * and simulation grids, one for particles and material sampling. InstallLibraries fills both by
 * byte offset and then passes them to the host. The functions keep no state: they look up the
 * plug-in object behind a host object and forward to it, or read a particle record directly. An
 * object of the wrong type, or a null handle, yields zero, null or a default value. Pointers
 * returned lead into the emitter's, grid's or trail's own storage.
 */
#include "libraries.h"

#include <cstddef>
#include <cstring>

#include "c4d.h"
#include "emitter.h"
#include "explosia.h"
#include "material.h"
#include "trails.h"
#include "xparticles_ids.h"

// Declarations are enough, as the sampling functions take pointers to these types without using
// them.
class BaseVideoPost;
class VolumeData;

namespace xparticles {
namespace {

// A table: the host's header, then one function pointer per eight bytes.
template <std::size_t Bytes>
struct Table {
  C4DLibrary header;
  // Entries that no Set call fills stay null.
  void* entries[(Bytes - sizeof(C4DLibrary)) / sizeof(void*)] = {};

  template <typename Function>
  void Set(std::size_t offset, Function* function) {
    static_assert(sizeof(function) == sizeof(void*));
    // Turns a byte offset into an index past the header: with an 8-byte header, offset 72 is entry
    // 8. The pointer's bytes are copied because static_cast can't turn a function pointer into
    // void*.
    std::memcpy(&entries[(offset - sizeof(C4DLibrary)) / sizeof(void*)], &function, sizeof(void*));
  }
};

// ---- The system library.

String VersionString() { return String(kVersion); }
const char* VersionText() { return kVersion; }
Int32 TrailPointCount(BaseTag* tag) {
  const TrailTagData* trail = TrailTagOf(tag);
  return trail ? static_cast<Int32>(trail->points.size()) : 0;
}

// An empty trail gives null explicitly, since data() of an empty vector may be any pointer.
const void* TrailPoints(BaseTag* tag) {
  const TrailTagData* trail = TrailTagOf(tag);
  return trail && !trail->points.empty() ? trail->points.data() : nullptr;
}

// Each output is optional and may be null. When there is no such channel the result is null and no
// output is written.
const Float32* GridChannel(BaseObject* object, Int32 channel, Float64* voxelSize, Int64* originX, Int64* originY,
                           Int64* originZ, Int64* sizeX, Int64* sizeY, Int64* sizeZ) {
  ExplosiaData* data = ExplosiaOf(object);
  GridShape shape;
  const Float32* values = data ? data->Channel(object, channel, shape) : nullptr;
  if (!values) return nullptr;
  Int64* outs[6] = {originX, originY, originZ, sizeX, sizeY, sizeZ};
  const Int64 ins[6] = {shape.origin[0], shape.origin[1], shape.origin[2], shape.size[0], shape.size[1], shape.size[2]};
  for (int i = 0; i < 6; ++i)
    if (outs[i]) *outs[i] = ins[i];
  if (voxelSize) *voxelSize = shape.voxelSize;
  return values;
}

// ---- The particle library. A handle is the address of a record of its emitter's list.

const XPParticle& Of(const XPParticle* p) { return *p; }

Int32 ParticleCount(BaseObject* emitter) {
  EmitterData* data = EmitterOf(emitter);
  return data ? static_cast<Int32>(data->Particles(emitter).size()) : 0;
}

// Asking for the first particle may rebuild the list through Particles, after which handles from
// an earlier time no longer describe the same particles.
XPParticle* FirstParticle(BaseObject* emitter) {
  EmitterData* data = EmitterOf(emitter);
  if (!data) return nullptr;
  const std::vector<XPParticle>& list = data->Particles(emitter);
  return list.empty() ? nullptr : const_cast<XPParticle*>(&list.front());
}

// Steps by the list and index EmitParticles stored in the record, so a walk needs no emitter and
// triggers no rebuild. In a list of 3, index 2 gives 2 + 1 >= 3 and ends with null.
XPParticle* NextParticle(XPParticle* p) {
  if (!p || !p->list || p->index + 1 >= p->list->size()) return nullptr;
  return const_cast<XPParticle*>(&(*p->list)[p->index + 1]);
}

Vector Velocity(XPParticle* p) { return p ? Of(p).velocity : Vector(); }
Vector Position(XPParticle* p) { return p ? Of(p).position : Vector(); }
Float Life(XPParticle* p) { return p ? Of(p).life : 0.0; }
Float Age(XPParticle* p) { return p ? Of(p).age : 0.0; }
Vector Color(XPParticle* p) { return p ? Of(p).color : Vector(); }
// Particles carry no mass or density of their own, so each handle answers 1 and null answers 0.
Float Mass(XPParticle* p) { return p ? 1.0 : 0.0; }
Float Radius(XPParticle* p) { return p ? Of(p).radius : 0.0; }
Float Speed(XPParticle* p) { return p ? Of(p).speed : 0.0; }
Int32 Group(XPParticle* p) { return p ? Of(p).group : 0; }
Int32 Id(XPParticle* p) { return p ? Of(p).id : 0; }
Float Density(XPParticle* p) { return p ? 1.0 : 0.0; }
Matrix ParticleMatrix(XPParticle* p) { return p ? Of(p).matrix : Matrix(); }
Float Distance(XPParticle* p) { return p ? Of(p).distance : 0.0; }
Vector Spin(XPParticle*) { return Vector(); }
Int32 SpinState(XPParticle*) { return 0; }
Float Zero(XPParticle*) { return 0.0; }  // temperature, fuel, fire and smoke: no fluid here
Vector Uv(XPParticle* p) { return p ? Of(p).uv : Vector(); }

// The unused parameters keep the signature in line with what callers pass. A particle of radius 5
// under a scale of 2 gives 10; an unprepared material gives 0.
Float SampleRadius(BaseMaterial* material, XPParticle* p, Vector, VolumeData*, BaseVideoPost*) {
  const MaterialSampling* sampling = SamplingOf(material);
  return sampling && p ? sampling->Radius(Of(p).radius) : 0.0;
}

Vector SampleColor(BaseMaterial* material, XPParticle*, Vector, VolumeData*, BaseVideoPost*, Float) {
  const MaterialSampling* sampling = SamplingOf(material);
  return sampling ? sampling->Color() : Vector();
}

Float SampleTransparency(BaseMaterial* material, XPParticle*, Vector, VolumeData*, BaseVideoPost*, Float) {
  const MaterialSampling* sampling = SamplingOf(material);
  return sampling ? sampling->Transparency() : 0.0;
}

// Each size ends just after its last entry: 1696 + 8 = 1704 and 992 + 8 = 1000.
Table<1704> g_system;
Table<1000> g_particles;

}  // namespace

// All entries are set before either table reaches the host. If the host refuses the system
// library, the particle library isn't offered at all.
bool InstallLibraries() {
  g_system.Set(16, &VersionString);
  g_system.Set(1096, &TrailPointCount);
  g_system.Set(1120, &TrailPoints);
  g_system.Set(1696, &GridChannel);
  g_particles.Set(8, &VersionText);
  g_particles.Set(72, &Velocity);
  g_particles.Set(80, &Position);
  g_particles.Set(88, &Life);
  g_particles.Set(96, &Age);
  g_particles.Set(104, &Color);
  g_particles.Set(112, &Mass);
  g_particles.Set(120, &Radius);
  g_particles.Set(128, &Speed);
  g_particles.Set(136, &Group);
  g_particles.Set(144, &Id);
  g_particles.Set(160, &Density);
  g_particles.Set(312, &SampleRadius);
  g_particles.Set(320, &SampleColor);
  g_particles.Set(328, &SampleTransparency);
  g_particles.Set(392, &ParticleCount);
  g_particles.Set(400, &FirstParticle);
  g_particles.Set(416, &NextParticle);
  g_particles.Set(440, &ParticleMatrix);
  g_particles.Set(456, &Distance);
  g_particles.Set(832, &Spin);
  g_particles.Set(840, &SpinState);
  for (std::size_t offset : {944, 952, 960, 968}) g_particles.Set(offset, &Zero);
  g_particles.Set(992, &Uv);
  return InstallLibrary(kSystemLibraryId, &g_system.header, 1, sizeof(g_system)) &&
         InstallLibrary(kParticleLibraryId, &g_particles.header, 1, sizeof(g_particles));
}

}  // namespace xparticles
