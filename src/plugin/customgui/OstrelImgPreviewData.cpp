/*
 * Turns a preview value into a pixel size and a resolved file, and records under a mutex which
 * file and size pairs are loaded.
 */
#include "plugin/customgui/OstrelImgPreviewData.h"

#include "c4d_basedocument.h"
#include "plugin/util/ActivePathResolver.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/MaterialQueries.h"

Int32 OstrelImgPreviewData::GetPreviewSize() const {
  // 2001 gives 60, -1 gives 90, and an unlisted size such as 64 or 0 is returned unchanged.
  switch (size) {
    case 2000: return 120;
    case 2001: return 60;
    case 2002: return 90;
    case 2003: return 120;
    case 2004: return 150;
    default: return size < 0 ? 90 : size;
  }
}

Filename OstrelImgPreviewData::GetResolvedFilename() const {
  const std::string path = FilenameToStdString(file);
  if (path.empty()) return Filename();
  return StdStringToFilename(ActivePathResolver::Get(GetActiveDocument())->ResolveForFrame(path, PathKind::Image));
}

void ImgPreviewRegistry::MarkLoaded(const Filename& file, Int32 size) {
  std::lock_guard lock(mutex);
  // IsLoaded tests only whether the key exists. The size is part of it, so one file at 60 and at
  // 120 pixels has two entries.
  loaded[{file.GetString().GetUtf8(), size}] = true;
}

bool ImgPreviewRegistry::IsLoaded(const Filename& file, Int32 size) const {
  std::lock_guard lock(mutex);
  return loaded.count({file.GetString().GetUtf8(), size}) != 0;
}

void ImgPreviewRegistry::Reload(const Filename& file, Int32 size) {
  std::lock_guard lock(mutex);
  loaded.erase({file.GetString().GetUtf8(), size});
}

ImgPreviewRegistry& GetImgPreviewRegistry() {
  static ImgPreviewRegistry registry;
  return registry;
}
