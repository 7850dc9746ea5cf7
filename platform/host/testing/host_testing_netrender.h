// Test-only controls of the host stand-in's network-rendering library. Plug-in code never
// includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <optional>
#include <vector>

#include "c4d_netrender.h"

namespace hosttest {

struct NetClientSetup {
  bool enabled = true;
  Int32 state = 0;  // NETRENDER_CLIENTSTATE_ bits
  C4DUuid identifier;  // empty: the client has none
};

// A render job's service with these clients in this order. The host keeps it until
// ResetNetRender.
NetRenderService* MakeNetRenderService(const std::vector<NetClientSetup>& clients);
// Whether the library is installed (it is by default).
void SetNetRenderLibraryAvailable(bool available);
// The local service's identifier bytes; nullopt removes the local service. By default the
// machine has a service with a 16-byte identifier made at start.
void SetNetRenderLocalIdentifier(std::optional<std::vector<UChar>> identifier);
// The handler of the messages sent to a node of a render job (the job's server, say): it
// receives its own copy of each request and may answer by setting reply.size and reply.data
// (a block from HostAllocClear, which the host then owns). It runs on the sender's thread.
using NetRenderHandler = std::function<void(const NetRenderMessage& request, NetRenderMessage& reply)>;
// Makes node answer through handler; an empty handler removes the node.
void SetNetRenderNode(const C4DUuid& node, NetRenderHandler handler);
// The next sends fail with these results, one each, in order, and deliver nothing.
void FailNetRenderSends(const std::vector<Int32>& results);
// Back to the defaults (nodes and failing sends forgotten); services made by MakeNetRenderService are destroyed.
void ResetNetRender();

}  // namespace hosttest
#pragma GCC visibility pop
