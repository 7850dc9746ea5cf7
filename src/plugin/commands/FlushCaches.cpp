/*
 * Empties the core's caches and the Substance texture cache, the latter both in memory and on
 * disk. FlushUniverseCache runs the core's flush inside a renderer session and reports the outcome
 * in the status bar, and on failure also in the log and a dialog. FlushSubstanceTextureCache calls
 * it for the textures, clears the in-memory cache and then deletes the cache folders of the
 * document and the user; only those deletions decide its result.
 */
#include "plugin/commands/FlushCaches.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "c4d_basedocument.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "ox/render.h"
#include "ox/universe.h"
#include "plugin/translators/shaders/SubstanceTextureCache.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/core/RendererSession.h"

namespace {

// symlink_status does not follow a link, so a link to a folder is reported as a link and gives
// false. A path that cannot be examined also gives false, without an exception.
bool IsRealFolder(const Filename& path) {
  std::error_code error;
  return std::filesystem::symlink_status(FilenameToStdString(path), error).type() ==
         std::filesystem::file_type::directory;
}

// Deletes base/tex/substance_cache when it exists; false when it could not be deleted. The
// recursive delete stays inside the cache: when either folder is a link (to
// anywhere), nothing is deleted and the folder counts as failed.
bool DeleteSubstanceFolder(const Filename& base) {
  const Filename tex = base + Filename(kSubstanceTextureFolder);
  const Filename folder = tex + Filename(kSubstanceCacheFolder);
  if (!GeFExist(folder, true)) return true;
  // Both levels are tested because the check looks only at the last part of a path: a real cache
  // folder may still lie behind a linked tex folder.
  if (IsRealFolder(tex) && IsRealFolder(folder) &&
      GeFKill(folder, GE_FKILL_DIRECTORY | GE_FKILL_RECURSIVE | GE_FKILL_FORCE))
    return true;
  LogError("Flush Caches | Failed to delete folder: %s", folder.GetString().GetUtf8().c_str());
  return false;
}

}  // namespace

bool FlushUniverseCache(Int32 flags) {
  SetStatusText("Flushing caches...");
  BeginRendererSession(0, true, true, nullptr);
  // Asked before the flush and inside the session. It does not prevent the attempt; it only picks
  // the message if the flush fails.
  const bool rendering = OxRenderIsAnyActive();
  const bool flushed = OxUniverseCacheFlush(nullptr, flags);
  EndRendererSession();
  if (flushed) {
    SetStatusText("Flush caches executed successfully");
    return true;
  }
  SetStatusText("Flush caches failed");
  const char* message = rendering
                            ? "Render is already in progress. Please stop the running render process and execute the command again."
                            : "Failed to execute OxUniverseCacheFlush command";
  LogError("Flush Caches | %s", message);
  MessageDialog(String(message));
  return false;
}

bool FlushSubstanceTextureCache(BaseDocument* doc) {
  SetStatusText("Flushing Substance texture cache...");
  // The core's copies of the textures; its result does not count.
  FlushUniverseCache(OX_CACHE_TEXTURES);
  SubstanceTextureCache::GetInstance().Clear();
  bool result = true;
  // A document that was never saved has an empty path, and then only the user's folder is handled.
  const Filename documentFolder = doc ? doc->GetDocumentPath() : Filename();
  if (!documentFolder.IsEmpty()) result = DeleteSubstanceFolder(documentFolder);
  // This runs even when the document's folder failed, so one failure does not keep the other cache
  // alive. Success needs both: a failure kept in result still makes the final answer false.
  if (!DeleteSubstanceFolder(GetUserDataFolder())) {
    SetStatusText("Flush Substance texture cache failed");
    return false;
  }
  SetStatusText(result ? "Substance texture cache folder is removed successfully" : "Flush Substance texture cache failed");
  return result;
}
