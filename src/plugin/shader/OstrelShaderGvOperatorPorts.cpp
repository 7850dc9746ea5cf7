// Ports of shader graph nodes: inputs from the port source's description (every parameter
// marked as a port, named after its enclosing groups), outputs from the renderer entry (the
// main output with its components, then the further outputs with theirs), and the port
// menus the editor shows.
#include <map>
#include <memory>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {


// Descriptions come from Description::Alloc and have to go back through Description::Free, so a
// plain delete must not release them.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};
using OwnedDescription = std::unique_ptr<Description, DescriptionDeleter>;

// Gives 0 for a parameter that has no enclosing group; both walks below treat 0 as the top level.
Int32 GroupOf(const DescID& groupId) { return groupId.GetDepth() > 0 ? groupId[0].id : 0; }

// Walks a description's parameters in order.
class DescriptionWalk {
public:
  // Opens the browse handle at once, so the description must not be null and has to outlive the
  // walk. Callers declare the owning pointer first and the walk after it, so the handle is
  // released before the description.
  explicit DescriptionWalk(Description* description) : description(description), handle(description->BrowseInit()) {}
  ~DescriptionWalk() { description->BrowseFree(handle); }
  // A copy would hold the same handle and release it a second time.
  DescriptionWalk(const DescriptionWalk&) = delete;
  DescriptionWalk& operator=(const DescriptionWalk&) = delete;
  bool Next(const BaseContainer*& settings, DescID& id, DescID& group) {
    return description->GetNext(handle, &settings, id, group);
  }

private:
  Description* description;
  void* handle;
};

// Null when the allocation fails or the element cannot describe itself; callers test for that
// before they walk it.
OwnedDescription DescriptionOf(BaseList2D* element) {
  OwnedDescription description(Description::Alloc());
  if (description && !element->GetDescription(description.get(), DESCFLAGS_DESC_NONE)) description.reset();
  return description;
}

}  // namespace

// Maps a port id to its position in the list. When two ports share an id, the later one wins the
// lookup although both stay in the list.
void OstrelShaderGvOperatorData::IndexPorts(const std::vector<GvPortEntry>& ports, std::unordered_map<Int32, Int32>& index) {
  index.clear();
  for (std::size_t i = 0; i < ports.size(); ++i) index[ports[i].id] = static_cast<Int32>(i);
}

// Drops just the flags: the old lists and indexes stay readable until the next build replaces
// them.
void OstrelShaderGvOperatorData::InvalidatePorts() {
  inputPortsBuilt = false;
  outputPortsBuilt = false;
}

// Marks the list as built, so BuildInputPorts returns at once and keeps these ports until
// InvalidatePorts is called.
void OstrelShaderGvOperatorData::SetInputPortEntries(std::vector<GvPortEntry> ports) {
  inputPorts = std::move(ports);
  IndexPorts(inputPorts, inputIndex);
  inputPortsBuilt = true;
}

// Without a source or description it returns before the built flag is set, leaving an empty list
// that is tried again on the next request.
void OstrelShaderGvOperatorData::BuildInputPorts(GvNode* node) {
  if (inputPortsBuilt) return;
  inputPorts.clear();
  inputIndex.clear();
  BaseList2D* source = GetPortSource(node);
  if (!source) return;
  OwnedDescription description = DescriptionOf(source);
  if (!description) return;
  std::vector<Int32> groups;
  std::map<Int32, String> groupNames;
  DescriptionWalk walk(description.get());
  const BaseContainer* settings = nullptr;
  DescID id;
  DescID group;
  while (walk.Next(settings, id, group)) {
    if (id.GetDepth() == 0 || !settings) continue;
    // groups is the chain of open groups, innermost last. Popping down to this element's parent
    // closes the groups the walk has left: with 5 and 10 open, a parameter whose parent is 5 pops
    // 10. A parent that is not in the chain empties it.
    const Int32 parent = GroupOf(group);
    while (!groups.empty() && groups.back() != parent) groups.pop_back();
    if (id[0].dtype == DTYPE_GROUP) {
      groups.push_back(id[0].id);
      groupNames[id[0].id] = settings->GetString(DESC_NAME);
      continue;
    }
    bool isPort = false;
    Int32 portId = 0;
    // A virtual call, so a subclass can decide both whether the parameter is a port and which id
    // the port gets.
    IsPortParameter(node, id, *settings, isPort, portId);
    if (!isPort) continue;
    String name = settings->GetString(DESC_NAME);
    // Appends the group names from the innermost outwards: "Weight" in "Coat" in "Surface" becomes
    // "Weight < Coat < Surface". Unnamed and skipped groups add nothing, but the groups around
    // them still do.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
      const String& groupName = groupNames[*it];
      if (!IsSkippedHostGroup(*it) && !groupName.IsEmpty()) name = name + String(" < ") + groupName;
    }
    inputPorts.push_back({portId, name, MapParameterDataType(id[0].dtype), false, {}, {}});
  }
  IndexPorts(inputPorts, inputIndex);
  inputPortsBuilt = true;
}

