/*
 * Exports a material made from a graph of GvNodes by linking the renderer nodes of its shaders,
 * and presents the node behind the shader root port as its own. Init reads the graph into a
 * snapshot and gathers the shader translators, ComputeDirtyFlags folds their dirty state into the
 * material's, and Export applies the difference between that snapshot and the one last linked. Two
 * flags widen that difference: a replaced material has its links undone and made again, and a
 * shader with changed outputs gets its outgoing links renewed. BuildShaderNetwork clears both
 * flags once the links are made.
 */
#include "plugin/translators/materials/OstrelShaderNetworkMaterialTranslator.h"

#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/GvNodeIds.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/shaders/AbstractShaderTranslator.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/registry/C4DOxShaders.h"

namespace {

// Classification bits of renderer shaders.
// A shader translator's dirty bit for a change that touches its outputs.
constexpr Int32 kDirtyOutputs = 0x4;

void AddDirtyBits(AbstractTranslator* translator, Int32 bits) {
  const Int32 flags = translator->GetDirtyFlags();
  // Negative flags count as no bits set, because OR-ing into them would lose the new bit: -1 | 4
  // is still -1, while the clamped form gives 4.
  translator->SetDirtyFlags((flags < 0 ? 0 : flags) | bits);
}

// The input parameter of the destination translator's node entry behind a port id.
std::string InputName(AbstractTranslator* destination, Int32 portId) {
  TranslatorUtil* util = destination->GetTranslatorUtil();
  const char* entry = destination->GetNodeEntryName();
  // The last argument picks the side of the entry, false for inputs and true for outputs. An empty
  // result means the port has no known parameter, and callers then leave the link alone.
  return util && entry && *entry ? util->GetOutputParameterName(entry, portId, false) : std::string();
}

// The output (or component) of the source translator's node entry behind a port id.
std::string OutputName(AbstractTranslator* source, Int32 portId) {
  // A null source is accepted here, unlike in InputName, since the relinking loop passes its
  // lookup result on unchecked.
  if (!source) return {};
  TranslatorUtil* util = source->GetTranslatorUtil();
  const char* entry = source->GetNodeEntryName();
  return util ? util->GetOutputParameterName(entry ? entry : "", portId, true) : std::string();
}

// Declares (once) and sets a constant string user parameter naming the material.
void SetLabel(OtNode* node, const OtString& label, const OtString& value) {
  if (!node) return;
  // The parameter may still be there from an earlier export, so it is declared only if the lookup
  // fails; the value is set each time, so a renamed material updates its label.
  if (!OxNodeLookUpUserParameter(node, label)) OxNodeDeclare(node, label, "constant STRING");
  OxNodeSetStr(node, label, value);
}

}  // namespace

OstrelShaderNetworkMaterialTranslator::OstrelShaderNetworkMaterialTranslator(BaseList2D* material,
                                                                             RenderContext* context)
    : AbstractMaterialTranslator("OstrelShaderNetworkMaterialTranslator", material, context) {
  if (context) context->CountMaterial(false);
}

void OstrelShaderNetworkMaterialTranslator::ReadNetwork() {
  // Cleared first, so a material without an element or node master ends with an empty network and
  // not with the nodes of an earlier read.
  _currentNetwork.Clear();
  if (GvNodeMaster* master = GetElement() ? OstrelShaderNetwork::GetNodeMaster(GetElement()) : nullptr)
    _currentNetwork.Read(master);
}

void OstrelShaderNetworkMaterialTranslator::Init() {
  if (!GetElement()) return;
  // The names are made on the first Init and kept afterwards, even if the material is renamed. The
  // short name drops the first character, so DefaultNodeName must return at least one.
  if (_nodeName.empty()) {
    _nodeName = DefaultNodeName();
    _shortName = _nodeName.substr(1);
  }
  ReadNetwork();
  // Init can run again, so the list is rebuilt from the fresh snapshot. Nodes without a translator
  // are skipped, which means positions here need not match those in _currentNetwork.nodes.
  _shaderTranslators.clear();
  for (GvNode* node : _currentNetwork.nodes) {
    AbstractTranslator* translator = AcquireLinkedTranslator(OstrelShaderNetwork::GetGvNodeObject(node), false);
    if (!translator) continue;
    // Shader nodes are named "<material>|<node>".
    if (translator->IsA("AbstractOstrelShaderTranslator") || translator->IsA("AbstractShaderTranslator"))
      static_cast<AbstractShaderTranslator*>(translator)->SetNamePrefix(_shortName);
    // Translators of other types are kept too: they get no name prefix, but their dirty state
    // still counts in ComputeDirtyFlags.
    _shaderTranslators.push_back(translator);
  }
  AbstractMaterialTranslator::Init();
}

