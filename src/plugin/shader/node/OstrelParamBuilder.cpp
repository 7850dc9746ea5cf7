/*
 * Writes port descriptions straight onto the graph of a node being instantiated. For a port entry,
 * AddPort picks or creates the port, DescribeParameter gives a new port its default, and Finalize
 * puts the collected sections on it and closes the entry. currentPort and currentPortCreated carry
 * the entry between these calls, so a port has to be selected before the entry is finalized. The
 * free functions after the class work on the root's input list instead and shape ports from the
 * instantiation's arguments.
 */
#include "plugin/shader/node/OstrelParamBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "maxon/uiconversions.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"

namespace dk = DescriptionKeys;
namespace ga = maxon::graph_attributes;

namespace {

const maxon::Id kPortDescriptionData("portDescriptionData");
const maxon::Id kPortDescriptionUi("portDescriptionUi");

constexpr Int64 kMaxVariadicPorts = 1024;

// A lookup that succeeds with an invalid node means the id is absent, and only then is a port
// added. A failed lookup is returned as it is, so an error never leads to a second port. Read
// created only after checking the result: it is already true when AddPort itself fails.
maxon::Result<maxon::GraphNode> FindOrAddPort(const maxon::GraphNode& list, const maxon::Id& id, bool& created) {
  created = false;
  maxon::Result<maxon::GraphNode> found = list.FindChild(id, maxon::NODE_KIND::PORT_MASK);
  if (!found || found.GetValue().IsValid()) return found;
  created = true;
  return list.AddPort(id);
}

// The id is checked first, so an unknown type ends in an error that names it and is not written to
// the port.
maxon::Result<void> SetFixedType(const maxon::GraphNode& port, const maxon::Id& dataTypeId) {
  if (!DataTypeFromId(dataTypeId))
    return maxon::Error(maxon::String("No data type ") + dataTypeId.ToString());
  return port.SetValue(ga::FIXED_TYPE, maxon::Data(dataTypeId));
}

// Absence is no error here: callers check the result first and then IsValid.
maxon::Result<maxon::GraphNode> FindInput(const maxon::GraphNode& root, const maxon::Id& id) {
  return root.GetPortList(maxon::PORT_DIR::INPUT).FindChild(id, maxon::NODE_KIND::PORT_MASK);
}

// Takes either integer width, Int64 first. A missing key or a value of another type, such as a
// string, reads as 0.
Int64 IntegerValue(const maxon::DataDictionary& values, const maxon::Id& key) {
  const maxon::Data* value = values.Find(key);
  if (!value) return 0;
  if (const Int64* v = value->GetTypedPtr<Int64>()) return *v;
  if (const Int32* v = value->GetTypedPtr<Int32>()) return *v;
  return 0;
}

}  // namespace

// The base is constructed before embeddedDatabase, so its constructor may keep this pointer but
// must not use the object yet.
OstrelParamBuilder::OstrelParamBuilder(const maxon::GraphNode& root)
    : OstrelNodeBuilder(&embeddedDatabase),
      inputPorts(root.GetPortList(maxon::PORT_DIR::INPUT)),
      outputPorts(root.GetPortList(maxon::PORT_DIR::OUTPUT)) {}

OstrelParamBuilder::~OstrelParamBuilder() = default;

// Name and type are written to a found port as well as to a new one; only the default value
// depends on currentPortCreated. Any kind other than input goes to the output list.
maxon::Result<void> OstrelParamBuilder::AddPort(maxon::Int kind, const maxon::Id& portId, const maxon::String& name,
                                                const maxon::Id& dataTypeId, bool connectable) {
  if (maxon::Result<void> added = OstrelNodeBuilder::AddPort(kind, portId, name, dataTypeId, connectable); !added)
    return added;
  maxon::Result<maxon::GraphNode> port =
      FindOrAddPort(kind == kPortKindInput ? inputPorts : outputPorts, portId, currentPortCreated);
  if (!port) return port.GetError();
  currentPort = port.GetValue();
  if (maxon::Result<void> set = currentPort.SetValue(ga::NAME, maxon::Data(name)); !set) return set;
  return SetFixedType(currentPort, dataTypeId);
}

