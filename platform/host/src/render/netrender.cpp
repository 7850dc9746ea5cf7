// The network-rendering library: this machine's local service and the client lists of
// render jobs' services.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "c4d_memory.h"

#include "host_testing_netrender.h"
#include "netrender_internal.h"

// Models a render network inside one process: a single mutex-guarded state holds this machine's
// identifier, the job services with their client lists, and one handler for each node that
// answers. NetRenderSendMessage picks the target's handler under the lock, then runs it on the
// sender's own thread with the lock released, so a send is a synchronous call. The hosttest
// functions fill, break and reset that state, and lookups answer with null or an error code while
// the library is switched off.
struct NetRenderLocalServiceAccess {
  static NetRenderLocalService* Make() { return new NetRenderLocalService(); }
};

namespace {

// Draws fresh random bytes on every call, so a reset gives the machine a different identifier; the
// mask keeps the low 8 bits of each draw.
std::vector<UChar> MakeMachineIdentifier() {
  std::random_device device;
  std::vector<UChar> bytes(16);
  for (UChar& byte : bytes) byte = static_cast<UChar>(device() & 0xFF);
  return bytes;
}

struct NetRenderState {
  std::mutex mutex;
  bool available = true;
  // The local service object lives as long as the process; only whether it is offered
  // changes.
  const std::unique_ptr<NetRenderLocalService> localService{NetRenderLocalServiceAccess::Make()};
  // Without a value the machine has no identifier: GetMachineIdentifier then fails and no local
  // service is offered.
  std::optional<std::vector<UChar>> localIdentifier = MakeMachineIdentifier();
  // Owned through pointers, so a service handed out keeps its address while the vector grows; it
  // dies in ResetNetRender.
  std::vector<std::unique_ptr<NetRenderService>> jobServices;
  // Nodes that answer messages, by the hash of their node id.
  std::map<UInt64, hosttest::NetRenderHandler> nodes;
  // Results of the next sends that fail, in order.
  std::deque<Int32> failingSends;
  // Nodes whose messages reach no one, by the hash of their node id, with the number of
  // sends still to fail (0: for good).
  std::map<UInt64, Int32> cutSenders;
};

// A copy of a data block in fresh host memory; null for an empty block.
void* CopyBlock(const void* data, Int32 size) {
  if (!data || size <= 0) return nullptr;
  void* copy = HostAllocClear(size);
  if (copy) std::memcpy(copy, data, static_cast<std::size_t>(size));
  return copy;
}

// Built on first use; C++ makes that initialisation happen once even when several threads arrive
// together.
NetRenderState& State() {
  static NetRenderState state;
  return state;
}

}  // namespace

// The id is written even when the result is false; false means the client's id has no content.
Bool NetRenderClient::GetIdentifier(C4DUuid& id) const {
  id = _id;
  return _id.Content();
}

// The lock covers only the availability test. The client list is read after it is released, so the
// service must stay alive during the call.
NetRenderClient* NetRenderGetFirstClient(const NetRenderService* service) {
  if (!service) return nullptr;
  {
    NetRenderState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.available) return nullptr;
  }
  return service->FirstClient();
}

Bool NetRenderLocalService::GetMachineIdentifier(maxon::BaseArray<UChar>& bytes) const {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  // Emptied before the test, so a machine without an identifier leaves no old bytes behind.
  bytes.Flush();
  if (!state.localIdentifier) return false;
  for (const UChar byte : *state.localIdentifier)
    if (!bytes.Append(byte)) return false;
  return true;
}

// The pointer stays usable after the library is switched off, since only later calls get null.
NetRenderLocalService* NetRenderGetLocalService() {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  if (!state.available || !state.localIdentifier) return nullptr;
  return state.localService.get();
}

C4DUuid NetRenderGetOwnNodeId(const NetRenderData* data) { return data ? data->clientNodeId : C4DUuid(); }

C4DUuid NetRenderGetServerNodeId(const NetRenderData* data) { return data ? data->serverNodeId : C4DUuid(); }

