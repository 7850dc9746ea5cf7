// What an owner of an instancer hands over per motion key: one placement matrix per instance
// and further named properties, per instance or constant. The owner fills a fresh set per
// export step; the set owns its values.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

// Value kinds of instance properties (those this program uses).
enum : Int32 {
  kInstancePropertyBool = 1,
  kInstancePropertyByte = 2,
  kInstancePropertyStringList = 101,
  kInstancePropertyHostMatrix = 202,
  kInstancePropertyHostColor = 203,
};

struct InstancePropertyArray {
  std::string name;
  Int32 type = 0;
  UInt32 count = 0;
  std::vector<Matrix> matrices;                       // host matrices
  std::vector<Vector> colors;                         // host colours
  std::vector<uint8_t> bytes;                         // bytes and booleans
  std::vector<std::vector<std::string>> stringLists;  // string lists

  void Allocate(const char* propertyName, UInt32 valueCount, Int32 valueType);
  void Reset();
};

// The constant values of an instance object's renderer tag.
struct InstanceShapeValues {
  Int32 flags = 0;  // 0x1 visibility, 0x2 self shadows, 0x4 opaque, 0x8 matte, 0x10 trace sets
  uint8_t visibility = 255;
  bool selfShadows = true;
  bool opaque = true;
  bool matte = false;
  std::vector<std::string> traceSets;
};

class OstrelInstanceProperties {
public:
  // The "matrix" property: n identity matrices to fill.
  Matrix* AllocateMatrices(UInt32 count);
  // A further property of count values.
  InstancePropertyArray& AddArray(const char* name, UInt32 count, Int32 type);
  // The same from arrays made with the array form of new, whose ownership passes here: the
  // "matrix" property from count host matrices (null: identities), and a named property
  // from count values of the kind (booleans and bytes one byte each, host colours).
  void TakeMatrices(UInt32 count, Matrix* values);
  void TakeArray(const char* name, UInt32 count, Int32 type, void* values);
  // One-value properties for the values whose flag is set, in the order visibility, self
  // shadows, opaque, matte, trace sets.
  void AddConstantProperties(const InstanceShapeValues& values);
  bool HasProperty(const char* name) const;
  void Reset();

  InstancePropertyArray matrices;
  std::vector<InstancePropertyArray> properties;
};
