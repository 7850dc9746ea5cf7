// The common base of every node of a legacy shader network: a graph-view operator standing
// for one renderer node entry. From the entry it gives the node its parameters (the
// description), its input ports (parameters marked as ports) and output ports (the main
// output, its components and the entry's further outputs), its port menus, title, colour
// and defaults, and it answers the plug-in's private requests. Subclasses say which entry
// they stand for (GetNodeEntryName) and add what is special to them; every own call of the
// base goes through the virtual operations, so an override changes every path that uses it.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"
#include "c4d_graphview.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/RendererIds.h"

class C4DOxParamSet;
class C4DOxShaderInfo;
class GVShaderTranslatorUtil;

// One port of a shader graph node, either side.
struct GvPortEntry {
  Int32 id = 0;
  String name;
  Int32 dataType = 0;
  // A component (R, G, B, A, X, Y or Z) of a further output of the entry.
  bool isComponent = false;
  std::string parentName;
  std::string componentLabel;
};

// Operator-container and description ids shared by the shader graph nodes.
enum : Int32 {
  GV_SHADER_DEFAULTS_APPLIED = 999,   // Bool: the entry defaults were written into the node
  GV_SHADER_HELP_GROUP = 198,
  GV_SHADER_HELP_BUTTON = 199,
  GV_SHADER_HELP_ICON = 1039067,
  // The image shader's preview value, kept by the node (no parameter of the core's entry).
  OSTREL_SHADER_GV_IMAGE_PREVIEW = NameId(EntryNames::kImage, "preview"),
};

// Host groups that add nothing to port names and are left out of input menus.
bool IsSkippedHostGroup(Int32 groupId);

// The host data type of a renderer value type code (codes above 16, and 255 for a node
// without an entry, give vectors).
Int32 RendererTypeToPortDataType(Int32 typeCode);

class OstrelShaderGvOperatorData : public GvOperatorData {
public:
  OstrelShaderGvOperatorData() = default;

  // Host operations.
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  void GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids) override;
  Bool GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd) override;
  String GetDetailedText(GvNode* node) override;
  String GetText(GvNode* node) override;
  String GetTitle(GvNode* node) override;
  // The graph-view engine has nothing to evaluate in a shader node: it takes part in every
  // run and its single-port evaluation is the host's own.
  Bool IsSetupOK(GvNode* node) override;
  Bool QueryCalculation(GvNode* node, GvQuery* query) override;
  Bool InitCalculation(GvNode* node, GvCalc* calc, GvRun* run) override;
  Bool AddToCalculationTable(GvNode* node, GvRun* run) override;
  Bool SetRecalculate(GvNode* node, GvPort* port, GvRun* run, Bool forceSet) override;
  Bool InitPortCalculation(GvNode* node, GvPort* port, GvCalc* calc, GvRun* run) override;
  Bool CanCalculateInPlace(GvNode* node) override;
  Bool IsCalculationValid(GvNode* node, GvRun* run) override;
  void FreeCalculation(GvNode* node, GvCalc* calc) override;
  Bool Calculate(GvNode* node, GvPort* port, GvRun* run, GvCalc* calc) override;
  // One entry, "Assign texture", which opens the shader network editor.
  Bool AddNodeMenuEntries(GvNode* node, BaseContainer& menu, Int32 firstId) override;
  Bool NodeMenuCommand(GvNode* node, Int32 index) override;
  Int32 FillPortsMenu(GvNode* node, BaseContainer& names, BaseContainer& ids, Int32 valueType, GvPortIO port,
                      Int32 firstMenuId) override;

  // Port menus: the counter is the next free menu id and advances per entry added. Without
  // an ids container an input item is keyed by its port id and a group by its group id.
  virtual void FillInputPortsMenu(GvNode* node, BaseList2D* source, BaseContainer& names, Int32& counter,
                                  BaseContainer* ids, Int32 valueType, bool skipHostGroups);
  virtual void FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter, BaseContainer* ids,
                                      Int32 valueType);
  virtual void FillOutputPortsMenu(GvNode* node, BaseContainer& names, BaseContainer& ids, Int32& counter);
  // Writes the entry's defaults (when the node applies them) and records Bool 999.
  virtual void InitDefaults(GvNode* node);
  // The node's name, or its type name when it has none.
  virtual String GetNodeName(GvNode* node);
  // The renderer output type of the entry; 255 without an entry.
  virtual Int32 GetOutputType(GvNode* node);
  virtual Int32 GetOutputDataType(GvNode* node);
  virtual void BuildInputPorts(GvNode* node);
  virtual const C4DOxParamSet* GetOutputParameters(GvNode* node);
  virtual void BuildOutputPorts(GvNode* node);
  virtual GVShaderTranslatorUtil* GetTranslatorUtil() const;
  // The element whose description defines the input ports.
  virtual BaseList2D* GetPortSource(GvNode* node);
  // The element the node stands for (translators are looked up by it).
  virtual BaseList2D* GetReferencedElement(GvNode* node);
  virtual Int32 GetShaderTypeId(GvNode* node);
  virtual String GetShaderName(GvNode* node);
  // The name of the renderer node entry the node stands for.
  virtual String GetNodeEntryName(GvNode* node) = 0;
  // The shader registry's record of the entry (created for a name it does not know); null
  // for an empty name.
  virtual C4DOxShaderInfo* GetNodeEntryInfo(GvNode* node);
  virtual void SetShaderType(GvNode* node, Int32 typeId, bool flag);
  virtual Vector GetNodeColor(GvNode* node);
  virtual void IsPortParameter(GvNode* node, const DescID& id, const BaseContainer& settings, bool& isPort,
                               Int32& portId);

  // The port lists as built (tests and subclasses read them).
  const std::vector<GvPortEntry>& GetInputPortEntries() const { return inputPorts; }
  const std::vector<GvPortEntry>& GetOutputPortEntries() const { return outputPorts; }

protected:
  // Replaces the node's port of that side and old id by one of the new id, keeping its first
  // connection when the node master accepts it on the new port.
  void RecreatePort(GvNode* node, GvPortIO io, Int32 oldId, Int32 newId);
  // Both port lists are rebuilt on their next request.
  void InvalidatePorts();
  // For nodes whose input ports come from elsewhere than a description: the list as built.
  void SetInputPortEntries(std::vector<GvPortEntry> ports);
  bool AreInputPortsBuilt() const { return inputPortsBuilt; }
  // The base test of IsPortParameter.
  static void IsBasePortParameter(const DescID& id, const BaseContainer& settings, bool& isPort, Int32& portId);
  // The node's host type name (the registered operator's name).
  static String GetHostTypeName(GvNode* node);

  bool applyEntryDefaults = true;

private:
  static void IndexPorts(const std::vector<GvPortEntry>& ports, std::unordered_map<Int32, Int32>& index);

  std::vector<GvPortEntry> inputPorts;
  std::unordered_map<Int32, Int32> inputIndex;
  bool inputPortsBuilt = false;
  std::vector<GvPortEntry> outputPorts;
  std::unordered_map<Int32, Int32> outputIndex;
  bool outputPortsBuilt = false;
};
