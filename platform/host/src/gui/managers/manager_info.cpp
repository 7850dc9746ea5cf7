/*
 * Keeps two tables of ids with a name and a number, one for managers and one for host contexts.
 * Registration fills them, and the hosttest functions return them as lists in ascending id order.
 * Both tables share one mutex, which Declare and List take themselves, so callers must not hold
 * it.
 */
#include "c4d_managerinfo.h"

#include <map>
#include <mutex>

#include "host_testing_managerinfo.h"

namespace {

struct ManagerRegistry {
  std::mutex mutex;
  std::map<Int32, hosttest::ManagerEntry> windows;
  std::map<Int32, hosttest::ManagerEntry> contexts;
};

ManagerRegistry& Registry() {
  static ManagerRegistry registry;
  return registry;
}

Bool Declare(std::map<Int32, hosttest::ManagerEntry>& entries, Int32 id, const String& name, Int32 info) {
  // Id 0 is refused and nothing is stored.
  if (id == 0) return false;
  const std::lock_guard lock(Registry().mutex);
  // Registering an id again replaces its entry in that table only.
  entries[id] = {id, name.GetUtf8(), info};
  return true;
}

std::vector<hosttest::ManagerEntry> List(const std::map<Int32, hosttest::ManagerEntry>& entries) {
  const std::lock_guard lock(Registry().mutex);
  std::vector<hosttest::ManagerEntry> list;
  for (const auto& [id, entry] : entries) list.push_back(entry);
  return list;
}

}  // namespace

Bool RegisterManagerInformation(Int32 id, const String& name, Int32 info) {
  return Declare(Registry().windows, id, name, info);
}

Bool RegisterHostContext(Int32 id, const String& name, Int32 flags) { return Declare(Registry().contexts, id, name, flags); }

namespace hosttest {
std::vector<ManagerEntry> ManagerInformation() { return List(Registry().windows); }
std::vector<ManagerEntry> HostContexts() { return List(Registry().contexts); }
}  // namespace hosttest
