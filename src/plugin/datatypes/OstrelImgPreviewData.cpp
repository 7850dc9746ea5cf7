#include "plugin/datatypes/OstrelImgPreviewData.h"

#include "c4d_basedocument.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/MaterialQueries.h"

Int32 GetImgPreviewPixelSize(const OstrelImgPreviewData& value) {
  if (const PreviewSizeChoice* choice = FindPreviewSizeChoice(value.size)) return choice->pixels;
  // Sizes come from files too: nothing there may ask for an empty or a huge thumbnail.
  if (value.size < 1) return 90;
  return value.size > kMaxImgPreviewPixelSize ? kMaxImgPreviewPixelSize : value.size;
}

void SetImgPreviewFile(OstrelImgPreviewData& value, const Filename& file) { value.file = file; }

Filename ResolveImgPreviewPath(const OstrelImgPreviewData& value) {
  const std::string path = FilenameToStdString(value.file);
  if (path.empty()) return Filename();
  // Previews show frame 1 of a sequence, whatever the document's frame.
  PathResolver resolver = *ActivePathResolver::Get(GetActiveDocument());
  resolver.SetFrame(1);
  return StdStringToFilename(resolver.ResolveForFrame(path, PathKind::Image));
}
