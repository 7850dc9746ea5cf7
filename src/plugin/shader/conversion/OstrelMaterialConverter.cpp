/*
 * Converts Ostrel materials from the legacy graph-view form to a node material. Convert reads the
 * old network, or an upgraded copy of it, into a snapshot, makes the graph nodes first, and then
 * wires connections, root, alpha source and preview settings, which look their ends up in the map
 * of made nodes. Nodes and connections that cannot be carried over are logged and counted in
 * skipped, and the conversion goes on. ConvertToGv, the other direction, creates a named material
 * and reports the nodes as not converted. Both return the input pointer itself for a material they
 * do not convert, so callers must compare pointers before treating the result as new.
 */
#include "plugin/shader/conversion/OstrelMaterialConverter.h"

#include <string>
#include <vector>

#include "c4d_description.h"
#include "c4d_substance.h"
#include "c4d_graphview.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/osl/OslCompilation.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/SubstanceOutputList.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/documents/NodeReferences.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/EntryParamKeys.h"

namespace {

// Container entries of the legacy material.
enum : Int32 {
  MATERIAL_PREVIEW = 205,
  MATERIAL_ALPHA_TEXTURE = 206,
  MATERIAL_VIEWPORT_PREVIEW = 208,
  MATERIAL_ALPHA_MATERIAL = 209,
  // Read by ConvertAlphaSource: 1 takes the texture, 2 a node of the network, 3 another material;
  // other values mean no alpha source.
  MATERIAL_ALPHA_MODE = 211,
  MATERIAL_ALPHA_TEXTURE_ALPHA = 212,
  // A node's unique number rather than a link; it is compared with UniqueNumber.
  MATERIAL_ALPHA_NODE = 213,
  MATERIAL_ALPHA_NODE_ALPHA = 214,
  MATERIAL_PREVIEW_SIZE = 216,
};

// Host description data types.
constexpr Int32 kTypeSkipA = 1;
constexpr Int32 kTypeSkipB = 11;

const char* kPrefix = "OstrelMaterialConverter | ";

// Null gives an empty name, so that log messages can be built for a missing element too.
std::string NameOf(const BaseList2D* element) { return element ? StringToStdString(element->GetName()) : std::string(); }

void Warn(const std::string& text) { LogWarning("%s%s", kPrefix, text.c_str()); }

// Empty text becomes an empty id, which the callers test for as "no such port".
maxon::Id ToId(const std::string& text) { return text.empty() ? maxon::Id() : maxon::Id(text.c_str()); }

// A failed lookup and an invalid node both count as a missing port.
bool HasPort(const maxon::GraphNode& node, maxon::PORT_DIR direction, const maxon::Id& port) {
  const maxon::Result<maxon::GraphNode> found = node.GetPortList(direction).FindChild(port, maxon::NODE_KIND::ALL_MASK);
  return found && found.GetValue().IsValid();
}

// A closure input holds no value, only its connection.
bool IsClosureInput(const maxon::GraphNode& node, const maxon::Id& port) {
  const maxon::Result<maxon::GraphNode> found = node.GetPortList(maxon::PORT_DIR::INPUT).FindChild(port, maxon::NODE_KIND::ALL_MASK);
  if (!found || !found.GetValue().IsValid()) return false;
  // A port whose type cannot be read counts as no closure, so its value is still written.
  const maxon::Result<maxon::Data> type = found.GetValue().GetValue(maxon::graph_attributes::FIXED_TYPE);
  const auto* id = type ? type.GetValue().GetTypedPtr<maxon::Id>() : nullptr;
  return id && *id == NodeSpaceIds::DATATYPE_CLOSURE;
}

// Without a parameter set the id is empty, and callers skip the parameter or connection.
maxon::Id ParamPortId(const C4DOxParamSet* params, Int32 id) {
  return params ? ToId(ParamPortIdByHostId(*params, id, "")) : maxon::Id();
}

// A legacy node's value as the node space stores it: colours in the rendering space,
// matrices in the renderer's handedness and units.
GeData ConvertValue(GeData value, Int32 dataType, BaseDocument* doc) {
  // Decided by the type in the description, since a plain vector and a colour hold the same kind
  // of data. A colour parameter whose data is not a vector passes unchanged.
  if (dataType == DTYPE_COLOR || dataType == entry_param::kTypeColorA) {
    if (value.GetType() == DA_VECTOR) return GeData(ConvertColorFromDocumentProfile(value.GetVector(), doc));
    return value;
  }
  if (value.GetType() == kVertexColorDataTypeId) {
    // The colour field is converted in mode 1 alone; data in other modes is handed back untouched.
    if (const auto* data = value.GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId); data && data->mode == 1) {
      OstrelVColorData converted = *data;
      converted.color = ConvertColorFromDocumentProfile(converted.color, doc);
      return GeData(kVertexColorDataTypeId, converted);
    }
    return value;
  }
  if (value.GetType() == CUSTOMDATATYPE_GRADIENT) {
    if (const auto* gradient = value.GetCustomDataType<Gradient>(CUSTOMDATATYPE_GRADIENT)) {
      // The gradient inside the value is read-only, so a copy is changed. Each knot is read,
      // recoloured and set back at its index, which leaves its position and interpolation as they
      // were.
      Gradient converted;
      gradient->CopyTo(&converted);
      for (Int32 i = 0; i < converted.GetKnotCount(); ++i) {
        GradientKnot knot = converted.GetKnot(i);
        knot.col = ConvertColorFromDocumentProfile(knot.col, doc);
        converted.SetKnot(i, knot);
      }
      return GeData(CUSTOMDATATYPE_GRADIENT, converted);
    }
    return value;
  }
  if (dataType == DTYPE_MATRIX && value.GetType() == DA_MATRIX) {
    // The scale comes from the render settings of the document, so the same matrix can convert
    // differently in another document.
    const Float factor =
        GetUnitScaleFactor(doc, GetVideoPostContainer(kRendererVideoPostId, doc, false), RS_SCENE_SCALE);
    OtMatrix renderer;
    ConvertMatrixToOx(value.GetMatrix(), renderer, false, 1.0);
    Matrix host;
    // The matrix went to the renderer's form unscaled and takes the inverse factor on the way
    // back: a factor of 0.01 scales by 100. A factor of 0 counts as 1 to avoid a division by zero.
    ConvertMatrixToC4D(renderer, host, true, factor != 0.0 ? 1.0 / factor : 1.0);
    return GeData(host);
  }
  return value;
}

