/*
 * Translates between legacy root port ids and end-node port Ids through one table.
 */
#include "plugin/shader/MaterialRootPorts.h"

#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace {

struct RootPortRow {
  Int32 rootId;
  maxon::Id port;
};

// Both lookups read these rows and stop at the first match, so each id and each port may appear
// once. A new root port needs just a row here.
const RootPortRow kRootPorts[] = {
    {OSTREL_ROOT_PORT_SHADER, NodeSpaceIds::SHADER},
    {OSTREL_ROOT_PORT_DISPLACEMENT, NodeSpaceIds::DISPLACEMENT},
    {OSTREL_ROOT_PORT_VIEWPORT, NodeSpaceIds::VIEWPORT},
    {OSTREL_ROOT_PORT_ALPHA, NodeSpaceIds::ALPHA},
};

}  // namespace

Int32 RootIdOfPort(const maxon::Id& portId) {
  for (const RootPortRow& row : kRootPorts)
    if (row.port == portId) return row.rootId;
  return 0;
}

maxon::Id RootPortOfId(Int32 rootId) {
  for (const RootPortRow& row : kRootPorts)
    if (row.rootId == rootId) return row.port;
  return maxon::Id();
}
