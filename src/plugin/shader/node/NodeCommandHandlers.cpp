/*
 * Carries out the button commands of shader nodes. The node editor's arguments go to
 * GetCommandShaderNode, which finds the graph node, and RunOnNode then passes that node to the
 * command's body, opening a graph transaction first when the command asks for one. Forward is the
 * short form for work that reports no result. The two contour filter commands skip this path and
 * act on the active document. The layer commands come from one template, instantiated for eight
 * layers into two tables that MoveLayerHandler and SwapLayerInputsHandler index.
 */
#include "plugin/shader/node/NodeCommandHandlers.h"

#include <array>
#include <mutex>
#include <string>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_filebrowser.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/graph.h"
#include "ox/ox.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeCommandServices.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/node/NodeSystemChangedHandlerSuspension.h"
#include "plugin/util/ids/RendererIds.h"

namespace {


using Work = void (*)(OstrelGraphShaderNode&);

// The common frame: the node from the arguments (a failure is logged with the handler's
// text and returned), then the work, inside one transaction of the node's graph when asked.
template <class Body>
maxon::Result<void> RunOnNode(const maxon::DataDictionary& arguments, const char* failureText, bool inTransaction,
                              Body&& body) {
  maxon::Result<OstrelGraphShaderNode> found = GetCommandShaderNode(arguments);
  if (!found) {
    // The text goes through "%s" so that a percent sign in it is never read as a format. Many
    // handlers pass an empty text and rely on the error itself.
    LogErrorResult(found.GetError(), "%s", failureText);
    return found.GetError();
  }
  OstrelGraphShaderNode node = std::move(found).GetValue();
  // Declared outside the condition so that, once assigned, it lives until the function returns.
  // The body therefore runs entirely inside it; without the flag it stays empty.
  OstrelGraphTransaction transaction;
  if (inTransaction) transaction = OstrelGraphTransaction(node.GetGraphNode().GetGraph());
  return body(node);
}

// Once the node is found the result is OK whatever the work does, because Work returns nothing. A
// command that has to report a failure uses RunOnNode directly, as OnReloadImage does.
maxon::Result<void> Forward(const maxon::DataDictionary& arguments, const char* failureText, bool inTransaction,
                            Work work) {
  return RunOnNode(arguments, failureText, inTransaction, [work](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    work(node);
    return maxon::OK;
  });
}

// The renderer entry name of a shader node: from the template it was made of, else its id.
std::string EntryNameOf(const OstrelGraphShaderNode& node) {
  // The template wins over the node's own id. The fallback is taken when the attribute can't be
  // read, holds another type (GetTypedPtr then gives null) or holds an empty id.
  const maxon::Result<maxon::Data> asset = node.GetGraphNode().GetValue(maxon::graph_attributes::ASSET_ID);
  if (asset) {
    if (const auto* id = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>(); id && id->id.IsPopulated())
      return TemplateEntryName(id->id.GetCString());
  }
  return PortIdParamName(node.GetGraphNode().GetId().ToString());
}

std::string ImagePath(const OstrelGraphShaderNode& node) {
  return FilenameToStdString(node.GetFilename(ShaderParamTable::image::FILENAME));
}

// Opens (edit) or shows (locate) the image node's file for frame 1.
maxon::Result<void> ShowImageFile(const maxon::DataDictionary& arguments, bool open) {
  return RunOnNode(arguments, "", false, [open](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    // A path that names no node arrives as an invalid node rather than an error, so it is filtered
    // here and the command ends quietly.
    if (!node.IsValid()) return maxon::OK;
    const std::string path = ImagePath(node);
    if (path.empty()) return maxon::OK;
    PathResolveOptions options = PathResolveOptions::TexturePreview();
    // A path with a frame pattern names no single file, so the pattern is filled with a fixed
    // frame before the existence test below.
    options.substituteFrame = true;
    options.useExplicitFrame = true;
    options.frame = 1;
    const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(node.GetDocument());
    // Without a resolver for the document the path is used exactly as the node stores it.
    const std::string resolved = resolver ? resolver->Resolve(path, options) : path;
    const Filename file{String(resolved)};
    // Both tests look at the resolved path, since the stored one may still hold patterns. A
    // missing or refused file is only logged; the handler still returns OK.
    if (!GeFExist(file)) {
      LogError("File not found: %s", resolved.c_str());
    } else if (open && !IsImageFile(resolved)) {
      // A document may name any file: only images are handed to their application.
      LogError("Not an image file: %s", resolved.c_str());
    } else {
      ShowInFileBrowser(file, open);
    }
    return maxon::OK;
  });
}

// Layer buttons of the legacy layer shaders: (type, move button of layer 0, swap button of
// layer 0); layer 1's buttons follow.
struct LayerButtons {
  // Used twice: its hash selects the row for a node, and the name itself is passed on to the layer
  // function.
  const char* typeName;
  Int32 moveBase;
  Int32 swapBase;
};
// Layers count from 1, so each base is one below the first real button. For kLayerShader the swap
// buttons are 44400 to 44407 and the move buttons 44408 to 44415; the move base 44407 is thus also
// the swap button of layer 8, and the ranges touch without overlapping. The other rows repeat this
// 100 and 200 higher.
constexpr LayerButtons kLayerButtons[] = {
    {EntryNames::kLayerShader, 44407, 44399},
    {EntryNames::kLayerRgba, 44507, 44499},
    {EntryNames::kLayerFloat, 44607, 44599},
};

// The direction and the layer are template arguments because NodeCommandHandler is a plain
// function pointer and can't carry captured values. Each combination becomes a function of its
// own.
template <bool Move, int Layer>
maxon::Result<void> OnLayerCommand(const maxon::DataDictionary& arguments, maxon::DataDictionary&) {
  return RunOnNode(arguments, "", true, [](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    const uint32_t type = HashName(EntryNameOf(node).c_str());
    for (const LayerButtons& row : kLayerButtons) {
      // A node of any other type matches no row, so the command changes nothing and still returns
      // OK.
      if (HashName(row.typeName) != type) continue;
      const Int32 base = Move ? row.moveBase : row.swapBase;
      // The last two arguments are this layer's button and layer 1's button, so their difference
      // is the layer's index from zero. Layer 3 of a kLayerShader node passes 44410 and 44408 when
      // moving, 44402 and 44400 when swapping: index 2 both times.
      if (Move) MoveLayer(node, row.typeName, base + Layer, base + 1);
      else SwapLayerInputs(node, row.typeName, base + Layer, base + 1);
    }
    return maxon::OK;
  });
}

// Expands the sequence 0 to 7 into the handlers of layers 1 to 8, so element i serves layer i + 1.
template <bool Move, int... Layers>
constexpr std::array<NodeCommandHandler, sizeof...(Layers)> LayerHandlers(std::integer_sequence<int, Layers...>) {
  return {&OnLayerCommand<Move, Layers + 1>...};
}


}  // namespace

