// Modules: sources of translators and renderer resources (plug-in folders, metadata
// files, tag translator utilities), kept in one ordered list by the module manager.
#pragma once
#include <functional>
#include <memory>
#include <shared_mutex>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "maxon/string.h"

class AbstractTranslator;
class BaseList2D;
class RenderContext;
class TagTranslatorUtil;

// Makes a translator for a host element, or declines with null.
using TranslatorFactory = AbstractTranslator* (*)(BaseList2D* element, RenderContext* context, void* userData);

class Module {
public:
  // A null or empty name names the module after the last component of its folder.
  explicit Module(const maxon::String& name);
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  void SetTranslatorFactory(TranslatorFactory factory, void* userData);
  // Replaces the ';'-separated list of renderer plug-in folders.
  void SetPluginSearchPath(const char* path);
  // Adds a renderer metadata file; duplicates collapse.
  void AddMetadataFile(const char* path);
  // Appends a shared utility; the module does not own it.
  void AddTagTranslatorUtil(TagTranslatorUtil* util);

  const Filename& GetFolder() const { return _folder; }
  const maxon::String& GetName() const { return _name; }
  const Filename& GetDescriptionFolder() const { return _descriptionFolder; }
  TranslatorFactory GetTranslatorFactory() const { return _factory; }
  void* GetFactoryUserData() const { return _factoryUserData; }
  const std::string& GetPluginSearchPath() const { return _pluginSearchPath; }
  const std::set<std::string>& GetMetadataFiles() const { return _metadataFiles; }
  const std::vector<TagTranslatorUtil*>& GetTagTranslatorUtils() const { return _tagUtils; }

private:
  Filename _folder;
  maxon::String _name;
  Filename _descriptionFolder;
  TranslatorFactory _factory = nullptr;
  void* _factoryUserData = nullptr;
  std::string _pluginSearchPath;
  std::set<std::string> _metadataFiles;
  std::vector<TagTranslatorUtil*> _tagUtils;
};

// The process-wide, ordered list of modules. It owns them. Registrations are accepted at any
// time (external modules may register after start-up), so the list is guarded: Add and
// Clear take it exclusively, the readers below share it.
class ModuleManager {
public:
  using List = std::vector<std::unique_ptr<Module>>;
  struct FactoryEntry {
    TranslatorFactory factory;
    void* userData;
  };

  static ModuleManager& GetInstance();

  virtual ~ModuleManager() = default;

  // Appends the module and takes ownership; null is ignored.
  void Add(Module* module);
  // Deletes every module.
  void Clear();

  // The translator factories in list order with their user data (modules without one are
  // left out). A copy: factories and their user data outlive the modules that named them,
  // so a caller may use them after the list changed.
  std::vector<FactoryEntry> GetFactories() const;
  // Calls the visitor for every module in list order while holding the list.
  void Visit(const std::function<void(const Module&)>& visitor) const;

  // Unguarded walks, for the main thread while no module can register (tests, start-up).
  List::const_iterator begin() const { return _modules.begin(); }
  List::const_iterator end() const { return _modules.end(); }
  size_t Size() const;

private:
  ModuleManager() = default;
  mutable std::shared_mutex _mutex;
  List _modules;
};