void OstrelShaderNetworkMaterialTranslator::FindRootShader() {
  RenderContext* context = GetRenderContext();
  BaseList2D* source = _currentNetwork.GetResolvedRootInput(OSTREL_ROOT_PORT_DISPLACEMENT);
  _rootShaderTranslator = context && source ? context->FindTranslator(source) : nullptr;
  if (!_rootShaderTranslator) return;
  // A plain texture is accepted as displacement as well. Anything else is reported and dropped,
  // leaving the material without a root shader.
  if (_rootShaderTranslator->HasShaderClassification(SHADER_CLASS_DISPLACEMENT) ||
      _rootShaderTranslator->HasShaderClassification(SHADER_CLASS_TEXTURE))
    return;
  const std::string name = TruncateUtf8(GetElement()->GetName().GetUtf8(), 127);
  RendererLogWarning("%s is not a valid displacement shader", name.c_str());
  _rootShaderTranslator = nullptr;
}

bool OstrelShaderNetworkMaterialTranslator::RefreshElement() {
  // The base class goes first because ReadNetwork works on GetElement(), which has to be the new
  // material by then. The flag set below makes the next Export undo the old links.
  const bool replaced = AbstractMaterialTranslator::RefreshElement();
  if (replaced) {
    ReadNetwork();
    _networkChanged = true;
  }
  return replaced;
}

bool OstrelShaderNetworkMaterialTranslator::HasShaderClassification(Int32 bits) {
  if (!GetElement()) return false;
  // Every class other than displacement, volume included, is asked of the shader port.
  const Int32 port = bits == SHADER_CLASS_DISPLACEMENT ? OSTREL_ROOT_PORT_DISPLACEMENT : OSTREL_ROOT_PORT_SHADER;
  const Int32 flags = OstrelShaderNetwork::GetGvRootShaderFlags(_currentNetwork.master, port, 0);
  // Flags of 0, also the default passed above, count as a match, so a root shader of unknown class
  // is not ruled out. A generic shader matches any class asked for.
  return flags == 0 || (flags & (bits | SHADER_CLASS_GENERIC)) != 0;
}

OtNode* OstrelShaderNetworkMaterialTranslator::GetNode() const {
  RenderContext* context = GetRenderContext();
  // Looked up anew on each call and not cached, so the result follows the current snapshot; it is
  // null while the port is unconnected or its shader has no translator.
  BaseList2D* source = _currentNetwork.GetResolvedRootInput(OSTREL_ROOT_PORT_SHADER);
  AbstractTranslator* translator = context && source ? context->FindTranslator(source) : nullptr;
  return translator ? translator->GetNode() : nullptr;
}

void OstrelShaderNetworkMaterialTranslator::ComputeDirtyFlags() {
  AbstractMaterialTranslator::ComputeDirtyFlags();
  for (AbstractTranslator* shader : _shaderTranslators) {
    if (!shader) continue;
    if (shader->NeedsRebuild()) {
      // A shader awaiting a rebuild marks only the material's data as dirty; its output bit is not
      // looked at.
      AddDirtyBits(this, kDirtyData);
      continue;
    }
    if (!shader->IsDirty()) continue;
    AddDirtyBits(this, kDirtyData);
    if (!shader->IsDirtyFor(kDirtyOutputs)) continue;
    // Stays set until BuildShaderNetwork has run, so the request survives further calls of this
    // method.
    _relinkOutputs = true;
    BaseList2D* element = shader->GetElement();
    if (!element) continue;
    // A changed shader on a root port changes what the material presents.
    for (const OstrelGvConnection& root : _previousNetwork.rootConnections)
      if (OstrelShaderNetwork::GetGvNodeObject(root.source) == element) AddDirtyBits(this, kDirtyOutputs);
  }
}

