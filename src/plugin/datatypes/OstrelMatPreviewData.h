// The plug-in's material-preview value (custom data type 1036485), kept by the plug-in's
// materials under 521111222: which material a swatch gadget shows and how (size, preview
// type and scene), mirrored into the host's own preview settings of the material.
#pragma once
#include "c4d_gedata.h"
#include "c4d_string.h"
#include "maxon/materialpreviewtypes.h"
#include "plugin/datatypes/PreviewSizeChoices.h"
#include "plugin/util/text/PreviewSceneNames.h"

class BaseList2D;

// The resource symbol of the value's type and of its GUI.
inline constexpr char kOstrelMatPreviewResourceSym[] = "OSTREL_MATPREVIEW";

enum : Int32 {
  kOstrelMatPreviewDataType = 1036485,
  kOstrelMatPreviewCustomGui = 1036484,
  kOstrelMatPreviewEntry = 521111222,  // where a material keeps its value
};

class OstrelMatPreviewData : public CustomDataType {
public:
  friend bool operator==(const OstrelMatPreviewData& a, const OstrelMatPreviewData& b) {
    return a.material == b.material && a.size == b.size && a.previewType == b.previewType &&
           a.sceneName == b.sceneName;
  }

  // The defaults with that material (may be null), then the size, type and scene of the
  // material's host preview settings when it has them.
  void Init(BaseList2D* forMaterial);
  // Writes size, type and scene into the material's host preview settings and this value
  // under 521111222, then asks the host for a new swatch. Nothing without a material or
  // without host preview settings.
  void ApplyToMaterial() const;

  BaseList2D* material = nullptr;  // not owned; not stored in files
  Int32 size = kDefaultPreviewSize;  // a PreviewSizeChoice id
  Int32 previewType = maxon::MatPreviewUser;
  String sceneName = String(kDefaultMaterialPreviewScene);
};

// Swatch pixels of a size choice (kPreviewSizeChoices), anything else 90.
Int32 GetMatPreviewPixelSize(Int32 size);

// The value in a material's container; null when it holds none.
OstrelMatPreviewData* GetMatPreviewData(BaseList2D* material);
// Stores a value set up by Init for the material under its 521111222. False without a
// material.
Bool ResetMatPreviewData(BaseList2D* material);