// The unique number of a legacy node; older records keep it as the node's unique-id text.
Int32 UniqueNumber(GvNode* node) {
  const Int32 number = node->GetOpContainerInstance()->GetInt32(kGvNodeUniqueId);
  // A stored 1 does not settle the identity, so the unique-id text is consulted; if that is
  // missing or is no number, 1 is returned after all.
  if (number != 1) return number;
  const char* bytes = nullptr;
  Int size = 0;
  if (!node->FindUniqueID(kNodeUniqueIdApplication, bytes, size) || !bytes) return number;
  int32_t parsed = 0;
  // The bytes come with a length and need not end in a zero, hence the sized string before
  // parsing.
  return ParseCStringInt(std::string(bytes, static_cast<size_t>(size)).c_str(), parsed) ? parsed : number;
}

// Walks a description and hands each parameter's first-level id and data type on.
template <class Visit>
void ForEachParameter(BaseList2D* object, Visit visit) {
  // If the description cannot be allocated or read, the visitor is not called at all, and the
  // caller sees an object without parameters.
  Description* description = Description::Alloc();
  if (!description) return;
  if (object->GetDescription(description, DESCFLAGS_DESC_NONE)) {
    void* handle = description->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, group;
    while (description->GetNext(handle, &settings, id, group))
      if (id.GetDepth() > 0) visit(id[0].id, id[0].dtype);
    // The browse handle belongs to the description, so it is released before the description is
    // freed.
    description->BrowseFree(handle);
  }
  Description::Free(description);
}

}  // namespace