void OstrelShaderNetworkMaterialTranslator::BuildShaderNetwork(OstrelGvShaderNetwork& current,
                                                               OstrelGvShaderNetwork& previous) {
  RenderContext* context = GetRenderContext();
  // Returning here leaves the previous snapshot and both flags as they are, so the pending changes
  // are still found by the next call.
  if (!context) return;
  const auto translatorOf = [&](BaseList2D* element) { return element ? context->FindTranslator(element) : nullptr; };
  std::vector<OstrelGvConnection> added, removed;
  current.DiffConnections(previous, added, removed);

  // Removals must come before additions. If an input moves from shader A to shader B, the diff
  // holds a removal and an addition for the same input; in the other order the removal would wipe
  // the new link to B.
  for (const OstrelGvConnection& connection : removed) {
    AbstractTranslator* destination = translatorOf(connection.resolvedDestination);
    if (!destination || destination->NeedsRebuild()) continue;
    const std::string input = InputName(destination, connection.destinationPortId);
    if (!input.empty()) destination->LinkTranslatorOutput(nullptr, "", input.c_str());
  }
  for (const OstrelGvConnection& connection : added) {
    AbstractTranslator* source = translatorOf(connection.resolvedSource);
    if (!source) continue;
    const std::string output = OutputName(source, connection.sourcePortId);
    AbstractTranslator* destination = translatorOf(connection.resolvedDestination);
    if (!destination) continue;
    const std::string input = InputName(destination, connection.destinationPortId);
    // Only an empty input name stops the link; an empty output name is passed on as it is.
    if (!input.empty()) destination->LinkTranslatorOutput(source, output.c_str(), input.c_str());
  }
  // Connections that did not change are absent from the diff, yet their output may have. This pass
  // renews the outgoing links of each shader whose update flags carry the output bit.
  if (_relinkOutputs) {
    for (GvNode* node : current.nodes) {
      AbstractTranslator* shader = translatorOf(OstrelShaderNetwork::GetGvNodeObject(node));
      if (!shader || !(shader->GetUpdateFlags() & kDirtyOutputs)) continue;
      std::vector<OstrelGvConnection> outputs;
      current.GetOutputConnections(node, outputs);
      for (const OstrelGvConnection& connection : outputs) {
        AbstractTranslator* destination = translatorOf(connection.resolvedDestination);
        if (!destination) continue;
        const std::string input = InputName(destination, connection.destinationPortId);
        if (input.empty()) continue;
        // The input is emptied before it is linked again; swapping the two calls would leave it
        // unconnected.
        destination->LinkTranslatorOutput(nullptr, "", input.c_str());
        const std::string output = OutputName(translatorOf(connection.resolvedSource), connection.sourcePortId);
        destination->LinkTranslatorOutput(shader, output.c_str(), input.c_str());
      }
    }
  }
  // From here on the current state counts as linked, so a second call with an unchanged graph
  // finds no added or removed connections.
  previous.nodes = current.nodes;
  previous.connections = current.connections;
  previous.rootConnections = current.rootConnections;
  _networkChanged = false;
  _relinkOutputs = false;
}

void OstrelShaderNetworkMaterialTranslator::Export(Int32 step) {
  (void)step;
  // The step is ignored and linking runs on each call; after the first one the diff is empty
  // unless the graph was read again.
  const uint64_t started = OxProfileCounter();
  RenderContext* context = GetRenderContext();
  if (GetElement() && context) {
    if (_networkChanged) {
      // The material was replaced: every recorded link into its shaders is undone and the
      // whole network linked again.
      TranslationGraph* graph = GetGraph();
      for (GvNode* node : _currentNetwork.nodes) {
        AbstractTranslator* shader = context->FindTranslator(node);
        OtNode* target = shader ? shader->GetNode() : nullptr;
        if (!target || !graph) continue;
        struct Record {
          std::string output, input;
        };
        // The names are copied before anything is unlinked, because unlinking may change the
        // connection list being walked and invalidate its entries.
        std::vector<Record> records;
        for (const NodeConnection* connection : graph->ConnectionsInto(target))
          if (connection) records.push_back({connection->output, connection->input});
        for (const Record& record : records) shader->LinkTranslatorOutput(nullptr, record.output.c_str(), record.input.c_str());
      }
      // Against an empty previous snapshot each current connection counts as added and none as
      // removed, which links the whole network.
      _previousNetwork.Clear();
    }
    BuildShaderNetwork(_currentNetwork, _previousNetwork);
    // Labels come after linking and are written only when the context's export flag is set.
    if (context->GetExportFlag()) LabelNodes();
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started)
    OxProfileUpdate(started, ended, "virtual void OstrelShaderNetworkMaterialTranslator::Export(int)", nullptr);
}

