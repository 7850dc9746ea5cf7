/*
 * Walks a scene or a folder and builds the list of texture and other file assets found there. For
 * a scene, materials, objects with their tags, and imager video posts all pass through
 * CollectElementAssets, which gathers textures first and then, unless only textures are wanted,
 * the other files. Textures are reached by one of three routes, depending on whether the element
 * is a shader network material, a node material or something holding a plain shader tree. One
 * AssetScanState, filled with frames and colour manager before the walk, is handed to the setup of
 * the assets, and the list owns what is found.
 */
#include "plugin/textures/TextureCollection.h"

#include <filesystem>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_file.h"
#include "c4d_graphview.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "c4d_volume.h"
#include "c4d_hosttypes.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/textures/OstrelMaterialTextureAsset.h"
#include "plugin/textures/OstrelNodeMaterialTextureAsset.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kNetworkMaterialLink = 206;
// Shaders held by the plug-in's shader-link parameters carry this mark; they and the shaders
// below them are not the element's own textures.
constexpr Int32 kShaderLinkMark = 99887765;
// The renderer "image" shader: type and parameters on graph-view nodes (ids) and graph
// nodes (names).
const OstrelShaderParam kImageFile(ParamIds::kImageFilename);
const OstrelShaderParam kImageColorSpace(ParamIds::kImageColorSpace);
const OstrelShaderParam kGraphImageFile("filename");
const OstrelShaderParam kGraphImageColorSpace("color_space");

// Resolve modes of the other file assets (PathKind).
constexpr Int32 kResolveOther = 0;
constexpr Int32 kResolveVolume = 3;
constexpr Int32 kResolveScene = 4;

// One row per kind of file the plug-in's objects, host lights and imagers hold besides
// textures: the element type, the Int32 that must hold a value for the row to apply (id 0:
// always), the file parameter, the resolve mode and whether the file is written as data.
struct FileAssetRow {
  Int32 elementType;
  Int32 selectorId;
  Int32 selectorValue;
  Int32 fileParam;
  Int32 resolveMode;
  bool writeAsData;
};

// A row applies when the element type fits and the selector parameter holds the given value; the
// volume loader row has selector id 0 and so needs no value. Files written as data do not come
// from this table: the host light and the tonemap imager set that flag in CollectOtherFileAssets.
const FileAssetRow kFileAssetRows[] = {
    {kOstrelProceduralObjectId, PROCEDURAL_TYPE, EntryIds::kUsd, ParamIds::kUsdFilename, kResolveScene, false},
    {kOstrelProceduralObjectId, PROCEDURAL_TYPE, EntryIds::kAlembic, ParamIds::kAlembicFilename, kResolveScene, false},
    {kOstrelProceduralObjectId, PROCEDURAL_TYPE, 1, 200, kResolveScene, false},
    {Ovolumeloader, 0, 0, 6000, kResolveVolume, false},
    {kOstrelVolumeObjectId, VOLUME_KIND, EntryIds::kVolume, ParamIds::kVolumeFilename, kResolveVolume, false},
    {kOstrelLightObjectId, OSTREL_LIGHT_TYPE, EntryIds::kPhotometricLight, ParamIds::kPhotometricLightFilename, kResolveOther, false},
};

// The host light's photometric file: type 9 with photometric data on.

void AddFileAsset(BaseList2D* element, Int32 fileParam, Int32 mode, bool asData, AssetList& assets,
                  AssetScanState& state) {
  // An empty file parameter yields no asset, so callers can pass a parameter without checking it
  // first.
  const Filename file = element->GetDataInstance()->GetFilename(fileParam);
  if (file.GetString().IsEmpty()) return;
  auto asset = std::make_unique<OstrelAsset>();
  asset->SetupFromObject(file, element, fileParam, &state, mode);
  asset->writeAsData = asData;
  assets.push_back(std::move(asset));
}

