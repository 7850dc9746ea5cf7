// Reactions to the edits of node-material graphs, run on the main thread.
#include "plugin/shader/node/NodeChangeReactions.h"

#include <cstring>
#include <string>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "maxon/jobs.h"
#include "ox/ox.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shadernodes/AovWriteCommands.h"
#include "plugin/shadernodes/ColorCorrectCommands.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/shadernodes/OstrelDisplacementShader.h"
#include "plugin/shadernodes/OstrelLightBlockerShader.h"
#include "plugin/shadernodes/OstrelObjectShaderProxy.h"
#include "plugin/shader/SubstanceOutputList.h"
#include "plugin/shadernodes/SurfacePresets.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/shader/node/NodeSpaceStrings.h"

namespace {

bool Is(const maxon::Id& port, const char* name) { return std::strcmp(port.GetCString(), name) == 0; }
bool IsAny(const maxon::Id& port, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (Is(port, name)) return true;
  return false;
}

// Works from the path alone, so the type is known without looking the node up in the graph.
Int32 ShaderTypeOf(const maxon::NodePath& path) { return ParamIdOfPortId(path.ToString()); }

void LogNodeChangeHandlerFailure(const maxon::GraphModelRef& view, const maxon::Error& error) {
  const BaseList2D* owner = maxon::GetGraphOwner(view);
  LogErrorResult(error, "Failed to execute node system change handler: %s",
                 owner ? owner->GetName().GetUtf8().c_str() : "???");
}

// Scene scale of the active document, taken from its renderer settings at the moment of the call.
// SyncMatrixPorts uses it in one direction and its reciprocal in the other.
Float UnitScale() {
  BaseDocument* doc = GetActiveDocument();
  return GetUnitScaleFactor(doc, GetVideoPostContainer(kRendererVideoPostId, doc, false), RS_SCENE_SCALE);
}

// Copies a prefixed image parameter to the colour correct node behind the image. Skipping the
// prefix's length leaves the plain parameter name, so the port must start with the prefix, which
// ReactToChangedPort has tested. Without a node behind the image nothing happens.
void MirrorColorCorrectFromImage(OstrelGraphShaderNode& image, const maxon::Id& port) {
  const OstrelShaderPort after = FindColorCorrectAfter(image);
  if (!after.node || !after.node->IsValid()) return;
  const char* name = port.GetCString() + NodeSpaceStrings::COLOR_CORRECT_PREFIX.size();
  after.node->SetParameter(OstrelShaderParam(name), image.GetParameter(OstrelShaderParam(port)));
}

// The reverse of MirrorColorCorrectFromImage: puts the prefix back in front of the name and writes
// to the node connected to the input. The two do not trigger each other endlessly, because
// ReactToNodeChanges suspends the handler while it commits.
void MirrorColorCorrectToImage(OstrelGraphShaderNode& colorCorrect, const maxon::Id& port) {
  const OstrelShaderPort before = OstrelShaderNetwork::GetInputConnection(&colorCorrect, OstrelShaderParam(NodeSpaceIds::INPUT), true);
  if (!before.node || !before.node->IsValid()) return;
  const std::string mirrored = NodeSpaceStrings::COLOR_CORRECT_PREFIX + port.GetCString();
  before.node->SetParameter(OstrelShaderParam(mirrored.c_str()), colorCorrect.GetParameter(OstrelShaderParam(port)));
}

// Feeds the one edited value to the proxy, then writes the parameter, its name and its data type
// back from the proxy. Whichever port the user touched, the three stored values end up agreeing
// with each other.
void ReactToObjectShaderParameter(OstrelGraphShaderNode& node, const maxon::Id& port) {
  OstrelObjectShaderProxy proxy(node);
  if (Is(port, "ref")) {
    GeData link;
    link.SetBaseList2D(node.GetLink(OstrelShaderParam(NodeSpaceIds::REF)));
    proxy.SetParameter(ParamIds::kObjectRef, link);
  } else if (Is(port, "param_name")) {
    proxy.SetParameter(ParamIds::kObjectParamStr, GeData(node.GetString(OstrelShaderParam(NodeSpaceIds::PARAM_NAME))));
  } else {
    proxy.SetParameter(ParamIds::kObjectParam, GeData(node.GetInt32(OstrelShaderParam(NodeSpaceIds::PARAM))));
  }
  node.SetInt32(OstrelShaderParam(NodeSpaceIds::PARAM), proxy.GetParam());
  node.SetString(OstrelShaderParam(NodeSpaceIds::PARAM_NAME), proxy.GetParamName());
  node.SetInt32(OstrelShaderParam(NodeSpaceIds::PARAM_DATATYPE), proxy.GetParamDataType());
}

// Stores the new asset's outputs and makes sure the channel names one of them. A channel that
// still exists is kept. With outputs 5 and 9, a channel of 9 stays while 7 becomes 5; with no
// outputs the channel becomes 0.
void ReactToSubstanceAsset(OstrelGraphShaderNode& node) {
  std::vector<SubstanceOutput> outputs;
  ListSubstanceOutputs(node.GetLink(OstrelShaderParam(NodeSpaceIds::ASSET)), outputs);
  node.SetString(OstrelShaderParam(NodeSpaceIds::AVAILABLE_CHANNELS), FormatChoiceList(outputs));
  const Int64 channel = node.GetInt64(OstrelShaderParam(NodeSpaceIds::CHANNEL));
  for (const SubstanceOutput& output : outputs)
    if (output.id == channel) return;
  node.SetInt64(OstrelShaderParam(NodeSpaceIds::CHANNEL), outputs.empty() ? 0 : outputs.front().id);
}

// The reaction of one changed port, by shader type.
void ReactToChangedPort(OstrelGraphShaderNode& node, Int32 type, const maxon::Id& port) {
  const OstrelShaderParam param(port);
  // The cases correspond to those of IsWatchedShaderPort. Matrix ports of any type also arrive
  // here, after SyncMatrixPorts, and usually match no branch.
  switch (type) {
    case EntryIds::kOpenPbrSurface:
      // Choosing a material type applies it, while editing one of the values that make up a type
      // takes the reset path, so the menu does not go on naming a type the values no longer
      // follow.
      if (Is(port, "material_type")) ApplyOpenPbrMaterialType(node);
      else if (IsAny(port, {"base_metalness", "transmission_weight", "subsurface_weight", "geometry_thin_walled"}))
        ResetOpenPbrMaterialType(node);
      else if (Is(port, "metal_presets")) ApplyOpenPbrMetalPreset(node);
      else if (Is(port, "subsurface_presets")) ApplyOpenPbrSubsurfacePreset(node);
      break;
    case EntryIds::kStandardSurface:
      // param is the port that was edited, which tells the sync which side to follow: the vector
      // or the uniform switch.
      if (IsAny(port, {"subsurface_radius", "uniform_sss_radius"}))
        SyncVector2Components(&node, param, OstrelShaderParam(NodeSpaceIds::SUBSURFACE_RADIUS), OstrelShaderParam(NodeSpaceIds::UNIFORM_SSS_RADIUS),
                              false);
      else if (Is(port, "material_type")) ApplyStandardSurfaceMaterialType(node);
      else if (IsAny(port, {"metalness", "transmission", "subsurface", "thin_walled"})) ResetStandardSurfaceMaterialType(node);
      else if (Is(port, "metal_presets")) ApplyStandardSurfaceMetalPreset(node);
      else if (Is(port, "sss_presets")) ApplyStandardSurfaceSssPreset(node);
      break;
    case EntryIds::kNoise:
    case EntryIds::kCellNoise:
    case EntryIds::kTriplanar:
      if (IsAny(port, {"scale", "uniform_scale"}))
        SyncVector2Components(&node, param, OstrelShaderParam(NodeSpaceIds::SCALE), OstrelShaderParam(NodeSpaceIds::UNIFORM_SCALE), false);
      break;
    case EntryIds::kUvTransform:
      if (IsAny(port, {"scale_frame", "uniform_scale"}))
        SyncVector2Components(&node, param, OstrelShaderParam(NodeSpaceIds::SCALE_FRAME), OstrelShaderParam(NodeSpaceIds::UNIFORM_SCALE), true);
      break;
    case EntryIds::kImage:
      // The prefix is tested first because it covers a whole family of ports; the named ports are
      // compared after it.
      if (std::strncmp(port.GetCString(), NodeSpaceStrings::COLOR_CORRECT_PREFIX.c_str(),
                       NodeSpaceStrings::COLOR_CORRECT_PREFIX.size()) == 0)
        MirrorColorCorrectFromImage(node, port);
      else if (Is(port, "filename")) RenameImageNodeAfterFile(node);
      else if (IsAny(port, {"sscale", "tscale", "uniform_scale"}))
        SyncLinkedParameters(&node, param, OstrelShaderParam(NodeSpaceIds::SSCALE), OstrelShaderParam(NodeSpaceIds::TSCALE),
                             OstrelShaderParam(NodeSpaceIds::UNIFORM_SCALE));
      break;
    // No test of the name is needed, since every port of this node is mirrored.
    case EntryIds::kColorCorrect: MirrorColorCorrectToImage(node, port); break;
    case EntryIds::kObject:
      if (IsAny(port, {"ref", "param_name", "param"})) ReactToObjectShaderParameter(node, port);
      break;
    case EntryIds::kSubstanceShader:
      if (Is(port, "asset")) ReactToSubstanceAsset(node);
      break;
    case EntryIds::kLightBlocker:
      if (Is(port, "use_geometry")) CreateLightBlockerGeometry(&node);
      break;
    case EntryIds::kAovWriteFloat:
    case EntryIds::kAovWriteRgb:
    case EntryIds::kAovWriteInt:
    case EntryIds::kAovWriteVector:
    case EntryIds::kAovWriteRgba:
      if (Is(port, "aov_name")) UpdateAovName(node);
      break;
    case EntryIds::kDisplacement:
      if (Is(port, "mode")) OnDisplacementModeChanged(&node);
      break;
    default: break;
  }
}

bool IsAovWriteType(Int32 type) {
  return type == EntryIds::kAovWriteInt || type == EntryIds::kAovWriteFloat ||
         type == EntryIds::kAovWriteRgb || type == EntryIds::kAovWriteRgba ||
         type == EntryIds::kAovWriteVector;
}

// Wiring to the root is tried for every added node, whereas the AOV registration applies to the
// AOV write types alone.
void ReactToAddedNode(const maxon::NodePath& path, const maxon::GraphModelRef& view) {
  ConnectAddedNodeToRoot(path, view);
  if (!IsAovWriteType(ShaderTypeOf(path))) return;
  OstrelGraphShaderNode node(view.GetNode(path), true);
  RegisterAovWriteShaderAov(node);
}

// Looks at both ends of the new connection independently. An image plugged into a layer node runs
// both parts: first the reaction for the image's output, then the enabling of the layer that the
// input belongs to.
void ReactToInputConnection(const InputConnectionChange& change, const maxon::GraphModelRef& view) {
  if (ShaderTypeOf(change.sourceNode) == EntryIds::kImage) {
    OstrelGraphShaderNode source(view.GetNode(change.sourceNode), true);
    const OstrelGraphShaderNode target(view.GetNode(change.targetNode), true);
    OnImageOutputConnected(source, OstrelShaderParam(change.sourcePort), target, OstrelShaderParam(change.targetPort));
  }
  const Int32 targetType = ShaderTypeOf(change.targetNode);
  if (targetType == EntryIds::kLayerFloat || targetType == EntryIds::kLayerRgba ||
      targetType == EntryIds::kLayerShader) {
    OstrelGraphShaderNode target(view.GetNode(change.targetNode), true);
    EnableLayerOfInput(target, OstrelShaderParam(change.targetPort));
  }
}

}  // namespace

