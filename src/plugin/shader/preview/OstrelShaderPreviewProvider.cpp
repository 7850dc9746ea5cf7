// The swatch provider's record, the set of live records and Initialize.
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"

#include <mutex>
#include <unordered_set>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_substance.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/preview/ViewportValueReaders.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/text/PreviewSceneNames.h"

namespace {

// Entry in the copied material's container under which SetPreviewStartPath stores the path of the
// node to start from; for the whole material that path is empty.
constexpr Int32 kStartPathEntry = 77777770;
// Entry in a copied Substance asset's container that links back to the asset it was cloned from.
constexpr Int32 kSubstanceSourceEntry = 999999;
const char* const kDefaultScene = "Ostrel Sphere";

// Holds raw pointers that the set does not own. The constructor enters a record and the destructor
// removes it; the functions below take the lock for their access.
struct ProviderSet {
  std::mutex lock;
  std::unordered_set<OstrelShaderPreviewProvider*> records;
};
ProviderSet& TheSet() {
  static ProviderSet set;
  return set;
}

// A plain scene name: one that names a file of the preview folder and nothing beyond it.
bool IsPlainSceneName(const String& name) {
  const std::string text = name.GetUtf8();
  return !text.empty() && text.find('/') == std::string::npos && text.find('\\') == std::string::npos &&
         text.find("..") == std::string::npos;
}

maxon::Error InitializeFailed(const maxon::Error& error) {
  LogErrorResult(error, "Failed to initialize preview image");
  return error;
}

// Null for a missing key as well as for a value of another type, so a caller picks one default for
// both cases.
template <class T>
const T* Typed(const maxon::DataDictionary& request, const maxon::Id& key) {
  const maxon::Data* value = request.Find(key);
  return value ? value->GetTypedPtr<T>() : nullptr;
}

}  // namespace

// ---- set of live records

void ShaderPreviewProviderSet::Insert(OstrelShaderPreviewProvider* provider) {
  std::lock_guard lock(TheSet().lock);
  TheSet().records.insert(provider);
}

void ShaderPreviewProviderSet::Erase(OstrelShaderPreviewProvider* provider) {
  std::lock_guard lock(TheSet().lock);
  TheSet().records.erase(provider);
}

bool ShaderPreviewProviderSet::Contains(const OstrelShaderPreviewProvider* provider) {
  std::lock_guard lock(TheSet().lock);
  // The pointer is compared, not dereferenced, so a provider that is already gone may be asked
  // about; the const_cast merely matches the key type. The answer can be outdated once the lock is
  // released.
  return TheSet().records.count(const_cast<OstrelShaderPreviewProvider*>(provider)) > 0;
}

void ShaderPreviewProviderSet::ReleaseAll() {
  std::unordered_set<OstrelShaderPreviewProvider*> records;
  {
    // Takes the records out under the lock and releases them after it: std::mutex is not
    // recursive, so a release that came back to Insert or Erase would otherwise deadlock. The
    // destructor's later Erase then simply finds nothing.
    std::lock_guard lock(TheSet().lock);
    records.swap(TheSet().records);
  }
  // At the end of the host's activity, on the main thread: no provider job runs any more.
  for (OstrelShaderPreviewProvider* provider : records) provider->ReleasePreviewMaterial();
}

// ---- record

OstrelShaderPreviewProvider::OstrelShaderPreviewProvider() { ShaderPreviewProviderSet::Insert(this); }

OstrelShaderPreviewProvider::~OstrelShaderPreviewProvider() {
  // A render begun for an iteration that never came is finished here, so that the preview
  // document (holding the material) goes with it.
  if (_sceneReady || _previewDocument) FinishRender();
  ReleasePreviewMaterial();
  ShaderPreviewProviderSet::Erase(this);
}

// Frees what this record owns and may be called repeatedly: the exchange empties the list and the
// flag is cleared, so a second call does nothing. The extra objects go even when the flag is not
// set.
void OstrelShaderPreviewProvider::ReleasePreviewMaterial() {
  // Copies of referenced materials and assets are the record's until a preview document takes them.
  for (BaseList2D* extra : std::exchange(_extraObjects, {})) BaseList2D::Free(extra);
  if (!_holdsPreviewMaterial) return;
  // A preview document that holds the material takes it along when it goes; freeing it here as
  // well would free it twice.
  if (_previewMaterial && !_previewDocument) BaseMaterial::Free(_previewMaterial);
  _previewMaterial = nullptr;
  _holdsPreviewMaterial = false;
}

