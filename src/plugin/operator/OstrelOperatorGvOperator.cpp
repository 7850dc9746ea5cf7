/*
 * Gives an operator graph node its defaults, its kind, its title and colour, and its input ports.
 * The kind id in the node's container drives much of this: FindOperatorInfo looks it up in the
 * operator registry, and name, title and colour follow from the record or fall back when there is
 * none. Defaults are written in layers, first the values of the registered entries, then the
 * node's own settings, then those of the base class. Inputs are handled by id and not by count,
 * because removing one can leave a gap; CompactInputPorts closes such gaps.
 */
#include "plugin/operator/OstrelOperatorGvOperator.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "c4d_graphview.h"
#include "c4d_memory.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

constexpr Int32 kNoEntryOutputType = 255;

// The upper bound is exclusive: 10000 and 10099 pass, 10100 does not.
bool IsOperatorInput(Int32 id) { return id >= kOperatorFirstInput && id < kOperatorFirstInput + kOperatorMaxInputs; }

// The lowest input id of 10000 to 10099 that the node does not have; 0 when all are used.
Int32 LowestFreeInput(GvNode* node) {
  // With inputs 10000 and 10002 present this finds 10001, so gaps are filled before the range
  // grows. A null node yields the first id.
  for (Int32 id = kOperatorFirstInput; id < kOperatorFirstInput + kOperatorMaxInputs; ++id)
    if (!node || !node->GetInPortFirstMainID(id)) return id;
  // 0 can stand for "none" because input ids start at 10000; callers test the result as a truth
  // value.
  return 0;
}

}  // namespace

NodeData* OstrelOperatorGvOperator::Alloc() { return NewObjClear<OstrelOperatorGvOperator>(); }

// The cast keeps a null result null, so callers must check before using the record.
C4DOxOperatorInfo* FindOperatorInfo(const BaseContainer& container) {
  const Int32 kind = container.GetInt32(OPERATOR_NODE_KIND);
  return static_cast<C4DOxOperatorInfo*>(C4DOxOperators::GetInstance(true)->Find(kind));
}

// Writes the defaults of every registered operator, not just those of the node's current kind.
// That is why SetShaderType can switch the kind by changing the kind entry alone.
void WriteOperatorEntryDefaults(BaseContainer& container, TranslatorUtil& util) {
  // The util's records cover every entry (the shader nodes share it), operators among them.
  if (!util.IsAllBuilt()) util.BuildAllEntries(*C4DOxNodeEntries::GetInstance(true));
  C4DOxOperators* registry = C4DOxOperators::GetInstance(true);
  // Names first: the registry's lock is not held while the util takes its own.
  std::vector<std::string> names;
  registry->ForEach([&names](const NodeEntryInfo* info) { names.push_back(info->name); });
  for (const std::string& name : names) util.SetEntryDefaults(&container, name.c_str());
  // Set last, when the values of all collected names have been written.
  container.SetBool(OPERATOR_NODE_ENTRY_DEFAULTS_WRITTEN, true);
}

// ---- defaults

void OstrelOperatorGvOperator::InitOperatorDefaults(GvNode* node) {
  if (!node) return;
  BaseContainer& data = *node->GetOpContainerInstance();
  // The entry defaults go in first, so the node's own settings below win wherever both write the
  // same id.
  WriteOperatorEntryDefaults(data, *GetTranslatorUtil());
  data.SetInt32(OPERATOR_NODE_KIND, EntryIds::kMerge);
  data.SetString(OPERATOR_NODE_SELECTION_NAME, String());
  data.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 1);
  data.SetInt32(OPERATOR_NODE_SELECTION_NODE_TYPE, 5);
  data.SetString(OPERATOR_NODE_SELECTION_EXPR, String());
  data.SetData(OPERATOR_NODE_SELECTION_NODE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, InExcludeData()));
  data.SetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, nullptr);
  data.SetString(OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR, String("*"));
  data.SetLink(OPERATOR_NODE_TARGET_OBJECT, nullptr);
  data.SetBool(OPERATOR_NODE_TARGET_INITIALIZED, false);
  data.SetInt32(OPERATOR_NODE_TARGET_LIST, kIncludeTargetDefault);
}

