/*
 * Gives shader nodes their ports from the parameter sets of a renderer entry.
 * AddEntryParameterPorts walks the inputs or the outputs of one record and adds them to an
 * existing graph node, while DescribeEntryParameter describes a single parameter through whichever
 * builder it is given. Inputs go through DescribeRendererParameter; outputs are built here, each
 * followed by float ports for its components. One builder serves the whole walk, because it
 * carries the pending preview mark from one output to the next.
 */
#include "plugin/shader/node/EntryParameterPorts.h"

#include <string>

#include "maxon/uiconversions.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/OstrelParamBuilder.h"
#include "plugin/shader/node/ParameterDescriptions.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"

namespace dk = DescriptionKeys;
namespace ga = maxon::graph_attributes;

namespace {

constexpr unsigned kInputGroup = 2002;

maxon::String DisplayName(const C4DOxParam& param) {
  return maxon::String(param.label.empty() ? std::string(param.name.c_str()) : param.label);
}

// Works in two places: it opens the port's description in the builder, then finds or creates the
// matching port on the graph node and sets its name and fixed type there. The data attributes
// follow, and Finalize comes last, once the port has been made current.
maxon::Result<void> AddOutputParameterPort(OstrelParamBuilder& builder, const maxon::GraphNode& root,
                                           const C4DOxParam& param) {
  const maxon::Id portId = ToHostId(param.name.c_str());
  if (portId.IsEmpty()) return maxon::Error(maxon::String("An output needs a name"));
  const maxon::Data defaultValue = SetPortDefaultValue(param);
  const maxon::Id dataTypeId = DataTypeIdForParamType(param.GetType());
  const maxon::String name = DisplayName(param);
  // The qualified call runs the base class's AddPort even if OstrelParamBuilder overrides it; the
  // graph port itself is handled below.
  if (maxon::Result<void> added = builder.OstrelNodeBuilder::AddPort(kPortKindOutput, portId, name, dataTypeId, true);
      !added)
    return added;
  const maxon::GraphNode outputs = root.GetPortList(maxon::PORT_DIR::OUTPUT);
  maxon::Result<maxon::GraphNode> port = outputs.FindChild(portId, maxon::NODE_KIND::PORT_MASK);
  // A lookup that succeeds with an invalid node means the port is not there yet, so only then is
  // one added. An existing port is reused, and an error from either call is returned next.
  if (port && !port.GetValue().IsValid()) port = outputs.AddPort(portId);
  if (!port) return port.GetError();
  if (maxon::Result<void> set = port.GetValue().SetValue(ga::NAME, maxon::Data(name)); !set) return set;
  if (!DataTypeFromId(dataTypeId)) return maxon::Error(maxon::String("No data type ") + dataTypeId.ToString());
  if (maxon::Result<void> set = port.GetValue().SetValue(ga::FIXED_TYPE, maxon::Data(dataTypeId)); !set) return set;
  const maxon::Data preview(builder.previewPortPending);
  const std::pair<const maxon::Id*, maxon::Data> data[] = {
      {&dk::HIDEPORTINNODEGRAPH, maxon::Data(!param.portVisibleOnNewNode)},
      {&maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, defaultValue},
      {&dk::ISPREVIEWPORT, preview},
      {&dk::ISCONVERTERPORT, preview},
  };
  for (const auto& [key, value] : data)
    if (maxon::Result<void> set = builder.SetAttribute(maxon::DATADESCRIPTION_CATEGORY_DATA, *key, value); !set) return set;
  // Cleared only after the attributes are written, so an output that fails earlier leaves the
  // preview mark to the next one.
  builder.previewPortPending = false;
  builder.SetCurrentPort(port.GetValue());
  return builder.Finalize();
}

// The float output of one component of a colour or vector output ("output.r").
std::unique_ptr<C4DOxParam> ComponentParam(const C4DOxParam& param, Int32 component) {
  auto made = std::make_unique<C4DOxParam>();
  const std::string name = std::string(param.name.c_str()) + "." + GetComponentSuffix(component);
  made->type = OX_TYPE_FLOAT;
  made->name = OtString(name.c_str());
  // The id is hashed from the full dotted name, so "output.r" and "output.g" get ids of their own,
  // apart from the parent's.
  made->SetHostId(static_cast<Int32>(HashName(name.c_str())));
  // Without a parent label this stays empty, and DisplayName falls back to the dotted name.
  if (!param.label.empty()) made->label = param.label + "." + GetComponentLabel(component);
  made->descId = param.descId;
  // Component ports start hidden in the graph, whatever the parent's setting.
  made->portVisibleOnNewNode = false;
  return made;
}

}  // namespace

maxon::Result<void> DescribeEntryParameter(OstrelNodeBuilder& builder, const C4DOxParam& param, bool isInput,
                                           const TranslatorUtil& util, const maxon::Id& parentGroupId) {
  const maxon::String label = DisplayName(param);
  // The parent group matters only for inputs; the output path below does not use it.
  if (isInput)
    return DescribeRendererParameter(builder, 0, &param, util, nullptr, label, parentGroupId, maxon::Id(),
                                     std::string());
  const maxon::Id portId = ToHostId(param.name.c_str());
  if (portId.IsEmpty()) return maxon::Error(maxon::String("An output needs a name"));
  return builder.AddDefaultedOutputPort(portId, label, DataTypeIdForParamType(param.GetType()),
                                        SetPortDefaultValue(param), param.portVisibleOnNewNode);
}

maxon::Result<void> AddEntryParameterPorts(const maxon::GraphNode& root, const TranslatorUtilEntry& record,
                                           bool inputs) {
  OstrelParamBuilder builder(root);
  // The instance's first output is its preview port, as on the registered node.
  builder.previewPortPending = true;
  const TranslatorUtil& util = *SharedGVShaderTranslatorUtil();
  const maxon::Id groupId = ToHostId(GroupPortId(kInputGroup, std::string()));
  if (groupId.IsEmpty()) return maxon::Error(maxon::String("No input group id"));
  const C4DOxParamSet* set = inputs ? record.params.get() : record.outputs.get();
  // An entry without such a set simply has no ports to add, which is no error.
  if (!set) return maxon::OK;
  for (const C4DOxParam* param : set->GetParams()) {
    if (!util.IsParameterExported(param)) continue;
    const maxon::Result<void> done = inputs ? DescribeRendererParameter(builder, 0, param, util, nullptr,
                                                                        DisplayName(*param), groupId, maxon::Id(),
                                                                        std::string())
                                            : AddOutputParameterPort(builder, root, *param);
    // A failure is logged and the loop goes on, so one bad parameter does not cost the node its
    // other ports.
    if (!done) LogErrorResult(done.GetError(), "Failed to add parameter %s", param->name.c_str());
    if (inputs) continue;
    Int32 components[4];
    GetParamComponents(param, components);
    for (const Int32 component : components) {
      // The whole output has been added above, so only real components get a port of their own.
      if (component <= COMPONENT_WHOLE) continue;
      const std::unique_ptr<C4DOxParam> part = ComponentParam(*param, component);
      if (maxon::Result<void> added = DescribeEntryParameter(builder, *part, false, util, groupId); !added)
        LogErrorResult(added.GetError(), "Failed to add parameter %s", part->name.c_str());
    }
  }
  // Reports success even when single parameters failed; those show up only in the log.
  return maxon::OK;
}
