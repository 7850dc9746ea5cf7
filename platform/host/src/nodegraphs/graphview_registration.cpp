// The registration of graph-view operators, and of the operator classes and groups they name.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include "c4d_graphview.h"
#include "c4d_registry.h"
#include "graphview_internal.h"

namespace {

// The registered operator classes and groups, by id.
std::mutex opTypesMutex;
// Keeps the function that supplies the name and not the name itself, so each lookup asks for it
// anew.
struct OpTypeRecord {
  const String* (*name)() = nullptr;
};
// A static inside the function exists from the first call on, so registrations do not depend on
// the order in which globals are initialised.
std::map<Int32, OpTypeRecord>& OpClasses() {
  static std::map<Int32, OpTypeRecord> classes;
  return classes;
}
std::map<Int32, OpTypeRecord>& OpGroups() {
  static std::map<Int32, OpTypeRecord> groups;
  return groups;
}
// The first registration of an id wins: a second one with the same id returns false and leaves the
// first name function in place.
Bool RegisterOpType(std::map<Int32, OpTypeRecord>& table, Int32 id, const String* (*name)()) {
  std::lock_guard lock(opTypesMutex);
  return table.emplace(id, OpTypeRecord{name}).second;
}
// The name function runs while the mutex is held, so it must not register or look up an operator
// type itself. An unknown id, a missing function and a null name all give an empty string.
std::string OpTypeName(std::map<Int32, OpTypeRecord>& table, Int32 id) {
  std::lock_guard lock(opTypesMutex);
  const auto it = table.find(id);
  if (it == table.end() || !it->second.name) return {};
  const String* name = it->second.name();
  return name ? name->GetUtf8() : std::string();
}

// Ids of the operator registration's extra values.
enum : Int32 { kOpClass = 1, kOpGroup = 2, kOpOwner = 3 };

}  // namespace

Bool GvRegisterOpClassType(GV_OPCLASS_HANDLER* data, Int32) {
  return data && RegisterOpType(OpClasses(), data->class_id, data->GetName);
}

Bool GvRegisterOpGroupType(GV_OPGROUP_HANDLER* data, Int32) {
  return data && RegisterOpType(OpGroups(), data->group_id, data->GetName);
}

namespace host_graphview {

std::string OpClassName(Int32 classId) { return OpTypeName(OpClasses(), classId); }
std::string OpGroupName(Int32 groupId) { return OpTypeName(OpGroups(), groupId); }

}  // namespace host_graphview

// Class, group and owner travel as extra values of the registration; whether the class and group
// are registered is not checked here.
Bool GvRegisterOperatorPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description,
                              Int32 level, Int32 opClass, Int32 opGroup, Int32 opOwner, BaseBitmap* icon) {
  if (!allocator) return false;
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_GVOPERATOR;
  reg.name = name;
  reg.info = info;
  reg.allocator = allocator;
  reg.description = description;
  reg.icon = CopyRegistrationIcon(icon);
  reg.level = level;
  reg.extra.SetInt32(kOpClass, opClass);
  reg.extra.SetInt32(kOpGroup, opGroup);
  reg.extra.SetInt32(kOpOwner, opOwner);
  return RegisterPlugin(std::move(reg));
}
