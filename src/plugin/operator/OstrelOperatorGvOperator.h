// The node of an operator graph: one renderer operator of an "Ostrel Operators" object's
// graph. Its operator container holds the operator kind (the name hash of the renderer
// operator entry, 200), how it selects scene nodes (203 to 210), the settings of its kind
// (assignment entries, transform target, look and include-target choices) and the values of
// every operator entry's parameters side by side. Inputs 10000 to 10099 are the operator's
// inputs in order; the single output 0 feeds the next operator or the graph's root.
#pragma once
#include <memory>
#include <string>

#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/PluginVersion.h"

class C4DOxOperatorInfo;
class TranslatorUtil;

class OstrelOperatorGvOperator : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids) override;
  Bool GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd) override;
  String GetTitle(GvNode* node) override;
  Int32 FillPortsMenu(GvNode* node, BaseContainer& names, BaseContainer& ids, Int32 valueType, GvPortIO port,
                      Int32 firstMenuId) override;

  // The operator defaults, then the entry's object defaults and the applied flag (999).
  void InitDefaults(GvNode* node) override;
  Int32 GetOutputType(GvNode* node) override;
  Int32 GetOutputDataType(GvNode* node) override;
  const C4DOxParamSet* GetOutputParameters(GvNode* node) override;
  // The registered operator entry's name; empty for a kind the renderer does not know.
  String GetNodeEntryName(GvNode* node) override;
  // Operator entries are not shaders.
  C4DOxShaderInfo* GetNodeEntryInfo(GvNode* node) override;
  // Request 1074: the kind, and whether the kind choice is hidden.
  void SetShaderType(GvNode* node, Int32 kind, bool hideChoice) override;
  Vector GetNodeColor(GvNode* node) override;

  // Every operator entry's parameter defaults and the node's own settings.
  virtual void InitOperatorDefaults(GvNode* node);
  virtual bool IsSetParameterOperator(GvNode* node);

  // The targets of the include file for the target choice: "<default>" (100) and each
  // operator of the file that no other operator takes as input.
  void ScanIncludeTargets(GvNode* node, const std::string& resolvedPath);
  const BaseContainer* GetTargetList() const { return targetList.get(); }
  const std::string& GetScannedIncludeFile() const { return scannedIncludeFile; }

private:
  // The late path of a node that has no defaults yet: only missing ids are written.
  void ApplyMissingDefaults(GvNode* node);
  void OnParameterSet(GvNode* node, Int32 id);

  std::string scannedIncludeFile;
  std::unique_ptr<BaseContainer> targetList;
};

// The registry record of the node's kind; null for an unregistered kind.
C4DOxOperatorInfo* FindOperatorInfo(const BaseContainer& container);
// The parameter defaults of every operator entry of the registry, then 99887767 := true.
void WriteOperatorEntryDefaults(BaseContainer& container, TranslatorUtil& util);
// A null object "Null_<node name>" under the operators object that owns the node's graph,
// linked as the transform target; nothing when no operators object owns the graph.
BaseObject* CreateTransformTargetNull(GvNode* node);
// Renumbers the inputs 10000 to 10099 without gaps, keeping their order and sources.
void CompactInputPorts(GvNode* node);
// The names a MaterialX file offers for the look choice (0 looks, 1 materials).
std::vector<std::string> MaterialxChoiceNames(const std::string& path, Int32 kind);
// A document path of the node resolved as a scene file.
std::string ResolveNodeFile(GvNode* node, Int32 id);
