#include "plugin/shader/DisplacementPorts.h"

#include <algorithm>
#include <iterator>

namespace {
// Name hashes of normal_displacement.input, .scale, .zero_value and vector_displacement.input,
// .scale, .tangent.
constexpr Int32 kDisplacementPorts[] = {737403364, 748850620, 1762879056, 382360462, 393807718, 588313519};
}  // namespace

bool IsDisplacementPortParameter(Int32 id) {
  return std::find(std::begin(kDisplacementPorts), std::end(kDisplacementPorts), id) != std::end(kDisplacementPorts);
}