// Keeps a matrix and its four vector ports in step. Switching the mode to 1 fills the vectors from
// the matrix, and editing a vector rebuilds the matrix. A change of the matrix port itself matches
// neither branch and leaves the vectors as they are.
void SyncMatrixPorts(OstrelShaderNode& node, const maxon::Id& port) {
  MatrixPortIds ids;
  ids.InitFromPortId(port);
  const OstrelShaderParam matrix(ids.id), offset(ids.offset), v1(ids.v1), v2(ids.v2), v3(ids.v3);
  if (port == ids.mode) {
    // The vectors are refreshed only on entering mode 1; switching to another mode keeps them
    // untouched.
    if (node.GetInt32(OstrelShaderParam(ids.mode)) != 1) return;
    OtMatrix renderer;
    // The vectors hold the matrix in renderer terms: this call converts with the unit scale, and
    // the next one, with false and 1.0, merely brings the result back into a host matrix so its
    // columns can be read.
    ConvertMatrixToOx(node.GetMatrix(matrix), renderer, true, UnitScale());
    Matrix back;
    ConvertMatrixToC4D(renderer, back, false, 1.0);
    node.SetVector(offset, back.off);
    node.SetVector(v1, back.v1);
    node.SetVector(v2, back.v2);
    node.SetVector(v3, back.v3);
  } else if (port == ids.offset || port == ids.v1 || port == ids.v2 || port == ids.v3) {
    Matrix components;
    // All four vectors are read although only one changed, because the matrix is written as a
    // whole.
    components.off = node.GetVector(offset);
    components.v1 = node.GetVector(v1);
    components.v2 = node.GetVector(v2);
    components.v3 = node.GetVector(v3);
    OtMatrix renderer;
    ConvertMatrixToOx(components, renderer, false, 1.0);
    Matrix back;
    // Undoes the conversion of the mode branch, so the flags swap places and the scale is
    // inverted. With a unit scale of 0.01 that branch passes 0.01 and this one 100. A change to
    // one branch needs its counterpart in the other.
    ConvertMatrixToC4D(renderer, back, true, 1.0 / UnitScale());
    node.SetMatrix(matrix, back);
  }
}