void CollectOtherFileAssets(BaseList2D* element, AssetList& assets, AssetScanState& state) {
  const Int32 type = element->GetType();
  const BaseContainer* data = element->GetDataInstance();
  for (const FileAssetRow& row : kFileAssetRows) {
    if (row.elementType != type) continue;
    if (row.selectorId != 0 && data->GetInt32(row.selectorId) != row.selectorValue) continue;
    AddFileAsset(element, row.fileParam, row.resolveMode, row.writeAsData, assets, state);
  }
  // The host light does not fit the table, because two conditions must hold: the type is
  // photometric and photometric data is switched on. A file name left in a light of another type
  // is therefore not collected.
  if (type == Olight) {
    GeData lightType, photometric;
    element->GetParameter(DescID(LIGHT_TYPE), lightType);
    element->GetParameter(DescID(LIGHT_PHOTOMETRIC_DATA), photometric);
    if (lightType.GetInt32() == LIGHT_TYPE_PHOTOMETRIC && photometric.GetInt32() != 0) {
      GeData file;
      element->GetParameter(DescID(LIGHT_PHOTOMETRIC_FILE), file);
      if (!file.GetFilename().GetString().IsEmpty()) {
        auto asset = std::make_unique<OstrelAsset>();
        asset->SetupFromObject(file.GetFilename(), element, LIGHT_PHOTOMETRIC_FILE, &state, kResolveOther);
        asset->writeAsData = true;
        assets.push_back(std::move(asset));
      }
    }
  }
  if (type == kOstrelImagerVideoPostId) {
    // The file sits on the imager shader, not on the video post, so the asset is set up with the
    // shader as its element. Only the first shader of the post is looked at, and it must be a
    // tonemap imager.
    BaseShader* imager = element->GetFirstShader();
    if (imager && imager->GetDataInstance()->GetInt32(IMAGER_TYPE) == EntryIds::kImagerTonemap)
      AddFileAsset(imager, ParamIds::kImagerTonemapLutFilename, kResolveOther, true, assets, state);
  }
}

OstrelTextureAsset* AddTextureAsset(std::unique_ptr<OstrelTextureAsset> asset, AssetList& assets) {
  // Taken before the move, which leaves asset null. The list owns the object; the returned pointer
  // is only for looking at it and dies with the list entry.
  OstrelTextureAsset* added = asset.get();
  assets.push_back(std::move(asset));
  return added;
}

// Unlike AddFileAsset this does not drop an empty file name, so a bitmap shader with no file
// chosen still gets an asset. The colour space parameter is passed empty.
void AddBitmapShaderAsset(BaseShader* shader, AssetList& assets, AssetScanState& state) {
  auto asset = std::make_unique<OstrelTextureAsset>();
  const OstrelBaseShaderNode wrapped(shader);
  asset->Setup(shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME), &wrapped,
               OstrelShaderParam(BITMAPSHADER_FILENAME), OstrelShaderParam(), &state);
  AddTextureAsset(std::move(asset), assets);
}

void ReportTextureReadError(const BaseList2D* material, const maxon::Error& error) {
  LogErrorResult(error, "Failed to read textures of %s", StringToStdString(material->GetName()).c_str());
}

void CollectShaderNetworkTextures(BaseMaterial* material, AssetList& assets, AssetScanState& state) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  for (GvNode* gvNode : nodes) {
    const Int32 type = OstrelShaderNetwork::GetGvNodeTypeId(gvNode);
    if (type == Xbitmap) {
      // A bitmap node keeps its file on the shader it holds and not on the node itself. A node
      // without such a shader has nothing to read and is skipped.
      BaseShader* held = gvNode->GetFirstShader();
      if (!held) continue;
      auto asset = std::make_unique<OstrelMaterialTextureAsset>();
      const OstrelBaseShaderNode wrapped(held);
      asset->Setup(held->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME), &wrapped,
                   OstrelShaderParam(BITMAPSHADER_FILENAME), OstrelShaderParam(), &state);
      AddTextureAsset(std::move(asset), assets);
    } else if (type == EntryIds::kImage) {
      const OstrelGvShaderNode wrapped(gvNode);
      AddNodeTextureAsset(wrapped, kImageFile, kImageColorSpace, assets, state);
    }
  }
  // The material can also link to a bitmap shader outside its node graph, which the loop above
  // does not reach. A link to another type of element is ignored.
  BaseList2D* linked = material->GetDataInstance()->GetLink(kNetworkMaterialLink, material->GetDocument());
  if (linked && linked->GetType() == Xbitmap) AddBitmapShaderAsset(static_cast<BaseShader*>(linked), assets, state);
}