// The order matters to the menus: each further output is followed directly by its own components,
// and FillOutputPortsMenu turns such a run into one sub-menu.
void OstrelShaderGvOperatorData::BuildOutputPorts(GvNode* node) {
  if (outputPortsBuilt) return;
  outputPorts.clear();
  outputPorts.push_back({0, String("Output"), GetOutputDataType(node), false, {}, {}});
  // Component codes double as the port ids of the main output's components, with -1 for an unused
  // slot. An RGB entry gets ports 1, 2 and 3 after port 0, a two-part vector gets 5 and 6, and
  // types not listed here get port 0 alone.
  Int32 mainComponents[4] = {-1, -1, -1, -1};
  switch (GetOutputType(node)) {
    case OX_TYPE_RGB: mainComponents[0] = 1, mainComponents[1] = 2, mainComponents[2] = 3; break;
    case OX_TYPE_RGBA: mainComponents[0] = 1, mainComponents[1] = 2, mainComponents[2] = 3, mainComponents[3] = 4; break;
    case OX_TYPE_VECTOR: mainComponents[0] = 5, mainComponents[1] = 6, mainComponents[2] = 7; break;
    case OX_TYPE_VECTOR2: mainComponents[0] = 5, mainComponents[1] = 6; break;
    default: break;
  }
  for (Int32 component : mainComponents)
    if (component > 0) outputPorts.push_back({component, String(GetComponentLabel(component)), DTYPE_REAL, false, {}, {}});
  if (const C4DOxParamSet* outputs = GetOutputParameters(node))
    for (const C4DOxParam* output : outputs->GetParams()) {
      // The label is preferred; the name's character pointer is tested because a std::string must
      // not be built from null.
      const std::string display = !output->label.empty() ? output->label : (output->name.c_str() ? output->name.c_str() : "");
      outputPorts.push_back({output->hostId, String(display.c_str()), MapParameterDataType(output->hostDataType), false, {}, {}});
      Int32 components[4];
      GetParamComponents(output, components);
      for (Int32 component : components) {
        if (component <= 0) continue;
        const std::string label = GetComponentLabel(component);
        // The id is hashed from the output's full name and the component suffix, not from the
        // label shown, so changing a label leaves the port id as it was.
        outputPorts.push_back({ParamIdHash(output->fullName + "." + GetComponentSuffix(component)),
                               String((display + "." + label).c_str()), DTYPE_REAL, true, display, label});
      }
    }
  IndexPorts(outputPorts, outputIndex);
  outputPortsBuilt = true;
}

// Appends to ids without clearing it, in list order; a side that is neither input nor output adds
// nothing.
void OstrelShaderGvOperatorData::GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids) {
  const std::vector<GvPortEntry>* ports = nullptr;
  if (port == GV_PORT_INPUT) {
    BuildInputPorts(node);
    ports = &inputPorts;
  } else if (port == GV_PORT_OUTPUT) {
    BuildOutputPorts(node);
    ports = &outputPorts;
  }
  if (ports)
    for (const GvPortEntry& entry : *ports) ids.push_back(entry.id);
}

// Builds the requested side first, so it can be asked before GetPortList. An unknown id or side
// gives false and leaves the description untouched.
Bool OstrelShaderGvOperatorData::GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd) {
  if (!pd) return false;
  if (port == GV_PORT_INPUT) {
    BuildInputPorts(node);
    const auto it = inputIndex.find(id);
    if (it == inputIndex.end()) return false;
    const GvPortEntry& entry = inputPorts[static_cast<std::size_t>(it->second)];
    pd->name = entry.name;
    pd->data_id = entry.dataType;
    return true;
  }
  if (port != GV_PORT_OUTPUT) return false;
  BuildOutputPorts(node);
  const auto it = outputIndex.find(id);
  if (it == outputIndex.end()) return false;
  GvPortEntry& entry = outputPorts[static_cast<std::size_t>(it->second)];
  pd->name = entry.name;
  if (id == 0) {
    // The entry may have changed under the node: the main output follows its data type.
    const Int32 dataType = GetOutputDataType(node);
    if (dataType != entry.dataType) {
      // Stored before the port is recreated, so a request for port 0 made during that step sees no
      // difference and does not recreate it again.
      entry.dataType = dataType;
      if (node && node->GetOutPortCount() > 0) RecreatePort(node, GV_PORT_OUTPUT, 0, 0);
    }
    // Makes the next request rebuild the whole output list, so the components and further outputs
    // follow a changed entry as well.
    outputPortsBuilt = false;
    pd->data_id = dataType;
    return true;
  }
  pd->data_id = entry.dataType;
  return true;
}