void OstrelShaderPreviewProvider::ReleaseAndUnregister() {
  ReleasePreviewMaterial();
  ShaderPreviewProviderSet::Erase(this);
}

maxon::Result<void> OstrelShaderPreviewProvider::Initialize(maxon::DataDictionary& request, const maxon::Data&) {
  // Order matters: a pending render is finished first, then the old copies are freed while
  // _previewMaterial and _previewDocument still tell who owns them. Clearing the pointers earlier
  // would leak the material.
  if (_sceneReady || _previewDocument) FinishRender();
  ReleasePreviewMaterial();
  _pixels.reset();
  _previewDocument = nullptr;
  _previewMaterial = nullptr;
  _sceneReady = false;
  _flipRows = false;
  _keepAlpha = true;
  _iteration = -1;
  _classification = 2;
  _previewKind = 1;
  _sceneName = String();
  _extraObjects.clear();
  // Set before anything is copied, so that a copy made by an InitializeFrom that fails halfway is
  // still freed by the next ReleasePreviewMaterial.
  _holdsPreviewMaterial = true;
  _previewScale = 1.0;
  maxon::Result<void> done = InitializeFrom(request);
  if (!done) return InitializeFailed(done.GetError());
  return maxon::OK;
}

// Reads the request, locates the node to preview and prepares a separate copy of its material. OK
// does not mean there is something to render: for an unusable subject or a switched-off preview it
// returns OK with _previewMaterial still null.
maxon::Result<void> OstrelShaderPreviewProvider::InitializeFrom(const maxon::DataDictionary& request) {
  const maxon::Data* sceneType = request.Find(maxon::PREVIEWIMAGEREQUEST_SCENETYPE);
  const maxon::Result<UInt32> type = sceneType ? maxon::UInt32FromData(*sceneType) : maxon::Result<UInt32>(maxon::Error());
  _sceneType = type ? type.GetValue() : maxon::MatPreviewSphere;
  const maxon::Data* size = request.Find(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE);
  const maxon::Result<maxon::IntVector2> imageSize = size ? maxon::IntVector2FromData(*size) : maxon::Result<maxon::IntVector2>(maxon::Error());
  _imageSize = imageSize ? imageSize.GetValue() : maxon::IntVector2{};
  const bool* flip = Typed<bool>(request, maxon::PREVIEWIMAGEREQUEST_FLIPVERTICALLY);
  // Stored negated: a request for true gives false, and a missing entry gives true.
  _flipRows = flip ? !*flip : true;
  const Int64* threshold = Typed<Int64>(request, maxon::PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD);
  // A threshold of 0 turns progression off; a missing one leaves it on.
  _progressive = threshold ? *threshold != 0 : true;
  const bool* viewport = Typed<bool>(request, NodeSpaceIds::PREVIEW_REQUEST_VIEWPORT);
  _viewportRequest = viewport && *viewport;

  const maxon::Data* subjectData = request.Find(maxon::PREVIEWIMAGEREQUEST_SUBJECT);
  const maxon::Result<maxon::GraphNode> subject =
      subjectData ? maxon::GraphNodeFromData(*subjectData) : maxon::Result<maxon::GraphNode>(maxon::GraphNode());
  if (!subject || !subject.GetValue().IsValid()) return maxon::OK;
  const maxon::GraphModelRef graph = subject.GetValue().GetGraph();
  BaseList2D* owner = maxon::GetGraphOwner(graph);
  // The owner's type has to be established before the static_cast below. Graphs of other node
  // spaces are left alone without an error.
  if (!owner || !owner->IsInstanceOf(Mbase) || !(maxon::GetGraphNodeSpace(graph) == NodeSpaceIds::NODESPACE)) return maxon::OK;
  _sourceMaterial = static_cast<BaseMaterial*>(owner);

  // The previewed node: a port stands for its node; the root for the whole material.
  maxon::GraphNode node = subject.GetValue();
  if (node.GetKind() != maxon::NODE_KIND::NODE) {
    maxon::Result<maxon::GraphNode> holder = node.GetAncestor(maxon::NODE_KIND::NODE);
    if (!holder) return holder.GetError();
    node = holder.GetValue();
  }
  // The root stands for the whole material and is replaced by the end node, whose asset id is then
  // tested for materialSubject.
  if (node.IsSame(graph.GetRoot())) node = FindGraphNode(OstrelShaderNetwork::FindGraphEndNode(graph), graph);
  _nodePath = node.GetPath();
  maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
  if (!asset) return asset.GetError();
  const auto* assetId = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>();
  // The version is dropped, so the comparisons with MATERIAL and SHADER_TOON hold for different
  // versions of an asset.
  _nodeAssetId = assetId ? assetId->id : maxon::Id();
  const bool materialSubject = _nodeAssetId == NodeSpaceIds::MATERIAL;
  const maxon::GraphNode endNode = materialSubject ? node : OstrelShaderNetwork::GetGraphEndNode(graph);

  // Asked before the clone, so a switched-off preview does not cost a copy of the material.
  maxon::Result<bool> render = ShouldRenderPreview(node, endNode);
  if (!render) return render.GetError();
  if (!render.GetValue()) return maxon::OK;

  _previewMaterial = static_cast<BaseMaterial*>(_sourceMaterial->GetClone(COPYFLAGS_NONE, nullptr));
  if (!_previewMaterial) return maxon::Error(maxon::String("OutOfMemoryError: the material could not be copied. "));
  maxon::Result<maxon::GraphModelRef> copyGraph = _previewMaterial->GetGraph(NodeSpaceIds::NODESPACE);
  if (!copyGraph) return copyGraph.GetError();
  // Starts empty; CloneReferencedMaterials enters the previewed material and its copy first. A
  // failure there is logged, and the preview goes on with the links made so far.
  MaterialClones clones;
  if (maxon::Result<void> cloned = CloneReferencedMaterials(_sourceMaterial, _previewMaterial, clones); !cloned)
    LogErrorResult(cloned.GetError(), "Failed to clone referenced nodes when rendering material preview of material %s",
                   _previewMaterial->GetName().GetUtf8().c_str());
  SetPreviewStartPath(materialSubject ? maxon::NodePath() : _nodePath);

  OstrelGraphShaderNetwork snapshot;
  if (maxon::Error read = snapshot.Read(_previewMaterial, OstrelGraphShaderNetwork::READ_ALL, true, false, false);
      read.IsError())
    return read;
  // For the whole material the shader is whatever feeds the shader root; for a node it is the node
  // itself. _nodePath was taken from the source graph and is used here to address the same node in
  // the copy.
  const maxon::NodePath shaderPath = materialSubject ? snapshot.GetShaderRootConnection().sourceNode : _nodePath;
  Int32 typeId = ParamIdOfPortId(shaderPath.ToString());
  maxon::GraphNode shader = copyGraph.GetValue().GetNode(shaderPath);
  // An empty path names no shader, so the result of the lookup above must not count as one.
  if (shaderPath.GetCount() == 0) shader = maxon::GraphNode();
  const maxon::Id shaderPort = materialSubject ? snapshot.GetShaderRootConnection().sourcePort : NodeSpaceIds::OUTPUT;
  // A reference takes the type of the shader it resolves to, so that ChoosePreviewScene picks the
  // scene of the target. Without a target it keeps its own type.
  if (typeId == EntryIds::kReference && shader.IsValid()) {
    const OstrelGraphShaderNode reference(shader);
    maxon::Result<OstrelShaderPort> resolved = OstrelShaderNetwork::ResolveReferenceShader(&reference, NodeSpaceIds::SHADER);
    if (!resolved) return resolved.GetError();
    if (resolved.GetValue().node) typeId = resolved.GetValue().node->GetTypeId();
  }
  maxon::DataType outputType;
  if (shader.IsValid()) {
    // Tests the path again instead of typeId, which may already hold the type of the referenced
    // shader.
    if (ParamIdOfPortId(shaderPath.ToString()) == EntryIds::kReference) {
      const OstrelGraphShaderNode reference(shader);
      maxon::Result<maxon::DataType> referenced = OstrelShaderNetwork::GetReferencedOutputType(&reference, NodeSpaceIds::SHADER);
      if (!referenced) return referenced.GetError();
      outputType = referenced.GetValue();
    } else if (const maxon::GraphNode out = GetNodeOutputPort(shader); out.IsValid()) {
      maxon::Result<maxon::Data> fixed = out.GetValue(maxon::graph_attributes::FIXED_TYPE);
      if (!fixed) return fixed.GetError();
      if (const maxon::Id* id = fixed.GetValue().GetTypedPtr<maxon::Id>()) outputType = maxon::DataType(*id);
    }
  }

  // A vector output is rendered as a colour through a converter on the copy.
  if (outputType == maxon::GetDataType<Vector>()) {
    // Changes the copy's graph, not the source: the converter takes the place of what fed the end
    // node's shader input, is itself fed by the shader, and replaces the start path set above.
    OstrelGraphTransaction edit(copyGraph.GetValue());
    const maxon::GraphNode converter =
        OstrelShaderNetwork::CreateGraphShaderNode(copyGraph.GetValue(), kOstrelShaderNodeId, EntryIds::kVectorToRgb);
    const maxon::GraphNode copyEnd = OstrelShaderNetwork::GetGraphEndNode(copyGraph.GetValue());
    if (converter.IsValid() && copyEnd.IsValid()) {
      OstrelShaderNetwork::RemoveGraphInputConnection(copyEnd, "shader");
      OstrelShaderNetwork::ConnectGraphPorts(shader, GetNodeOutputPort(shader).GetId().GetCString(), converter, "input");
      OstrelShaderNetwork::ConnectGraphPorts(converter, "output", copyEnd, "shader");
      SetPreviewStartPath(converter.GetPath());
    }
  }
  (void)shaderPort;

  // Has to run before ChoosePreviewScene, which reads _classification. The search starts at the
  // shader's own path, not at the converter.
  _classification = snapshot.FindUpstreamShaderFlags(shaderPath, NodeSpaceIds::SHADER, 0);
  ChoosePreviewScene(typeId, outputType, materialSubject);
  if (_nodeAssetId == NodeSpaceIds::SHADER_TOON || _classification == SHADER_CLASS_ATMOSPHERE) _keepAlpha = false;
  // Depends on the kind chosen just above. A texture preview keeps the scale of 1.0 from
  // Initialize.
  if (_previewKind == SHADER_PREVIEW_TEXTURE) _progressive = false;
  else _previewScale = ReadPreviewScale(node, endNode);
  return maxon::OK;
}