namespace {

// The port of a knot's value: ports RAMP_POSITION_PORTS + kMaxRampKnotPorts * row + knot, the row picking one
// of the three patterns, whose '@' takes the knot's number.
maxon::Id KnotPortId(Int32 portId, const char* const (&patterns)[3]) {
  // Rows follow one another in blocks of kMaxRampKnotPorts: the port RAMP_POSITION_PORTS +
  // kMaxRampKnotPorts + 3 is row 1, knot 3.
  const Int32 row = (portId - RAMP_POSITION_PORTS) / kMaxRampKnotPorts;
  // Taking the remainder of the whole port id gives the knot only as long as RAMP_POSITION_PORTS
  // is a multiple of kMaxRampKnotPorts.
  const Int32 knot = portId % kMaxRampKnotPorts;
  // Both tests are needed before the row indexes the patterns: an id just below the first port
  // truncates to row 0, and one past the last block would read beyond the array.
  if (portId < RAMP_POSITION_PORTS || row > 2) return maxon::Id();
  std::string text = patterns[row];
  // Each pattern must contain an '@'; without one, replace would throw.
  text.replace(text.find('@'), 1, std::to_string(knot));
  return maxon::Id(text.c_str());
}

}  // namespace

// Knot ports of a float ramp, whose value is the y position of a spline point: row 1, knot 3 is
// "spline/points/_3/positiony". Ids outside the knot blocks give an empty id.
maxon::Id GetRampKnotPortId(Int32 portId) {
  static const char* const kPorts[] = {"spline/points/_@/positionx", "spline/points/_@/positiony",
                                       "spline/points/_@/interpolation"};
  return KnotPortId(portId, kPorts);
}

// The same layout for a colour ramp: row 1, knot 3 is "gradient/_3/color".
maxon::Id GetGradientKnotPortId(Int32 portId) {
  static const char* const kPorts[] = {"gradient/_@/position", "gradient/_@/color", "gradient/_@/interpolation"};
  return KnotPortId(portId, kPorts);
}

// Borrows the material; the converter neither copies nor frees it here, so it must outlive the
// conversion.
OstrelMaterialConverter::OstrelMaterialConverter(BaseMaterial* legacy) : material(legacy) {}

OstrelMaterialConverter::~OstrelMaterialConverter() = default;

// Upgrades a clone, so the user's material keeps its retired nodes. The caller owns the copy and
// has to free it; null means that there was no material or that cloning failed.
BaseMaterial* OstrelMaterialConverter::UpgradeLegacyShaderParams() const {
  if (!material) return nullptr;
  // Through a translator that is never applied: links inside the copy keep naming the
  // original's elements, which outlive the copy the conversion frees.
  AliasTrans* translator = AliasTrans::Alloc();
  if (translator) translator->Init(material->GetDocument());
  auto* copy = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, translator));
  AliasTrans::Free(translator);
  if (copy) UpgradeLegacyShaderNodes(copy);
  return copy;
}

