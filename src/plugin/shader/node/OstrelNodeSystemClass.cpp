/*
 * Settles the node space's own rules on connections and node templates before the base class is
 * asked, and passes each instantiation on to InstantiateNode together with this object.
 */
#include "plugin/shader/node/OstrelNodeSystemClass.h"

#include <strings.h>

#include <cstring>

#include "plugin/shader/node/NodeInstantiation.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace {

// The comparison stops at the prefix's length, so longer ids match, while an id shorter than the
// prefix fails at its terminator.
bool StartsWithNoCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

maxon::Result<maxon::Int> OstrelNodeSystemClass::GetConversionFlags(const maxon::DataType& to,
                                                                    const maxon::DataType& from) const {
  // A missing type counts as the empty id.
  const bool fromClosure = from.GetId() == NodeSpaceIds::DATATYPE_CLOSURE;
  const bool toClosure = to.GetId() == NodeSpaceIds::DATATYPE_CLOSURE;
  // Decided before the target is looked at: a closure going into a vertex colour is refused here,
  // though the next line would let it through.
  if (fromClosure) return toClosure ? maxon::CONVERSION_FLAGS_NONE : maxon::CONVERSION_FLAGS_INCONVERTIBLE;
  if (toClosure || to.GetId() == NodeSpaceIds::DATATYPE_VCOLOR) return maxon::CONVERSION_FLAGS_NONE;
  return maxon::NodeSystemClass::GetConversionFlags(to, from);
}

maxon::Result<bool> OstrelNodeSystemClass::SupportsImpl(const maxon::AssetIdWithVersion& templ) const {
  const maxon::Id& id = templ.id;
  // Answered here for the whole prefix, so other host ids get false without reaching the base
  // class.
  if (StartsWithNoCase(id.GetCString(), "net.maxon."))
    return id == NodeSpaceIds::GROUP_NODE || id == NodeSpaceIds::REROUTE;
  if (StartsWithNoCase(id.GetCString(), "com.quandrel.ostrel.")) return true;
  return maxon::NodeSystemClass::SupportsImpl(templ);
}

maxon::Result<void> OstrelNodeSystemClass::InstantiateImpl(const maxon::GraphNode& root, const maxon::Id& templateId,
                                                           const maxon::DataDictionary& arguments) const {
  return InstantiateNode(*this, root, templateId, arguments);
}
