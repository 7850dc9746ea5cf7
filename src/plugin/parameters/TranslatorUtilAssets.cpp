// The files an element's entry parameters name, for the host's request for files: resolved
// as the renderer resolves them, expanded to every file of a sequence or tile set, and with
// the .tx copies of textures when the scene renders with .tx files.
#include "c4d_file.h"
#include "c4d_filerequest.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"

namespace {

// Turns the file names stored in a node's container into entries of a FileListRequest.
// CollectAssets walks an entry's shown file and texture parameters, while the CollectFileAssets
// variants take one id and end in CollectFileAssetsForFrames. On both paths a name is resolved by
// ResolveAsset, expanded to the files it stands for and handed file by file to AddFile, which
// sends images through AddTextureAsset so that .tx copies can join. Those copies are considered
// only when the document's .tx mode is exactly 1.
bool IsTxMode(BaseDocument* document) { return GetDocumentTxMode(document) == 1; }

// Starts from the texture options and replaces only the path kind, so fileKind must hold a
// PathKind value.
std::string ResolveAsset(BaseList2D* node, const std::string& text, Int32 fileKind) {
  PathResolveOptions options = PathResolveOptions::Texture();
  options.mode = static_cast<PathKind>(fileKind);
  return ActivePathResolver::Get(node->GetDocument())->Resolve(text, options);
}

void AddFile(BaseList2D* node, const BaseContainer* data, Int32 id, const std::string& path, Int32 fileKind,
             bool txMode, FileListRequest* request) {
  const Filename file{String(path)};
  if (fileKind == static_cast<Int32>(PathKind::Image))
    AddTextureAsset(node, data, id, file, txMode, request);
  else
    SetFilenameParameter(data, id, file, request, true);
}

}  // namespace

void AddTextureAsset(BaseList2D*, const BaseContainer* data, Int32 id, const Filename& file, bool txMode,
                     FileListRequest* request) {
  // A file that already is a .tx skips this step, otherwise it would be requested twice. With
  // "wood.png" the request gets "wood.tx" if that exists on disk, then "wood.png" in either case.
  if (txMode && file.GetSuffix().GetUtf8() != kTxExtension) {
    Filename tx = file;
    tx.SetSuffix(String(kTxExtension));
    if (GeFExist(tx, false)) SetFilenameParameter(data, id, tx, request, false);
  }
  SetFilenameParameter(data, id, file, request, false);
}

void TranslatorUtil::CollectAssets(BaseList2D* node, const char* entryName, FileListRequest* request) {
  if (!node || !request || !entryName || !*entryName) return;
  const bool txMode = IsTxMode(node->GetDocument());
  const BaseContainer* data = GetNodeDataContainer(node);
  C4DOxParamSet* params = GetEntryParameters(entryName, true);
  if (!data || !params) return;
  for (const C4DOxParam* param : params->GetParams()) {
    if (!IsParameterShown(param) || param->type != OX_TYPE_STRING) continue;
    if (param->guiKind != PARAM_GUI_TEXTURE && param->guiKind != PARAM_GUI_FILENAME) continue;
    const std::string text = data->GetFilename(param->hostId).GetString().GetUtf8();
    // A texture parameter is an image whatever its name says; for a plain file parameter the kind
    // is derived from the stored text.
    const Int32 fileKind = param->guiKind == PARAM_GUI_TEXTURE ? static_cast<Int32>(PathKind::Image) : GetFileKind(text);
    const std::string resolved = ResolveAsset(node, text, fileKind);
    if (resolved.empty()) continue;
    std::vector<std::string> files;
    ExpandFileSet(resolved, files);
    // When the expansion finds nothing, the resolved path itself is requested, so the parameter
    // still appears in the request.
    if (files.empty()) files.push_back(resolved);
    for (const std::string& file : files) AddFile(node, data, param->hostId, file, fileKind, txMode, request);
  }
}

void TranslatorUtil::CollectFileAssetsForFrames(BaseList2D* node, Int32 id, bool sequence, Int32 fileKind,
                                                const std::set<Int32>& frames, FileListRequest* request) {
  if (!node || !request) return;
  const BaseContainer* data = GetNodeDataContainer(node);
  if (!data) return;
  std::string text = data->GetFilename(id).GetString().GetUtf8();
  if (text.empty()) return;
  // A sequence is often stored as the name of one of its frames. The frame number has to become
  // hashes before resolving, because the search below uses the frames set only for a path
  // containing '#'.
  if (sequence && !HasFramePattern(text)) text = ReplaceFrameNumberWithHashes(text);
  const bool image = fileKind == static_cast<Int32>(PathKind::Image);
  const bool txMode = image && IsTxMode(node->GetDocument());
  const std::string resolved = ResolveAsset(node, text, fileKind);
  std::vector<std::string> files;
  // This tests the resolved path and not the sequence flag: a name stored with hashes is searched
  // as a sequence even when the caller passed false.
  if (resolved.find('#') != std::string::npos)
    FindFileSequence(resolved, std::set<std::int32_t>(frames.begin(), frames.end()), files);
  else
    ExpandFileSet(resolved, files);
  if (files.empty()) files.push_back(resolved);
  for (const std::string& file : files) AddFile(node, data, id, file, fileKind, txMode, request);
}

void TranslatorUtil::CollectFileAssets(BaseList2D* node, Int32 id, bool sequence, Int32 fileKind,
                                       FileListRequest* request) {
  CollectFileAssetsForFrames(node, id, sequence, fileKind, {}, request);
}

void TranslatorUtil::CollectFileAssetsWithFrames(BaseList2D* node, Int32 id, Int32 fileKind,
                                                 const std::set<Int32>& frames, FileListRequest* request) {
  const std::set<Int32> copy = frames;
  // Passing false only keeps a frame number in the name from being turned into hashes; the frames
  // still count if the name has hashes of its own.
  CollectFileAssetsForFrames(node, id, false, fileKind, copy, request);
}

void TranslatorUtil::CollectFileAssetsNoFlag(BaseList2D* node, Int32 id, Int32 fileKind, FileListRequest* request) {
  CollectFileAssetsForFrames(node, id, false, fileKind, {}, request);
}