maxon::Result<void> OstrelParamBuilder::DescribeParameter(
    const maxon::Id& portId, const maxon::String& name, const maxon::Id& dataTypeId, const maxon::Id& guiTypeId,
    const maxon::Id& parentGroupId, const maxon::Id& parentFolderId, bool showInNodeGraph,
    const maxon::CString& enableCondition, const maxon::CString& showCondition, const maxon::Data& defaultValue,
    bool connectable, bool isConverterPort) {
  // The flag tested below is set in AddPort alone; SetCurrentPort leaves it as the last AddPort
  // did.
  if (maxon::Result<void> described = OstrelNodeBuilder::DescribeParameter(
          portId, name, dataTypeId, guiTypeId, parentGroupId, parentFolderId, showInNodeGraph, enableCondition,
          showCondition, defaultValue, connectable, isConverterPort);
      !described)
    return described;
  // A port that was there keeps its value.
  if (!currentPortCreated) return maxon::OK;
  return currentPort.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, defaultValue);
}

maxon::Result<void> OstrelParamBuilder::Finalize() {
  // Groups, separators and commands have no port of their own.
  if (!(entryCommand == dk::CMD_ATTRIBUTE)) {
    // Return before the port is touched: currentPort may still be the one of an earlier entry,
    // whose sections would be overwritten with those of a group.
    TakeEntrySections();
    return maxon::OK;
  }
  // Starting from 0, three finished ports get 0, 1 and 2. The counter moves only after the index
  // is set, and a negative one stays as it is.
  if (nextOrderIndex >= 0) {
    if (maxon::Result<void> set = currentPort.SetValue(ga::ORDER_INDEX, maxon::Data(Int64(nextOrderIndex))); !set)
      return set;
    ++nextOrderIndex;
  }
  const std::pair<const maxon::Id*, const maxon::Id*> sections[] = {{&maxon::DATADESCRIPTION_CATEGORY_DATA, &kPortDescriptionData},
                                                                     {&maxon::DATADESCRIPTION_CATEGORY_GUI, &kPortDescriptionUi}};
  for (const auto& [section, attribute] : sections) {
    maxon::Result<maxon::DataDictionary*> dictionary = FindOrInsert(*section);
    if (!dictionary) return dictionary.GetError();
    if (maxon::Result<void> set = currentPort.SetValue(*attribute, maxon::Data(*dictionary.GetValue())); !set)
      return set;
  }
  // Has to follow the loop, which still reads the entry's sections.
  TakeEntrySections();
  return maxon::OK;
}

maxon::Result<void> MarkTemplateParameter(const maxon::GraphNode& port) {
  if (maxon::Result<void> set = port.SetValue(ga::TEMPLATE_PARAMETER, maxon::Data(true)); !set) return set;
  return port.SetValue(ga::CONSTANT_PARAMETER, maxon::Data(true));
}

// Items pair up by position: "Color;0;Height;3" gives Color with 0 and Height with 3.
std::vector<std::pair<std::string, Int64>> ParseSubstanceChannels(const std::string& text) {
  std::vector<std::string> items;
  // Empty pieces are kept, or later pairs would shift: "a;;b;2" gives a with 0 and b with 2. Empty
  // text still yields one item and so one unnamed channel, which is why the caller tests for text
  // first.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(';', start);
    items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<std::pair<std::string, Int64>> channels;
  // The bounds test covers a last name without an index: "a;1;b" ends with b and 0.
  for (std::size_t i = 0; i < items.size(); i += 2)
    channels.emplace_back(items[i], i + 1 < items.size() ? std::strtoll(items[i + 1].c_str(), nullptr, 10) : 0);
  return channels;
}

