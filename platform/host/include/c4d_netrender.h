// The network-rendering library (library 1027247): this machine's local service with its
// identifier, and the client machines of a render job's service with their state.
#pragma once
#pragma GCC visibility push(default)
#include <atomic>
#include "c4d_basetime.h"
#include "c4d_pathservices.h"
#include "c4d_types.h"
#include "c4d_uuid.h"
#include "maxon/basearray.h"

constexpr Int32 LIBRARY_NETRENDER = 1027247;

class NetRenderJob;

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
  Int32 GetState() const { return _state.load(); }
  // The machine's node identifier; false (and id left empty) when it has none.
  Bool GetIdentifier(C4DUuid& id) const;

private:
  NetRenderClient(Bool enabled, Int32 state, const C4DUuid& id) : _enabled(enabled), _state(state), _id(id) {}
  friend class NetRenderService;

  NetRenderClient* _next = nullptr;
  Bool _enabled = false;
  std::atomic<Int32> _state{0};  // the host changes it while renders read it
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

// Result of NetRenderSendMessage when the message reached its target and was answered.
constexpr Int32 NETRENDER_SEND_DELIVERED = 1000;
// Result when no machine of the job answers to the target node id.
constexpr Int32 NETRENDER_SEND_NOTARGET = 1001;

// A message between the machines of a render job: its id, the node that sends it, and its
// data block. The data block comes from the host's allocator (HostAllocClear) and belongs
// to whoever holds the record; null when size is 0.
struct NetRenderMessage {
  Int32 id = 0;
  C4DUuid sender;
  Int32 size = 0;
  void* data = nullptr;
};

// The network-render data of a render call on a render client: the job's service, whether
// the frame is split among several clients (each renders pieces of it), and the node ids of
// this client and of the job's server.
struct NetRenderData {
  NetRenderService* service = nullptr;
  Bool singleFrame = false;
  C4DUuid clientNodeId;
  C4DUuid serverNodeId;
  // The frame of the job: its time, the document's frame rate and the picture's size.
  BaseTime frameTime;
  Int32 frameRate = 0;
  Int32 frameWidth = 0;
  Int32 frameHeight = 0;
  NetRenderJob* job = nullptr;  // the render job on the server; null on a client
};

// This machine's node id in the job; empty for null data.
C4DUuid NetRenderGetOwnNodeId(const NetRenderData* data);
// The node id of the job's server; empty for null data.
C4DUuid NetRenderGetServerNodeId(const NetRenderData* data);
// Delivers a copy of request to the node target of the service's job and waits for the
// target's handler. The reply record then holds the handler's reply: its size and a new data
// block (from the host's allocator) that the caller owns; size 0 and null data when the
// handler answered nothing. The request keeps its own data. Answers
// NETRENDER_SEND_DELIVERED, or another code when the message could not be delivered (the
// reply is then left empty).
Int32 NetRenderSendMessage(NetRenderService* service, const C4DUuid& target, const NetRenderMessage& request,
                           NetRenderMessage& reply);
#pragma GCC visibility pop
