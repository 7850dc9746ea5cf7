/*
 * Keeps an image node, the colour-correct node behind it and the image's record of that node in
 * step, and switches an image to the raw colour space when it feeds a data input. The network is
 * the source of truth: FindColorCorrectAfter() looks the node up through the connections, and the
 * record is rewritten from what it finds. When an image output is connected, the colour space is
 * settled first and the record after it. Graph-view and node-material nodes share these paths and
 * part only where the record is written and where an input's type is read.
 */
#include "plugin/shadernodes/ColorCorrectCommands.h"

#include <memory>

#include "c4d_gedata.h"
#include "c4d_graphview.h"
#include "maxon/graph.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelOutputConnections.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace {

namespace image = ShaderParamTable::image;
// Short names for parameters defined in the table. These are references, so they hold no copy of
// their own.
const OstrelShaderParam& kOutput = ShaderParamTable::OUTPUT;
const OstrelShaderParam& kColorCorrectInput = ShaderParamTable::color_correct::INPUT;
const OstrelShaderParam& kColorCorrectAdded = ShaderParamTable::COLOR_CORRECT_ADDED;

// Node types whose every input not described by the renderer's parameters takes data.
constexpr Int32 kDataNodeTypes[] = {
    EntryIds::kVectorDisplacement,
    EntryIds::kBump3d,
    EntryIds::kBump2d,
    EntryIds::kDisplacement,
    EntryIds::kNormalDisplacement,
    EntryIds::kNormalMap,
};

// The graph-view node behind a graph-view wrapper; null for other kinds.
BaseList2D* GvObjectOf(const OstrelShaderNode& node) {
  // The kind check is what makes the cast below valid.
  if (node.GetKind() != OSTREL_NODE_KIND_GV) return nullptr;
  return static_cast<const OstrelBaseShaderNode&>(node).GetObject();
}

// A graph-view image stores a link to the node itself, a node-material image only a flag that
// there is one. Null clears either; an image of another kind records nothing.
void RecordColorCorrect(OstrelShaderNode& image, const OstrelShaderNode* colorCorrect) {
  if (image.GetKind() == OSTREL_NODE_KIND_GV) image.SetLink(image::COLOR_CORRECT_LINK, colorCorrect ? GvObjectOf(*colorCorrect) : nullptr);
  else if (image.GetKind() == OSTREL_NODE_KIND_GRAPH) image.SetBool(kColorCorrectAdded, colorCorrect != nullptr);
}

// Graph-view consumer: the renderer's parameter decides; inputs it does not describe go by
// the consumer's type and the port's host data type.
bool GvInputTakesData(const OstrelShaderNode& consumer, const OstrelShaderParam& input) {
  // The first source that knows the input decides. A described parameter counts as data unless it
  // is a colour, even on one of the data node types.
  const Int32 type = consumer.GetTypeId();
  if (const NodeEntryInfo* entry = C4DOxShaders::GetInstance(true)->Find(type)) {
    if (const C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(entry->name.c_str(), true))
      if (const C4DOxParam* param = params->GetParam(input.id)) return !param->IsColor();
  }
  // Comes before the port type check, so an undescribed input of a bump or normal node is data
  // even when its port is a vector.
  for (Int32 dataType : kDataNodeTypes)
    if (type == dataType) return true;
  auto* node = static_cast<GvNode*>(GvObjectOf(consumer));
  GvPortDescription description;
  if (node) node->GetPortDescription(GV_PORT_INPUT, input.id, &description);
  // In graph view a vector port counts as colour, as does a closure; everything else takes data.
  return description.data_id != DTYPE_VECTOR && description.data_id != kClosureDataTypeId;
}