// Follows the file only while the name is the default one or looks like an image file. A node
// called "wood.png" is renamed when another texture is chosen; a name of the user's own choosing
// stays.
void RenameImageNodeAfterFile(OstrelShaderNode& node) {
  const String name = node.GetName();
  if (name.IsEmpty()) return;
  if (name != String(EntryNames::kImage) && !IsImageFile(name.GetUtf8())) return;
  const Filename file = AssetPathToFilename(node.GetUrl(OstrelShaderParam(NodeSpaceIds::FILENAME)).GetUrl());
  // Clearing the file name keeps the last name instead of leaving the node nameless.
  if (file.IsEmpty()) return;
  const String fileName = file.GetFileString();
  // Skips the write when nothing would change, so no needless edit enters the transaction.
  if (fileName != name) node.SetName(fileName);
}

// Gives a new node the material's root port if that port is still free. It returns quietly when
// the graph has no owning material, the node has gone, the graph cannot be read or the node has no
// output port.
void ConnectAddedNodeToRoot(const maxon::NodePath& path, const maxon::GraphModelRef& view) {
  const auto* material = static_cast<const BaseMaterial*>(maxon::GetGraphOwner(view));
  if (!material) return;
  const maxon::GraphNode node = view.GetNode(path);
  if (!node.IsValid()) return;
  OstrelGraphShaderNetwork snapshot;
  // An unreadable graph gives no answer about the root port: nothing is wired over it.
  if (maxon::Error read = snapshot.Read(material, OstrelGraphShaderNetwork::READ_ROOT_PORTS, false, false, false);
      read.IsError())
    return;
  // A displacement node goes to the displacement port, every other type to the shader port.
  const Int32 root = ShaderTypeOf(path) == EntryIds::kDisplacement ? OSTREL_ROOT_PORT_DISPLACEMENT : OSTREL_ROOT_PORT_SHADER;
  // An existing root connection is never replaced: a port that already has a node stays as the
  // user wired it.
  if (snapshot.GetRootNode(root).GetCount() > 0) return;
  const maxon::GraphNode out = GetNodeOutputPort(node);
  if (!out.IsValid()) return;
  // Nested in the job's own transaction; the scope logs a refused begin or commit.
  const OstrelGraphTransaction transaction(view);
  OstrelShaderNetwork::ConnectGraphRoot(node, out.GetPath().GetLastId().GetCString(), root);
}

