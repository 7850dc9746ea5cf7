/*
 * Writes the picture of one Substance asset channel to a TIFF file and gives the renderer node
 * that file's name and colour space. Export asks GetTextureFilename for the name, which works out
 * the cache path and has SaveTexture render the picture if the shared texture cache calls it
 * outdated or the file is gone. That cache is used by all translators of this kind, so check and
 * write happen under its lock. Dirty tracking follows the change counter of the element the cache
 * uses as key for the asset.
 */
#include "plugin/translators/shaders/SubstanceShaderTranslator.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "c4d_basedocument.h"
#include "c4d_baseshader.h"
#include "c4d_bitmap.h"
#include "c4d_substance.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/translators/shaders/SubstanceTextureCache.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/files/ReplacingFile.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

const OstrelShaderParam kAsset(SUBSTANCESHADER_ASSET, "asset");
const OstrelShaderParam kChannel(SUBSTANCESHADER_CHANNEL, "channel");
const OstrelShaderParam kColorSpace(10001, "color_space");
constexpr Int32 kColorSpaceSetting = 10001;

// Lets unique_ptr release shaders through the host's own Free instead of delete.
struct ShaderDeleter {
  void operator()(BaseShader* shader) const { BaseShader::Free(shader); }
};

// A file name part made of the asset's name as the user typed it, folder separators
// excepted: a name with "/" or "\\" would write outside the cache folder.
std::string CacheFileStem(const BaseList2D* asset) {
  std::string stem = asset->GetName().GetUtf8();
  for (char& c : stem)
    if (c == '/' || c == '\\') c = '_';
  return stem;
}

}  // namespace

SubstanceShaderTranslator::SubstanceShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractC4DShaderTranslator("SubstanceShaderTranslator", element, context) {}

SubstanceShaderTranslator::SubstanceShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                     RenderContext* context)
    : AbstractC4DShaderTranslator("SubstanceShaderTranslator", node, material, context) {}

BaseList2D* SubstanceShaderTranslator::GetAsset() const {
  OstrelShaderNode* shader = GetShaderNode();
  return shader ? shader->GetLink(kAsset) : nullptr;
}

bool SubstanceShaderTranslator::IsEnabled() { return GetShaderNode() && GetAsset(); }

void SubstanceShaderTranslator::StoreDirtySnapshot() {
  AbstractC4DShaderTranslator::StoreDirtySnapshot();
  // The counter is read from the cache's key element, not from the linked asset directly.
  // ComputeDirtyFlags must use the same key, or the two counters would not be comparable. Without
  // a key the counter is 0.
  const BaseList2D* key = SubstanceTextureCache::GetKey(GetAsset());
  _assetDirty = key ? key->GetDirty(DIRTYFLAGS_ALL) : 0;
}

// An edited asset is a change of the shader's values: the framework's data bit.
void SubstanceShaderTranslator::ComputeDirtyFlags() {
  AbstractC4DShaderTranslator::ComputeDirtyFlags();
  const BaseList2D* key = SubstanceTextureCache::GetKey(GetAsset());
  const UInt32 dirty = key ? key->GetDirty(DIRTYFLAGS_ALL) : 0;
  // Any difference counts, including an asset that was added or removed, as long as the counter
  // moves to or from 0. Negative flags are taken as 0 so that the data bit can be added.
  if (dirty != _assetDirty) SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtyData);
}

void SubstanceShaderTranslator::PrepareMotionKeys(Int32 keyCount) { AbstractC4DShaderTranslator::PrepareMotionKeys(keyCount); }

// Builds the path without touching the disk; a null document or asset gives an empty name, which
// GetTextureFilename passes on.
Filename SubstanceShaderTranslator::GetCachePath(BaseDocument* doc, BaseList2D* asset, Int32 channel) {
  if (!doc || !asset) return Filename();
  RenderContext* context = GetRenderContext();
  const std::string documentFolder = FilenameToStdString(doc->GetDocumentPath());
  // A document that was never saved has no folder, and material previews are kept out of the
  // document's folder; both use the user data folder.
  const bool besideDocument = !documentFolder.empty() && !(context && context->IsMaterialPreview());
  const std::filesystem::path folder =
      besideDocument ? std::filesystem::path(documentFolder) : std::filesystem::path(FilenameToStdString(GetUserDataFolder()));
  // The channel number keeps the outputs of one asset apart: channel 3 of an asset named
  // "wood/oak" becomes "wood_oak_3.tif".
  const std::string file = CacheFileStem(asset) + "_" + std::to_string(channel) + ".tif";
  return StdStringToFilename((folder / kSubstanceTextureFolder / kSubstanceCacheFolder / file).string());
}