// Does nothing when the node has no port of the old id. An output with several connections gets
// back just the first; an input has its one source restored.
void OstrelShaderGvOperatorData::RecreatePort(GvNode* node, GvPortIO io, Int32 oldId, Int32 newId) {
  GvPort* port = io == GV_PORT_INPUT ? node->GetInPortFirstMainID(oldId) : node->GetOutPortFirstMainID(oldId);
  if (!port) return;
  GvNode* otherNode = nullptr;
  GvPort* otherPort = nullptr;
  // The other end has to be read now, because the old port is gone after RemovePort.
  if (io == GV_PORT_OUTPUT) {
    if (port->GetNrOfConnections() > 0) port->GetOutgoing(otherNode, otherPort, 0);
  } else {
    port->GetIncomingSource(otherNode, otherPort);
  }
  const bool remembered = otherNode && otherPort;
  if (node->RemovePortIsOK(port)) node->RemovePort(port, false);
  GvPort* added = node->AddPortIsOK(io, newId) ? node->AddPort(io, newId, false) : nullptr;
  GvNodeMaster* master = node->GetNodeMaster();
  if (!added || !remembered || !master) return;
  // A connection runs from an output to an input, so the new port is the source when an output was
  // replaced and the destination when an input was.
  GvNode* sourceNode = io == GV_PORT_OUTPUT ? node : otherNode;
  GvPort* sourcePort = io == GV_PORT_OUTPUT ? added : otherPort;
  GvNode* destNode = io == GV_PORT_OUTPUT ? otherNode : node;
  GvPort* destPort = io == GV_PORT_OUTPUT ? otherPort : added;
  GvNode *sn = nullptr, *dn = nullptr;
  GvPort *sp = nullptr, *dp = nullptr;
  // The master fills in the nodes and ports to connect, which is why the connection is made with
  // sn, sp, dn and dp and not with the pair passed in.
  if (master->IsConnectionValid(sourceNode, sourcePort, destNode, destPort, sn, sp, dn, dp))
    dn->CreateConnection(sn, sp, dn, dp);
}

// ---- port menus

Int32 OstrelShaderGvOperatorData::FillPortsMenu(GvNode* node, BaseContainer& names, BaseContainer& ids, Int32 valueType,
                                                GvPortIO port, Int32 firstMenuId) {
  // The result is the number of menu ids used, sub-menus included. Starting at 100, an RGB entry
  // without further outputs takes 100 to 103 and returns 4.
  Int32 counter = firstMenuId;
  if (port == GV_PORT_INPUT) {
    FillNodeInputPortsMenu(node, names, counter, &ids, valueType);
  } else if (port == GV_PORT_OUTPUT) {
    // FillOutputPortsMenu reads the list as it stands, so it has to be built first.
    BuildOutputPorts(node);
    FillOutputPortsMenu(node, names, ids, counter);
  }
  return counter - firstMenuId;
}

void OstrelShaderGvOperatorData::FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter,
                                                        BaseContainer* ids, Int32 valueType) {
  if (BaseList2D* source = GetPortSource(node)) FillInputPortsMenu(node, source, names, counter, ids, valueType, true);
}

void OstrelShaderGvOperatorData::FillOutputPortsMenu(GvNode*, BaseContainer& names, BaseContainer& ids, Int32& counter) {
  for (std::size_t i = 0; i < outputPorts.size();) {
    const GvPortEntry& entry = outputPorts[i];
    // The main output's components are not flagged as components, so they appear as plain items
    // beside it.
    if (!entry.isComponent) {
      ids.SetInt32(counter, entry.id);
      names.SetString(counter, entry.name);
      ++counter;
      ++i;
      continue;
    }
    const std::string title = entry.parentName + " components";
    BaseContainer subMenu(ParamIdHash(title));
    subMenu.SetString(POPUP_SUBMENU_TITLE, String(title.c_str()));
    // Consumes the whole run of components. If an output with three components gets id 104, they
    // take 105 to 107 and their sub-menu 108.
    for (; i < outputPorts.size() && outputPorts[i].isComponent; ++i) {
      ids.SetInt32(counter, outputPorts[i].id);
      subMenu.SetString(counter, String(outputPorts[i].componentLabel.c_str()));
      ++counter;
    }
    ids.SetInt32(counter, subMenu.GetId());
    names.SetContainer(counter, subMenu);
    ++counter;
  }
}

