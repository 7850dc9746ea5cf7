/*
 * Turns one shader node into one renderer node, reading its parameters through a wrapper that
 * hides where they are stored. The constructor fixes the form: a host element gets a wrapper
 * alone, a graph node gets a wrapper and an exporter, and overrides such as Init and Export branch
 * on IsGraphNode to pick the exporter or the framework. The float, colour and vector helpers write
 * the constant value first and then link whatever feeds that parameter. Upstream nodes are found
 * through their translators in the render context, so a link depends on the source having one.
 */
#include "plugin/translators/shaders/AbstractShaderTranslator.h"

#include "c4d_graphview.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/translators/shaders/OstrelGraphNodeExporter.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Made once and kept for the process.
OtString InputName() {
  static const OtString name = OtString(ParamNames::kInput);
  return name;
}

}  // namespace

AbstractShaderTranslator::AbstractShaderTranslator(const char* className, BaseList2D* element,
                                                   RenderContext* context)
    : AbstractTranslator("AbstractShaderTranslator", element, context) {
  AddClassName(className);
  WrapElement();
}

AbstractShaderTranslator::AbstractShaderTranslator(const char* className, const maxon::GraphNode& node,
                                                   BaseMaterial* material, RenderContext* context)
    : AbstractTranslator("AbstractShaderTranslator", nullptr, context) {
  AddClassName(className);
  // Wrapper and exporter are created together. Methods that have tested IsGraphNode rely on this
  // and use the exporter without a null check.
  _shaderNode = std::make_unique<OstrelGraphShaderNode>(node, true);
  _graphExporter = std::make_unique<OstrelGraphNodeExporter>(this, node, material, context);
}

AbstractShaderTranslator::~AbstractShaderTranslator() {
  // The exporter was given a pointer to this translator, so it goes first, while the wrapper still
  // exists.
  _graphExporter.reset();
  _shaderNode.reset();
}

// A graph node counts as enabled without asking the framework, because its element is null.
bool AbstractShaderTranslator::IsEnabled() { return IsGraphNode() || AbstractTranslator::IsEnabled(); }

String AbstractShaderTranslator::GetElementName() {
  if (!IsGraphNode()) return AbstractTranslator::GetElementName();
  const maxon::NodePath& path = _graphExporter->GetNodePath();
  return path.IsEmpty() ? String() : String(path.ToString().GetUtf8().c_str());
}

void AbstractShaderTranslator::Init() {
  if (IsGraphNode()) _graphExporter->Init();
  else AbstractTranslator::Init();
}

const char* AbstractShaderTranslator::GetNodeEntryName() {
  return IsGraphNode() ? _graphExporter->GetNodeEntryName() : nullptr;
}

void AbstractShaderTranslator::StoreDirtySnapshot() {
  if (!IsGraphNode()) return AbstractTranslator::StoreDirtySnapshot();
  // Clearing the exporter's mark is what stops ComputeDirtyFlags from raising its bit again after
  // the snapshot.
  _graphExporter->ClearChanged();
  InvalidateDirtyState();
  AddUpdateFlags(0);
}

void AbstractShaderTranslator::ComputeDirtyFlags() {
  if (!IsGraphNode()) return AbstractTranslator::ComputeDirtyFlags();
  // With no host element to compare, a changed graph node is reported through the matrix bit,
  // added to the flags already set.
  if (_graphExporter->IsChanged()) SetDirtyFlags(GetDirtyFlags() | kDirtyMatrix);
}

void AbstractShaderTranslator::CheckElementReplaced() {
  if (!IsGraphNode()) return AbstractTranslator::CheckElementReplaced();
  // For a graph node, removal from its graph takes the place of the framework's test for a
  // replaced element.
  if (_graphExporter->IsRemoved()) _rebuildState = 1;
}

void AbstractShaderTranslator::PrepareMotionKeys(Int32 keyCount) {
  if (!IsGraphNode()) return;
  // The current renderer node is handed over on each call, before the exporter prepares its keys,
  // so a recreated node is picked up here.
  _graphExporter->SetNode(GetNode());
  _graphExporter->PrepareMotionKeys(keyCount);
}

void AbstractShaderTranslator::Export(Int32 step) {
  if (IsGraphNode()) _graphExporter->Export(step);
}

Int32 AbstractShaderTranslator::GetProfileConversionMode() {
  RenderContext* context = GetRenderContext();
  // A graph node without a context falls through to the framework's mode.
  if (IsGraphNode() && context) return context->GetColorManager().GetHostOcioFlag();
  return AbstractTranslator::GetProfileConversionMode();
}

