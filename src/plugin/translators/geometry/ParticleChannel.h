// One per-particle value that a particle translator reads and writes: the position, the
// radius, a placement matrix, or any further value that becomes a user parameter of the
// "points" node or an instance property. A channel holds one key's worth of values (count
// elements of its type) and is refilled key by key.
//
// Type codes are the renderer's (OX_TYPE_*), plus the host's DTYPE_MATRIX for host matrices
// (offset and three axes in double precision), which placements use before they are converted.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "c4d_gedata.h"
#include "c4d_types.h"
#include "ox/ox.h"

class ParticleChannel {
public:
  // Roles of the built-in channels; user channels carry other ids.
  enum : Int32 {
    kUnassigned = -1,
    kPosition = 1000,
    kRadius = 1001,
    kMatrix = 1002,
    kVelocity = 1003,
    kColor = 1004,
    kParticleId = 1005,
    kAngularVelocity = 1006,
  };
  // Range modes: none, report the data's range, normalise to the data's range, normalise to
  // the given bounds (any other value).
  enum : Int32 { kRangeNone = 0, kRangeReport = 1, kRangeNormalize = 2, kRangeGiven = 3 };

  ParticleChannel() = default;
  ParticleChannel(Int32 id, const char* name, uint8_t type, bool builtIn) { Init(id, name, type, builtIn); }
  virtual ~ParticleChannel() = default;
  ParticleChannel(const ParticleChannel&) = delete;
  ParticleChannel& operator=(const ParticleChannel&) = delete;

  void Init(Int32 id, const char* name, uint8_t type, bool builtIn);
  // count zeroed elements (host matrices are identities); types without a size get no buffer.
  void Resize(UInt32 count);
  // A deep copy (subclasses copy what they add).
  virtual std::unique_ptr<ParticleChannel> Clone() const;
  // Bounds of the data: INT and FLOAT values, VECTOR lengths; untouched without elements.
  void ComputeRange(Float32& min, Float32& max) const;
  void ApplyRange();
  void SetRange(Int32 mode, Float32 min, Float32 max);
  std::size_t ElementSize() const { return ElementSize(type); }
  static std::size_t ElementSize(uint8_t type);
  static bool IsRangeable(uint8_t type) {
    return type == OX_TYPE_INT || type == OX_TYPE_FLOAT || type == OX_TYPE_VECTOR;
  }
  void Destroy();
  // count elements and no buffer yet: Resize or Bind gives them one.
  void SetCount(UInt32 newCount);
  // The values live in `memory` (count elements of the type, owned elsewhere, e.g. one key of a
  // node array) until the next Resize, Bind or Destroy; any own buffer is freed.
  void Bind(std::byte* memory);
  bool IsBound() const { return data && !storage; }

  bool HasData() const { return data != nullptr; }
  template <typename T>
  T* As() { return reinterpret_cast<T*>(data); }
  template <typename T>
  const T* As() const { return reinterpret_cast<const T*>(data); }
  std::byte* Element(UInt32 index) { return data + ElementSize() * index; }
  const std::byte* Element(UInt32 index) const { return data + ElementSize() * index; }
  // Zeroes the whole buffer (host matrices too: callers that need identities Resize).
  void Zero();
  // Zeroes the elements from `first` on (none when first >= count).
  void ZeroFrom(UInt32 first);

  Int32 id = kUnassigned;
  OtString name;  // empty: never written to the node
  uint8_t type = 0;
  bool builtIn = false;
  std::byte* data = nullptr;  // the values: the own storage or bound memory
  UInt32 count = 0;
  Int32 sourceKind = 0;
  Int32 rangeMode = kRangeNone;
  Float32 rangeMin = 0.0f;
  Float32 rangeMax = 1.0f;
  Float32 effectiveMin = 0.0f;
  Float32 effectiveMax = 0.0f;
  std::string constantDeclaration;  // "constant <type name>"
  std::string uniformDeclaration;   // "uniform <type name>"
  // Bound to array values nothing has written yet: a read that writes only some of them
  // clears the rest (see AbstractParticleTranslator::ClearsUnwrittenValues).
  bool unwritten = false;

protected:
  void CopyInto(ParticleChannel& out) const;

private:
  std::unique_ptr<std::byte[]> storage;  // empty while bound
};
