/*
 * Each module gathers its folder, translator factory and resource lists, and one process-wide list
 * owns the registered modules in order. Changes to that list take its mutex exclusively and the
 * locked readers share it. Factories are copied out for use without the lock, while visitors run
 * under it.
 */
#include "plugin/util/core/ModuleManager.h"

Module::Module(const maxon::String& name)
    : _folder(GeGetPluginPath()), _name(name), _descriptionFolder(_folder + Filename("res") + Filename("description")) {
  if (_name.IsEmpty()) _name = maxon::String(_folder.GetFileString().GetUtf8());
}

Module::~Module() = default;

void Module::SetTranslatorFactory(TranslatorFactory factory, void* userData) {
  _factory = factory;
  _factoryUserData = userData;
}

void Module::SetPluginSearchPath(const char* path) { _pluginSearchPath = path ? path : ""; }

void Module::AddMetadataFile(const char* path) {
  if (path) _metadataFiles.insert(path);
}

void Module::AddTagTranslatorUtil(TagTranslatorUtil* util) { _tagUtils.push_back(util); }

ModuleManager& ModuleManager::GetInstance() {
  static ModuleManager instance;
  return instance;
}

void ModuleManager::Add(Module* module) {
  if (!module) return;
  const std::unique_lock lock(_mutex);
  _modules.emplace_back(module);
}

void ModuleManager::Clear() {
  // Declared outside the locked scope, so the modules are destroyed after the mutex is released
  // and their destructors do not run under it.
  List removed;
  {
    const std::unique_lock lock(_mutex);
    removed.swap(_modules);
  }
}

std::vector<ModuleManager::FactoryEntry> ModuleManager::GetFactories() const {
  const std::shared_lock lock(_mutex);
  std::vector<FactoryEntry> factories;
  for (const auto& module : _modules)
    if (module->GetTranslatorFactory())
      factories.push_back(FactoryEntry{module->GetTranslatorFactory(), module->GetFactoryUserData()});
  return factories;
}

// The visitor must not call Add or Clear, which need the mutex exclusively while this thread still
// shares it.
void ModuleManager::Visit(const std::function<void(const Module&)>& visitor) const {
  const std::shared_lock lock(_mutex);
  for (const auto& module : _modules) visitor(*module);
}

size_t ModuleManager::Size() const {
  const std::shared_lock lock(_mutex);
  return _modules.size();
}
