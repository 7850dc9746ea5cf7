/*
 * Gives a graph node the ports, parameters and output type of the OSL source stored in its
 * container. The methods that need the compile result call EnsureCompiled first, which compiles
 * once, fits a fresh node's output port and lets ApplyCompileResult write defaults, errors, status
 * and title colour to the node. A change of the source resets the shared state and the ports and
 * compiles again at once. The cached state also travels with copies of the node and is handed out
 * by pointer on request.
 */
#include "plugin/shadernodes/OstrelOslShader.h"

#include "c4d_description.h"
#include "c4d_general.h"
#include "c4d_memory.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Key of the error count in the error container; the lines follow it. Two errors give 1000 = 2 and
// the texts under 1001 and 1002.
constexpr Int32 kErrorCount = 1000;

Vector TitleColor(GvNode* node) {
  GeData color;
  node->GetParameter(DescID(GV_NODE_COLOR), color, DESCFLAGS_GET_NONE);
  return color.GetVector();
}

void SetTitleColor(GvNode* node, const Vector& color) {
  node->SetParameter(DescID(GV_NODE_COLOR), GeData(color), DESCFLAGS_SET_NONE);
}

}  // namespace

NodeData* OstrelOslShader::Alloc() { return NewObjClear<OstrelOslShader>(); }
String OstrelOslShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kOsl); }

// Does nothing while the state is marked compiled, so callers may ask as often as they like. A new
// source is only seen after state.Reset(), as Message does when OSL_CODE is set.
void OstrelOslShader::EnsureCompiled(GvNode* node) {
  if (!node || state.compiled) return;
  const String source = node->GetOpContainerInstance()->GetString(OSL_CODE);
  CompileOslShader(state, source, node->GetDocument());
  const C4DOxParamSet* outputs = state.parameters.outputs.get();
  // A fresh node's single "Output" becomes the shader's first output, keeping its wire.
  if (outputs && !outputs->GetParams().empty() && node->GetOutPortCount() == 1 && node->GetOutPort(0) &&
      node->GetOutPort(0)->GetMainID() == 0) {
    // Main id 0 marks the placeholder port. The cached port entries are dropped before the port
    // gets the host id of the first output, since they were built for the old id.
    InvalidatePorts();
    RecreatePort(node, GV_PORT_OUTPUT, 0, outputs->GetParams().front()->hostId);
  }
  ApplyCompileResult(node);
}

// Defaults go only to inputs that have no value in the container yet, so values the user set
// survive a recompile as long as the input keeps its host id.
void OstrelOslShader::ApplyCompileResult(GvNode* node) {
  BaseContainer& data = *node->GetOpContainerInstance();
  GVShaderTranslatorUtil* util = GetTranslatorUtil();
  for (const C4DOxParam* param : state.parameters.params->GetParams())
    if (!data.GetDataPointer(param->hostId)) util->SetParameterDefault(param, &data);

  BaseContainer errors;
  errors.SetInt32(kErrorCount, static_cast<Int32>(state.errors.size()));
  for (std::size_t i = 0; i < state.errors.size(); ++i)
    errors.SetString(kErrorCount + 1 + static_cast<Int32>(i), String(state.errors[i].c_str()));
  data.SetContainer(OSL_COMPILE_ERRORS, errors);
  data.SetString(OSL_COMPILE_RESULT_STR, OslCompileStatus(state, data.GetString(OSL_CODE)));

  // A compile can fail without leaving error lines, so both conditions must hold before the title
  // returns to its normal colour. A node that never failed has no stored colour and gets the
  // default one.
  if (state.errors.empty() && !state.failed) {
    SetTitleColor(node, data.GetDataPointer(OSL_LAST_TITLE_COLOR) ? data.GetVector(OSL_LAST_TITLE_COLOR)
                                                                   : kOslDefaultTitleColor);
    return;
  }
  const Vector current = TitleColor(node);
  // The colour is saved only when the title does not already show the error colour. With a blue
  // title, the first failure stores blue and paints the error colour, a second failure stores
  // nothing, and the next good compile brings blue back. Without the test the second failure would
  // store the error colour as the normal one.
  if (current != kOslErrorTitleColor) data.SetVector(OSL_LAST_TITLE_COLOR, current);
  SetTitleColor(node, kOslErrorTitleColor);
}

Int32 OstrelOslShader::GetOutputType(GvNode* node) {
  EnsureCompiled(node);
  return state.outputType;
}

const C4DOxParamSet* OstrelOslShader::GetOutputParameters(GvNode* node) {
  EnsureCompiled(node);
  return state.parameters.outputs.get();
}

