// The value of the image-preview data type: the file an image shader's preview shows and
// the preview's size choice.
#pragma once
#include "c4d_file.h"
#include "c4d_gedata.h"
#include "plugin/datatypes/PreviewSizeChoices.h"

enum : Int32 { kOstrelImgPreviewDataType = 1037732, kOstrelImgPreviewCustomGui = 1037731 };
// The core message value (under the GUI id) that makes every image preview take its
// thumbnail again and redraw.
inline constexpr Int32 kImgPreviewRedrawMessage = 1051;

class OstrelImgPreviewData : public CustomDataType {
public:
  friend bool operator==(const OstrelImgPreviewData& a, const OstrelImgPreviewData& b) {
    return a.file == b.file && a.size == b.size;
  }

  Filename file;  // as the user entered it: unresolved, may hold tokens
  Int32 size = kDefaultPreviewSize;  // a PreviewSizeChoice id, or pixels
};

// The largest thumbnail side: a stored size beyond it is taken as this.
inline constexpr Int32 kMaxImgPreviewPixelSize = 4096;

// Pixels: a size choice gives its pixels (kPreviewSizeChoices); a size below 1 gives 90;
// anything else is a size in pixels, at most kMaxImgPreviewPixelSize.
Int32 GetImgPreviewPixelSize(const OstrelImgPreviewData& value);
void SetImgPreviewFile(OstrelImgPreviewData& value, const Filename& file);
// The file resolved by the active document's path resolver for frame 1; empty without a
// file.
Filename ResolveImgPreviewPath(const OstrelImgPreviewData& value);
