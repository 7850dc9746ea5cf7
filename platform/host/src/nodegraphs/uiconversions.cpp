// The registry of the node editor's UI conversions.
#include "maxon/uiconversions.h"

#include <algorithm>
#include <mutex>
#include <tuple>
#include <utility>

namespace maxon {

// Orders ids level by level, comparing id, then dtype, then creator; the first level that differs
// decides. If all shared levels match, the shorter one comes first: with equal types and creators,
// (1000) sorts before (1000, 1001), and both before (1002).
bool DescIDLess::operator()(const DescID& a, const DescID& b) const {
  const Int32 depth = std::min(a.GetDepth(), b.GetDepth());
  for (Int32 i = 0; i < depth; ++i) {
    const auto key = [](const DescLevel& level) { return std::make_tuple(level.id, level.dtype, level.creator); };
    if (key(a[i]) != key(b[i])) return key(a[i]) < key(b[i]);
  }
  return a.GetDepth() < b.GetDepth();
}

namespace {

struct UiConversionRegistry {
  std::mutex mutex;
  std::map<Id, UiConversionClass> classes;
};
UiConversionRegistry& TheRegistry() {
  static UiConversionRegistry registry;
  return registry;
}

}  // namespace

namespace UiConversions {

Result<RegistrationHandle> Register(const Id& uiId, UiConversionClass conversionClass) {
  UiConversionRegistry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (registry.classes.count(uiId))
    return Error(String("The UI conversion is registered already: ") + uiId.ToString());
  registry.classes.emplace(uiId, std::move(conversionClass));
  // Erases by a copy of the id, under a lock of its own, since Register's lock is gone by then.
  return RegistrationHandle([uiId] {
    UiConversionRegistry& owner = TheRegistry();
    std::lock_guard release(owner.mutex);
    owner.classes.erase(uiId);
  });
}

// The class is copied under the lock and called after the block ends, so a conversion that uses
// this registry while being made doesn't deadlock. An unknown id, an empty class and a class that
// returns null each give an error, so a successful result is never null.
Result<std::unique_ptr<UiConversionInterface>> Create(const Id& uiId) {
  UiConversionClass conversionClass;
  {
    UiConversionRegistry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.classes.find(uiId);
    if (it == registry.classes.end()) return Error(String("No UI conversion is registered under ") + uiId.ToString());
    conversionClass = it->second;
  }
  std::unique_ptr<UiConversionInterface> made = conversionClass ? conversionClass() : nullptr;
  if (!made) return Error(String("Null return: the UI conversion class of ") + uiId.ToString());
  return made;
}

std::vector<Id> GetIds() {
  UiConversionRegistry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<Id> ids;
  for (const auto& entry : registry.classes) ids.push_back(entry.first);
  return ids;
}

}  // namespace UiConversions

}  // namespace maxon