// Settles the kind first and then the scene. A viewport request overrides both; otherwise the
// registered shader info goes ahead of the classification, and that ahead of the output type. If
// none applies, the kind stays as Initialize set it.
void OstrelShaderPreviewProvider::ChoosePreviewScene(Int32 typeId, const maxon::DataType& outputType, bool materialSubject) {
  if (_viewportRequest) {
    _previewKind = SHADER_PREVIEW_TEXTURE;
    _sceneName = String(kTexturePreviewScene);
  } else {
    C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
    const auto* info = shaders ? static_cast<const C4DOxShaderInfo*>(shaders->Find(typeId)) : nullptr;
    if (info && info->previewType != SHADER_PREVIEW_NONE) _previewKind = info->previewType;
    else if (_classification & SHADER_CLASS_LIGHT_FILTER) _previewKind = SHADER_PREVIEW_SURFACE;
    else if (outputType.IsValid() && !(outputType.GetId() == NodeSpaceIds::DATATYPE_CLOSURE)) _previewKind = SHADER_PREVIEW_TEXTURE;
    if (info && !info->previewScene.empty()) {
      _sceneName = String(info->previewScene);
    } else {
      switch (_previewKind) {
        case SHADER_PREVIEW_TEXTURE: _sceneName = String(kTexturePreviewScene); break;
        case SHADER_PREVIEW_HAIR: _sceneName = String("Ostrel Hair"); break;
        case SHADER_PREVIEW_VOLUME: _sceneName = String("Ostrel Volume"); break;
        default: {
          // Stays null for scene types without a case. The requested shape counts for surface
          // previews: a surface with MatPreviewTorus gets "Ostrel Torus", while an unlisted type
          // or another kind uses GetMaterialPreviewScene or GetNodeMaterialPreviewScene.
          const char* byType = nullptr;
          switch (_sceneType) {
            case maxon::MatPreviewCube:
            case maxon::MatPreviewRoundedCube: byType = "Ostrel Rounded Cube"; break;
            case maxon::MatPreviewPlane: byType = "Ostrel Plane"; break;
            case maxon::MatPreviewTorus: byType = "Ostrel Torus"; break;
            case maxon::MatPreviewSphere: byType = "Ostrel Sphere"; break;
            case maxon::MatPreviewKnot: byType = "Ostrel Knot"; break;
            case maxon::MatPreviewCloth: byType = "Ostrel Cloth"; break;
            case maxon::MatPreviewObjectAnim:
            case maxon::MatPreviewObject: byType = "Ostrel Shaderball"; break;
            default: break;
          }
          if (_previewKind == SHADER_PREVIEW_SURFACE && byType) _sceneName = String(byType);
          else _sceneName = materialSubject ? GetMaterialPreviewScene() : GetNodeMaterialPreviewScene();
        }
      }
    }
  }
  // A name that is no plain file name of the preview folder, or a scene that is not there,
  // falls back to the sphere.
  if (!IsPlainSceneName(_sceneName) || !OstrelNodeSpace::GetInstance()->LoadPreviewScene(_sceneName, false)) {
    // The name test comes first, so a name with a path in it does not reach LoadPreviewScene. The
    // result of loading the sphere is ignored, and no error leaves this method.
    _sceneName = String(kDefaultScene);
    (void)OstrelNodeSpace::GetInstance()->LoadPreviewScene(_sceneName, false);
  }
}