// Returns a new material that the caller owns, the input itself when it is already a node material
// or of a foreign type, or null on failure. A result may still lack nodes or connections, which
// skipped counts.
BaseMaterial* OstrelMaterialConverter::Convert() {
  if (!material) return nullptr;
  if (IsNodeMaterial(material)) {
    Warn("Material is already a Node Material, no conversion needed: " + NameOf(material));
    return material;
  }
  if (material->GetType() != kOstrelShaderNetworkMaterialId) {
    Warn("Material is not a legacy Ostrel Material, skipping conversion: " + NameOf(material));
    return material;
  }
  BaseMaterial* result = BaseMaterial::Alloc(Mmaterial);
  if (!result) return nullptr;
  if (const maxon::Result<void> added = result->AddNodeSpace(NodeSpaceIds::NODESPACE); !added) {
    LogErrorResult(added.GetError(), "%sFailed to add the node space to the conversion of %s", kPrefix,
                   NameOf(material).c_str());
    BaseMaterial::Free(result);  // never handed out
    return nullptr;
  }
  // Reset for each run, so that the count does not add up when the converter is used again.
  skipped = 0;
  const maxon::GraphModelRef graph = OstrelShaderNetwork::ReadMaterialGraph(result).graph;
  // The copy is made only when the network holds a retired type. If cloning fails, the conversion
  // falls back to the original and handles its nodes as they are.
  BaseMaterial* upgraded = NeedsLegacyShaderUpgrade(material) ? UpgradeLegacyShaderParams() : nullptr;
  BaseMaterial* source = upgraded ? upgraded : material;
  result->SetName(source->GetName());
  OstrelGvShaderNetwork snapshot;
  // The snapshot holds pointers to nodes of the source, so the source must live until the last of
  // them has been used.
  snapshot.Read(OstrelShaderNetwork::GetNodeMaster(source));
  {
    // One transaction spans nodes, connections, alpha and preview settings, and ends with this
    // block.
    OstrelGraphTransaction edit(graph);
    NodeMap nodes;
    // Nodes come first, because a connection may name two nodes in either order and finds them
    // through the map.
    for (GvNode* node : snapshot.nodes) {
      const maxon::GraphNode made = ConvertGvNode(graph, node);
      if (made.IsValid()) {
        nodes[node] = made;
        continue;
      }
      ++skipped;
      Warn("Failed to covert shader '" + NameOf(node) + "' to GraphNode in material '" + NameOf(source) + "'");
    }
    // A node that was not converted yields an invalid handle, which sends its connections to the
    // skip branches below.
    const auto handleOf = [&](GvNode* node) {
      const auto it = nodes.find(node);
      return it != nodes.end() ? it->second : maxon::GraphNode();
    };
    for (const OstrelGvConnection& connection : snapshot.connections) {
      const maxon::GraphNode from = handleOf(connection.source);
      const maxon::GraphNode to = handleOf(connection.destination);
      const maxon::Id fromPort = GetConnectionPortId(connection.source, connection.sourcePortId, true);
      const maxon::Id toPort = GetConnectionPortId(connection.destination, connection.destinationPortId, false);
      // Both nodes and both port names must be known. A node that failed is counted once itself
      // and once more for each of its connections, so a failed node with three connections raises
      // skipped by four.
      if (from.IsValid() && to.IsValid() && !fromPort.IsEmpty() && !toPort.IsEmpty()) {
        OstrelShaderNetwork::ConnectGraphPorts(from, fromPort.GetCString(), to, toPort.GetCString());
      } else {
        ++skipped;
        Warn("Skip connection '" + NameOf(connection.source) + "' --> '" + NameOf(connection.destination) + "'");
      }
    }
    // These end at the material's root, so there is no destination node to look up, just the id of
    // the root port.
    for (const OstrelGvConnection& connection : snapshot.rootConnections) {
      const maxon::GraphNode from = handleOf(connection.source);
      const maxon::Id fromPort = GetConnectionPortId(connection.source, connection.sourcePortId, true);
      if (from.IsValid() && !fromPort.IsEmpty()) {
        OstrelShaderNetwork::ConnectGraphRoot(from, fromPort.GetCString(), connection.destinationPortId);
      } else {
        ++skipped;
        Warn("Skip root connection '" + NameOf(connection.source) + "'");
      }
    }
    // Has to follow the node loop: when the alpha source is a node of the network, it is looked up
    // in the map.
    ConvertAlphaSource(graph, source, snapshot, nodes);
    WritePreviewSettings(graph, source);
    // The last use of the copy lies behind: the snapshot and the keys of the map point into it,
    // and the alpha and preview settings were read from it.
    if (upgraded) BaseMaterial::Free(upgraded);
  }
  return result;
}

// Mirrors Convert in its checks and in what it returns: the input for a material of the wrong
// kind, null on failure, otherwise a new material that the caller owns.
BaseMaterial* OstrelMaterialConverter::ConvertToGv() {
  if (!material) return nullptr;
  if (material->GetType() == kOstrelShaderNetworkMaterialId) {
    Warn("Material is already a Gv Material, no conversion needed: " + NameOf(material));
    return material;
  }
  if (!IsNodeMaterial(material)) {
    Warn("Material is not a Node Material, skipping conversion: " + NameOf(material));
    return material;
  }
  const std::string name = NameOf(material);
  // Tested before the new material is allocated, so this failure has nothing to free.
  if (!material->GetGraph(NodeSpaceIds::NODESPACE)) {
    LogError("%sFailed to convert Node Material to Gv Material: %s", kPrefix, name.c_str());
    return nullptr;
  }
  BaseMaterial* result = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!result) {
    LogError("%sFailed to create Gv Material: %s", kPrefix, name.c_str());
    return nullptr;
  }
  OstrelShaderNetwork::ReadMaterialGraph(result);
  result->SetName(material->GetName());
  OstrelGraphShaderNetwork snapshot;
  // Read reports failure by returning true.
  if (snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, false, false, false)) {
    LogError("%sFailed to convert Node Material to Gv Material: %s", kPrefix, name.c_str());
    BaseMaterial::Free(result);  // never handed out: it would leak
    return nullptr;
  }
  // No graph node has a graph-view counterpart yet: each is named as not converted.
  for (const maxon::NodePath& path : snapshot.nodePaths) {
    const maxon::GraphNode node = snapshot.FindNode(path);
    if (!node.IsValid()) continue;
    Warn("Failed to covert shader '" + StringToStdString(OstrelGraphShaderNode(node).GetName()) +
         "' to GvNode in material '" + name + "'");
  }
  return result;
}

