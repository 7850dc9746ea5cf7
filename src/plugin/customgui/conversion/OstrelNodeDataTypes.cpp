#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"

#include "c4d_math.h"
#include "maxon/data.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"

namespace {

struct NodeDataTypeRegistrations {
  maxon::RegistrationHandle vcolor;
  maxon::RegistrationHandle closure;
};

// A refused registration is the caller's to report: it goes back to the host as the module's result.
maxon::Result<void> Register(maxon::RegistrationHandle& handle, const maxon::Id& id,
                             std::vector<maxon::DataTypeMember> members, maxon::DataTypeOperations operations = {}) {
  if (handle.IsRegistered()) return maxon::OK;
  maxon::Result<maxon::RegistrationHandle> made = maxon::RegisterDataType(id, std::move(members), std::move(operations));
  if (!made) return made.GetError();
  handle = std::move(made).GetValue();
  return maxon::OK;
}

// Made after the host's registry answered once, so that at exit it is destroyed before the
// registry it releases into.
NodeDataTypeRegistrations& Registrations() {
  static NodeDataTypeRegistrations registrations = [] {
    maxon::FindDataType(NodeSpaceIds::DATATYPE_VCOLOR);
    return NodeDataTypeRegistrations();
  }();
  return registrations;
}

}  // namespace

maxon::Result<void> RegisterNodeSpaceDataTypes() {
  NodeDataTypeRegistrations& registrations = Registrations();
  maxon::Result<void> vcolor = Register(registrations.vcolor, NodeSpaceIds::DATATYPE_VCOLOR,
                                        {{kNodeVColorTypeMember, maxon::GetDataType<Int32>()},
                                         {kNodeVColorValueMember, maxon::GetDataType<Vector>()}},
                                        {[](const maxon::StructValue& a, const maxon::StructValue& b) {
                                           return CompareVColor(VColorFromStruct(a), VColorFromStruct(b));
                                         },
                                         [](const maxon::StructValue& value) { return HashVColor(VColorFromStruct(value)); },
                                         // Vector colours have no unique hash: asking for one is logged.
                                         {}});
  if (!vcolor) return vcolor;
  // A closure carries nothing: it stores as a struct without members, and is never ordered
  // or hashed.
  return Register(registrations.closure, NodeSpaceIds::DATATYPE_CLOSURE, {});
}

void FreeNodeSpaceDataTypes() {
  NodeDataTypeRegistrations& registrations = Registrations();
  registrations.vcolor.Release();
  registrations.closure.Release();
}
