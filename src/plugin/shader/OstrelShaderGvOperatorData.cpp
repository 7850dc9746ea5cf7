/*
 * Implements the graph-view operator behind shader nodes: its defaults, the repair of older files
 * on load, its texts and colour, and the rule for which parameters are ports. Several answers
 * start from the node's entry name, which is looked up in the shader registry; without an entry
 * they fall back to a plain title, an undefined type or the default colour. Init writes the entry
 * defaults once, guarded by a flag in the node's container. The calculation callbacks do no work
 * of their own, and Calculate passes the request to the port.
 */
#include "plugin/shader/OstrelShaderGvOperatorData.h"

#include <cctype>

#include "c4d_registry.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Files of older versions: their empty "aov_" texts name the AOV after the parameter.
constexpr Int32 kLevelAovNamesFilled = 1000011;
// Files whose nodes carry a unique id that the material must derive again.
constexpr Int32 kFirstLevelUniqueIdMarker = 1000123;
constexpr Int32 kLastLevelUniqueIdMarker = 1000125;

// Longest entry names handed to the registry and to the defaults writer.
constexpr std::size_t kEntryLookupLength = 63;
constexpr std::size_t kEntryDefaultsLength = 127;

std::string Truncated(const String& text, std::size_t length) {
  std::string utf8 = text.GetUtf8();
  if (utf8.size() > length) utf8.resize(length);
  return utf8;
}

// A text shorter than the prefix fails at its end. The casts to unsigned char are needed because
// tolower is undefined for most negative values.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

bool IsSkippedHostGroup(Int32 groupId) { return groupId == 1000992 || groupId == 1000993 || groupId == 110050; }

// Several renderer types share one port type: the integer kinds and enums become DTYPE_LONG. A
// type without a case becomes a vector port, so a new scalar type needs a case of its own.
Int32 RendererTypeToPortDataType(Int32 typeCode) {
  switch (typeCode) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_ENUM: return DTYPE_LONG;
    case OX_TYPE_BOOLEAN: return DTYPE_BOOL;
    case OX_TYPE_FLOAT: return DTYPE_REAL;
    case OX_TYPE_STRING: return DTYPE_STRING;
    case OX_TYPE_MATRIX: return DTYPE_MATRIX;
    case OX_TYPE_CLOSURE: return kClosureDataTypeId;
    default: return DTYPE_VECTOR;  // colours, vectors, pointers, nodes, arrays and unknown codes
  }
}

// ---- host operations

Bool OstrelShaderGvOperatorData::Init(GeListNode* element, Bool isCloneInit) {
  auto* node = static_cast<GvNode*>(element);
  if (!node) return false;
  // A caller that fills the nodes itself may switch the defaults off. A copy takes the
  // source's operator container whole, defaults and all: written here they were built only to
  // be replaced, for every node of every network a render's copy of the document holds.
  if (isCloneInit) return true;
  // The flag lives in the node's container, so a node that already has its defaults does not get
  // them again over values changed since.
  if (!node->GetOpContainerInstance()->GetBool(GV_SHADER_DEFAULTS_APPLIED) && GetTranslatorUtil()->GetApplyDefaults())
    InitDefaults(node);
  return true;
}

void OstrelShaderGvOperatorData::InitDefaults(GvNode* node) {
  if (!node) return;
  if (applyEntryDefaults) {
    const std::string entryName = Truncated(GetNodeEntryName(node), kEntryDefaultsLength);
    if (!entryName.empty()) GetTranslatorUtil()->SetObjectDefaults(node, entryName.c_str());
  }
  // The flag is set even when applyEntryDefaults is off or the node has no entry name, so Init
  // does not try again.
  node->GetOpContainerInstance()->SetBool(GV_SHADER_DEFAULTS_APPLIED, true);
}

