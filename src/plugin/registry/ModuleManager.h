// Modules: sources of translators and renderer resources (plug-in folders, metadata
// files, tag translator utilities), kept in one ordered list by the module manager.
#pragma once
#include <memory>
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

// The process-wide, ordered list of modules. It owns them. The list takes no lock: it is
// changed only while the host's messages are handled (registrations at start-up, clearing
// at the end of activity), never while a render reads it.
class ModuleManager {
public:
  using List = std::vector<std::unique_ptr<Module>>;

  static ModuleManager& GetInstance();

  virtual ~ModuleManager() = default;

  // Appends the module and takes ownership; null is ignored.
  void Add(Module* module);
  // Deletes every module.
  void Clear();

  List::const_iterator begin() const { return _modules.begin(); }
  List::const_iterator end() const { return _modules.end(); }
  size_t Size() const { return _modules.size(); }

private:
  ModuleManager() = default;
  List _modules;
};