// Tells a missing argument from one of the wrong type, each with its own error. It only returns
// the error; logging is left to RunOnNode, so another caller has to log for itself.
maxon::Result<OstrelGraphShaderNode> GetCommandShaderNode(const maxon::DataDictionary& arguments) {
  const maxon::Data* model = arguments.Find(maxon::ARGUMENTS_GRAPHMODEL);
  if (!model) return maxon::Error(maxon::String("Illegal argument: ") + maxon::ARGUMENTS_GRAPHMODEL.ToString() + " is missing");
  const auto* graph = model->GetTypedPtr<maxon::GraphModelValue>();
  if (!graph) return maxon::DataTypeError(model->GetType(), maxon::GetDataType<maxon::GraphModelValue>());
  const maxon::Data* pathData = arguments.Find(maxon::ARGUMENTS_NODEPATH);
  if (!pathData) return maxon::Error(maxon::String("Illegal argument: ") + maxon::ARGUMENTS_NODEPATH.ToString() + " is missing");
  const auto* path = pathData->GetTypedPtr<maxon::NodePath>();
  if (!path) return maxon::DataTypeError(pathData->GetType(), maxon::GetDataType<maxon::NodePath>());
  return OstrelGraphShaderNode(maxon::GraphModelRef(graph->impl).GetNode(*path));
}


// The three preset commands ask for no transaction here, unlike the other commands that go through
// Forward, and they supply a failure text for the log.
maxon::Result<void> OnLoadPreset(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "Failed to load shader preset", false, [](OstrelGraphShaderNode& node) { LoadShaderPreset(node); });
}
maxon::Result<void> OnSavePreset(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "Failed to save shader preset", false, [](OstrelGraphShaderNode& node) { SaveShaderPreset(node); });
}
maxon::Result<void> OnDeletePreset(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "Failed to delete shader preset", false, [](OstrelGraphShaderNode& node) { DeleteShaderPreset(node); });
}
maxon::Result<void> OnAttrMenu(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { ChooseUserDataAttribute(node); });
}
maxon::Result<void> OnDensityChannelPresets(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { ApplyDensityChannelPreset(node); });
}
maxon::Result<void> OnScatterChannelPresets(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { ApplyScatterColorChannelPreset(node); });
}
maxon::Result<void> OnEmissionChannelPresets(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { ApplyEmissionChannelPreset(node); });
}
maxon::Result<void> OnTemperatureChannelPresets(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { ApplyTemperatureChannelPreset(node); });
}
maxon::Result<void> OnTransparentChannelPresets(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { ApplyTransparentChannelPreset(node); });
}
// The function already has the signature of Work, so it is passed without a lambda, as
// LoadTexturesIntoRamp is below.
maxon::Result<void> OnConvertToOpenPbr(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, ConvertStandardSurfaceToOpenPBR);
}
maxon::Result<void> OnAddColorCorrect(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { AddColorCorrect(node); });
}
maxon::Result<void> OnRemoveColorCorrect(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, [](OstrelGraphShaderNode& node) { RemoveColorCorrect(node); });
}
maxon::Result<void> OnLoadTextures(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return Forward(a, "", true, LoadTexturesIntoRamp);
}