maxon::Result<bool> OstrelShaderPreviewProvider::ShouldRenderPreview(const maxon::GraphNode& node,
                                                                     const maxon::GraphNode& endNode) const {
  if (!node.IsValid()) return false;
  if (_viewportRequest) return true;
  auto portSwitch = [&](const maxon::Id& port) -> maxon::Result<bool> {
    const maxon::Result<maxon::Data> value = GetPortOwnOrEffectiveValue(endNode, port);
    if (!value) return value.GetError();
    // A value that is not a bool counts as off; a failed read is passed on as an error.
    const bool* on = value.GetValue().GetTypedPtr<bool>();
    return on && *on;
  };
  // The end node stands for the whole material and has a switch of its own; other nodes share
  // RENDER_SHADER_PREVIEWS. In both cases the general setting is tested first, and the port is not
  // read if that is off.
  if (node.IsSame(endNode)) {
    if (!IsMaterialPreviewEnabled()) return false;
    return portSwitch(NodeSpaceIds::RENDER_PREVIEW);
  }
  if (!GetPreferenceSwitch1402()) return false;
  // Without an end node there is no port to ask, so the preference alone decides.
  if (!endNode.IsValid()) return true;
  return portSwitch(NodeSpaceIds::RENDER_SHADER_PREVIEWS);
}

