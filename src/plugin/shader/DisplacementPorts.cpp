/*
 * Tests a parameter id against a fixed list of displacement port hashes.
 */
#include "plugin/shader/DisplacementPorts.h"
#include "plugin/util/ids/RendererIds.h"

#include <algorithm>
#include <iterator>

namespace {
// Name hashes of normal_displacement.input, .scale, .zero_value and vector_displacement.input,
// .scale, .tangent.
constexpr Int32 kDisplacementPorts[] = {ParamIds::kNormalDisplacementInput, ParamIds::kNormalDisplacementScale, ParamIds::kNormalDisplacementZeroValue, ParamIds::kVectorDisplacementInput, ParamIds::kVectorDisplacementScale, ParamIds::kVectorDisplacementTangent};
}  // namespace

// Normal and vector displacement share the list, so a match does not tell which of the two the id
// belongs to.
bool IsDisplacementPortParameter(Int32 id) {
  return std::find(std::begin(kDisplacementPorts), std::end(kDisplacementPorts), id) != std::end(kDisplacementPorts);
}
