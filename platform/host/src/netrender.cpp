// The network-rendering library: this machine's local service and the client lists of
// render jobs' services.
#include <mutex>
#include <random>

#include "host_testing_netrender.h"
#include "netrender_internal.h"

struct NetRenderLocalServiceAccess {
  static NetRenderLocalService* Make() { return new NetRenderLocalService(); }
};

namespace {

// Sixteen random bytes, each the low 8 bits of one draw; every call gives a new identifier.
std::vector<UChar> MakeMachineIdentifier() {
  std::random_device device;
  std::vector<UChar> bytes(16);
  for (UChar& byte : bytes) byte = static_cast<UChar>(device() & 0xFF);
  return bytes;
}

// mutex guards available, localIdentifier and jobServices. The localService pointer is const and
// set at construction.
struct NetRenderState {
  std::mutex mutex;
  bool available = true;
  // The local service object lives as long as the process; only whether it is offered
  // changes.
  const std::unique_ptr<NetRenderLocalService> localService{NetRenderLocalServiceAccess::Make()};
  // Without a value the machine has no identifier, and NetRenderGetLocalService then returns null
  // as well.
  std::optional<std::vector<UChar>> localIdentifier = MakeMachineIdentifier();
  // Held by pointer so that services already handed out stay in place when the vector grows.
  std::vector<std::unique_ptr<NetRenderService>> jobServices;
};

NetRenderState& State() {
  static NetRenderState state;
  return state;
}

}  // namespace

// id is written in either case; the result tells whether it has content.
Bool NetRenderClient::GetIdentifier(C4DUuid& id) const {
  id = _id;
  return _id.Content();
}

NetRenderClient* NetRenderGetFirstClient(const NetRenderService* service) {
  if (!service) return nullptr;
  {
    // The lock covers only the flag and ends before the client list is read. MakeNetRenderService
    // fills that list before it hands the service out.
    NetRenderState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.available) return nullptr;
  }
  return service->FirstClient();
}

Bool NetRenderLocalService::GetMachineIdentifier(maxon::BaseArray<UChar>& bytes) const {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  // Emptied first, so without an identifier the caller gets no old bytes. Whether the library is
  // available plays no part here.
  bytes.Flush();
  if (!state.localIdentifier) return false;
  for (const UChar byte : *state.localIdentifier)
    if (!bytes.Append(byte)) return false;
  return true;
}

NetRenderLocalService* NetRenderGetLocalService() {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  if (!state.available || !state.localIdentifier) return nullptr;
  return state.localService.get();
}

namespace hosttest {

// The clients are linked in the order of the vector. The state owns the service; the returned
// pointer is valid until ResetNetRender.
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

// Destroys all job services, so pointers to them and their clients end here. The local service
// object stays, with a new identifier.
void ResetNetRender() {
  NetRenderState& state = State();
  const std::lock_guard lock(state.mutex);
  state.available = true;
  state.localIdentifier = MakeMachineIdentifier();
  state.jobServices.clear();
}

}  // namespace hosttest