// Node-material consumer: the port's data type decides; unreadable is reported.
std::optional<bool> GraphInputTakesData(const OstrelShaderNode& consumer, const OstrelShaderParam& input) {
  // The cast relies on the caller having checked that the consumer is a node-material node.
  const auto& graphNode = static_cast<const OstrelGraphShaderNode&>(consumer).GetGraphNode();
  maxon::Result<maxon::GraphNode> port = OstrelShaderNetwork::FindGraphPort(graphNode, input.name.GetCString());
  // A failed port lookup is carried on as the error of the type, so the one check below reports
  // both failures.
  maxon::Result<maxon::Data> type = port ? port.GetValue().GetValue(maxon::graph_attributes::FIXED_TYPE)
                                         : maxon::Result<maxon::Data>(port.GetError());
  const maxon::Id* typeId = type ? type.GetValue().GetTypedPtr<maxon::Id>() : nullptr;
  if (!typeId) {
    const maxon::Error error = type ? maxon::Error(String("The port has no data type.")) : type.GetError();
    LogErrorResult(error, "Failed to read input parameter type: %s.%s", StringToStdString(consumer.GetName()).c_str(),
                   input.name.GetCString());
    return std::nullopt;
  }
  // Only the two colour types count as colour. A plain vector port is data here, unlike in graph
  // view.
  return *typeId != maxon::GetDataType<maxon::Color>().GetId() && *typeId != maxon::GetDataType<maxon::ColorA>().GetId();
}

}  // namespace

// Only a link from "output" into "input" counts; a colour-correct node fed through another of its
// inputs is passed over. With several matches the first one wins.
OstrelShaderPort FindColorCorrectAfter(const OstrelShaderNode& node) {
  OstrelOutputConnections fed;
  OstrelShaderNetwork::GetGraphOutputConnections(&node, kOutput, false, fed);
  for (const OstrelShaderPort& port : fed.ports)
    if (port.node && port.node->GetTypeId() == EntryIds::kColorCorrect && port.param == kColorCorrectInput) return port;
  return OstrelShaderPort();
}

// The reverse lookup is just as strict: another output of the image, or a source that is not an
// image, gives the empty port.
OstrelShaderPort FindImageBeforeColorCorrect(const OstrelShaderNode& colorCorrect) {
  OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(&colorCorrect, kColorCorrectInput, false);
  if (source.node && source.node->GetTypeId() == EntryIds::kImage && source.param == kOutput) return source;
  return OstrelShaderPort();
}

void UpdateColorCorrectLink(OstrelShaderNode& image) {
  const OstrelShaderPort found = FindColorCorrectAfter(image);
  const OstrelShaderNode* colorCorrect = found.node && found.node->IsValid() ? found.node : nullptr;
  if (image.GetKind() == OSTREL_NODE_KIND_GV) {
    RecordColorCorrect(image, colorCorrect);
  } else if (image.GetKind() == OSTREL_NODE_KIND_GRAPH) {
    // The flag is compared first, so a node material whose record already fits is not written to.
    if (image.GetBool(kColorCorrectAdded) != (colorCorrect != nullptr)) RecordColorCorrect(image, colorCorrect);
  }
}

void OnOutputChangedUpdateColorCorrect(OstrelShaderNode& image, const OstrelShaderParam& changed) {
  if (changed == kOutput) UpdateColorCorrectLink(image);
}

// Creating the node, moving the connections and writing the record happen while one transaction is
// open. If the node can't be created, the image keeps its connections and its record.
void AddColorCorrect(OstrelShaderNode& image) {
  const OstrelMaterialGraph network(image);
  const OstrelGraphTransaction transaction(&image);
  const std::unique_ptr<OstrelShaderNode> colorCorrect(
      OstrelShaderNetwork::CreateShaderNode(network, kOstrelShaderNodeId, EntryIds::kColorCorrect, 250, 200, nullptr));
  if (!colorCorrect) {
    LogError("Failed to add color correct shader after image: %s", StringToStdString(image.GetName()).c_str());
    return;
  }
  colorCorrect->SetName(String(EntryNames::kColorCorrect));
  // The new node takes over the image's output connections, with its "input" as the port that
  // receives the image.
  OstrelShaderNetwork::MoveOutputConnections(colorCorrect.get(), &image, kColorCorrectInput);
  RecordColorCorrect(image, colorCorrect.get());
}

