// What an owner of an instancer hands over per motion key: one placement matrix per instance
// and further named per-instance properties. A property holds one value for every entry
// (count 1), one per instance, or, for the plain kinds, one per entry of the instancer node.
// The set owns every buffer; a buffer handed in (SetMatrices, AddArrayWithData) must come
// from the array form of new with the kind's element type and is freed with array delete.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

struct ShapeAttributes;

// Value kinds of instance properties and the element type of their buffers.
struct InstancePropertyType {
  static constexpr Int32 Bool = 1;          // bool
  static constexpr Int32 Byte = 2;          // UChar
  static constexpr Int32 Int = 3;           // Int32
  static constexpr Int32 UInt = 4;          // UInt32
  static constexpr Int32 Float = 5;         // Float32
  static constexpr Int32 Vector = 6;        // OtVector
  static constexpr Int32 Vector2 = 7;       // OtVector2
  static constexpr Int32 Rgb = 8;           // OtRGB
  static constexpr Int32 Rgba = 9;          // OtRGBA
  static constexpr Int32 Matrix = 10;       // OtMatrix
  static constexpr Int32 String = 100;      // std::string
  static constexpr Int32 StringList = 101;  // std::vector<std::string>
  static constexpr Int32 HostVector = 200;  // ::Vector, copied as is
  static constexpr Int32 HostPoint = 201;   // ::Vector, converted as a position
  static constexpr Int32 HostMatrix = 202;  // ::Matrix
  static constexpr Int32 HostColor = 203;   // ::Vector, converted as a colour
};

class InstancePropertyArray {
public:
  InstancePropertyArray() = default;
  ~InstancePropertyArray() { FreeData(); }
  InstancePropertyArray(InstancePropertyArray&& other) noexcept;
  InstancePropertyArray& operator=(InstancePropertyArray&& other) noexcept;
  InstancePropertyArray(const InstancePropertyArray&) = delete;
  InstancePropertyArray& operator=(const InstancePropertyArray&) = delete;

  // count values of the kind: host matrices as identities, host vectors as zeros, strings
  // and lists empty; a kind without values gets no buffer.
  void Allocate(const char* name, UInt32 count, Int32 type);
  // Adopts data (array new of the kind's element type).
  void Assign(const char* name, UInt32 count, Int32 type, void* data);
  void FreeData();
  void Reset();

  // Renderer type code of the kind; -1 for none.
  Int32 GetOxType() const;
  bool IsPlainType() const { return type > 0 && type < 100; }
  // "constant ARRAY " and the renderer's name of the type.
  std::string GetDeclaration() const;
  // Bytes of one value of a plain kind; 0 for the others.
  static size_t PlainElementSize(Int32 type);

  template <class T>
  T* As() const {
    return static_cast<T*>(data);
  }

  std::string name;
  Int32 type = 0;
  UInt32 count = 0;
  void* data = nullptr;
};

class OstrelInstanceProperties {
public:
  bool HasProperty(const char* name) const;
  // "matrix": count identity matrices to fill.
  ::Matrix* InitMatrices(UInt32 count);
  void SetMatrices(UInt32 count, ::Matrix* data);
  void AddArrayWithData(const char* name, UInt32 count, Int32 type, void* data);
  // A further property of count values; its buffer.
  void* AddArray(const char* name, UInt32 count, Int32 type);
  void* AddValue(const char* name, Int32 type) { return AddArray(name, 1, type); }
  // One-value properties for the set flags: "visibility", "self_shadows", "opaque", "matte",
  // "trace_sets", in that order.
  void AddShapeAttributes(const ShapeAttributes& attributes);
  const InstancePropertyArray* Find(const char* name) const;

  InstancePropertyArray matrices;
  std::vector<InstancePropertyArray> properties;
};