void AbstractShaderTranslator::RebindGraphNode(BaseMaterial* material) {
  if (!IsGraphNode() || _graphExporter->GetNodePath().IsEmpty()) return;
  // The reading mode is taken from the old wrapper before that is replaced, so it carries over to
  // the new one.
  const auto* old = static_cast<const OstrelGraphShaderNode*>(_shaderNode.get());
  const bool effective = old ? old->GetReadEffectiveValue() : true;
  // The material has to be set before GetGraphNode is called, or the new wrapper would be built on
  // the node of the former material.
  _graphExporter->SetMaterial(material);
  _shaderNode = std::make_unique<OstrelGraphShaderNode>(_graphExporter->GetGraphNode(), effective);
}

// Resetting first means that a null element leaves no wrapper, in which case IsGraphNode answers
// false and the export helpers return early.
void AbstractShaderTranslator::WrapElement() {
  _shaderNode.reset();
  BaseList2D* element = GetElement();
  if (!element) return;
  if (element->IsInstanceOf(ID_GV_NODE))
    _shaderNode = std::make_unique<OstrelGvShaderNode>(static_cast<GvNode*>(element));
  else
    _shaderNode = std::make_unique<OstrelBaseShaderNode>(element);
}

bool AbstractShaderTranslator::IsGraphNode() const {
  return _shaderNode && _shaderNode->GetKind() == OSTREL_NODE_KIND_GRAPH;
}

bool AbstractShaderTranslator::RefreshElement() {
  const bool replaced = AbstractTranslator::RefreshElement();
  // The old wrapper was built on the former element, so it has to be rebuilt before any parameter
  // is read again.
  if (replaced) WrapElement();
  return replaced;
}

bool AbstractShaderTranslator::IsMotionBlurred() {
  const char* entry = GetNodeEntryName();
  // Converting to std::string compares the text and not the pointers; the null test before it
  // covers kinds without an entry.
  return entry && std::string(entry) == EntryNames::kGobo;
}

String AbstractShaderTranslator::GetElementPath() {
  if (IsGraphNode()) return _graphExporter->GetElementPath();
  BaseList2D* source = GetGvNode();
  if (!source) source = GetElement();
  const String name = source ? source->GetName() : String();
  // Prefix "Wood" and name "Noise" give "Wood|Noise"; without a prefix the result is "Noise".
  if (_hasNamePrefix && !_namePrefix.IsEmpty()) return _namePrefix + String("|") + name;
  return name;
}

void AbstractShaderTranslator::SetNamePrefix(const std::string& prefix) {
  // In graph form the exporter keeps the prefix, because GetElementPath takes the whole path from
  // there.
  if (IsGraphNode()) return _graphExporter->SetNamePrefix(prefix);
  _hasNamePrefix = !prefix.empty();
  _namePrefix = _hasNamePrefix ? String(prefix.c_str()) : String();
}

// Works from the given node and not from this translator's own; a null node gets the profile
// conversion mode.
Int32 AbstractShaderTranslator::GetColorMode(const OstrelShaderNode* node, OstrelColorManager& colorManager) {
  if (node && node->GetKind() == OSTREL_NODE_KIND_GRAPH) return colorManager.GetHostOcioFlag();
  return colorManager.GetProfileConversionMode();
}

void AbstractShaderTranslator::SetGraphNodeChanged(bool changed) {
  if (IsGraphNode()) _graphExporter->SetChanged(changed);
}

void AbstractShaderTranslator::ExportBoolValue(const OstrelShaderParam& param, OtNode* node, OtString input) {
  if (!_shaderNode || !node) return;
  OxNodeSetBool(node, input, _shaderNode->GetBool(param));
}

void AbstractShaderTranslator::ExportIntValue(const OstrelShaderParam& param, OtNode* node, OtString input) {
  if (!_shaderNode || !node) return;
  OxNodeSetInt(node, input, _shaderNode->GetInt32(param));
}

void AbstractShaderTranslator::ExportFloatInput(const OstrelShaderParam& param, OtNode* node, OtString input) {
  if (!_shaderNode || !node) return;
  // The constant is written even when a shader is connected, so the input has a current value once
  // LinkInput finds no source and unlinks it.
  OxNodeSetFlt(node, input, static_cast<float>(_shaderNode->GetFloat(param)));
  LinkInput(param, node, input);
}