// Runs the collected reactions inside one transaction: changed ports first, then added nodes, new
// input connections and image outputs. The set holds paths, not nodes, so each node is looked up
// afresh in the current graph.
void ReactToNodeChanges(const maxon::NodeSystemManagerWeakRef& weakManager, const NodeChangeSet& changes,
                        OstrelNodeSystemChangedHandler& handler) {
  // The job runs later than the edit, and the graph may be gone by then. The weak reference does
  // not keep it alive, and a failed lock simply ends the job.
  const maxon::NodeSystemManagerRef manager = weakManager.Lock();
  if (!manager.IsValid()) return;
  const maxon::GraphModelRef view = manager.GetMainView();
  if (!view.IsValid()) return;
  maxon::DataDictionary settings;
  // The follow-up edits ask for no undo step of their own, as they are consequences of an edit the
  // user has already made.
  settings.Set(maxon::NODES_UNDOMODE, maxon::Data(static_cast<Int64>(maxon::UNDO_MODE::NONE)));
  maxon::Result<maxon::GraphTransaction> begun = maxon::BeginTransaction(view, settings);
  if (!begun) {
    LogNodeChangeHandlerFailure(view, begun.GetError());
    return;
  }
  maxon::GraphTransaction transaction = std::move(begun).GetValue();
  for (const auto& [path, ports] : changes.changedPorts) {
    OstrelGraphShaderNode node(view.GetNode(path), false);
    // A node deleted since the collection gets type 0, which leads ReactToChangedPort to its
    // default case.
    const Int32 type = node.IsValid() ? ShaderTypeOf(path) : 0;
    for (const maxon::Id& port : ports) {
      // The two calls are not alternatives: a matrix port is synchronised and then still offered
      // to the reactions of its shader type.
      if (IsMatrixPort(port)) SyncMatrixPorts(node, port);
      ReactToChangedPort(node, type, port);
    }
  }
  for (const maxon::NodePath& path : changes.addedNodes) ReactToAddedNode(path, view);
  for (const InputConnectionChange& change : changes.connectedInputs) ReactToInputConnection(change, view);
  for (const maxon::NodePath& path : changes.imageOutputChanges) {
    OstrelGraphShaderNode image(view.GetNode(path), false);
    UpdateColorCorrectLink(image);
  }
  // While suspended, HandleGraphChanged collects nothing and only advances its stamp. Without this
  // the edits committed here would queue another round of reactions, and paired ports could go on
  // setting each other.
  handler.Suspend();
  const maxon::Result<void> committed = transaction.Commit();  // closed (rolled back on failure) either way
  // Resumes before the result is examined, so a failed commit does not leave the handler deaf to
  // later edits.
  handler.Resume();
  if (!committed) LogNodeChangeHandlerFailure(view, committed.GetError());
}

// Moves the set into the job, so the caller's set is not to be used afterwards. The result tells
// only whether the job was queued.
maxon::Result<void> QueueNodeChangeReactions(const maxon::NodeSystemManagerRef& manager, NodeChangeSet&& changes,
                                             std::shared_ptr<OstrelNodeSystemChangedHandler> handler) {
  auto job = [weak = maxon::NodeSystemManagerWeakRef(manager), set = std::move(changes),
              handler = std::move(handler)]() -> maxon::Result<void> {
    // Failures to begin or commit are logged inside, so the job itself reports success.
    ReactToNodeChanges(weak, set, *handler);
    return maxon::OK;
  };
  return maxon::GetMainThreadQueue().Enqueue(std::move(job));
}