// The available_channels input is marked even when the node has no channel input; the choice list
// needs both.
maxon::Result<void> DescribeSubstanceChannelPorts(const maxon::GraphNode& root, const maxon::DataDictionary& values) {
  const maxon::Id available("available_channels");
  maxon::Result<maxon::GraphNode> availablePort = FindInput(root, available);
  if (!availablePort) return availablePort.GetError();
  if (!availablePort.GetValue().IsValid()) return maxon::OK;
  if (maxon::Result<void> marked = MarkTemplateParameter(availablePort.GetValue()); !marked) return marked;
  maxon::Result<maxon::GraphNode> channel = FindInput(root, NodeSpaceIds::CHANNEL);
  if (!channel) return channel.GetError();
  if (!channel.GetValue().IsValid()) return maxon::OK;

  std::vector<std::pair<maxon::Id, maxon::Data>> entries;
  // The text is read from the instantiation's arguments, not from the port. A missing, non-string
  // or empty value leads to the placeholder entry.
  const maxon::Data* given = values.Find(available);
  const maxon::String* text = given ? given->GetTypedPtr<maxon::String>() : nullptr;
  if (text && text->IsPopulated()) {
    for (const auto& [name, index] : ParseSubstanceChannels(text->GetUtf8()))
      entries.emplace_back(ToHostId(name), maxon::Data(index));
  } else {
    entries.emplace_back(maxon::Id("<select Substance Asset>"), maxon::Data(Int64(0)));
  }
  maxon::DataDictionary description;
  description.Set(dk::ENUM, maxon::Data(entries));
  // This is the attribute Finalize also writes, here with a dictionary holding only the choices,
  // so the order of the two decides what the port ends up with.
  return channel.GetValue().SetValue(kPortDescriptionData, maxon::Data(description));
}

// Can run again on the same node, since ports are looked up by their indexed name before any is
// added. A count of 3 covers indices 0 to 2.
maxon::Result<void> AddVariadicInputPorts(const maxon::GraphNode& root, const maxon::DataDictionary& values,
                                          const maxon::Id& countPortId, const std::vector<maxon::Id>& acceptedTypes) {
  maxon::Result<maxon::GraphNode> countPort = FindInput(root, countPortId);
  if (!countPort) return countPort.GetError();
  if (!countPort.GetValue().IsValid()) return maxon::OK;
  if (maxon::Result<void> marked = MarkTemplateParameter(countPort.GetValue()); !marked) return marked;

  // The count comes from the document: keep it to what a node can show.
  Int64 count = std::max<Int64>(0, IntegerValue(values, countPortId));
  if (count > kMaxVariadicPorts) {
    LogWarning("Port count %lld of %s is cut to %lld", static_cast<long long>(count), countPortId.GetCString(),
               static_cast<long long>(kMaxVariadicPorts));
    count = kMaxVariadicPorts;
  }
  const std::string base = countPortId.GetCString();
  // Built once, as group and accepted types are the same for each port of the series.
  maxon::DataDictionary ui;
  ui.Set(maxon::DESCRIPTION_UI_BASE_GROUPID, maxon::Data(ToHostId(GroupIdForName(base))));
  ui.Set(dk::ACCEPT, maxon::Data(acceptedTypes));
  const maxon::GraphNode inputs = root.GetPortList(maxon::PORT_DIR::INPUT);
  for (Int64 i = 0; i < count; ++i) {
    bool created = false;
    maxon::Result<maxon::GraphNode> found = FindOrAddPort(inputs, IndexedPortName(base, i), created);
    if (!found) return found.GetError();
    const maxon::GraphNode& port = found.GetValue();
    // Order indices start at 100, so these inputs sort after the ports numbered from 0 by the
    // builder while those stay below 100. With the count cut to 1024 the last one is 1123.
    const std::pair<const maxon::Id*, maxon::Data> attributes[] = {
        {&ga::NAME, maxon::Data(maxon::String("Input " + std::to_string(i)))},
        {&ga::ORDER_INDEX, maxon::Data(Int64(100 + i))},
        {&dk::HIDEPORTINNODEGRAPH, maxon::Data(true)},
        {&kPortDescriptionUi, maxon::Data(ui)},
    };
    if (maxon::Result<void> typed = SetFixedType(port, DataTypeIdForParamType(12)); !typed) return typed;
    for (const auto& [attribute, value] : attributes)
      if (maxon::Result<void> set = port.SetValue(*attribute, value); !set) return set;
    // Only new ports get the empty default. When the count goes from 2 to 4, ports 0 and 1 keep
    // their values and 2 and 3 start empty.
    if (created)
      if (maxon::Result<void> set = port.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data()); !set) return set;
  }
  return maxon::OK;
}
