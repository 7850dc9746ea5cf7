// The value of the plug-in's save-path data type: where an output goes, as its own file
// name (mode 1) or as the render settings' image path (2) or multi-pass path (3).
#pragma once
#include <string>

#include "c4d_string.h"
#include "c4d_gedata.h"

class BaseContainer;

enum : Int32 { kOstrelSavePathDataType = 1036270 };
enum : Int32 { kSavePathOwn = 1, kSavePathImage = 2, kSavePathMultipass = 3 };

class OstrelSavePathData : public CustomDataType {
public:
  friend bool operator==(const OstrelSavePathData& a, const OstrelSavePathData& b) {
    return a.mode == b.mode && a.file == b.file;
  }
  Int32 mode = kSavePathOwn;
  Filename file;
};

// The path text of a save-path value: the chosen file name with its extension dropped and
// the host's render-path tokens expanded for the frame; empty without a value.
std::string ResolveSavePath(const OstrelSavePathData* value, const BaseContainer* renderSettings,
                            BaseDocument* document, Int32 frame, const std::string& suffix);