void OstrelOperatorGvOperator::InitDefaults(GvNode* node) {
  InitOperatorDefaults(node);
  OstrelShaderGvOperatorData::InitDefaults(node);
}

void OstrelOperatorGvOperator::ApplyMissingDefaults(GvNode* node) {
  // A node that got its kind (request 1074) before the defaults could be written keeps the
  // kind and every value it has: only what is missing is filled in.
  BaseContainer& data = *node->GetOpContainerInstance();
  // This has to be a copy: InitDefaults writes into the same container, and a reference would only
  // show the new defaults.
  const BaseContainer before = data;
  InitDefaults(node);
  // Puts back every entry that existed before; GetIndexData ends the loop with null past the last
  // one. A node whose kind was set early gets kMerge from InitOperatorDefaults for a moment, then
  // its own kind again.
  for (Int index = 0; const GeData* value = before.GetIndexData(index); ++index)
    data.SetData(before.GetIndexId(index), *value);
}

bool OstrelOperatorGvOperator::IsSetParameterOperator(GvNode* node) {
  return node && node->GetOpContainerInstance()->GetInt32(OPERATOR_NODE_KIND) == EntryIds::kSetParameter;
}

// ---- kind

String OstrelOperatorGvOperator::GetNodeEntryName(GvNode* node) {
  const C4DOxOperatorInfo* info = node ? FindOperatorInfo(*node->GetOpContainerInstance()) : nullptr;
  return info ? String(info->name.c_str()) : String();
}

C4DOxShaderInfo* OstrelOperatorGvOperator::GetNodeEntryInfo(GvNode*) { return nullptr; }

// Touches only these two entries, so it can run on a node without defaults; ApplyMissingDefaults
// later fills in the rest around them. The flag is stored inverted, as "shown".
void OstrelOperatorGvOperator::SetShaderType(GvNode* node, Int32 kind, bool hideChoice) {
  if (!node) return;
  BaseContainer& data = *node->GetOpContainerInstance();
  data.SetInt32(OPERATOR_NODE_KIND, kind);
  data.SetBool(OPERATOR_NODE_KIND_SHOWN, !hideChoice);
}

Vector OstrelOperatorGvOperator::GetNodeColor(GvNode* node) {
  if (node && FindOperatorInfo(*node->GetOpContainerInstance())) return C4DOxOperators::GetNodeColor();
  return OstrelShaderGvOperatorData::GetNodeColor(node);
}

// A node named "A" whose kind has the menu name "B" is titled "A (B)". An unregistered kind leaves
// the bare node name.
String OstrelOperatorGvOperator::GetTitle(GvNode* node) {
  String title = GetNodeName(node);
  const C4DOxOperatorInfo* info = node ? FindOperatorInfo(*node->GetOpContainerInstance()) : nullptr;
  if (!info) return title;
  return title + String(" (") + String(info->GetMenuName()) + String(")");
}

// ---- ports

Int32 OstrelOperatorGvOperator::GetOutputType(GvNode*) { return kNoEntryOutputType; }
Int32 OstrelOperatorGvOperator::GetOutputDataType(GvNode*) { return DTYPE_VECTOR; }
const C4DOxParamSet* OstrelOperatorGvOperator::GetOutputParameters(GvNode*) { return nullptr; }

void OstrelOperatorGvOperator::GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids) {
  if (port != GV_PORT_INPUT) {
    OstrelShaderGvOperatorData::GetPortList(node, port, ids);
    return;
  }
  // The existing inputs and the one a user may add next (none when all 100 exist): counting
  // 10000 onwards by the number of inputs would leave out an input above a gap and offer 10100.
  for (Int32 id = kOperatorFirstInput; id < kOperatorFirstInput + kOperatorMaxInputs; ++id)
    if (node && node->GetInPortFirstMainID(id)) ids.push_back(id);
  // The free id goes last even when it lies in a gap: inputs 10000 and 10002 give the list 10000,
  // 10002, 10001.
  if (const Int32 next = LowestFreeInput(node)) ids.push_back(next);
}

