// Data-type plug-ins: registration, lookup, and the container handler through which values
// of a registered type live in GeData.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "c4d_datatypeplugin.h"
#include "c4d_description.h"
#include "c4d_gedialog.h"
#include "c4d_registry.h"
#include "registry_internal.h"

namespace {

// GeData's view of a registered data type: every operation goes to the plug-in's class. The
// registration and every value made through the handler share the class, so a value still
// held (in a cache of the plug-in, say) is freed by its own class after the registration ends.
class PluginDataTypeHandler : public CustomDataTypeHandler {
public:
  PluginDataTypeHandler(std::shared_ptr<CustomDataTypeClass> type, Int32 level) : _type(std::move(type)), _level(level) {}
  CustomDataType* Alloc() const override { return _type->AllocData(); }
  void Free(CustomDataType* data) const override {
    if (data) _type->FreeData(data);
  }
  Bool Copy(const CustomDataType* source, CustomDataType* dest) const override {
    return _type->CopyData(source, dest, nullptr);
  }
  Int32 Compare(const CustomDataType* a, const CustomDataType* b) const override { return _type->Compare(a, b); }
  Bool Write(const CustomDataType* data, HyperFile* file) const override { return _type->WriteData(data, file); }
  Bool Read(CustomDataType* data, HyperFile* file, Int32 level) const override {
    return _type->ReadData(data, file, level);
  }
  Int32 GetDiskLevel() const override { return _level; }

private:
  std::shared_ptr<CustomDataTypeClass> _type;
  Int32 _level;
};

}  // namespace

Bool RegisterCustomDataTypePlugin(const String& name, Int32 info, CustomDataTypeClass* dataType, Int32 level) {
  if (!dataType) return false;
  const Int32 id = dataType->GetId();
  std::shared_ptr<CustomDataTypeClass> type(dataType);
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_CUSTOMDATATYPE;
  reg.name = name;
  reg.info = info;
  reg.level = level;
  // A type the host already knows keeps its own container handler.
  std::shared_ptr<const CustomDataTypeHandler> handler;
  if (!FindCustomDataTypeHandler(id)) handler = std::make_shared<PluginDataTypeHandler>(type, level);
  reg.object = dataType;
  // The class goes when the registration has ended and the last value of the type is freed.
  reg.releaseObject = [id, handler, type](void*) mutable {
    if (handler) host_registry::ForgetCustomDataTypeHandler(id, handler.get());
    handler.reset();
    type.reset();
  };
  if (!RegisterPlugin(reg)) return false;
  if (handler) RegisterCustomDataTypeHandler(id, handler);
  return true;
}

Bool RegisterResourceDataTypePlugin(const String& name, Int32 info, ResourceDataTypeClass* resourceType, Int32 level) {
  if (!resourceType) return false;
  PluginRegistration reg;
  reg.id = resourceType->GetId();
  reg.type = PLUGINTYPE_RESOURCEDATATYPE;
  reg.name = name;
  reg.info = info;
  reg.level = level;
  reg.object = resourceType;
  reg.releaseObject = [](void* object) { delete static_cast<ResourceDataTypeClass*>(object); };
  if (!RegisterPlugin(reg)) {
    delete resourceType;
    return false;
  }
  return true;
}

CustomDataTypeClass* FindCustomDataTypePlugin(Int32 type) {
  const BasePlugin* plugin = FindPlugin(type, PLUGINTYPE_CUSTOMDATATYPE);
  return plugin ? static_cast<CustomDataTypeClass*>(plugin->GetPluginStructure()) : nullptr;
}

ResourceDataTypeClass* FindResourceDataTypePlugin(Int32 type) {
  const BasePlugin* plugin = FindPlugin(type, PLUGINTYPE_RESOURCEDATATYPE);
  return plugin ? static_cast<ResourceDataTypeClass*>(plugin->GetPluginStructure()) : nullptr;
}