// Makes the counterpart of one graph-view node with its name and values; connections are left to
// Convert. An invalid result means that no node was made. A node without a renderer record or data
// still counts as converted and comes back with little more than its name.
maxon::GraphNode OstrelMaterialConverter::ConvertGvNode(const maxon::GraphModelRef& graph, GvNode* node) {
  const Int32 pluginId = node->GetOperatorID();
  const Int32 typeId = OstrelShaderNetwork::GetGvNodeTypeId(node);
  // Bitmap and substance nodes keep their settings in a host shader and need a mapping of their
  // own, so they leave before the general creation below.
  if (pluginId == ID_C4D_SHADER_GV_OPERATOR && typeId == Xbitmap) return ConvertBitmapShaderNode(graph, node);
  if (pluginId == ID_C4D_SHADER_GV_OPERATOR && typeId == Xsubstance) return ConvertSubstanceShaderNode(graph, node);
  const maxon::GraphNode made = OstrelShaderNetwork::CreateGraphShaderNode(graph, pluginId, typeId);
  if (!made.IsValid()) return made;
  OstrelGraphShaderNode wrapped(made);
  wrapped.SetName(node->GetName());
  // Parameters are read from the node itself, except for a host shader node, whose values lie in
  // the shader it holds.
  BaseList2D* values = node;
  if (pluginId == ID_C4D_SHADER_GV_OPERATOR)
    if (BaseList2D* held = OstrelShaderNetwork::GetGvNodeObject(node); held && held != node) values = held;
  BaseDocument* doc = node->GetDocument();
  // A reference is no renderer entry: its one setting is the material it links.
  if (pluginId == kReferenceGvOperatorId)
    wrapped.SetLink(ShaderParamTable::reference::REF, node->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, doc));
  TranslatorUtilEntry* entry = GetEntryForGvNode(node);
  if (!entry || !entry->params) return made;
  const BaseContainer* data = GetNodeDataContainer(values);
  if (!data) return made;
  // The code is written before the parameters are walked, in a transaction that closes first: the
  // walk drops a parameter whose port the node does not have at that moment.
  if (pluginId == kOstrelOslNodeId) {
    OstrelGraphTransaction code(graph);
    wrapped.SetString(OstrelShaderParam(NodeSpaceIds::CODE), data->GetString(ParamIds::kOslCode));
  }
  ForEachParameter(values, [&](Int32 id, Int32 dataType) {
    if (dataType == kTypeSkipA || dataType == kTypeSkipB) return;
    // Already written above.
    if (pluginId == kOstrelOslNodeId && id == ParamIds::kOslCode) return;
    const maxon::Id port = ParamPortId(entry->params.get(), id);
    // A parameter without a counterpart is dropped silently and does not raise skipped.
    if (port.IsEmpty() || !HasPort(made, maxon::PORT_DIR::INPUT, port)) return;
    // An upgraded retired node may carry a colour where its successor takes a closure (the
    // old layer node's layers): the closure port keeps its connection only. Written, the
    // colour is refused and every layer logged an error for a conversion that went right.
    if (IsClosureInput(made, port)) return;
    // The target is named by its port id, with -1 in place of a host id. The value is brought into
    // the node space's form before it is written.
    ConvertVColorData(&wrapped, OstrelShaderParam(-1, port), ConvertValue(data->GetData(id), dataType, doc));
  });
  return made;
}

