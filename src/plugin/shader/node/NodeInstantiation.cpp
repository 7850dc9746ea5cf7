/*
 * Finishes nodes that the host has built from a template. InstantiateNode runs the host's default
 * step, then DecorateNode picks the work by template id: the material end node and shader nodes
 * get colour, preview flag and icon, and three shader templates also get ports that depend on the
 * arguments. Each step returns its error at once, and InstantiateNode logs it in one place. What
 * was written to the node before a failure is not undone here.
 */
#include "plugin/shader/node/NodeInstantiation.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "c4d_bitmap.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/node/EntryParameterPorts.h"
#include "plugin/shader/graph/NodeGraphPorts.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/node/OstrelParamBuilder.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

const maxon::Id kDisplayPreview("net.maxon.node.base.displaypreview");
const maxon::Id kPreviewImage("net.maxon.asset.previewimageurl");
// Written to the node as it stands, without the sRGB conversion that shader colours go through.
const maxon::Color kMaterialNodeColor{0.2, 0.2, 0.2};

// Compares only as many characters as the prefix has, ignoring case: "C4D_noise" starts with
// "c4d_", while the shorter "c4d" does not.
bool StartsWithNoCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The node colour of a shader entry as sRGB; false when the entry has none (a "c4d_" name
// outside the host-shader table, or a name the shader registry does not know).
bool ShaderNodeColor(const std::string& entry, Vector& color) {
  if (entry.empty()) return false;
  // Names with this prefix are settled here and never reach the shader registry below. All host
  // shaders found in the table share one colour.
  if (StartsWithNoCase(entry.c_str(), "c4d_")) {
    if (!OstrelShaderNetwork::FindC4DShaderEntryByName(StdStringToString(entry))) return false;
    color = GetC4DShaderNodeColor();
    return true;
  }
  C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
  const auto* info = shaders ? static_cast<const C4DOxShaderInfo*>(shaders->FindByName(entry.c_str(), false)) : nullptr;
  if (!info) return false;
  color = info->GetNodeColor();
  return true;
}

maxon::Result<void> DecorateShaderNode(const maxon::GraphNode& root, const maxon::Id& templateId,
                                       const maxon::DataDictionary& arguments) {
  const std::string entry = TemplateEntryName(templateId.GetCString());
  // A shader without a colour is not an error: it skips the colour and still gets its preview
  // flag, icon and ports.
  if (Vector color; ShaderNodeColor(entry, color)) {
    // The host's node colour is written in linear RGB, so the sRGB value is converted first; a
    // component of 0.5 becomes about 0.214.
    const Vector linear = ConvertColorProfiles(color, ColorProfile::GetDefaultSRGB(), ColorProfile::GetDefaultLinearRGB());
    if (auto set = root.SetValue(NodeSpaceIds::HOST_NODE_COLOR, maxon::Data(maxon::Color{linear.x, linear.y, linear.z})); !set) return set;
  }
  if (auto set = root.SetValue(kDisplayPreview, maxon::Data(true)); !set) return set;
  if (auto set = root.SetValue(kPreviewImage, maxon::Data(OstrelNodeSpace::GetInstance()->GetShaderIcon())); !set) return set;
  // The remaining work depends on the exact template id; other shader templates are finished at
  // this point.
  if (templateId == NodeSpaceIds::SHADER_OSL) return AddOslNodePorts(root, arguments);
  if (templateId == NodeSpaceIds::SHADER_TOON)
    return AddVariadicInputPorts(root, arguments, NodeSpaceIds::LIGHTS, {NodeSpaceIds::HOST_OBASE});
  if (templateId == NodeSpaceIds::SHADER_C4D_SUBSTANCE_SHADER) return DescribeSubstanceChannelPorts(root, arguments);
  return maxon::OK;
}

maxon::Result<void> DecorateNode(const maxon::GraphNode& root, const maxon::Id& templateId,
                                 const maxon::DataDictionary& arguments) {
  if (templateId == NodeSpaceIds::MATERIAL) {
    if (auto set = root.SetValue(NodeSpaceIds::HOST_NODE_COLOR, maxon::Data(kMaterialNodeColor)); !set) return set;
    if (auto set = root.SetValue(kDisplayPreview, maxon::Data(true)); !set) return set;
    return root.SetValue(kPreviewImage, maxon::Data(OstrelNodeSpace::GetInstance()->GetMaterialIcon()));
  }
  // Templates that are neither the material nor a shader node stay as the host built them, and
  // that counts as success.
  if (StartsWithNoCase(templateId.GetCString(), kShaderNodeIdPrefix)) return DecorateShaderNode(root, templateId, arguments);
  return maxon::OK;
}

}  // namespace

maxon::Result<void> InstantiateNode(const maxon::NodeSystemClass& nodeSystem, const maxon::GraphNode& root,
                                    const maxon::Id& templateId, const maxon::DataDictionary& arguments) {
  // The qualified name bypasses virtual dispatch, so the base class's own version runs. A virtual
  // call could come back here without end if the class's override calls InstantiateNode.
  maxon::Result<void> done = nodeSystem.maxon::NodeSystemClass::InstantiateImpl(root, templateId, arguments);
  // Decoration sets values and looks up ports on root, so it runs only after the host's step has
  // succeeded.
  if (done) done = DecorateNode(root, templateId, arguments);
  if (!done) return ReportNodeSystemInstantiateFailure(templateId, done.GetError());
  return done;
}

maxon::Error ReportNodeSystemInstantiateFailure(const maxon::Id& templateId, const maxon::Error& error) {
  LogErrorResult(error, "Ostrel node system instantiate failed (%s)", templateId.GetCString());
  return error;
}

maxon::Result<void> AddOslNodePorts(const maxon::GraphNode& root, const maxon::DataDictionary& arguments) {
  maxon::Result<maxon::GraphNode> code =
      root.GetPortList(maxon::PORT_DIR::INPUT).FindChild(NodeSpaceIds::CODE, maxon::NODE_KIND::PORT_MASK);
  if (!code) return code.GetError();
  // A lookup that fails is an error, but one that finds no port ends the work with success.
  if (!code.GetValue().IsValid()) return maxon::OK;
  if (auto set = MarkTemplateParameter(code.GetValue()); !set) return set;

  maxon::String text;
  // An absent argument, or one that does not hold a string, leaves text empty and is treated like
  // a node without code.
  if (const maxon::Data* value = arguments.Find(NodeSpaceIds::CODE))
    if (const maxon::String* given = value->GetTypedPtr<maxon::String>()) text = *given;
  OslCompileState state;
  // Without code nothing is compiled, and the steps below run on the freshly constructed state.
  if (!text.IsEmpty()) {
    state.Reset();
    // The outcome is not tested here: errors in the code travel in state to WriteOslCompileResult,
    // so they do not by themselves make the instantiation fail.
    CompileOslShader(state, String(text.GetUtf8().c_str()), GetActiveDocument());
  }
  if (auto added = AddEntryParameterPorts(root, state.parameters, true); !added) return added;
  if (auto added = AddEntryParameterPorts(root, state.parameters, false); !added) return added;
  // Has to follow both port passes, since it can only join inputs and outputs that already exist
  // on the node.
  if (auto connected = ConnectInputsToOutputs(root); !connected) return connected;
  return WriteOslCompileResult(root, state);
}
