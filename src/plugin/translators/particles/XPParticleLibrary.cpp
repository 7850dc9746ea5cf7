/*
 * Checks at compile time that the particle function table sits at the byte offsets the host
 * library uses, looks that table up and walks an emitter's particles through it. The constructor
 * keeps the table pointer, which may be null. The methods then go through Call, which answers the
 * neutral value in its first argument when the entry cannot be reached. A walk therefore ends at
 * once when there is no library, because its first handle is already null.
 */
#include "plugin/translators/particles/XPParticleLibrary.h"

#include <algorithm>

#include "plugin/util/documents/XParticlesLibrary.h"

// A reserved array of the wrong length would shift the entries behind it and call the wrong
// function, so a mismatch has to stop the build. For example, the 18 pointers reserved from offset
// 168 put SampleMaterialRadius at 168 + 18 * 8 = 312.
static_assert(offsetof(XPParticleLibraryTable, GetVersion) == offsetof(XParticlesLibrary, GetVersion));
static_assert(offsetof(XPParticleLibraryTable, GetVelocity) == 72);
static_assert(offsetof(XPParticleLibraryTable, GetPosition) == 80);
static_assert(offsetof(XPParticleLibraryTable, GetLife) == 88);
static_assert(offsetof(XPParticleLibraryTable, GetAge) == 96);
static_assert(offsetof(XPParticleLibraryTable, GetColor) == 104);
static_assert(offsetof(XPParticleLibraryTable, GetMass) == 112);
static_assert(offsetof(XPParticleLibraryTable, GetRadius) == 120);
static_assert(offsetof(XPParticleLibraryTable, GetSpeed) == 128);
static_assert(offsetof(XPParticleLibraryTable, GetGroup) == 136);
static_assert(offsetof(XPParticleLibraryTable, GetId) == 144);
static_assert(offsetof(XPParticleLibraryTable, GetDensity) == 160);
static_assert(offsetof(XPParticleLibraryTable, SampleMaterialRadius) == 312);
static_assert(offsetof(XPParticleLibraryTable, SampleMaterialColor) == 320);
static_assert(offsetof(XPParticleLibraryTable, SampleMaterialTransparency) == 328);
static_assert(offsetof(XPParticleLibraryTable, GetParticleCount) == 392);
static_assert(offsetof(XPParticleLibraryTable, GetFirstParticle) == 400);
static_assert(offsetof(XPParticleLibraryTable, GetNextParticle) == 416);
static_assert(offsetof(XPParticleLibraryTable, GetMatrix) == 440);
static_assert(offsetof(XPParticleLibraryTable, GetDistance) == 456);
static_assert(offsetof(XPParticleLibraryTable, GetSpin) == 832);
static_assert(offsetof(XPParticleLibraryTable, GetSpinState) == 840);
static_assert(offsetof(XPParticleLibraryTable, GetTemperature) == 944);
static_assert(offsetof(XPParticleLibraryTable, GetFuel) == 952);
static_assert(offsetof(XPParticleLibraryTable, GetFire) == 960);
static_assert(offsetof(XPParticleLibraryTable, GetSmoke) == 968);
static_assert(offsetof(XPParticleLibraryTable, GetUV) == 992);

// The size passed is just the header's, so a table shorter than the struct is not refused here;
// Function tests each entry against header.size instead.
XPParticleLibrary::XPParticleLibrary()
    : _table(reinterpret_cast<const XPParticleLibraryTable*>(
          CheckLib(kXParticlesLibraryId, static_cast<Int>(sizeof(C4DLibrary)), nullptr))) {}

Int32 XPParticleLibrary::GetParticleCount(BaseObject* emitter) const {
  // A negative count becomes 0, because XPTranslator casts the result to unsigned, where -1 would
  // read as 4294967295.
  return std::max<Int32>(Call<&XPParticleLibraryTable::GetParticleCount>(0, emitter), 0);
}

XPParticle* XPParticleLibrary::GetFirstParticle(BaseObject* emitter) const {
  return Call<&XPParticleLibraryTable::GetFirstParticle>(static_cast<XPParticle*>(nullptr), emitter);
}

XPParticle* XPParticleLibrary::GetNextParticle(XPParticle* particle) const {
  return Call<&XPParticleLibraryTable::GetNextParticle>(static_cast<XPParticle*>(nullptr), particle);
}