void OstrelShaderNetworkMaterialTranslator::LabelNodes() {
  static const OtString kSurface(ParamNames::kMaterialSurface), kVolume(ParamNames::kMaterialVolume),
      kDisplacement("material_displacement"), kParent("parent_material");
  RenderContext* context = GetRenderContext();
  const OtString name = C4DStringToOtString(GetElement()->GetName());
  const auto nodeOf = [&](BaseList2D* element) -> OtNode* {
    AbstractTranslator* translator = element ? context->FindTranslator(element) : nullptr;
    return translator ? translator->GetNode() : nullptr;
  };
  BaseList2D* surface = _currentNetwork.GetResolvedRootInput(OSTREL_ROOT_PORT_SHADER);
  BaseList2D* displacement = _currentNetwork.GetResolvedRootInput(OSTREL_ROOT_PORT_DISPLACEMENT);
  const Int32 surfaceFlags = OstrelShaderNetwork::GetGvRootShaderFlags(_currentNetwork.master, OSTREL_ROOT_PORT_SHADER, 0);
  // The shader port serves both surfaces and volumes, so the class flags of its shader decide
  // which label the node gets.
  SetLabel(nodeOf(surface), (surfaceFlags & SHADER_CLASS_VOLUME) ? kVolume : kSurface, name);
  SetLabel(nodeOf(displacement), kDisplacement, name);
  std::vector<GvNode*> ends;
  _currentNetwork.GetEndNodes(ends);
  for (GvNode* end : ends) {
    BaseList2D* resolved = OstrelShaderNetwork::ResolveGvReference(end);
    // Shaders on the two root ports already carry their own label; the remaining end nodes get the
    // parent label.
    if (!resolved || resolved == surface || resolved == displacement) continue;
    SetLabel(nodeOf(resolved), kParent, name);
  }
}

void OstrelShaderNetworkMaterialTranslator::FillMaterialInfo(void* info) {
  // The cast is unchecked, so callers must pass a MaterialInfoRecord or null. An unknown mask mode
  // leaves the record as it came in.
  auto* record = static_cast<MaterialInfoRecord*>(info);
  BaseList2D* material = GetElement();
  if (!record || !material) return;
  const BaseContainer* data = material->GetDataInstance();
  RenderContext* context = GetRenderContext();
  // The document is needed to resolve the links below; the render's own document takes precedence
  // over the one holding the material.
  BaseDocument* doc = context ? context->GetDocument() : material->GetDocument();
  switch (data->GetInt32(SHADER_NETWORK_MASK_MODE)) {
    case 1: {
      record->element = data->GetLink(SHADER_NETWORK_MASK_SHADER, doc);
      record->useAlpha = false;
      BaseList2D* shader = record->element;
      // Alpha is used only if the linked shader is a bitmap, the option is on, a file name is set
      // and that file has an alpha channel; otherwise it stays false.
      if (shader && shader->GetType() == Xbitmap && data->GetBool(SHADER_NETWORK_MASK_IMAGE_ALPHA)) {
        const Filename file = shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME);
        if (!file.GetString().IsEmpty())
          record->useAlpha = TextureHasAlphaChannel(ResolveFilename(file).GetString().GetUtf8());
      }
      break;
    }
    case 2: {
      const Int32 wanted = data->GetInt32(SHADER_NETWORK_MASK_NODE_ID);
      std::vector<GvNode*> nodes;
      OstrelShaderNetwork::GetGvNodes(material, nodes);
      for (GvNode* node : nodes) {
        // The first node with the wanted id wins. Without a match the record is left untouched,
        // whereas the two link modes write their element even when the link is empty.
        if (GetGvNodeId(node) != wanted) continue;
        record->element = OstrelShaderNetwork::GetGvNodeObject(node);
        record->useAlpha = data->GetBool(SHADER_NETWORK_MASK_NODE_ALPHA);
        break;
      }
      break;
    }
    case 3:
      record->element = data->GetLink(SHADER_NETWORK_MASK_ELEMENT, doc);
      record->useAlpha = false;
      break;
    default: break;
  }
}