void CollectNodeMaterialTextures(BaseMaterial* material, AssetList& assets, AssetScanState& state) {
  OstrelGraphShaderNetwork snapshot;
  const maxon::Error error =
      snapshot.Read(material, OstrelGraphShaderNetwork::READ_NODE_PATHS, false, true, true);
  // A material that cannot be read is logged and left out, and the scan goes on with the next one.
  if (error) {
    ReportTextureReadError(material, error);
    return;
  }
  for (const maxon::NodePath& path : snapshot.nodePaths) {
    const maxon::GraphNode node = snapshot.FindNode(path);
    const maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
    // The asset id tells which kind of node this is. A failed read and a value of another type
    // both end as null, so such nodes are skipped together with those that are not image nodes.
    const auto* assetId = asset ? asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>() : nullptr;
    if (!assetId || ParamIdOfPortIdText(assetId->id.ToString().GetUtf8().c_str()) != EntryIds::kImage) continue;
    const OstrelGraphShaderNode wrapped(node);
    AddNodeTextureAsset(wrapped, kGraphImageFile, kGraphImageColorSpace, assets, state);
  }
}

// Handles one level of siblings and goes deeper through CollectTextureAssets, which leads back
// here for a shader's own children. A bitmap is thus listed before the shaders below it. Skipping
// a marked shader also skips its whole subtree, since the recursive call is not reached.
void CollectShaderTextures(BaseList2D* element, AssetList& assets, AssetScanState& state) {
  for (BaseShader* shader = element->GetFirstShader(); shader; shader = shader->GetNext()) {
    if (shader->GetDataInstance()->GetBool(kShaderLinkMark)) continue;
    if (shader->GetType() == Xbitmap) AddBitmapShaderAsset(shader, assets, state);
    CollectTextureAssets(shader, assets, state);
  }
}

// A link back to an enclosing folder would be listed without end.
bool IsFolderLink(const std::string& path) {
  std::error_code error;
  // The overload with an error code does not throw on a file system error; it returns false, so a
  // folder that cannot be examined is treated as an ordinary one.
  return std::filesystem::is_symlink(path, error);
}

}  // namespace

// Returns null, and adds nothing, when the file input is connected, so callers that use the result
// must test it. Otherwise the node kind decides which of two texture asset classes is made, and
// the pointer returned still belongs to the list.
OstrelTextureAsset* AddNodeTextureAsset(const OstrelShaderNode& node, const OstrelShaderParam& fileParam,
                                        const OstrelShaderParam& colorSpaceParam, AssetList& assets,
                                        AssetScanState& state) {
  if (OstrelShaderNetwork::IsInputConnected(&node, fileParam, true)) return nullptr;
  const Filename file = node.GetFilename(fileParam);
  if (node.IsLegacyNode()) {
    auto asset = std::make_unique<OstrelMaterialTextureAsset>();
    asset->Setup(file, &node, fileParam, colorSpaceParam, &state);
    return AddTextureAsset(std::move(asset), assets);
  }
  auto asset = std::make_unique<OstrelNodeMaterialTextureAsset>();
  asset->Setup(file, &node, fileParam, colorSpaceParam, &state);
  return AddTextureAsset(std::move(asset), assets);
}

// The material type is tested before the cast to BaseMaterial, so the cast is not applied to
// objects, tags or shaders. Those take the last branch, as do standard materials that are not node
// based.
void CollectTextureAssets(BaseList2D* element, AssetList& assets, AssetScanState& state) {
  if (!element) return;
  if (element->GetType() == kOstrelShaderNetworkMaterialId) {
    CollectShaderNetworkTextures(static_cast<BaseMaterial*>(element), assets, state);
  } else if (element->GetType() == Mmaterial && static_cast<BaseMaterial*>(element)->IsNodeBased()) {
    CollectNodeMaterialTextures(static_cast<BaseMaterial*>(element), assets, state);
  } else {
    CollectShaderTextures(element, assets, state);
  }
}

void CollectElementAssets(BaseList2D* element, AssetList& assets, bool texturesOnly, AssetScanState& state) {
  if (!element) return;
  CollectTextureAssets(element, assets, state);
  if (!texturesOnly) CollectOtherFileAssets(element, assets, state);
}