maxon::Result<void> OnParamMenu(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return RunOnNode(a, "", false, [](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    // The menu runs before the suspension and the transaction exist, so neither is held while the
    // user is choosing.
    const ObjectParamChoice choice = RunObjectParamMenu(node);
    // The material's change handler would answer these writes by writing the same ports
    // again; it sleeps until the transaction has committed.
    const NodeSystemChangedHandlerSuspension suspension(node.GetGraphNode().GetGraph());
    // Must stay declared after the suspension. Locals are destroyed in reverse order, so the
    // transaction ends first and the handler wakes only afterwards; swapping the two lines would
    // let it react to these writes.
    OstrelGraphTransaction transaction(node.GetGraphNode().GetGraph());
    node.SetInt32(ShaderParamTable::object::PARAM, choice.param);
    node.SetString(ShaderParamTable::object::PARAM_NAME, choice.name);
    node.SetInt32(ShaderParamTable::object::PARAM_DATATYPE, choice.dataType);
    return maxon::OK;
  });
}

maxon::Result<void> OnOpenOslEditor(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return RunOnNode(a, "", false, [](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    CallCommand(kOslEditorId, 0);
    // The node passed in is a local of RunOnNode and is gone when the handler returns, so the
    // editor gets a heap copy and its ownership.
    HandOslEditorNode(std::make_unique<OstrelGraphShaderNode>(node.GetGraphNode()));
    // Sent last, so that the node is already in place when the editor is told to take it.
    SpecialEventAdd(kOslEditorId, kOslEditorTakeNodeMessage, 0);
    return maxon::OK;
  });
}

maxon::Result<void> OnReloadImage(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return RunOnNode(a, "", true, [](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    // The cache is flushed before the output is touched, so an evaluation set off by the touch
    // can't pick up the old texture.
    FlushTextureCache(node);
    // This failure is both logged and returned, so here the handler itself can fail after the node
    // was found.
    const maxon::Result<void> touched = TouchPrimaryOutputDefault(node.GetGraphNode());
    if (!touched) LogErrorResult(touched.GetError(), "%s", "");
    return touched;
  });
}

maxon::Result<void> OnEditFile(const maxon::DataDictionary& a, maxon::DataDictionary&) { return ShowImageFile(a, true); }
maxon::Result<void> OnLocateFile(const maxon::DataDictionary& a, maxon::DataDictionary&) { return ShowImageFile(a, false); }

maxon::Result<void> OnTimingCalculate(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return RunOnNode(a, "", true, [](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    CalculateImageTiming(node);
    return maxon::OK;
  });
}

// The arguments are ignored: the filter belongs to the active document, not to the node whose
// button was pressed, so no node is looked up and no transaction is opened here.
maxon::Result<void> OnAddFilter(const maxon::DataDictionary&, maxon::DataDictionary&) {
  AddContourFilter(GetActiveDocument());
  return maxon::OK;
}

maxon::Result<void> OnRemoveFilter(const maxon::DataDictionary&, maxon::DataDictionary&) {
  RemoveContourFilter(GetActiveDocument());
  return maxon::OK;
}

maxon::Result<void> OnSwapMixInputs(const maxon::DataDictionary& a, maxon::DataDictionary&) {
  return RunOnNode(a, "", true, [](OstrelGraphShaderNode& node) -> maxon::Result<void> {
    // Cast to a signed value to match the EntryIds constants. A type other than the two below
    // leaves the node unchanged.
    const Int32 type = static_cast<Int32>(HashName(EntryNameOf(node).c_str()));
    if (type == EntryIds::kMixShader)
      OstrelShaderNetwork::SwapInputs(&node, OstrelShaderParam("shader1"), OstrelShaderParam("shader2"));
    else if (type == EntryIds::kMixRgba)
      OstrelShaderNetwork::SwapInputs(&node, OstrelShaderParam(NodeSpaceIds::INPUT1), OstrelShaderParam(NodeSpaceIds::INPUT2));
    return maxon::OK;
  });
}

NodeCommandHandler MoveLayerHandler(int layer) {
  static constexpr auto kHandlers = LayerHandlers<true>(std::make_integer_sequence<int, 8>());
  // The range test guards the array: layers 1 to 8 map to elements 0 to 7, and 0 or 9 gives
  // nullptr, which callers must not register.
  return layer >= 1 && layer <= 8 ? kHandlers[layer - 1] : nullptr;
}

NodeCommandHandler SwapLayerInputsHandler(int layer) {
  static constexpr auto kHandlers = LayerHandlers<false>(std::make_integer_sequence<int, 8>());
  return layer >= 1 && layer <= 8 ? kHandlers[layer - 1] : nullptr;
}
