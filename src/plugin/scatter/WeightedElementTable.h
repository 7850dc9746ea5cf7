// Surface-mode element picking: a cumulative distribution over every element (triangle half,
// spline span) of every sampler of one kind, searched with a uniform random number. Entries
// on which sampling fails leave play without a rebuild; their share goes to a neighbour.
#pragma once
#include <vector>

#include "c4d.h"

class ScatterGeo;

struct WeightedElement {
  Int32 surfaceIndex = 0;
  Int32 elementIndex = 0;
  Float64 weight = 0.0;
  Float64 cumulative = 0.0;
};

class WeightedElementTable {
public:
  void Build(const std::vector<ScatterGeo*>& samplers, const std::vector<Int32>& surfaceIndices);
  void Normalise();
  // Active position whose interval holds x in [0, 1); -1 for an empty table.
  Int32 Search(Float64 x) const;
  const WeightedElement& GetEntry(Int32 p) const { return _entries[_order[static_cast<size_t>(p)]]; }
  // Takes position p out of play; returns the new total.
  Float64 Remove(Int32 p);
  Bool IsEmpty() const { return _order.empty(); }
  Float64 GetTotal() const { return _total; }
  Int32 GetCount() const { return static_cast<Int32>(_entries.size()); }
  Int32 GetActiveCount() const { return static_cast<Int32>(_order.size()); }

  // Filling by hand (tests, callers with their own weights): entries then Normalise.
  void SetEntries(std::vector<WeightedElement> entries, Float64 total);

private:
  Float64 CumulativeAt(Int32 p) const { return GetEntry(p).cumulative; }

  Float64 _total = 0.0;
  std::vector<WeightedElement> _entries;
  std::vector<UInt32> _order;  // positions of the active entries, ascending
};

// The samplers of one type and their table.
struct ScatterSurfaceGroup {
  std::vector<ScatterGeo*> samplers;
  std::vector<Int32> surfaceIndices;
  WeightedElementTable table;
};
