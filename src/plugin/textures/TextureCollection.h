// Every file the active document depends on, as assets that are set up and resolved with
// one shared scan state: textures of materials (host shaders, legacy shader networks and
// node materials), of objects with their tags and of imager video posts, and, unless only
// textures are asked for, the other file assets (procedural, volume, photometric and LUT
// files). A third mode lists the image files of a folder on disk. Main thread only.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/textures/OstrelTextureAsset.h"

class OstrelShaderNode;

using AssetList = std::vector<std::unique_ptr<OstrelAsset>>;

enum : Int32 {
  kCollectTexturesOnly = 1,
  kCollectFolder = 2,
  kCollectEveryFile = 3,  // any other value counts the same
};

// What the texture manager's gadgets say about a collection.
struct AssetCollectionSettings {
  Int32 mode = kCollectEveryFile;
  std::string frameList;  // such as "1-5;10": the frames of a sequence that are listed
  Filename folder;        // the folder mode's folder
  bool includeSubfolders = false;
  // Colour spaces chosen for textures without a live node (folder textures), by file path.
  const std::map<std::string, std::string>* folderColorSpaces = nullptr;
};

// Empties the list and collects again from the document (may be null: nothing but a folder).
void CollectAssets(BaseDocument* document, const AssetCollectionSettings& settings, AssetList& assets);

// The textures of the element, then (unless texturesOnly) its other file assets.
void CollectElementAssets(BaseList2D* element, AssetList& assets, bool texturesOnly, AssetScanState& state);
// The object, each of its tags, then each child, in order.
void CollectObjectAssets(BaseObject* object, AssetList& assets, bool texturesOnly, AssetScanState& state);
// The imager video posts of the render settings, then each child render settings.
void CollectRenderDataAssets(RenderData* renderData, AssetList& assets, bool texturesOnly, AssetScanState& state);
// The texture assets of one element (by its kind: shader network, node material, else the
// element's shaders).
void CollectTextureAssets(BaseList2D* element, AssetList& assets, AssetScanState& state);
// The image files of a folder (no .tx files, no hidden entries); subfolders that are links
// are not followed, so a link to a parent folder cannot loop.
void CollectFolderAssets(const std::string& folder, bool includeSubfolders,
                         const std::map<std::string, std::string>* colorSpaces, AssetList& assets, AssetScanState& state);
// The texture of a renderer "image" node unless its file parameter is connected; null then.
OstrelTextureAsset* AddNodeTextureAsset(const OstrelShaderNode& node, const OstrelShaderParam& fileParam,
                                        const OstrelShaderParam& colorSpaceParam, AssetList& assets,
                                        AssetScanState& state);