Bool OstrelShaderGvOperatorData::Read(GeListNode* element, HyperFile* hf, Int32 level) {
  auto* node = static_cast<GvNode*>(element);
  BaseContainer* data = node ? node->GetOpContainerInstance() : nullptr;
  // This repair needs the node's registry entry, its parameter set and the AOV registry; when one
  // of them is missing the texts stay as they are.
  if (data && level <= kLevelAovNamesFilled) {
    const C4DOxShaderInfo* info = GetNodeEntryInfo(node);
    const C4DOxParamSet* params = info ? GetTranslatorUtil()->GetEntryParameters(info->name.c_str(), true) : nullptr;
    C4DOxAovs* aovs = params ? C4DOxAovs::GetInstance(true) : nullptr;
    if (params && aovs)
      for (const C4DOxParam* param : params->GetParams()) {
        const std::string name = param->name.c_str() ? param->name.c_str() : "";
        if (param->type != OX_TYPE_STRING || !StartsWithIgnoringCase(name, "aov_")) continue;
        if (!data->GetString(param->hostId).IsEmpty()) continue;
        // Drops the four characters of the prefix: "aov_diffuse" gives "diffuse". The name is
        // written if the AOV registry knows it; otherwise the text stays empty.
        const std::string aovName = name.substr(4);
        if (aovs->Find(ParamIdHash(aovName))) data->SetString(param->hostId, String(aovName.c_str()));
      }
  }
  // Both ends count, so levels 1000123, 1000124 and 1000125 get the marker, whatever the container
  // held under that id before.
  if (data && level >= kFirstLevelUniqueIdMarker && level <= kLastLevelUniqueIdMarker)
    data->SetInt32(kGvNodeUniqueId, 1);
  return GvOperatorData::Read(element, hf, level);
}

String OstrelShaderGvOperatorData::GetDetailedText(GvNode* node) { return GetHostTypeName(node); }
String OstrelShaderGvOperatorData::GetText(GvNode* node) { return GetHostTypeName(node); }

// A node named "Skin" whose entry has the menu name "Standard" is titled "Skin (Standard)". An
// entry unknown to the registry shows its raw name in the brackets, and a node without an entry
// has no brackets.
String OstrelShaderGvOperatorData::GetTitle(GvNode* node) {
  String title = GetNodeName(node);
  const std::string entryName = Truncated(GetNodeEntryName(node), kEntryLookupLength);
  if (entryName.empty()) return title;
  std::string shown = entryName;
  if (const NodeEntryInfo* info = C4DOxShaders::GetInstance(true)->Find(ParamIdHash(entryName))) shown = info->GetMenuName();
  return title + String(" (") + String(shown.c_str()) + String(")");
}

Bool OstrelShaderGvOperatorData::IsSetupOK(GvNode*) { return true; }
Bool OstrelShaderGvOperatorData::QueryCalculation(GvNode*, GvQuery*) { return true; }
Bool OstrelShaderGvOperatorData::InitCalculation(GvNode*, GvCalc*, GvRun*) { return true; }
Bool OstrelShaderGvOperatorData::AddToCalculationTable(GvNode*, GvRun*) { return true; }
Bool OstrelShaderGvOperatorData::SetRecalculate(GvNode*, GvPort*, GvRun*, Bool) { return true; }
Bool OstrelShaderGvOperatorData::InitPortCalculation(GvNode*, GvPort*, GvCalc*, GvRun*) { return true; }
Bool OstrelShaderGvOperatorData::CanCalculateInPlace(GvNode*) { return true; }
Bool OstrelShaderGvOperatorData::IsCalculationValid(GvNode*, GvRun*) { return true; }
void OstrelShaderGvOperatorData::FreeCalculation(GvNode*, GvCalc*) {}

Bool OstrelShaderGvOperatorData::Calculate(GvNode* node, GvPort* port, GvRun* run, GvCalc* calc) {
  return port ? port->Calculate(node, nullptr, run, calc) : false;
}

Bool OstrelShaderGvOperatorData::AddNodeMenuEntries(GvNode*, BaseContainer& menu, Int32 firstId) {
  menu.SetString(firstId, String("Assign texture"));
  return true;
}