// Covers the object, its tags and everything below it, parents before children. Siblings of the
// object passed in are left to the caller, otherwise they would be collected twice.
void CollectObjectAssets(BaseObject* object, AssetList& assets, bool texturesOnly, AssetScanState& state) {
  if (!object) return;
  CollectElementAssets(object, assets, texturesOnly, state);
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    CollectElementAssets(tag, assets, texturesOnly, state);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
    CollectObjectAssets(child, assets, texturesOnly, state);
}

void CollectRenderDataAssets(RenderData* renderData, AssetList& assets, bool texturesOnly, AssetScanState& state) {
  if (!renderData) return;
  // Video posts other than the plug-in's imager post are passed over. Child render settings are
  // reached by recursion, as with objects.
  for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext())
    if (post->GetType() == kOstrelImagerVideoPostId) CollectElementAssets(post, assets, texturesOnly, state);
  for (RenderData* child = renderData->GetDown(); child; child = child->GetNext())
    CollectRenderDataAssets(child, assets, texturesOnly, state);
}

void CollectFolderAssets(const std::string& folder, bool includeSubfolders,
                         const std::map<std::string, std::string>* colorSpaces, AssetList& assets,
                         AssetScanState& state) {
  std::vector<std::string> files, folders;
  ListDirectory(folder, files, folders, false);
  const OstrelBaseShaderNode noObject(nullptr);
  for (const std::string& path : files) {
    // .tx files are left out, so a folder holding "wood.png" and "wood.tx" lists only the source.
    if (!IsImageFile(path) || IsTxFile(path)) continue;
    auto asset = std::make_unique<OstrelTextureAsset>();
    // Without a map the iterator is a mere filler, and the next line tests colorSpaces before
    // comparing it. The map is keyed by path exactly as ListDirectory gives it; a file without an
    // entry gets the automatic colour space.
    const auto chosen = colorSpaces ? colorSpaces->find(path) : std::map<std::string, std::string>::const_iterator();
    asset->colorSpace = colorSpaces && chosen != colorSpaces->end() ? chosen->second : kColorSpaceAuto;
    asset->Setup(StdStringToFilename(path), &noObject, OstrelShaderParam(), OstrelShaderParam(), &state);
    AddTextureAsset(std::move(asset), assets);
  }
  if (!includeSubfolders) return;
  for (const std::string& subfolder : folders)
    if (!IsFolderLink(subfolder)) CollectFolderAssets(subfolder, true, colorSpaces, assets, state);
}

// Replaces the contents of assets, so pointers to earlier entries are invalid from the first line
// on. Callers with rows pointing into the list must free those first, as ReloadAssets does.
void CollectAssets(BaseDocument* document, const AssetCollectionSettings& settings, AssetList& assets) {
  assets.clear();
  AssetScanState state;
  std::set<int32_t> frames;
  ParseFrameList(settings.frameList.c_str(), frames);
  state.frames.insert(frames.begin(), frames.end());
  state.colorManager = document ? GetDocumentColorManager(document) : nullptr;
  if (settings.mode == kCollectFolder) {
    const std::string folder = StringToStdString(settings.folder.GetString());
    // A folder that does not exist leaves the list empty. This mode returns before the document
    // test below, so it also works without a document.
    if (GeFExist(settings.folder, true))
      CollectFolderAssets(folder, settings.includeSubfolders, settings.folderColorSpaces, assets, state);
    return;
  }
  if (!document) return;
  const bool texturesOnly = settings.mode == kCollectTexturesOnly;
  // These loops visit top-level siblings only, as the helpers descend by themselves. Their order,
  // materials, then objects, then render settings, is also the order of the finished list.
  for (BaseMaterial* material = document->GetFirstMaterial(); material; material = material->GetNext())
    CollectElementAssets(material, assets, texturesOnly, state);
  for (BaseObject* object = document->GetFirstObject(); object; object = object->GetNext())
    CollectObjectAssets(object, assets, texturesOnly, state);
  for (RenderData* renderData = document->GetFirstRenderData(); renderData; renderData = renderData->GetNext())
    CollectRenderDataAssets(renderData, assets, texturesOnly, state);
}
