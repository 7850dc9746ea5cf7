/*
 * Stores the frame range of a numbered texture sequence in an image node, and makes the renderer
 * read the node's texture afresh. The range command turns the path into a frame pattern, resolves
 * it and scans for the first and last frame. The flush command empties the texture cache inside a
 * renderer session, then deletes the node's .tx files if the flush succeeded and the render
 * settings use a matching .tx mode. Both commands leave an invalid node alone.
 */
#include "plugin/shadernodes/ImageFileCommands.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ox/ox.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/textures/OstrelTextureAsset.h"
#include "plugin/textures/TxJob.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"

namespace {

namespace image = ShaderParamTable::image;

// The result is held in a local so that the session is closed whether or not the flush succeeds.
bool FlushUniverse(OtUniverse* universe) {
  BeginRendererSession(0, true, true, nullptr);
  const bool flushed = OxUniverseCacheFlush(universe, OX_CACHE_TEXTURES);
  EndRendererSession();
  return flushed;
}

// The interactive render's universe may only be read under its render lock, which also
// keeps the render from rebuilding it while the cache is flushed.
bool FlushRenderCaches() {
  IPRenderer* ipr = IPRenderer::PeekInstance();
  if (!ipr || !ipr->IsActive()) return FlushUniverse(nullptr);
  // The interrupt comes before the lock, so a running render has been told to stop by the time
  // this thread waits for it. The lock is then held until the flush has returned.
  if (ipr->IsRendering()) ipr->InterruptRender();
  const std::lock_guard lock(ipr->GetRenderLock());
  RenderContext* context = ipr->GetContext();
  return FlushUniverse(context ? context->GetUniverse() : nullptr);
}

// Deletes the .tx files made from the node's file; a node that reads a .tx file itself
// keeps it, since nothing would make it again.
void DeleteTxFiles(BaseDocument* doc, const OstrelShaderNode& image) {
  const std::string path = FilenameToStdString(image.GetFilename(image::FILENAME));
  if (path.empty() || EndsWith(path.c_str(), kTxSuffix, false)) return;
  DeleteNodeTextureTxFiles(doc, image, image::FILENAME, image::COLOR_SPACE);
}

}  // namespace

// Both values are zeroed first, so each early return after that leaves the range 0 to 0 rather
// than that of an earlier file.
void CalculateImageTiming(OstrelShaderNode& node) {
  if (!node.IsValid()) return;
  node.SetInt32(image::TIMING_FROM, 0);
  node.SetInt32(image::TIMING_TO, 0);
  std::string path = FilenameToStdString(node.GetFilename(image::FILENAME));
  if (path.empty()) return;
  // A path that names a single frame is turned into a pattern here; if it still has none
  // afterwards, it holds no frame number and the zeros stand.
  if (!HasFramePattern(path)) path = ReplaceFrameNumberWithHashes(path);
  if (!HasFramePattern(path)) return;
  PathResolveOptions options = PathResolveOptions::TexturePreview();
  options.substituteFrame = false;  // the '#' stay for the scan
  options.search = true;
  const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(node.GetDocument());
  // Without a resolver for the document the path is scanned as written.
  const std::string resolved = resolver ? resolver->Resolve(path, options) : path;
  std::int32_t first = -1, last = -1;
  GetFileSequenceRange(resolved, first, last);
  node.SetInt32(image::TIMING_FROM, first);
  node.SetInt32(image::TIMING_TO, last);
}

void FlushTextureCache(OstrelShaderNode& node) {
  if (!node.IsValid()) return;
  if (!FlushRenderCaches()) {
    MessageDialog(String("Failed to flush the texture cache."));
    return;
  }
  BaseDocument* doc = node.GetDocument() ? node.GetDocument() : GetActiveDocument();
  const Int32 mode = GetTxMode(GetVideoPostContainer(kRendererVideoPostId, doc, false));
  // Reached after a successful flush; in any other .tx mode the files on disk stay as they are.
  if (mode == POSTREL_TX_MODE_MANUAL || mode == POSTREL_TX_MODE_AUTO) DeleteTxFiles(doc, node);
}
