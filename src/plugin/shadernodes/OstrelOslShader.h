// The OSL node of legacy shader networks: its inputs, outputs and output type are those of
// the OSL source typed into it, compiled lazily (OslCompileState) whenever one of them is
// needed after the source changed. The result shows on the node: a status text, the error
// lines and a red title while the source has errors (the title colour from before is kept
// and restored once it compiles cleanly). Request 1092 hands out the compiled parameters.
#pragma once
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"


// Operator-container ids of the node (name hashes of "osl.<name>").
enum : Int32 {
  OSL_CODE = ParamIds::kOslCode,
  OSL_OPEN_EDITOR = 540979335,
  OSL_COMPILE_ERRORS = 456058982,
  OSL_COMPILE_RESULT_STR = 1714996160,
  OSL_LAST_TITLE_COLOR = 53271060,
};
// The description group of the compiled inputs.
enum : Int32 { OSL_PARAMETERS_GROUP = 2002 };
// Request: the compiled parameter record of an OSL node (void answer 2011).

class OstrelOslShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  void FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter, BaseContainer* ids,
                              Int32 valueType) override;
  Int32 GetOutputType(GvNode* node) override;
  void BuildInputPorts(GvNode* node) override;
  void BuildOutputPorts(GvNode* node) override;
  const C4DOxParamSet* GetOutputParameters(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;

  // Compiles the stored source when it changed since the last compile.
  void EnsureCompiled(GvNode* node);
  const OslCompileState& GetCompileState() const { return state; }

private:
  // Puts the compile result on the node: defaults of new inputs, errors, status, title colour.
  void ApplyCompileResult(GvNode* node);

  OslCompileState state;
};

