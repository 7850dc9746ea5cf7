// The messages through which the host has a material make its swatch: it loads the preview
// scene the material's preview settings name into a fresh preview document, sends a clone of
// the material MATPREVIEW_PREPARE_SCENE (false: the host loads the scene again and asks once
// more), the info and preparation messages, then MATPREVIEW_GENERATE_IMAGE with a
// MaterialPreviewRenderRequest on a thread of its own.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_math.h"

class BaseDocument;
class MaterialPreviewData;

enum : Int32 {
  MATPREVIEW_FREE_PREVIEW = 1011141,
  MATPREVIEW_PREPARE_SCENE = 1011142,
  MATPREVIEW_MODIFY_CACHE_SCENE = 1011144,
  MATPREVIEW_GET_OBJECT_INFO = 1011147,
  MATPREVIEW_GENERATE_IMAGE = 1011148,
  MATPREVIEW_GET_PREVIEW_ID = 1011149,
};

// Data of MATPREVIEW_PREPARE_SCENE.
struct MatPreviewPrepareScene {
  Bool scenePrepared = false;
  BaseLink* link = nullptr;            // the host's link to the prepared material
  BaseDocument* doc = nullptr;         // the preview document
  Matrix* rotation = nullptr;          // the preview object's rotation, filled by the material
  MaterialPreviewData* previewData = nullptr;  // the material's preview settings
};

// Data of MATPREVIEW_GET_OBJECT_INFO; lFlags holds MATPREVIEW_FLAG_* bits: which of the
// preview's own settings the host hides from the user.
struct MatPreviewObjectInfo {
  Bool bHandlePreview = false;
  Bool bNeedsOwnScene = false;
  Bool bNoStandardScene = false;
  Int32 lFlags = 0;
};
enum : Int32 {
  MATPREVIEW_FLAG_HIDE_ANIMATE = 1 << 2,
  MATPREVIEW_FLAG_HIDE_SCENE_SETTINGS = 1 << 5,
};
#pragma GCC visibility pop