Float64 OstrelShaderPreviewProvider::ReadPreviewScale(const maxon::GraphNode& node, const maxon::GraphNode& endNode) const {
  if (!node.IsValid() || !endNode.IsValid()) return 1.0;
  const maxon::Result<maxon::Data> value = GetPortEffectiveValue(endNode, NodeSpaceIds::PREVIEW_SCALE);
  const Float64* scale = value ? value.GetValue().GetTypedPtr<Float64>() : nullptr;
  return scale ? *scale : 0.0;
}

void OstrelShaderPreviewProvider::SetPreviewStartPath(const maxon::NodePath& path) {
  if (!_previewMaterial) return;
  _previewMaterial->GetDataInstance()->SetString(kStartPathEntry, path.ToString());
}

// Walks one material for references and Substance assets and gives the copy its own clones of
// them, recursing through CloneReferencedMaterial. The same clones map has to serve the whole
// walk, or materials that refer to each other would be followed without end.
maxon::Result<void> OstrelShaderPreviewProvider::CloneReferencedMaterials(BaseMaterial* source, BaseMaterial* copy,
                                                                          MaterialClones& clones) {
  if (!source || !copy) return maxon::OK;
  // Each source material is followed once: references that come back to it link its copy.
  if (!clones.emplace(source, copy).second) return maxon::OK;
  if (IsNodeMaterial(source)) {
    maxon::Result<maxon::GraphModelRef> sourceGraph = source->GetGraph(NodeSpaceIds::NODESPACE);
    if (!sourceGraph) return sourceGraph.GetError();
    maxon::Result<maxon::GraphModelRef> copyGraph = copy->GetGraph(NodeSpaceIds::NODESPACE);
    if (!copyGraph) return copyGraph.GetError();
    OstrelGraphShaderNetwork snapshot;
    if (maxon::Error read = snapshot.Read(source, OstrelGraphShaderNetwork::READ_NODE_PATHS, false, false, false);
        read.IsError())
      return read;
    for (const maxon::NodePath& path : snapshot.nodePaths) {
      const Int32 type = ParamIdOfPortId(path.ToString());
      if (type != EntryIds::kSubstanceShader && type != EntryIds::kReference) continue;
      OstrelGraphShaderNode from(sourceGraph.GetValue().GetNode(path));
      OstrelGraphShaderNode to(copyGraph.GetValue().GetNode(path));
      if (!from.IsValid() || !to.IsValid()) continue;
      if (type == EntryIds::kSubstanceShader) {
        CloneSubstanceAsset(from, to);
      } else if (maxon::Result<void> cloned = CloneReferencedMaterial(from, to, clones); !cloned) {
        return cloned;
      }
    }
    return maxon::OK;
  }
  std::vector<GvNode*> sourceNodes, copyNodes;
  OstrelShaderNetwork::GetGvNodes(source, sourceNodes);
  OstrelShaderNetwork::GetGvNodes(copy, copyNodes);
  // The nodes are paired by index, which means nothing if the counts differ. In that case nothing
  // is relinked for this material and the preview continues.
  if (sourceNodes.size() != copyNodes.size()) {
    LogWarning("Preview material does not match the original material: %s", source->GetName().GetUtf8().c_str());
    return maxon::OK;
  }
  for (size_t i = 0; i < sourceNodes.size(); ++i) {
    OstrelGvShaderNode from(sourceNodes[i]);
    OstrelGvShaderNode to(copyNodes[i]);
    if (sourceNodes[i]->GetOperatorID() == kReferenceGvOperatorId) {
      if (maxon::Result<void> cloned = CloneReferencedMaterial(from, to, clones); !cloned) return cloned;
    } else if (OstrelShaderNetwork::GetGvC4DShaderId(sourceNodes[i]) == Xsubstance) {
      CloneSubstanceAsset(from, to);
      break;
    }
  }
  return maxon::OK;
}