Bool OstrelOperatorGvOperator::GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd) {
  if (port != GV_PORT_INPUT) return OstrelShaderGvOperatorData::GetPortDescription(node, port, id, pd);
  if (!pd || !IsOperatorInput(id)) return false;
  char name[32];
  // Names count from 1 while ids count from 10000, so 10000 reads "Input 1" and 10099 "Input 100".
  std::snprintf(name, sizeof(name), "Input %d", static_cast<int>(id - kOperatorFirstInput + 1));
  pd->name = String(name);
  pd->data_id = DTYPE_VECTOR;
  return true;
}

// Returns how many menu rows were added. For inputs that is one row for the lowest free id, or 0
// when all ids are taken.
Int32 OstrelOperatorGvOperator::FillPortsMenu(GvNode* node, BaseContainer& names, BaseContainer& ids, Int32 valueType,
                                              GvPortIO port, Int32 firstMenuId) {
  if (port != GV_PORT_INPUT)
    return OstrelShaderGvOperatorData::FillPortsMenu(node, names, ids, valueType, port, firstMenuId);
  const Int32 next = LowestFreeInput(node);
  if (!next) return 0;
  // Both containers use the same menu id as key, which ties the chosen row to its port id.
  ids.SetInt32(firstMenuId, next);
  names.SetString(firstMenuId, String("Input"));
  return 1;
}

// Works in two passes: it records each input's offset and source, then removes all these ports and
// builds them anew from 10000 upwards.
void CompactInputPorts(GvNode* node) {
  if (!node) return;
  // Keyed by the offset from 10000, so walking the map gives the inputs in id order whatever order
  // the node lists its ports in. An unconnected input is kept with a null source.
  std::map<Int32, GvNode*> sources;
  std::vector<GvPort*> ports;
  for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
    GvPort* port = node->GetInPort(i);
    if (!port || !IsOperatorInput(port->GetMainID())) continue;
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    port->GetIncomingSource(source, sourcePort);
    sources[port->GetMainID() - kOperatorFirstInput] = source;
    ports.push_back(port);
  }
  // Offsets are unique and start at 0, so there is no gap exactly when the highest plus one equals
  // the count. Offsets 0, 1, 2 give 3 and 3, and nothing is touched; 0 and 2 give 3 and 2, and the
  // inputs are renumbered.
  if (sources.empty() || sources.rbegin()->first + 1 == static_cast<Int32>(sources.size())) return;
  // All old ports go before any new one is made, so a new id cannot meet an old port that still
  // holds it. The sources had to be read before this point.
  for (GvPort* port : ports) node->RemovePort(port, true);
  Int32 added = 0;
  for (const auto& [index, source] : sources) {
    const Int32 id = kOperatorFirstInput + added++;
    // An input without a source is added again as an empty port, so it keeps its place among the
    // others.
    if (source)
      OstrelShaderNetwork::ConnectGvNodes(source, kOperatorOutput, node, id);
    else
      node->AddPort(GV_PORT_INPUT, id, true);
  }
}

BaseObject* CreateTransformTargetNull(GvNode* node) {
  GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  auto* owner = master ? static_cast<BaseObject*>(master->GetOwner()) : nullptr;
  // The owner may be some other kind of object, so its type is tested before anything is inserted
  // under it.
  if (!owner || !owner->IsInstanceOf(kOstrelOperatorObjectId)) return nullptr;
  BaseObject* null = BaseObject::Alloc(Onull);
  if (!null) return nullptr;
  null->SetName(String("Null_") + node->GetName());
  // From here the scene hierarchy owns the null object; the container entry below is only a link
  // to it.
  null->InsertUnder(owner);
  node->GetOpContainerInstance()->SetLink(OPERATOR_NODE_TARGET_OBJECT, null);
  return null;
}
