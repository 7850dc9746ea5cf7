// maxon::NodeSystemClass: the host's base node-system class
// ("net.maxon.corenode.basenodesystemclass"). A node space's node system derives from it
// and overrides the decisions it makes itself; the base answers the rest.
#pragma once
#include "maxon/data.h"
#include "maxon/result.h"

namespace maxon {

// Conversion flags of a connection: none, a value conversion, or no conversion possible.
inline constexpr Int CONVERSION_FLAGS_NONE = 0;
inline constexpr Int CONVERSION_FLAGS_CONVERTING = 1;
inline constexpr Int CONVERSION_FLAGS_INCONVERTIBLE = 1024;

class NodeSystemClass {
public:
  virtual ~NodeSystemClass() = default;
  // Flags of a connection from an output of type from into an input of type to: none for
  // equal types, converting between numbers, colours and vectors, inconvertible otherwise.
  virtual Result<Int> GetConversionFlags(const DataType& to, const DataType& from) const;
  // Whether nodes of the template (its asset id and version; an empty id for none) belong
  // to this node system: the base accepts every template.
  virtual Result<bool> SupportsImpl(const AssetIdWithVersion& templ) const;
};

}  // namespace maxon
