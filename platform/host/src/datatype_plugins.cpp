// Data-type plug-ins: registration, lookup, and the container handler through which values
// of a registered type live in GeData.
#include <memory>
#include <string>

#include "c4d_datatypeplugin.h"
#include "c4d_registry.h"
#include "registry_internal.h"

namespace {

// GeData's view of a registered data type: every operation goes to the plug-in's class.
class PluginDataTypeHandler : public CustomDataTypeHandler {
public:
  // The class is borrowed and not deleted here. The registration's release callback deletes it,
  // after first removing this handler.
  PluginDataTypeHandler(CustomDataTypeClass* type, Int32 level) : _type(type), _level(level) {}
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
  // Answers with the level given at registration, the same value that is stored in the plug-in's
  // registration record.
  Int32 GetDiskLevel() const override { return _level; }

private:
  CustomDataTypeClass* _type;
  Int32 _level;
};

}  // namespace

Bool RegisterCustomDataTypePlugin(const String& name, Int32 info, CustomDataTypeClass* dataType, Int32 level) {
  if (!dataType) return false;
  const Int32 id = dataType->GetId();
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_CUSTOMDATATYPE;
  reg.name = name;
  reg.info = info;
  reg.level = level;
  // A type the host already knows keeps its own container handler.
  const bool ownHandler = FindCustomDataTypeHandler(id) == nullptr;
  reg.object = dataType;
  // The order matters: the handler holds a raw pointer to the class, so it is forgotten before the
  // class is deleted. Capturing ownHandler keeps a handler that the host had before from being
  // removed together with the plug-in.
  reg.releaseObject = [id, ownHandler](void* object) {
    if (ownHandler) host_registry::ForgetCustomDataTypeHandler(id);
    delete static_cast<CustomDataTypeClass*>(object);
  };
  if (!RegisterPlugin(reg)) {
    // A non-null class belongs to this function from the call on. After a refused registration it
    // is deleted, so the caller must not use the pointer once false is returned.
    delete dataType;
    return false;
  }
  // Done only after RegisterPlugin has accepted the type, so a refused registration leaves no
  // handler pointing to a deleted class.
  if (ownHandler) RegisterCustomDataTypeHandler(id, std::make_shared<PluginDataTypeHandler>(dataType, level));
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
  // The object travels as void*, so it has to be cast back to the class type it was stored as
  // before delete.
  reg.releaseObject = [](void* object) { delete static_cast<ResourceDataTypeClass*>(object); };
  if (!RegisterPlugin(reg)) {
    delete resourceType;
    return false;
  }
  return true;
}

CustomDataTypeClass* FindCustomDataTypePlugin(Int32 type) {
  const BasePlugin* plugin = FindPlugin(type, PLUGINTYPE_CUSTOMDATATYPE);
  // The static cast relies on the lookup by plug-in type: the structure of a plug-in of another
  // type would be a different class.
  return plugin ? static_cast<CustomDataTypeClass*>(plugin->GetPluginStructure()) : nullptr;
}

ResourceDataTypeClass* FindResourceDataTypePlugin(Int32 type) {
  const BasePlugin* plugin = FindPlugin(type, PLUGINTYPE_RESOURCEDATATYPE);
  return plugin ? static_cast<ResourceDataTypeClass*>(plugin->GetPluginStructure()) : nullptr;
}

// Walks the registered resource types and returns the first whose symbol equals the text exactly.
// Types without a structure or a symbol are passed over.
ResourceDataTypeClass* FindResourceDataTypeBySymbol(const std::string& symbol) {
  for (BasePlugin* plugin : FilterPluginList(PLUGINTYPE_RESOURCEDATATYPE)) {
    auto* type = static_cast<ResourceDataTypeClass*>(plugin->GetPluginStructure());
    const Char* own = type ? type->GetResourceSym() : nullptr;
    if (own && symbol == own) return type;
  }
  return nullptr;
}