maxon::Result<void> OstrelShaderPreviewProvider::CloneReferencedMaterial(OstrelShaderNode& source, OstrelShaderNode& copy,
                                                                         MaterialClones& clones) {
  auto* referenced = static_cast<BaseMaterial*>(source.GetLink(ShaderParamTable::reference::REF));
  if (!referenced || !referenced->IsInstanceOf(Mbase)) return maxon::OK;
  // A material copied before (reached again, or the one previewed) is linked, not copied again:
  // the original lies outside the preview document.
  const auto done = clones.find(referenced);
  // If A refers to B and B back to A, the second step finds A in clones and links B's copy to A's
  // copy instead of cloning A again.
  auto* clone = done != clones.end() ? done->second
                                     : static_cast<BaseMaterial*>(referenced->GetClone(COPYFLAGS_NONE, nullptr));
  if (!clone) return maxon::OK;
  {
    OstrelGraphTransaction edit(&copy);
    copy.SetLink(ShaderParamTable::reference::REF, clone);
  }
  if (done != clones.end()) return maxon::OK;
  // Listed before the recursion, so that an error further down does not leak the clone. The
  // recursive call enters the pair in clones, where later references find it.
  _extraObjects.push_back(clone);
  return CloneReferencedMaterials(referenced, clone, clones);
}

// Gives the copied node its own asset. There is no map as for materials: two nodes that share an
// asset get a copy each.
void OstrelShaderPreviewProvider::CloneSubstanceAsset(OstrelShaderNode& source, OstrelShaderNode& copy) {
  const OstrelShaderParam assetParam(1000, "asset");
  BaseList2D* asset = source.GetLink(assetParam);
  if (!asset) return;
  auto* clone = static_cast<BaseList2D*>(asset->GetClone(COPYFLAGS_NONE, nullptr));
  if (!clone) return;
  {
    OstrelGraphTransaction edit(&copy);
    copy.SetLink(assetParam, clone);
  }
  // From here on ReleasePreviewMaterial frees the clone, unless a preview document takes it over
  // first.
  _extraObjects.push_back(clone);
  clone->GetDataInstance()->SetLink(kSubstanceSourceEntry, asset);
}
