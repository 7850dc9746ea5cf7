// The table of custom data type handlers: registration, lookup and forgetting.
#include <map>
#include <mutex>
#include "c4d_gedata.h"
#include "registry_internal.h"

namespace {
// The table and its mutex live as long as the process: the plug-in registry, destroyed at
// exit in an order of its own, forgets handlers of the types it registered.
std::mutex& HandlerMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<Int32, std::shared_ptr<const CustomDataTypeHandler>>& Handlers() {
  static auto* handlers = new std::map<Int32, std::shared_ptr<const CustomDataTypeHandler>>;
  return *handlers;
}
}  // namespace

Bool RegisterCustomDataTypeHandler(Int32 type, std::shared_ptr<const CustomDataTypeHandler> handler) {
  if (!handler || host_registry::IsRegistrationRefused(type)) return false;
  std::lock_guard lock(HandlerMutex());
  return Handlers().emplace(type, std::move(handler)).second;
}

const CustomDataTypeHandler* FindCustomDataTypeHandler(Int32 type) {
  return host_registry::SharedCustomDataTypeHandler(type).get();
}

namespace host_registry {
std::shared_ptr<const CustomDataTypeHandler> SharedCustomDataTypeHandler(Int32 type) {
  EnsureHostTypes();
  std::lock_guard lock(HandlerMutex());
  const auto it = Handlers().find(type);
  return it == Handlers().end() ? nullptr : it->second;
}
void ForgetCustomDataTypeHandler(Int32 type, const CustomDataTypeHandler* handler) {
  std::lock_guard lock(HandlerMutex());
  const auto it = Handlers().find(type);
  if (it != Handlers().end() && it->second.get() == handler) Handlers().erase(it);
}
void EnsureCustomDataTypeHandlers() { Handlers(); }
}  // namespace host_registry
