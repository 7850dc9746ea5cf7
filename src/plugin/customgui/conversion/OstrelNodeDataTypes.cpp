#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"

#include "c4d_math.h"
#include "maxon/data.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/util/values/Logging.h"

namespace {

struct NodeDataTypeRegistrations {
  maxon::RegistrationHandle vcolor;
  maxon::RegistrationHandle closure;
};

maxon::RegistrationHandle Register(const maxon::Id& id, std::vector<maxon::DataTypeMember> members,
                                   maxon::DataTypeOperations operations = {}) {
  maxon::Result<maxon::RegistrationHandle> handle = maxon::RegisterDataType(id, std::move(members), std::move(operations));
  if (handle) return std::move(handle).GetValue();
  LogErrorResult(handle.GetError(), "Failed to register data type %s", id.GetCString());
  return maxon::RegistrationHandle();
}

// Made after the host's registry answered once, so that at exit it is destroyed before the
// registry it releases into.
NodeDataTypeRegistrations& Registrations() {
  static NodeDataTypeRegistrations registrations = [] {
    maxon::FindDataType(kNodeVColorDataType);
    return NodeDataTypeRegistrations();
  }();
  return registrations;
}

}  // namespace

void RegisterNodeSpaceDataTypes() {
  NodeDataTypeRegistrations& registrations = Registrations();
  if (!registrations.vcolor.IsRegistered())
    registrations.vcolor = Register(kNodeVColorDataType,
                                    {{kNodeVColorTypeMember, maxon::GetDataType<Int32>()},
                                     {kNodeVColorValueMember, maxon::GetDataType<Vector>()}},
                                    {[](const maxon::StructValue& a, const maxon::StructValue& b) {
                                       return CompareVColor(VColorFromStruct(a), VColorFromStruct(b));
                                     },
                                     [](const maxon::StructValue& value) { return HashVColor(VColorFromStruct(value)); },
                                     // Vector colours have no unique hash: asking for one is logged.
                                     {}});
  // A closure carries nothing: it stores as a struct without members, and is never ordered
  // or hashed.
  if (!registrations.closure.IsRegistered()) registrations.closure = Register(kNodeClosureDataType, {});
}

void FreeNodeSpaceDataTypes() {
  NodeDataTypeRegistrations& registrations = Registrations();
  registrations.vcolor.Release();
  registrations.closure.Release();
}
