#include "plugin/shader/MaterialRootPorts.h"

#include "plugin/shader/ShaderNetworkIds.h"

namespace {

struct RootPortRow {
  Int32 rootId;
  maxon::Id port;
};

const RootPortRow kRootPorts[] = {
    {OSTREL_ROOT_PORT_SHADER, maxon::Id("shader")},
    {OSTREL_ROOT_PORT_DISPLACEMENT, maxon::Id("displacement")},
    {OSTREL_ROOT_PORT_VIEWPORT, maxon::Id("viewport")},
    {OSTREL_ROOT_PORT_ALPHA, maxon::Id("alpha")},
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
