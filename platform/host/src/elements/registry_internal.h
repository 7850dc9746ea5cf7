// Internal services of the plug-in registry.
#pragma once
#include <cstdint>
#include <string>
#include "c4d_basecontainer.h"
#include "c4d_datatypeplugin.h"
#include "c4d_registry.h"

namespace host_registry {
// The registration of an element type (any element kind), or null.
const PluginRegistration* FindElementType(Int32 type);
// Test control: refuses registrations of an id.
Bool IsRegistrationRefused(Int32 id);
// The table's handler of a type (shared: a value made with it keeps it), or null.
std::shared_ptr<const CustomDataTypeHandler> SharedCustomDataTypeHandler(Int32 type);
// Drops the table's handler of a type when it is still that one (values made with it keep it).
void ForgetCustomDataTypeHandler(Int32 type, const CustomDataTypeHandler* handler);
// Makes the table of custom data type handlers exist (it then outlives whatever is made later).
void EnsureCustomDataTypeHandlers();
// Registers the host's own element types once.
void EnsureHostTypes();
// Registers one of the host's own element types (no plug-in module owns it).
Bool RegisterHostType(PluginRegistration reg);
// The host's own element types and custom data types, registered by EnsureHostTypes: the
// scene's types (scene/natives.cpp, which calls the rest) and the host's data types.
void RegisterHostTypes();
void RegisterHostCustomDataTypes();
// The material preview's data type (previews/materialpreview.cpp), among the host's own.
void RegisterMaterialPreviewDataType();
// The host's own runner of command plug-ins: Execute for sub-id 0, ExecuteSubID otherwise,
// in the active document.
Bool RunCommandPlugin(BasePlugin* plugin, Int32 subid);
// The Edit menu's copy, paste or delete (c4d_managerinfo.h): runs the command plug-in that
// serves that edit command of the focused window; false when none does.
Bool RunEditCommand(Int32 command);
// The library file of the plug-in module whose entry runs on this thread (empty outside);
// answers the one it replaces.
std::string SetRegisteringModuleFile(const std::string& file);
// What a word of a description resource names when it is no word of the host's own: the
// parameter's data type, the settings it starts from (the data type's default properties,
// then the GUI the word names) and the property words it takes. Nothing (data type 0) when no
// registered resource data type, data type or custom GUI has that resource symbol.
struct ResourceSymbol {
  Int32 dataType = 0;
  BaseContainer settings;
  CustomProperty* properties = nullptr;
};
ResourceSymbol FindResourceSymbol(const std::string& word);
// Grows with every plug-in registered or released: what was found among the plug-ins holds
// while it stays the same.
std::uint64_t PluginListChanges();
}  // namespace host_registry