Bool OstrelShaderGvOperatorData::NodeMenuCommand(GvNode* node, Int32 index) {
  // Index 0 stands for the one entry that AddNodeMenuEntries adds at firstId, so the two must
  // change together. The base class still gets each index, 0 included.
  if (index == 0) CallCommand(kShaderEditorLoadTextureCommandId);
  return GvOperatorData::NodeMenuCommand(node, index);
}

// ---- own operations

String OstrelShaderGvOperatorData::GetNodeName(GvNode* node) {
  if (!node) return String();
  const String name = node->GetName();
  return name.IsEmpty() ? GetHostTypeName(node) : name;
}

Int32 OstrelShaderGvOperatorData::GetOutputType(GvNode* node) {
  const C4DOxShaderInfo* info = GetNodeEntryInfo(node);
  // A node without an entry gives OX_TYPE_UNDEFINED, which has no case in
  // RendererTypeToPortDataType, so GetOutputDataType answers a vector.
  return info ? info->outputType : OX_TYPE_UNDEFINED;
}

Int32 OstrelShaderGvOperatorData::GetOutputDataType(GvNode* node) { return RendererTypeToPortDataType(GetOutputType(node)); }

const C4DOxParamSet* OstrelShaderGvOperatorData::GetOutputParameters(GvNode* node) {
  const std::string entryName = GetNodeEntryName(node).GetUtf8();
  return entryName.empty() ? nullptr : GetTranslatorUtil()->GetEntryOutputs(entryName.c_str(), true);
}

GVShaderTranslatorUtil* OstrelShaderGvOperatorData::GetTranslatorUtil() const { return SharedGVShaderTranslatorUtil(); }

BaseList2D* OstrelShaderGvOperatorData::GetPortSource(GvNode* node) { return node; }
BaseList2D* OstrelShaderGvOperatorData::GetReferencedElement(GvNode* node) { return GetPortSource(node); }
Int32 OstrelShaderGvOperatorData::GetShaderTypeId(GvNode* node) { return node ? node->GetOperatorID() : 0; }
String OstrelShaderGvOperatorData::GetShaderName(GvNode* node) { return GetHostTypeName(node); }

C4DOxShaderInfo* OstrelShaderGvOperatorData::GetNodeEntryInfo(GvNode* node) {
  const std::string entryName = Truncated(GetNodeEntryName(node), kEntryLookupLength);
  if (entryName.empty()) return nullptr;
  return static_cast<C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->FindByName(entryName.c_str(), true));
}

// A requested type is ignored here, so the call changes nothing.
void OstrelShaderGvOperatorData::SetShaderType(GvNode*, Int32, bool) {}

Vector OstrelShaderGvOperatorData::GetNodeColor(GvNode* node) {
  const C4DOxShaderInfo* info = GetNodeEntryInfo(node);
  return info ? info->GetNodeColor() : DefaultShaderNodeColor();
}

void OstrelShaderGvOperatorData::IsPortParameter(GvNode*, const DescID& id, const BaseContainer& settings, bool& isPort,
                                                 Int32& portId) {
  IsBasePortParameter(id, settings, isPort, portId);
}

void OstrelShaderGvOperatorData::IsBasePortParameter(const DescID& id, const BaseContainer& settings, bool& isPort,
                                                     Int32& portId) {
  isPort = false;
  // portId is filled from the first level of the id even when the answer is no. An empty id gives
  // 0 and false, and its depth must be tested before id[0] is read.
  portId = id.GetDepth() > 0 ? id[0].id : 0;
  if (id.GetDepth() == 0) return;
  // A type that can never be a port wins over the linkable setting. Otherwise that setting
  // decides, and GetBool answers false where it is absent.
  if (IsNeverPortType(id[0].dtype)) return;
  isPort = settings.GetBool(kSettingLinkable);
}

String OstrelShaderGvOperatorData::GetHostTypeName(GvNode* node) {
  if (!node) return String();
  // The name comes from the registered plugin, so an operator id with no plugin behind it gives an
  // empty text.
  const BasePlugin* plugin = FindPlugin(node->GetOperatorID(), PLUGINTYPE_GVOPERATOR);
  return plugin ? plugin->GetName() : String();
}
