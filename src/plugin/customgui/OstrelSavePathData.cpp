/*
 * Turns a save-path value into path text by picking the file for its mode, dropping the extension,
 * adding the suffix and expanding tokens.
 */
#include "plugin/customgui/OstrelSavePathData.h"

#include "c4d_basecontainer.h"
#include "plugin/util/FileNames.h"
#include "plugin/util/SearchPaths.h"

namespace {

// Render-settings entries of the image and multi-pass paths.
constexpr Int32 kImagePathId = 5041;
constexpr Int32 kMultipassPathId = 5206;

}  // namespace

std::string ResolveSavePath(const OstrelSavePathData* value, const BaseContainer* renderSettings,
                            BaseDocument* document, Int32 frame, const std::string& suffix) {
  if (!value) return std::string();
  Filename file = value->file;
  // Without render settings, modes 2 and 3 fall back to the value's own file.
  if (value->mode == kSavePathImage && renderSettings) file = renderSettings->GetFilename(kImagePathId);
  if (value->mode == kSavePathMultipass && renderSettings) file = renderSettings->GetFilename(kMultipassPathId);
  std::string path = ReplaceFileExtension(file.GetString().GetUtf8(), "");
  // Added before the expansion, so tokens in the suffix are expanded too.
  if (!suffix.empty()) path += suffix;
  return ExpandRenderPathTokens(path, MakeRenderPathContext(document, frame));
}