void OstrelOslShader::BuildOutputPorts(GvNode* node) {
  // Compiled first, so that a port re-id during the compile finds the outputs built.
  EnsureCompiled(node);
  OstrelShaderGvOperatorData::BuildOutputPorts(node);
}

// Builds one entry per compiled input, using its host id as port id, and keeps the list until
// InvalidatePorts drops it.
void OstrelOslShader::BuildInputPorts(GvNode* node) {
  if (AreInputPortsBuilt()) return;
  EnsureCompiled(node);
  std::vector<GvPortEntry> ports;
  for (const C4DOxParam* param : state.parameters.params->GetParams())
    ports.push_back({param->hostId, String(param->label.c_str()), MapParameterDataType(param->hostDataType), false, {}, {}});
  SetInputPortEntries(std::move(ports));
}

// Offers all compiled inputs whatever value type is asked for. The counter belongs to the caller
// and runs on, so that entries added before and after these keep distinct menu ids; ids maps each
// one back to its port.
void OstrelOslShader::FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter, BaseContainer* ids,
                                             Int32) {
  BuildInputPorts(node);
  for (const GvPortEntry& port : GetInputPortEntries()) {
    if (ids) ids->SetInt32(counter, port.id);
    names.SetString(counter, port.name);
    ++counter;
  }
}

// Adds the compiled inputs to the node's description by hand, as they are known only after the
// compile. The const casts are needed because that compile may happen here and changes the node
// and its state.
Bool OstrelOslShader::GetDDescription(const GeListNode* element, Description* description, DESCFLAGS_DESC& flags) const {
  OstrelShaderGvOperatorData::GetDDescription(element, description, flags);
  auto* self = const_cast<OstrelOslShader*>(this);
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  if (!node || !description) return false;
  GVShaderTranslatorUtil* util = GetTranslatorUtil();
  self->EnsureCompiled(node);
  BaseContainer group = GetCustomDataTypeDefault(DTYPE_GROUP);
  group.SetString(DESC_NAME, String("Parameters"));
  if (description->SetParameter(DescID(DescLevel(OSL_PARAMETERS_GROUP, DTYPE_GROUP, 0)), group, DescID(DescLevel(kDescriptionRootId)))) {
    for (const C4DOxParam* param : state.parameters.params->GetParams()) {
      GvPort* port = node->GetInPortFirstMainID(param->hostId);
      GvNode* source = nullptr;
      GvPort* sourcePort = nullptr;
      // An input fed by a wire gets no field, because its value comes from the source node; it
      // shows up again once the wire is gone.
      const bool connected = port && port->GetIncomingSource(source, sourcePort) && source;
      if (!connected && util->IsParameterExported(param))
        util->AddParameterDescriptionAt(node, description, param, OSL_PARAMETERS_GROUP, String(param->label.c_str()), nullptr);
    }
  }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

Bool OstrelOslShader::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                             AliasTrans* trans) const {
  // Takes the compile result along, so a copy of a compiled node need not compile the same source
  // again.
  if (auto* target = dynamic_cast<OstrelOslShader*>(dest)) target->state = state;
  return OstrelShaderGvOperatorData::CopyTo(dest, snode, dnode, flags, trans);
}

Bool OstrelOslShader::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (node && type == MSG_DESCRIPTION_COMMAND && data) {
    const DescID& id = static_cast<const DescriptionCommand*>(data)->_descId;
    if (id.GetDepth() > 0 && id[0].id == OSL_OPEN_EDITOR) {
      // The pressed node, not the editor's first: there may be several OSL nodes.
      CallCommand(kOslEditorId);
      // The order matters: the editor is opened first, then handed a wrapper of this node, and the
      // event that tells it to take the node is sent last, when there is something to take.
      HandOslEditorNode(std::make_unique<OstrelGvShaderNode>(node));
      SpecialEventAdd(kOslEditorId, kOslEditorTakeNodeMessage, 0);
    }
  } else if (node && type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const auto* post = static_cast<const DescriptionPostSetValue*>(data);
    if (post->descid && post->descid->GetDepth() > 0 && (*post->descid)[0].id == OSL_CODE) {
      // The reset has to come before EnsureCompiled, which would otherwise return at once with the
      // result of the old source. The ports are dropped too, as they mirror the old inputs and
      // outputs.
      state.Reset();
      InvalidatePorts();
      EnsureCompiled(node);
    }
  } else if (node && type == MSG_OSTREL_REQUEST && data) {
    auto* request = static_cast<BaseContainer*>(data);
    if (request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_OSL_PARAMETERS) {
      EnsureCompiled(node);
      // The answer points into this node's state. The receiver must not free it or keep it beyond
      // the node's life or the next change of the source.
      request->SetVoid(OSTREL_REQUEST_ANSWER1, &state.parameters);
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