Int32 NetRenderSendMessage(NetRenderService* service, const C4DUuid& target, const NetRenderMessage& request,
                           NetRenderMessage& reply) {
  // Cleared before any test, so each early return leaves an empty reply. A block the reply already
  // held is not freed here.
  reply.size = 0;
  reply.data = nullptr;
  hosttest::NetRenderHandler handler;
  {
    NetRenderState& state = State();
    const std::lock_guard lock(state.mutex);
    // Scripted results come before all other tests: they are used up even with no service or
    // target, and such a send does not count towards a cut sender's outage.
    if (!state.failingSends.empty()) {
      const Int32 result = state.failingSends.front();
      state.failingSends.pop_front();
      return result;
    }
    if (!state.available || !service) return NETRENDER_SEND_NOTARGET;
    // With 2 sends still to fail, the first lowers the count to 1, the second reaches 0 and
    // removes the entry but still fails, and the third passes. An entry stored as 0 skips the
    // countdown and stays.
    if (const auto cut = state.cutSenders.find(request.sender.GetHashCode()); cut != state.cutSenders.end()) {
      if (cut->second > 0 && --cut->second == 0) state.cutSenders.erase(cut);  // the link is back after this one
      return NETRENDER_SEND_NOTARGET;
    }
    const auto node = state.nodes.find(target.GetHashCode());
    if (node == state.nodes.end() || !node->second) return NETRENDER_SEND_NOTARGET;
    // Copied so that it can run without the lock: handlers may call CutNetRenderSender, which
    // takes the same non-recursive mutex, and SetNetRenderNode may replace the entry meanwhile.
    handler = node->second;
  }
  // The target works on its own copy, as it would on another machine.
  NetRenderMessage delivered{request.id, request.sender, request.data ? request.size : 0,
                             CopyBlock(request.data, request.size)};
  NetRenderMessage answer{request.id, target, 0, nullptr};
  handler(delivered, answer);
  // The handler's request data ends here, so a handler that needs it later must copy it.
  HostFree(delivered.data);
  reply.id = answer.id;
  reply.sender = answer.sender;
  // The reply gets its own block, which then belongs to the caller, and the handler's block is
  // released below.
  if (answer.data && answer.size > 0) {
    reply.size = answer.size;
    reply.data = CopyBlock(answer.data, answer.size);
  }
  HostFree(answer.data);
  return NETRENDER_SEND_DELIVERED;
}

// A second cut of the same node replaces the earlier count rather than adding to it.
void CutNetRenderSender(const C4DUuid& node, Int32 failedSends) {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.cutSenders[node.GetHashCode()] = std::max<Int32>(failedSends, 0);
}

void RestoreNetRenderSenders() {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.cutSenders.clear();
}

namespace hosttest {

// An empty handler removes the node. A send already under way keeps running its own copy, so
// whatever a handler refers to must outlive the sends, not just its registration.
void SetNetRenderNode(const C4DUuid& node, NetRenderHandler handler) {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  if (handler)
    state.nodes[node.GetHashCode()] = std::move(handler);
  else
    state.nodes.erase(node.GetHashCode());
}

// Replaces what is still pending: {a, b} followed by {c} leaves only c, and an empty list cancels
// the failures.
void FailNetRenderSends(const std::vector<Int32>& results) {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.failingSends.assign(results.begin(), results.end());
}

NetRenderService* MakeNetRenderService(const std::vector<NetClientSetup>& clients) {
  auto service = std::make_unique<NetRenderService>();
  for (const NetClientSetup& client : clients) service->AddClient(client.enabled, client.state, client.identifier);
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.jobServices.push_back(std::move(service));
  return state.jobServices.back().get();
}

void SetNetRenderLibraryAvailable(bool available) {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.available = available;
}

void SetNetRenderLocalIdentifier(std::optional<std::vector<UChar>> identifier) {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.localIdentifier = std::move(identifier);
}

// Destroys the job services, so pointers from MakeNetRenderService, including those held by render
// jobs, must not be used afterwards. The local service object survives.
void ResetNetRender() {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.available = true;
  state.localIdentifier = MakeMachineIdentifier();
  state.jobServices.clear();
  state.nodes.clear();
  state.failingSends.clear();
  state.cutSenders.clear();
}

}  // namespace hosttest