namespace {

// The host shader a graph-view node holds and a new graph node of the given kind named as the
// graph-view node; an invalid node when it holds no shader or the graph refuses the node.
maxon::GraphNode CreateNamedCounterpart(const maxon::GraphModelRef& graph, GvNode* node, Int32 pluginId, Int32 typeId,
                                        BaseList2D*& shader) {
  // The shader is set through the reference even when no node results, but a valid node guarantees
  // a shader. Callers therefore need to test the node alone.
  shader = OstrelShaderNetwork::GetGvNodeObject(node);
  if (!shader || shader == node) return maxon::GraphNode();
  const maxon::GraphNode made = OstrelShaderNetwork::CreateGraphShaderNode(graph, pluginId, typeId);
  if (made.IsValid()) OstrelGraphShaderNode(made).SetName(node->GetName());
  return made;
}

}  // namespace

// Turns a host bitmap shader into the renderer's image node, copying file, timing, layer choice
// and colour space from the shader's container.
maxon::GraphNode OstrelMaterialConverter::ConvertBitmapShaderNode(const maxon::GraphModelRef& graph, GvNode* node) {
  BaseList2D* shader = nullptr;
  const maxon::GraphNode made = CreateNamedCounterpart(graph, node, kOstrelShaderNodeId, EntryIds::kImage, shader);
  if (!made.IsValid()) return made;
  OstrelGraphShaderNode image(made);
  const BaseContainer& c = *shader->GetDataInstance();
  // First and last frame decide whether timing is enabled: the range must not run backwards nor be
  // 0 to 0. So 0 to 24 and 5 to 5 enable it, while 10 to 5 does not.
  const Int32 from = c.GetInt32(2000);
  const Int32 to = c.GetInt32(2001);
  const auto set = [&](const char* port, const GeData& value) { image.SetParameter(OstrelShaderParam(port), value); };
  set("filename", c.GetData(1000));
  set("timing_enable", GeData(Int32(to - from >= 0 && (from != 0 || to != 0) ? 1 : 0)));
  set("timing_from", GeData(from));
  set("timing_to", GeData(to));
  set("timing_mode", c.GetData(2005));
  set("timing_timing", c.GetData(2004));
  set("timing_rangefrom", c.GetData(2006));
  set("timing_rangeto", c.GetData(2007));
  set("timing_loops", c.GetData(2003));
  set("timing_fps", c.GetData(2002));
  // The layer set may be missing, which counts as the normal colour case.
  const auto* layers = static_cast<const LayerSet*>(c.GetCustomDataType(1005, CUSTOMDATATYPE_LAYERSET));
  // A selection of alpha layers becomes a single-channel read starting at channel 3, the alpha of
  // an RGBA image counted from 0.
  const bool singleChannel = layers && layers->GetMode() == LAYERSETMODE_ALPHAS;
  set("single_channel", GeData(Int32(singleChannel ? 1 : 0)));
  set("start_channel", GeData(Int32(singleChannel ? 3 : 0)));
  set("color_space", GeData(GetC4DShaderColorSpace(shader)));
  return made;
}

// The counterpart stays a substance node; its asset and channel come from the host shader.
maxon::GraphNode OstrelMaterialConverter::ConvertSubstanceShaderNode(const maxon::GraphModelRef& graph, GvNode* node) {
  BaseList2D* shader = nullptr;
  const maxon::GraphNode made =
      CreateNamedCounterpart(graph, node, ID_C4D_SHADER_GV_OPERATOR, Xsubstance, shader);
  if (!made.IsValid()) return made;
  OstrelGraphShaderNode substance(made);
  const BaseContainer& sc = *shader->GetDataInstance();
  BaseList2D* asset = sc.GetLink(1000, shader->GetDocument());
  substance.SetLink(OstrelShaderParam(NodeSpaceIds::ASSET), asset);
  {
    std::vector<SubstanceOutput> outputs;
    ListSubstanceOutputs(asset, outputs);
    // The list of choices is written in a transaction that ends before the channel is set below,
    // so the choices are there when one of them is picked.
    OstrelGraphTransaction channels(graph);
    substance.SetString(OstrelShaderParam(NodeSpaceIds::AVAILABLE_CHANNELS), FormatChoiceList(outputs));
  }
  substance.SetParameter(OstrelShaderParam(NodeSpaceIds::CHANNEL), sc.GetData(1001));
  // Unlike the asset and channel, the colour space is stored on the graph-view node and not in the
  // shader.
  substance.SetParameter(OstrelShaderParam(NodeSpaceIds::COLOR_SPACE), node->GetOpContainerInstance()->GetData(C4D_SHADER_NODE_SUBSTANCE_COLOR_SPACE));
  return made;
}