ResourceDataTypeClass* FindResourceDataTypeBySymbol(const std::string& symbol) {
  for (BasePlugin* plugin : FilterPluginList(PLUGINTYPE_RESOURCEDATATYPE)) {
    auto* type = static_cast<ResourceDataTypeClass*>(plugin->GetPluginStructure());
    const Char* own = type ? type->GetResourceSym() : nullptr;
    if (own && symbol == own) return type;
  }
  return nullptr;
}

namespace host_registry {

namespace {

template <typename Class>
Class* FindBySymbol(PLUGINTYPE kind, const std::string& symbol) {
  for (BasePlugin* plugin : FilterPluginList(kind)) {
    auto* registered = static_cast<Class*>(plugin->GetPluginStructure());
    const Char* own = registered ? registered->GetResourceSym() : nullptr;
    if (own && symbol == own) return registered;
  }
  return nullptr;
}

}  // namespace

namespace {

// A resource data type first, then a data type, then a custom GUI, which shows the first of
// the types it takes and becomes the parameter's GUI (21).
ResourceSymbol LookUpResourceSymbol(const std::string& word) {
  ResourceSymbol found;
  if (ResourceDataTypeClass* resourceType = FindResourceDataTypeBySymbol(word)) {
    found.dataType = resourceType->GetId();
    resourceType->GetDefaultProperties(found.settings);
    found.properties = resourceType->GetProperties();
    return found;
  }
  if (CustomDataTypeClass* dataType = FindBySymbol<CustomDataTypeClass>(PLUGINTYPE_CUSTOMDATATYPE, word)) {
    found.dataType = dataType->GetId();
    dataType->GetDefaultProperties(found.settings);
    found.properties = dataType->GetProperties();
    // A type without property words of its own takes those of the GUI it shows in.
    if (!found.properties)
      if (const BasePlugin* plugin = FindPlugin(found.settings.GetInt32(DESC_CUSTOMGUI), PLUGINTYPE_CUSTOMGUI))
        if (auto* gui = static_cast<CustomGuiData*>(plugin->GetPluginStructure())) found.properties = gui->GetProperties();
    return found;
  }
  if (CustomGuiData* gui = FindBySymbol<CustomGuiData>(PLUGINTYPE_CUSTOMGUI, word)) {
    const Int32* types = nullptr;
    if (gui->GetResourceDataType(types) < 1 || !types) return found;
    found.dataType = types[0];
    if (CustomDataTypeClass* dataType = FindCustomDataTypePlugin(found.dataType)) dataType->GetDefaultProperties(found.settings);
    found.settings.SetInt32(DESC_CUSTOMGUI, gui->GetId());
    found.properties = gui->GetProperties();
  }
  return found;
}

// The symbols found since the plug-in list last changed: every element's description names
// its words again, and each search walks every plug-in of three kinds.
struct ResourceSymbols {
  std::mutex mutex;
  std::uint64_t changes = ~std::uint64_t{0};
  std::unordered_map<std::string, ResourceSymbol> found;
};

ResourceSymbols& KnownSymbols() {
  static auto* symbols = new ResourceSymbols;  // lives as long as the process, as the registry's tables
  return *symbols;
}

}  // namespace

ResourceSymbol FindResourceSymbol(const std::string& word) {
  ResourceSymbols& known = KnownSymbols();
  const std::uint64_t changes = PluginListChanges();
  {
    std::lock_guard lock(known.mutex);
    if (known.changes != changes) {
      known.found.clear();
      known.changes = changes;
    } else if (const auto it = known.found.find(word); it != known.found.end()) {
      return it->second;
    }
  }
  // Looked up without the lock: the plug-ins' own answers may ask for other symbols.
  ResourceSymbol found = LookUpResourceSymbol(word);
  std::lock_guard lock(known.mutex);
  if (known.changes == changes) known.found.emplace(word, found);
  return found;
}

}  // namespace host_registry