// Walks the source's description afresh instead of using the built port list, since the menu needs
// the group nesting. Sub-menus are collected in subMenus and attached when their group closes.
void OstrelShaderGvOperatorData::FillInputPortsMenu(GvNode* node, BaseList2D* source, BaseContainer& names, Int32& counter,
                                                    BaseContainer* ids, Int32 valueType, bool skipHostGroups) {
  if (!source) return;
  OwnedDescription description = DescriptionOf(source);
  if (!description) return;
  std::map<Int32, BaseContainer> subMenus;
  std::map<Int32, Int32> forwarding;  // a group without a name -> the group its items go to
  std::vector<Int32> stack;
  Int32 hidden = 0;
  bool hiding = false;

  // Follows a chain of unnamed groups to the one that receives their items: with unnamed 20 inside
  // named 10, an item of 20 lands in 10. A chain that ends at 0 leads to the top menu.
  auto resolve = [&forwarding](Int32 group) {
    for (auto it = forwarding.find(group); it != forwarding.end(); it = forwarding.find(group)) group = it->second;
    return group;
  };
  auto attachToTop = [&](Int32 groupId, const BaseContainer& menu) {
    if (ids) {
      ids->SetInt32(counter, groupId);
      names.SetContainer(counter, menu);
      ++counter;
    } else {
      names.SetContainer(groupId, menu);
    }
  };
  // Attaches a closed group's sub-menu to its parent (the new top of the stack).
  auto attach = [&](Int32 groupId) {
    if (forwarding.count(groupId)) return;
    const auto found = subMenus.find(groupId);
    // A count of 1 means the menu holds nothing but its title, so a group without usable inputs
    // leaves no empty sub-menu.
    if (found == subMenus.end() || found->second.GetCount() <= 1) return;
    BaseContainer menu = found->second;
    subMenus.erase(found);
    const Int32 parent = stack.empty() ? 0 : resolve(stack.back());
    // Containers are attached by copy, so a child has to be complete and attached before its
    // parent is. Closing from the top of the stack keeps that order.
    if (stack.empty() || parent == kDescriptionRootId || !subMenus.count(parent))
      attachToTop(groupId, menu);
    else
      subMenus[parent].SetContainer(groupId, menu);
  };
  // The group is popped first, so attach finds the parent on top. Groups closed inside a hidden
  // one are never attached, and closing the hidden group itself ends the hiding.
  auto closeTop = [&]() {
    const Int32 popped = stack.back();
    stack.pop_back();
    if (hiding && popped == hidden) {
      hiding = false;
      subMenus.erase(popped);
    } else if (!hiding) {
      attach(popped);
    }
  };

  DescriptionWalk walk(description.get());
  const BaseContainer* settings = nullptr;
  DescID id;
  DescID group;
  while (walk.Next(settings, id, group)) {
    if (id.GetDepth() == 0 || !settings) continue;
    const Int32 parent = GroupOf(group);
    while (!stack.empty() && stack.back() != parent) closeTop();
    if (id[0].dtype == DTYPE_GROUP) {
      const Int32 groupId = id[0].id;
      const String name = settings->GetString(DESC_NAME);
      if (!name.IsEmpty()) {
        BaseContainer menu(groupId);
        menu.SetString(POPUP_SUBMENU_TITLE, name);
        subMenus[groupId] = menu;
      } else {
        forwarding[groupId] = parent;
      }
      stack.push_back(groupId);
      // Remembers just the outermost hidden group; a hidden group nested in it must not replace
      // it, or hiding would end too early.
      if (!hiding && settings->GetBool(DESC_HIDE)) {
        hiding = true;
        hidden = groupId;
      }
      continue;
    }
    if (hiding || settings->GetBool(DESC_HIDE)) continue;
    bool isPort = false;
    Int32 portId = 0;
    IsPortParameter(node, id, *settings, isPort, portId);
    // Tests the direct parent alone, so a named group nested inside a skipped one still offers its
    // inputs.
    if (!isPort || (skipHostGroups && IsSkippedHostGroup(parent))) continue;
    String text = settings->GetString(DESC_NAME);
    // For a closure output, inputs of other types stay listed but are marked disabled; for other
    // value types nothing is marked.
    if (valueType == kClosureDataTypeId && id[0].dtype != kClosureDataTypeId) text = text + String(POPUP_MARK_DISABLED);
    const Int32 target = resolve(parent);
    // Falls back to the top menu when the resolved group has no sub-menu of its own.
    BaseContainer* menu = subMenus.count(target) ? &subMenus[target] : &names;
    if (ids) {
      ids->SetInt32(counter, portId);
      menu->SetString(counter, text);
      ++counter;
    } else {
      // Keyed by port id here, so the chosen key is the port itself and the counter does not move.
      menu->SetString(portId, text);
    }
  }
  while (!stack.empty()) closeTop();
}