// Each case settles on a node and an output port, and the single call at the end joins them to the
// alpha root. A source that cannot be resolved returns early, leaving alpha unconnected without a
// warning or a change to skipped.
void OstrelMaterialConverter::ConvertAlphaSource(const maxon::GraphModelRef& graph, BaseMaterial* source,
                                                 const OstrelGvShaderNetwork& snapshot, const NodeMap& nodes) {
  const BaseContainer& data = *source->GetDataInstance();
  maxon::GraphNode node;
  // The port used unless a case below picks another one.
  const char* port = "output";
  switch (data.GetInt32(MATERIAL_ALPHA_MODE)) {
    case 3: {
      BaseList2D* linked = data.GetLink(MATERIAL_ALPHA_MATERIAL, source->GetDocument());
      if (!linked) return;
      node = OstrelShaderNetwork::CreateGraphShaderNode(graph, kReferenceGvOperatorId, 0);
      if (!node.IsValid()) return;
      OstrelGraphShaderNode reference(node);
      reference.SetName(String("alpha"));
      reference.SetLink(ShaderParamTable::reference::REF, linked);
      // A reference node gives out its material through "shader", the same port that
      // GetConnectionPortId picks for it.
      port = "shader";
      break;
    }
    case 1: {
      BaseList2D* texture = data.GetLink(MATERIAL_ALPHA_TEXTURE, source->GetDocument());
      // Other texture shaders have no conversion here, so just bitmaps are accepted.
      if (!texture || texture->GetType() != Xbitmap) return;
      node = OstrelShaderNetwork::CreateGraphShaderNode(graph, kOstrelShaderNodeId, EntryIds::kImage);
      if (!node.IsValid()) return;
      OstrelGraphShaderNode image(node);
      image.SetName(String("alpha"));
      image.SetParameter(OstrelShaderParam(NodeSpaceIds::FILENAME), texture->GetDataInstance()->GetData(1000));
      // The separate flag chooses the image's alpha channel over its colour.
      if (data.GetBool(MATERIAL_ALPHA_TEXTURE_ALPHA)) port = "output.a";
      break;
    }
    case 2: {
      const Int32 number = data.GetInt32(MATERIAL_ALPHA_NODE);
      for (GvNode* candidate : snapshot.nodes) {
        // The first node with the stored number wins.
        if (UniqueNumber(candidate) != number) continue;
        const auto it = nodes.find(candidate);
        // The right node was found but not converted, so searching further would be pointless.
        if (it == nodes.end() || !it->second.IsValid()) return;
        node = it->second;
        // Falls back to the plain output when the node has no alpha output, rather than naming a
        // port that does not exist.
        if (data.GetBool(MATERIAL_ALPHA_NODE_ALPHA) && HasPort(node, maxon::PORT_DIR::OUTPUT, NodeSpaceIds::OUTPUT_A)) port = "output.a";
        break;
      }
      // Reached without a node when no candidate carried the number.
      if (!node.IsValid()) return;
      break;
    }
    default: return;
  }
  OstrelShaderNetwork::ConnectGraphRoot(node, port, OSTREL_ROOT_PORT_ALPHA);
}

