/*
 * Command plug-ins of the node editor and the function that registers them. Apart from the one
 * that forwards to a host command, each command fetches the document's active material, stops
 * quietly when it is not a node material of this renderer, and hands the work to a function that
 * takes the material. Changes to the graph made here run inside an OstrelGraphTransaction, opened
 * only once there is something to change. The commands keep no state between runs; the root port
 * of a root command is fixed when it is constructed.
 */
#include "plugin/shader/node/NodeEditorCommands.h"

#include <filesystem>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_commanddata.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/HostAllocation.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/CommandIds.h"

namespace {


// The active material when it is a node material of the renderer's space.
BaseMaterial* ActiveNodeMaterial(BaseDocument* doc) {
  // Null without a document or an active material as well, so every caller tests the result before
  // it acts.
  BaseMaterial* material = doc ? doc->GetActiveMaterial() : nullptr;
  return IsOstrelNodeMaterial(material) ? material : nullptr;
}

// One class serves all four root ports: RegisterCommands creates one instance per port, and the
// port id is the only difference between them.
class NodeEditorSetRootCommand : public CommandData {
public:
  explicit NodeEditorSetRootCommand(Int32 rootPortId) : _rootPortId(rootPortId) {}
  // Answers true also when no node material is active, so the host takes a run that changed
  // nothing as handled.
  Bool Execute(BaseDocument* doc, GeDialog*) override {
    if (BaseMaterial* material = ActiveNodeMaterial(doc)) SetRootConnection(material, _rootPortId);
    return true;
  }
  // Enabled whatever is active; the test for a node material happens in Execute and cannot be left
  // to this state.
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }

private:
  Int32 _rootPortId;
};

class NodeEditorWriteTextureCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog*) override {
    if (BaseMaterial* material = ActiveNodeMaterial(doc)) WriteTexture(material, -1, -1);
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

class NodeEditorLoadTexturesCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog*) override {
    BaseMaterial* material = ActiveNodeMaterial(doc);
    if (!material) return true;
    const std::vector<std::string> files = LoadTexturesFromFolder();
    // An empty list, as after a cancelled dialog, ends the command before the graph is read or a
    // transaction opened.
    if (files.empty()) return true;
    const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(doc);
    const OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(material);
    // Opened outside the loop, so one transaction covers the image nodes of all files rather than
    // one for each file.
    OstrelGraphTransaction transaction(network);
    for (const std::string& file : files) {
      const maxon::GraphNode created = OstrelShaderNetwork::CreateGraphShaderNode(network.graph, kOstrelShaderNodeId, EntryIds::kImage);
      // A node that could not be created skips its own file only; the remaining files are still
      // loaded.
      if (!created.IsValid()) continue;
      OstrelGraphShaderNode image(created);
      // The stem drops the folder and the last extension only: "/tex/wood.v2.png" names the node
      // "wood.v2".
      image.SetName(String(std::filesystem::path(file).stem().string()));
      // With a resolver for the document the file name is stored as the resolver makes it relative
      // to the project; without one the listed path is stored unchanged.
      image.SetParameter(ShaderParamTable::image::FILENAME,
                         GeData(resolver ? resolver->MakeProjectRelativeFilename(Filename(String(file))).GetString()
                                         : String(file)));
    }
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

class NodeEditorCreateReferenceCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog*) override {
    if (BaseMaterial* material = ActiveNodeMaterial(doc)) CreateNodeMaterialReference(material);
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

class NodeEditorDeleteUnusedShadersCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    // Needs neither the document nor a material of this renderer, so the usual check is absent
    // here.
    CallCommand(kNodeEditorDeleteUnusedHostCommand, 0);
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

}  // namespace

// Checks the material itself, because it is also declared for callers other than the commands.
// Every early return comes before the transaction, so a failed lookup or an unsuitable selection
// leaves the existing root connection in place.
void SetRootConnection(BaseMaterial* material, Int32 rootPortId) {
  if (!IsOstrelNodeMaterial(material)) return;
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return LogErrorResult(graph.GetError(), "Failed to set root connection in material: %s", material->GetName().GetUtf8().c_str());
  maxon::GraphNode first;
  // Returning false ends the walk after the first node, so further selected nodes are ignored.
  // With nothing selected the callback never runs and first stays empty.
  const maxon::Result<void> selected = maxon::GraphModelHelper::GetSelectedNodes(
      graph.GetValue(), maxon::NODE_KIND::ALL_MASK, [&first](const maxon::GraphNode& node) {
        first = node;
        return false;
      });
  if (!selected)
    return LogErrorResult(selected.GetError(), "Failed to set root connection in material: %s", material->GetName().GetUtf8().c_str());
  // An empty selection is not an error and is not logged, unlike a graph or selection query that
  // fails.
  if (first.IsEmpty()) return;
  const maxon::GraphNode output = GetNodeOutputPort(first);
  if (!output.IsValid()) return;
  // Removing the old connection and making the new one belong to the same transaction, with the
  // removal first so that the port is free for the new source.
  OstrelGraphTransaction transaction(graph.GetValue());
  OstrelShaderNetwork::RemoveGraphRootConnection(graph.GetValue(), rootPortId);
  OstrelShaderNetwork::ConnectGraphRoot(first, output.GetId().GetCString(), rootPortId);
}

// Each row pairs a command id with a function that makes its command object. The same id also
// selects the resource string used as the command's name, so a new row needs a string under its
// id.
Bool OstrelNodeSpace::RegisterCommands() {
  struct Row {
    Int32 id;
    CommandData* (*make)();
  };
  // The lambdas capture nothing and so convert to plain function pointers, which lets the table be
  // constexpr. No command object exists until the loop calls make.
  static constexpr Row kRows[] = {
      {kNodeEditorRootShaderCommandId,
       []() -> CommandData* { return HandToHost<NodeEditorSetRootCommand>(OSTREL_ROOT_PORT_SHADER); }},
      {kNodeEditorRootDisplacementCommandId,
       []() -> CommandData* { return HandToHost<NodeEditorSetRootCommand>(OSTREL_ROOT_PORT_DISPLACEMENT); }},
      {kNodeEditorRootViewportCommandId,
       []() -> CommandData* { return HandToHost<NodeEditorSetRootCommand>(OSTREL_ROOT_PORT_VIEWPORT); }},
      {kNodeEditorRootAlphaCommandId,
       []() -> CommandData* { return HandToHost<NodeEditorSetRootCommand>(OSTREL_ROOT_PORT_ALPHA); }},
      {kNodeEditorWriteTextureCommandId, []() -> CommandData* { return HandToHost<NodeEditorWriteTextureCommand>(); }},
      {kNodeEditorLoadTexturesCommandId, []() -> CommandData* { return HandToHost<NodeEditorLoadTexturesCommand>(); }},
      {kNodeEditorCreateReferenceCommandId,
       []() -> CommandData* { return HandToHost<NodeEditorCreateReferenceCommand>(); }},
      {kNodeEditorDeleteUnusedCommandId,
       []() -> CommandData* { return HandToHost<NodeEditorDeleteUnusedShadersCommand>(); }},
  };
  Bool registered = false;
  for (const Row& row : kRows)
    registered = RegisterCommandPlugin(row.id, GeLoadString(row.id), PLUGINFLAG_HIDEPLUGINMENU, nullptr, String(), row.make());
  return registered;
}
