// Test-only controls of the host stand-in's network-rendering library. Plug-in code never
// includes this header.
#pragma once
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
// Back to the defaults; services made by MakeNetRenderService are destroyed.
void ResetNetRender();

}  // namespace hosttest
