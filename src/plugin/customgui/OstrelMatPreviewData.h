// The plug-in's material-preview record (custom data type 1036485), kept by the plug-in's
// materials under 521111222: which material the preview shows and how.
#pragma once
#include "c4d_gedata.h"
#include "c4d_string.h"

class BaseList2D;

enum : Int32 {
  kOstrelMatPreviewDataType = 1036485,
  kOstrelMatPreviewEntry = 521111222,  // where a material keeps its record
  kHostMatPreviewEntry = 520000000,    // the host's own preview settings of a material
  kUserScenePreviewType = 1050,
};

class OstrelMatPreviewData : public CustomDataType {
public:
  friend bool operator==(const OstrelMatPreviewData& a, const OstrelMatPreviewData& b) {
    return a.material == b.material && a.size == b.size && a.previewType == b.previewType &&
           a.sceneName == b.sceneName;
  }
  BaseList2D* material = nullptr;  // not owned; not stored in files
  Int32 size = 2000;
  Int32 previewType = kUserScenePreviewType;
  String sceneName = String("Ostrel Sphere");
};

// The record of a material's container; null when it holds none.
OstrelMatPreviewData* GetMatPreviewData(BaseList2D* material);
// Makes the material's record fresh: its pointer the material, type and scene name those
// of the material's host preview settings (520000000) when it has them. False without a
// material.
Bool ResetMatPreviewData(BaseList2D* material);
