// The network-rendering library (library 1027247): this machine's local service with its
// identifier, and the client machines of a render job's service with their state.
#pragma once
#include "c4d_pathservices.h"
#include "c4d_types.h"
#include "c4d_uuid.h"
#include "maxon/basearray.h"

constexpr Int32 LIBRARY_NETRENDER = 1027247;

// Bits of a client's state.
constexpr Int32 NETRENDER_CLIENTSTATE_ONLINE = 1;
constexpr Int32 NETRENDER_CLIENTSTATE_BUSY = 2;
constexpr Int32 NETRENDER_CLIENTSTATE_ERROR = 4;
constexpr Int32 NETRENDER_CLIENTSTATE_AVAILABLE = 8;

// A client machine in a service's list. The service owns it.
class NetRenderClient {
public:
  NetRenderClient(const NetRenderClient&) = delete;
  NetRenderClient& operator=(const NetRenderClient&) = delete;

  // The next client of the list, or null after the last one.
  NetRenderClient* GetNext() const { return _next; }
  // Whether the user lets this machine take part in renders.
  Bool IsEnabled() const { return _enabled; }
  // NETRENDER_CLIENTSTATE_ bits.
  Int32 GetState() const { return _state; }
  // The machine's node identifier; false (and id left empty) when it has none.
  Bool GetIdentifier(C4DUuid& id) const;

private:
  NetRenderClient(Bool enabled, Int32 state, const C4DUuid& id) : _enabled(enabled), _state(state), _id(id) {}
  friend class NetRenderService;

  NetRenderClient* _next = nullptr;
  Bool _enabled = false;
  Int32 _state = 0;
  C4DUuid _id;
};

// The first client of a service's list; null for a null service, a service without
// clients, or when the library is missing.
NetRenderClient* NetRenderGetFirstClient(const NetRenderService* service);

// The network-render service object of this machine. The host owns it.
class NetRenderLocalService {
public:
  NetRenderLocalService(const NetRenderLocalService&) = delete;
  NetRenderLocalService& operator=(const NetRenderLocalService&) = delete;

  // Replaces bytes with this machine's identifier; false when it cannot be filled.
  Bool GetMachineIdentifier(maxon::BaseArray<UChar>& bytes) const;

private:
  NetRenderLocalService() = default;
  friend struct NetRenderLocalServiceAccess;
};

// The local service; null when the library is missing or the machine has no service.
NetRenderLocalService* NetRenderGetLocalService();
