/*
 * Turns the samplers' element weights into running shares of the total, so that a uniform number
 * picks an element by binary search. Build gathers the entries and SetEntries normalises them.
 * Search reads the entries through _order, which Remove shortens while the entries themselves stay
 * where they are.
 */
#include "plugin/scatter/WeightedElementTable.h"

#include <cmath>
#include <numeric>

#include "plugin/scatter/ScatterGeo.h"

void WeightedElementTable::Build(const std::vector<ScatterGeo*>& samplers, const std::vector<Int32>& surfaceIndices) {
  std::vector<WeightedElement> entries;
  Float64 total = 0.0;
  for (size_t i = 0; i < samplers.size(); ++i) {
    const ScatterGeo* sampler = samplers[i];
    for (Int32 j = 0; j < sampler->GetTableCount(); ++j)
      entries.push_back({surfaceIndices[i], sampler->GetTableElement(j), sampler->GetTableWeight(j), 0.0});
    total += sampler->GetTotal();
  }
  SetEntries(std::move(entries), total);
}

void WeightedElementTable::SetEntries(std::vector<WeightedElement> entries, Float64 total) {
  _entries = std::move(entries);
  _order.resize(_entries.size());
  std::iota(_order.begin(), _order.end(), 0u);
  _total = total;
  Normalise();
}

void WeightedElementTable::Normalise() {
  if (_entries.empty()) return;
  Float64 running = 0.0;
  for (size_t i = 0; i + 1 < _entries.size(); ++i) {
    running += _entries[i].weight / _total;
    _entries[i].cumulative = running;
  }
  // The last bound is set, not summed, so rounding cannot leave an x just below 1 beyond the
  // table.
  _entries.back().cumulative = 1.0;
}

Int32 WeightedElementTable::Search(Float64 x) const {
  const Int32 active = GetActiveCount();
  if (active == 0) return -1;
  if (active == 1) return 0;
  Int32 lo = 0, hi = active - 1;
  while (lo != hi) {
    const Int32 mid = lo + (hi - lo) / 2;
    const Float64 c = CumulativeAt(mid);
    // With bounds 0.2, 0.5 and 1 and x = 0.6, mid 1 moves lo to 1; then mid equals lo and lo steps
    // to 2. A NaN bound is passed over upwards.
    if (c < x || std::isnan(c)) {
      lo = mid == lo ? lo + 1 : mid;
    } else {
      const Float64 below = mid == 0 ? 0.0 : CumulativeAt(mid - 1);
      if (x >= below) return mid;
      hi = mid;
    }
  }
  return lo;
}

Float64 WeightedElementTable::Remove(Int32 p) {
  const UInt32 e = _order[static_cast<size_t>(p)];
  _order.erase(_order.begin() + p);
  // The previous active entry swallows the removed interval; at the front the next entry
  // simply starts at 0.
  if (p > 0) _entries[_order[static_cast<size_t>(p - 1)]].cumulative = _entries[e].cumulative;
  _total -= _entries[e].weight;
  return _total;
}
