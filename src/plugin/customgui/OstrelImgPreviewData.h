// The value of the image-preview data type: the file an image shader's preview shows and
// the preview's size choice.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "c4d_file.h"
#include "c4d_gedata.h"

enum : Int32 { kOstrelImgPreviewDataType = 1037732, kOstrelImgPreviewCustomGui = 1037731 };
// The core message value that makes every image-preview gadget drop its picture and redraw.
inline constexpr Int32 kImgPreviewRedrawMessage = 1051;

class OstrelImgPreviewData : public CustomDataType {
public:
  friend bool operator==(const OstrelImgPreviewData& a, const OstrelImgPreviewData& b) {
    return a.file == b.file && a.size == b.size;
  }
  void SetFilename(const Filename& value) { file = value; }
  const Filename& GetFilename() const { return file; }
  // Pixels: the choices 2000 to 2004 give 120, 60, 90, 120 and 150, a negative value 90,
  // anything else is a size in pixels.
  Int32 GetPreviewSize() const;
  // The file resolved for the active document's current frame; empty without a file.
  Filename GetResolvedFilename() const;

  Filename file;
  Int32 size = 2000;
};

// The pictures the preview gadgets have loaded, by file and size.
class ImgPreviewRegistry {
public:
  void MarkLoaded(const Filename& file, Int32 size);
  bool IsLoaded(const Filename& file, Int32 size) const;
  // Drops the loaded picture of that file at that size, so that it is loaded again.
  void Reload(const Filename& file, Int32 size);

private:
  mutable std::mutex mutex;
  std::map<std::pair<std::string, Int32>, bool> loaded;
};

ImgPreviewRegistry& GetImgPreviewRegistry();