bool SubstanceShaderTranslator::SaveTexture(BaseList2D* asset, const Filename& path) {
  const std::string file = FilenameToStdString(path);
  // With nothing to write the call counts as a success, so false is left for a picture that could
  // not be made or stored.
  if (!asset || file.empty()) return true;
  std::unique_ptr<BaseShader, ShaderDeleter> temporary;
  BaseList2D* shader = nullptr;
  if (IsGraphNode()) {
    // A node-material node has no host shader: the Substance library makes one for the asset.
    if (asset->GetType() == ID_SUBSTANCE_ASSET) temporary.reset(CreateSubstanceShader(asset));
    // The new shader does not know the node's channel, so it is set before the bitmap is
    // requested. The temporary shader lives until the function returns, and so through the save as
    // well.
    if (temporary) temporary->GetDataInstance()->SetInt32(SUBSTANCESHADER_CHANNEL, GetShaderNode()->GetInt32(kChannel));
    shader = temporary.get();
  } else {
    shader = GetHostShader();
  }
  if (!shader) return false;
  SubstanceShaderBitmap answer;
  // The shader answers the message by filling in the bitmap; a null bitmap afterwards means there
  // is no picture, and nothing on disk is replaced.
  shader->Message(MSG_SUBSTANCE_GETBITMAP, &answer);
  if (!answer.bitmap) return false;
  // The renderer may hold the old file's texels.
  OxTextureInvalidate(file.c_str());
  std::error_code error;
  // The error code keeps this call from throwing. It is not examined, as the save below decides
  // the outcome.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  // The picture goes to a temporary file beside the cache file and replaces it only once whole:
  // a save that breaks off leaves no broken file for a later render to read.
  ReplacingFile replacing(file);
  const BaseContainer settings;
  IMAGERESULT result = replacing.TemporaryPath().empty()
                           ? IMAGERESULT_FILEERROR
                           : answer.bitmap->Save(StdStringToFilename(replacing.TemporaryPath()), FILTER_TIF, &settings);
  // A failed replacement is turned into a file error, so it reaches the same log line as a failed
  // save.
  if (result == IMAGERESULT_OK && !replacing.Commit()) result = IMAGERESULT_FILEERROR;
  if (result == IMAGERESULT_OK) return true;
  RendererLogError("Failed to save Substance Shader texture: %s (%d)", file.c_str(), static_cast<int>(result));
  return false;
}

Filename SubstanceShaderTranslator::GetTextureFilename() {
  OstrelShaderNode* shader = GetShaderNode();
  BaseList2D* asset = GetAsset();
  RenderContext* context = GetRenderContext();
  if (!shader || !asset || !context) return Filename();
  const Int32 channel = shader->GetInt32(kChannel);
  const Filename path = GetCachePath(context->GetDocument(), asset, channel);
  const std::string file = FilenameToStdString(path);
  if (file.empty()) return Filename();
  {
    SubstanceTextureCache& cache = SubstanceTextureCache::GetInstance();
    // Held from the check until the file is marked as written. Otherwise two translators of the
    // same asset could both find it outdated and write the same file at once.
    const auto lock = cache.Lock();
    std::error_code error;
    // The file is tested as well as the asset's state: it may have been deleted, or the document
    // saved to another folder, which changes the path while the asset stays the same.
    if (!cache.IsUpToDate(asset, channel) || !std::filesystem::exists(file, error)) {
      // On failure the asset is not marked as written, so the next call tries again.
      if (!SaveTexture(asset, path)) return Filename();
      // Two assets of one name share the file: the one written last wins for both.
      if (const BaseList2D* other = cache.MarkWritten(asset, channel, file); other)
        RendererLogWarning("Substance assets '%s' and '%s' write the same texture file %s", asset->GetName().GetUtf8().c_str(),
                           other->GetName().GetUtf8().c_str(), file.c_str());
    }
  }
  // Other kinds of render read the file directly and get the full path.
  if (context->GetRenderKind() != RenderContext::kSceneExport) return path;
  // A scene file names the texture alone and finds it through the search folders.
  const std::filesystem::path full(file);
  context->AddTexturePath(full.parent_path().string());
  return StdStringToFilename(full.filename().string());
}

void SubstanceShaderTranslator::Export(Int32) {
  ProfileScope scope("virtual void SubstanceShaderTranslator::Export(int)", GetNode());
  OtNode* node = GetNode();
  OstrelShaderNode* shader = GetShaderNode();
  RenderContext* context = GetRenderContext();
  if (!node || !shader || !context) return;
  static const OtString kFilename(ParamNames::kFilename), kImageColorSpace(ParamNames::kColorSpace);
  // An empty name is written too, replacing the file name of an earlier export.
  OxNodeSetStr(node, kFilename, PathToOtString(FilenameToStdString(GetTextureFilename()).c_str()));
  std::string keyword;
  // In a node material the keyword is a parameter of the node; in the graph view it sits in the
  // node's own settings. With neither source it stays empty and is still passed to the colour
  // manager to resolve.
  if (IsGraphNode()) {
    keyword = shader->GetString(kColorSpace).GetUtf8();
  } else if (BaseList2D* gvNode = GetGvNode()) {
    if (const BaseContainer* settings = GetNodeDataContainer(gvNode)) keyword = settings->GetString(kColorSpaceSetting).GetUtf8();
  }
  const std::string space = context->GetColorManager().ResolveColorSpaceKeyword(keyword);
  OxNodeSetStr(node, kImageColorSpace, space.empty() ? OtString() : OtString(space.c_str()));
  context->RecordTexturePath(shader, node, kFilename, kImageColorSpace);
}
