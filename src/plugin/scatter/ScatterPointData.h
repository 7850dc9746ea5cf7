// The points a scatter object generates: parallel arrays with one element per point, in
// blocks of the host's memory allocator, plus one float array per sampled attribute. The
// scatter object hands a new record to whoever sends it request 1901; the receiver deletes it.
#pragma once
#include <map>
#include <vector>

#include "c4d.h"

// The display colour of one shape and how it is used.
struct ScatterShapeColor {
  Vector color;
  Int32 useFlag = 0;
  Bool xray = false;
};

struct ScatterPointData {
  ScatterPointData() = default;
  ~ScatterPointData();
  ScatterPointData(const ScatterPointData&) = delete;
  ScatterPointData& operator=(const ScatterPointData&) = delete;

  // count := 0; every per-point and attribute array freed, the attribute map emptied.
  void Reset();
  // count zero-filled elements in every per-point array (nothing for a count of 0).
  void Allocate();
  // n points with identity matrices, all kept, and the other per-point values zero; no
  // attribute arrays. Arrays that already hold n elements are kept, others made anew.
  void Resize(UInt32 n);
  UInt32 CountKept() const;
  // A new array of count values per key; an array an older entry held is freed.
  void SetAttributeKeys(const std::vector<const BaseList2D*>& keys);
  // The attribute array of a key, or null.
  Float32* Attribute(const BaseList2D* key) const;
  void CopyPoint(UInt32 i, const ScatterPointData& source, UInt32 j);
  // Appends the kept points of source, in their order: into the room points dropped before
  // left when there is enough, into larger arrays otherwise.
  void AppendKept(const ScatterPointData& source);
  void CopyTo(ScatterPointData& target) const;
  // Drops the points whose keep flag is clear, in place; requestedCount stays.
  void Compact();
  // Thins the points for the viewport to the fraction f (see the scatter object).
  void ApplyDisplayFraction(bool surfaceMode, Float64 f);

  UInt32 count = 0;
  UInt32 requestedCount = 0;
  Matrix* matrices = nullptr;     // offset, then the three axes; global space and units
  Vector* colors = nullptr;       // display colours
  Float64* u = nullptr;
  Float64* v = nullptr;
  Int32* shapeIndices = nullptr;  // below 0 or past the shapes: none
  UChar* keepFlags = nullptr;
  std::vector<const BaseList2D*> attributeKeys;  // vertex map or vertex colour tags
  std::map<const BaseList2D*, Float32*> attributes;
  bool hasColors = false;
  std::vector<ScatterShapeColor> shapeColors;

private:
  void FreeAttributes();

  // Elements every per-point and attribute array holds (at least count).
  UInt32 _capacity = 0;
};