void AbstractShaderTranslator::ExportColorInput(const OstrelShaderParam& param, OtNode* node, OtString input,
                                                Int32 valueType, OtNode* adapter) {
  if (!_shaderNode || !node) return;
  Vector color;
  // A float of 0.5 becomes the colour (0.5, 0.5, 0.5).
  if (valueType == 4) {
    const Float value = _shaderNode->GetFloat(param);
    color = Vector(value, value, value);
  } else {
    color = _shaderNode->GetColor(param);
  }
  OxNodeSetRGB(node, input, static_cast<float>(color.x), static_cast<float>(color.y), static_cast<float>(color.z));
  if (!adapter) {
    LinkInput(param, node, input);
    return;
  }
  // Builds the chain from upstream shader to adapter to node. The second link is made whether or
  // not the first found a source, so the adapter drives the node's input in both cases.
  LinkInput(param, adapter, InputName());
  OxNodeLink(adapter, input, node);
}

// Follows the same steps as ExportColorInput but reads a vector and writes a vector parameter; a
// change to the adapter handling belongs in both.
void AbstractShaderTranslator::ExportVectorInput(const OstrelShaderParam& param, OtNode* node, OtString input,
                                                 Int32 valueType, OtNode* adapter) {
  if (!_shaderNode || !node) return;
  Vector value;
  if (valueType == 4) {
    const Float f = _shaderNode->GetFloat(param);
    value = Vector(f, f, f);
  } else {
    value = _shaderNode->GetVector(param);
  }
  OxNodeSetVec(node, input, static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z));
  if (!adapter) {
    LinkInput(param, node, input);
    return;
  }
  LinkInput(param, adapter, InputName());
  OxNodeLink(adapter, input, node);
}

void AbstractShaderTranslator::LinkInput(const OstrelShaderParam& param, OtNode* node, OtString input) {
  if (!node) return;
  OtNode* source = nullptr;
  std::string output;
  GetInputSource(param, source, output);
  // Unlinking matters on a repeated export: a link made earlier would otherwise outlive a
  // connection that the user has removed.
  if (source)
    OxNodeLinkOutput(source, OtString(output.c_str()), node, input);
  else
    OxNodeUnlink(node, input);
}

// Goes from the graph-view node's input port to the upstream node, then to its host object, that
// object's translator and finally the translator's renderer node. A gap on the way ends the search
// with no source.
void AbstractShaderTranslator::GetInputSource(const OstrelShaderParam& param, OtNode*& source, std::string& output) {
  source = nullptr;
  output.clear();
  // Graph nodes look the parameter up by name, graph-view nodes by numeric ID, so a parameter used
  // in both forms needs both.
  if (IsGraphNode()) return _graphExporter->GetInputSource(param.name, source, output);
  BaseList2D* gvElement = GetGvNode();
  // A host shader that is not wrapped in a graph-view node has no ports and therefore no source.
  if (!gvElement || !gvElement->IsInstanceOf(ID_GV_NODE)) return;
  GvNode* sourceNode = nullptr;
  GvPort* sourcePort = nullptr;
  OstrelShaderNetwork::GetGvInputSource(static_cast<GvNode*>(gvElement), param.id, sourceNode, sourcePort);
  if (!sourceNode) return;
  BaseList2D* object = OstrelShaderNetwork::GetGvNodeObject(sourceNode);
  RenderContext* context = GetRenderContext();
  AbstractTranslator* sourceTranslator = object && context ? context->FindTranslator(object) : nullptr;
  if (!sourceTranslator) return;
  source = sourceTranslator->GetNode();
  // With a node but no port the output name stays empty, which links the whole output.
  if (!source || !sourcePort) return;
  TranslatorUtil* util = sourceTranslator->GetTranslatorUtil();
  const char* entry = sourceTranslator->GetNodeEntryName();
  // Port ids below 10 name the whole output or a component, others an entry output.
  if (util && entry) output = util->GetOutputParameterName(entry, sourcePort->GetMainID(), true);
}

// Looks at the port alone, without asking for an upstream translator, so it can answer true where
// GetInputSource finds no renderer node.
bool AbstractShaderTranslator::IsInputConnected(const OstrelShaderParam& param) {
  if (IsGraphNode()) return _graphExporter->HasConnectedInput(param.name);
  BaseList2D* gvElement = GetGvNode();
  if (!gvElement || !gvElement->IsInstanceOf(ID_GV_NODE)) return false;
  GvPort* port = static_cast<GvNode*>(gvElement)->GetInPortFirstMainID(param.id);
  return port && port->IsIncomingConnected();
}