// Every consumer and root port of the colour-correct node goes back to the image's output of
// the same name; outputs the image lacks lose their consumers.
void RemoveColorCorrect(OstrelShaderNode& image) {
  const OstrelShaderPort found = FindColorCorrectAfter(image);
  // The image's record is part of the change: a node material's image writes it in the
  // same transaction.
  const OstrelGraphTransaction transaction(&image);
  // Without a colour-correct node in the network only the record is cleared, which also mends a
  // record that had gone stale.
  if (found.node && found.node->IsValid()) {
    const OstrelMaterialGraph network(image);
    OstrelShaderNetwork::RemoveInputConnection(found.node, kColorCorrectInput);
    // The connections are collected into a map before any is changed, so the loops below don't
    // walk a list they are altering.
    OstrelOutputConnectionMap outputs;
    OstrelShaderNetwork::GetOutputConnections(outputs, found.node, false);
    for (const auto& [output, fed] : outputs) {
      if (!image.HasOutputPort(output)) continue;
      for (const OstrelShaderPort& consumer : fed.ports) {
        // The old link is cut before the image is connected to the same input, and the root ports
        // below follow the same order.
        OstrelShaderNetwork::RemoveInputConnection(consumer.node, consumer.param);
        OstrelShaderNetwork::Connect(&image, output, consumer.node, consumer.param);
      }
      for (Int32 root : fed.rootPortIds) {
        network.RemoveRootConnection(root);
        OstrelShaderNetwork::ConnectToRoot(&image, output, root);
      }
    }
    // Comes last, since the loops above read the links that still lead from this node to its
    // consumers.
    OstrelShaderNetwork::RemoveShaderNode(found.node);
  }
  RecordColorCorrect(image, nullptr);
}

void SetColorSpaceRaw(OstrelShaderNode& image) {
  if (image.IsValid()) image.SetString(image::COLOR_SPACE, String(kColorSpaceRaw));
}

// Doesn't look at the current colour space, so a direct call replaces a choice the user made;
// OnImageOutputConnected() checks for "auto" first.
void ApplyAutoColorSpace(OstrelShaderNode& image, const OstrelShaderNode& consumer, const OstrelShaderParam& input) {
  if (!image.IsValid() || !consumer.IsValid()) return;
  bool data = false;
  if (consumer.IsRootNode()) {
    // Displacement is the only root port that takes data. It is matched by port id or by
    // node-space name, so either kind of root is recognised.
    data = input.id == OSTREL_ROOT_PORT_DISPLACEMENT || input.name == NodeSpaceIds::DISPLACEMENT;
  } else if (consumer.GetKind() == OSTREL_NODE_KIND_GV) {
    data = GvInputTakesData(consumer, input);
  } else if (consumer.GetKind() == OSTREL_NODE_KIND_GRAPH) {
    const std::optional<bool> graphData = GraphInputTakesData(consumer, input);
    // When the type can't be read, the colour space stays as it is.
    if (!graphData) return;
    data = *graphData;
  } else {
    return;
  }
  if (data) SetColorSpaceRaw(image);
}

void OnImageOutputConnected(OstrelShaderNode& image, const OstrelShaderParam& output, const OstrelShaderNode& consumer,
                            const OstrelShaderParam& input) {
  if (!(output == kOutput)) return;
  // Only "auto" is touched. Once an image has been set to raw it is no longer "auto", so
  // connecting it to a colour input later doesn't set it back.
  if (image.GetString(image::COLOR_SPACE) == String(kColorSpaceAuto)) ApplyAutoColorSpace(image, consumer, input);
  UpdateColorCorrectLink(image);
}
