// The value of the plug-in's save-path data type: how an output's file name is formed (a
// path of the user's own, optionally named after the render settings' naming scheme, or one
// of the two output paths of the render settings) together with the user's own path.
#pragma once
#include <string>

#include "c4d_string.h"
#include "c4d_gedata.h"

class BaseContainer;

enum : Int32 { kOstrelSavePathDataType = 1036270 };
enum : Int32 {
  kSavePathCustom = 0,          // the own path; a frame pattern when more than one frame renders
  kSavePathCustomNamed = 1,     // the own path, its file name after the render settings' naming scheme
  kSavePathRenderImage = 2,     // the render settings' image path
  kSavePathRenderMultipass = 3  // the render settings' multi-pass image path
};

class OstrelSavePathData : public CustomDataType {
public:
  friend bool operator==(const OstrelSavePathData& a, const OstrelSavePathData& b) {
    return a.mode == b.mode && a.path == b.path;
  }
  Int32 mode = kSavePathCustom;
  Filename path;  // kept, and not used, in the render-settings modes
};

// The output path a value stands for when rendering with the render settings (null: none)
// at the frame (-1: none). A non-empty extension (with or without its '.') replaces the
// path's. Tokens ("$AOV", "$STREAM_", ...) and '#' frame placeholders stay in the text for
// the caller to fill; it never holds a frame number. An unknown mode gives an empty path.
Filename ResolveSavePath(const OstrelSavePathData& value, const BaseContainer* renderSettings, Int32 frame,
                         const std::string& extension);
