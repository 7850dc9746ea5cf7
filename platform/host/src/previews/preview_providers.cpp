// Preview-image provider classes and material exchange classes, registered by their ids.
#include <map>
#include <mutex>

#include "maxon/previewimageprovider.h"

namespace maxon {

namespace {

// Keeps two registries that map class ids to factories, one for preview image providers and one
// for material exchanges. Both are instances of the same template: Register stores a factory and
// returns a handle that removes it again on release, and Create looks up the factory and calls it.
// Each registry has its own mutex around its map.
template <class Factory>
struct ClassRegistry {
  std::mutex mutex;
  std::map<Id, Factory> classes;

  Result<RegistrationHandle> Register(const Id& classId, Factory factory) {
    // An empty factory is refused because Find uses one to say that nothing is registered.
    if (classId.IsEmpty() || !factory) return Error(String("Illegal argument: a class needs an id and a factory. "));
    std::lock_guard lock(mutex);
    // The first registration wins. Handles erase by id alone, so with replacement allowed,
    // releasing the older handle would remove the newer class.
    if (classes.count(classId)) return Error(String("Illegal argument: a class is already registered under ") + classId.ToString());
    classes[classId] = std::move(factory);
    return RegistrationHandle([this, classId] {
      std::lock_guard release(mutex);
      classes.erase(classId);
    });
  }

  // Returns a copy, so Create runs the factory after the lock is released. A factory may therefore
  // use the registry itself, and an unregistration meanwhile does not destroy the one being
  // called.
  Factory Find(const Id& classId) {
    std::lock_guard lock(mutex);
    const auto it = classes.find(classId);
    return it == classes.end() ? Factory() : it->second;
  }
};

ClassRegistry<PreviewImageProviderFactory>& Providers() {
  static ClassRegistry<PreviewImageProviderFactory> registry;
  return registry;
}

ClassRegistry<MaterialExchangeFactory>& Exchanges() {
  static ClassRegistry<MaterialExchangeFactory> registry;
  return registry;
}

}  // namespace

Result<RegistrationHandle> PreviewImageProviderClasses::Register(const Id& classId, PreviewImageProviderFactory factory) {
  return Providers().Register(classId, std::move(factory));
}

bool PreviewImageProviderClasses::IsRegistered(const Id& classId) { return static_cast<bool>(Providers().Find(classId)); }

Result<std::unique_ptr<PreviewImageProviderInterface>> PreviewImageProviderClasses::Create(const Id& classId) {
  const PreviewImageProviderFactory factory = Providers().Find(classId);
  if (!factory) return Error(String("No preview image provider class is registered under ") + classId.ToString());
  return factory();
}

Result<RegistrationHandle> MaterialExchangeClasses::Register(const Id& classId, MaterialExchangeFactory factory) {
  return Exchanges().Register(classId, std::move(factory));
}

Result<std::unique_ptr<MaterialExchangeInterface>> MaterialExchangeClasses::Create(const Id& classId) {
  const MaterialExchangeFactory factory = Exchanges().Find(classId);
  if (!factory) return Error(String("No material exchange class is registered under ") + classId.ToString());
  return factory();
}

}  // namespace maxon
