// The X-Particles plug-in's particle library (host library 1029633) as the particle
// translators call it: the function table at its byte offsets. A particle is an opaque handle
// owned by X-Particles; an emitter's particles are visited from GetFirstParticle through
// GetNextParticle, an order X-Particles keeps stable while a frame is exported.
//
// XPParticleLibrary looks the table up once when made; each call checks that the table
// reaches the entry's end and holds a function there, and otherwise answers the entry's
// neutral value (0, a zero vector, an identity matrix, null). Make one per pass over the
// particles: a library removed meanwhile is not noticed by an existing instance.
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

#include "c4d.h"
#include "plugin/util/ids/HostElementIds.h"

struct XPParticle;
class BaseMaterial;
class BaseVideoPost;
class VolumeData;

struct XPParticleLibraryTable {
  C4DLibrary header;  // version and size, written by the host
  const char* (*GetVersion)();  // the version text, also answered here ("4.0.641")
  void* reserved16[7];
  Vector (*GetVelocity)(XPParticle* particle);
  Vector (*GetPosition)(XPParticle* particle);
  Float (*GetLife)(XPParticle* particle);
  Float (*GetAge)(XPParticle* particle);
  Vector (*GetColor)(XPParticle* particle);
  Float (*GetMass)(XPParticle* particle);
  Float (*GetRadius)(XPParticle* particle);  // host units
  Float (*GetSpeed)(XPParticle* particle);
  Int32 (*GetGroup)(XPParticle* particle);  // below 1: in no group
  Int32 (*GetId)(XPParticle* particle);
  void* reserved152;
  Float (*GetDensity)(XPParticle* particle);
  void* reserved168[18];
  Float (*SampleMaterialRadius)(BaseMaterial* material, XPParticle* particle, Vector position, VolumeData* context,
                                BaseVideoPost* videoPost);
  Vector (*SampleMaterialColor)(BaseMaterial* material, XPParticle* particle, Vector position, VolumeData* context,
                                BaseVideoPost* videoPost, Float radius);
  Float (*SampleMaterialTransparency)(BaseMaterial* material, XPParticle* particle, Vector position,
                                      VolumeData* context, BaseVideoPost* videoPost, Float radius);
  void* reserved336[7];
  Int32 (*GetParticleCount)(BaseObject* emitter);
  XPParticle* (*GetFirstParticle)(BaseObject* emitter);
  void* reserved408;
  XPParticle* (*GetNextParticle)(XPParticle* particle);
  void* reserved424[2];
  Matrix (*GetMatrix)(XPParticle* particle);  // orientation: offset and axes
  void* reserved448;
  Float (*GetDistance)(XPParticle* particle);
  void* reserved464[46];
  Vector (*GetSpin)(XPParticle* particle);
  Int32 (*GetSpinState)(XPParticle* particle);  // 1: the spin vector is valid
  void* reserved848[12];
  Float (*GetTemperature)(XPParticle* particle);
  Float (*GetFuel)(XPParticle* particle);
  Float (*GetFire)(XPParticle* particle);
  Float (*GetSmoke)(XPParticle* particle);
  void* reserved976[2];
  Vector (*GetUV)(XPParticle* particle);  // (u, v, unused)
};

class XPParticleLibrary {
public:
  XPParticleLibrary();
  bool IsInstalled() const { return _table != nullptr; }

  Int32 GetParticleCount(BaseObject* emitter) const;
  XPParticle* GetFirstParticle(BaseObject* emitter) const;
  XPParticle* GetNextParticle(XPParticle* particle) const;
  Int32 GetGroup(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetGroup>(0, p); }
  Int32 GetId(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetId>(0, p); }
  Vector GetPosition(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetPosition>(Vector(), p); }
  Vector GetVelocity(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetVelocity>(Vector(), p); }
  Float GetAge(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetAge>(0.0, p); }
  Float GetLife(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetLife>(0.0, p); }
  Vector GetColor(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetColor>(Vector(), p); }
  Float GetMass(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetMass>(0.0, p); }
  Float GetRadius(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetRadius>(0.0, p); }
  Float GetSpeed(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetSpeed>(0.0, p); }
  Float GetDensity(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetDensity>(0.0, p); }
  Matrix GetMatrix(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetMatrix>(Matrix(), p); }
  Float GetDistance(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetDistance>(0.0, p); }
  Vector GetSpin(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetSpin>(Vector(), p); }
  Int32 GetSpinState(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetSpinState>(0, p); }
  Float GetTemperature(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetTemperature>(0.0, p); }
  Float GetFuel(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetFuel>(0.0, p); }
  Float GetFire(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetFire>(0.0, p); }
  Float GetSmoke(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetSmoke>(0.0, p); }
  Vector GetUV(XPParticle* p) const { return Call<&XPParticleLibraryTable::GetUV>(Vector(), p); }
  Float SampleMaterialRadius(BaseMaterial* material, XPParticle* p, const Vector& position, VolumeData* context,
                             BaseVideoPost* videoPost) const {
    return Call<&XPParticleLibraryTable::SampleMaterialRadius>(0.0, material, p, position, context, videoPost);
  }
  Vector SampleMaterialColor(BaseMaterial* material, XPParticle* p, const Vector& position, VolumeData* context,
                             BaseVideoPost* videoPost, Float radius) const {
    return Call<&XPParticleLibraryTable::SampleMaterialColor>(Vector(), material, p, position, context, videoPost,
                                                              radius);
  }
  Float SampleMaterialTransparency(BaseMaterial* material, XPParticle* p, const Vector& position,
                                   VolumeData* context, BaseVideoPost* videoPost, Float radius) const {
    return Call<&XPParticleLibraryTable::SampleMaterialTransparency>(0.0, material, p, position, context, videoPost,
                                                                     radius);
  }

private:
  // The function stored at the entry, or null when the table does not reach the entry's end.
  template <auto Entry>
  auto Function() const {
    using Fn = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const XPParticleLibraryTable&>().*Entry)>>;
    if (!_table) return Fn(nullptr);
    const auto* field = &(_table->*Entry);
    const std::size_t end =
        static_cast<std::size_t>(reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(_table)) +
        sizeof(Fn);
    return end <= static_cast<std::size_t>(_table->header.size) ? *field : Fn(nullptr);
  }
  template <auto Entry, typename R, typename... Args>
  R Call(R neutral, Args... args) const {
    const auto function = Function<Entry>();
    return function ? function(args...) : neutral;
  }

  const XPParticleLibraryTable* _table = nullptr;
};