void OstrelMaterialConverter::WritePreviewSettings(const maxon::GraphModelRef& graph, BaseMaterial* source) {
  const maxon::GraphNode end = OstrelShaderNetwork::GetGraphEndNode(graph);
  if (!end.IsValid()) return;
  const BaseContainer& data = *source->GetDataInstance();
  OstrelGraphShaderNode node(end);
  // One legacy switch drives two settings, this one and the shader previews on the next line.
  node.SetBool(OstrelShaderParam(NodeSpaceIds::RENDER_PREVIEW), data.GetBool(MATERIAL_PREVIEW, false));
  node.SetBool(OstrelShaderParam(NodeSpaceIds::RENDER_SHADER_PREVIEWS), data.GetBool(MATERIAL_PREVIEW, false));
  node.SetBool(OstrelShaderParam(NodeSpaceIds::VIEWPORT_PREVIEW), data.GetBool(MATERIAL_VIEWPORT_PREVIEW, false));
  const auto* size = static_cast<const UnitScaleData*>(data.GetCustomDataType(MATERIAL_PREVIEW_SIZE, CUSTOMDATATYPE_UNITSCALE));
  // The size is stored in metres: 250 centimetres become 2.5.
  node.SetFloat(OstrelShaderParam(NodeSpaceIds::PREVIEW_SCALE), UnitScaleToCentimeters(size) * 0.01);
}

// Translates a graph-view port number into the port id of the node space. An empty result makes
// Convert skip and count the connection.
maxon::Id OstrelMaterialConverter::GetConnectionPortId(GvNode* node, Int32 portId, bool output) {
  if (!node) return maxon::Id();
  if (output) {
    // Port 0 is the main output, which a reference node calls by another name.
    if (portId == 0) return node->GetOperatorID() == kReferenceGvOperatorId ? NodeSpaceIds::SHADER : NodeSpaceIds::OUTPUT;
    if (portId >= 1 && portId <= 7) return GetOutputPortId(portId);
    // Numbers without a counterpart; rejecting them here keeps them from being looked up as
    // parameters.
    if (portId == 8 || portId == 9 || portId < 0) return maxon::Id();
    TranslatorUtilEntry* entry = GetEntryForGvNode(node);
    if (!entry) return maxon::Id();
    // Above 10 a number may mean a component of an output, which is tried before the outputs
    // themselves. The number 10 goes straight to the outputs.
    if (portId > 10) {
      const auto component = entry->components.find(portId);
      if (component != entry->components.end() && !component->second.name.empty())
        return ToId(component->second.name);
    }
    return ParamPortId(entry->outputs.get(), portId);
  }
  const Int32 pluginId = node->GetOperatorID();
  // Knot ports are worked out from their number. A ramp's other inputs yield an empty id there and
  // fall through to the parameter set.
  if (pluginId == kOstrelRampFloatNodeId) {
    if (const maxon::Id knot = GetRampKnotPortId(portId); !knot.IsEmpty()) return knot;
  } else if (pluginId == kOstrelRampRgbNodeId) {
    if (const maxon::Id knot = GetGradientKnotPortId(portId); !knot.IsEmpty()) return knot;
  }
  TranslatorUtilEntry* entry = GetEntryForGvNode(node);
  return entry ? ParamPortId(entry->params.get(), portId) : maxon::Id();
}

// The record that maps host ids to port ids. Null means that the type is unknown, and callers then
// copy no parameters and find no ports. OSL nodes differ from one another by their code, so they
// get a record each.
TranslatorUtilEntry* OstrelMaterialConverter::GetEntryForGvNode(GvNode* node) {
  if (node->GetOperatorID() == kOstrelOslNodeId) return GetOslEntry(node);
  const std::string name = StringToStdString(OstrelShaderNetwork::GetGvNodeRendererName(node));
  return name.empty() ? nullptr : SharedGVShaderTranslatorUtil()->GetEntryRecord(name.c_str(), true);
}

// The shared record of "osl" with the parameters of the node's compiled code.
TranslatorUtilEntry* OstrelMaterialConverter::GetOslEntry(GvNode* node) {
  // A reference to the map's slot, so filling it stores the record. Parameters and connections of
  // the same node ask for it repeatedly, and the merge runs once.
  auto& cached = oslEntries[node];
  if (!cached) {
    cached = std::make_unique<TranslatorUtilEntry>();
    // Merged into a fresh record, so that the parameters of one node's code do not end up in the
    // shared one.
    cached->Merge(SharedGVShaderTranslatorUtil()->GetEntryRecord(EntryNames::kOsl, true));
    cached->Merge(GetOslNodeEntry(node));
  }
  // The converter keeps ownership; the pointer is good as long as the entry stays in oslEntries.
  return cached.get();
}
