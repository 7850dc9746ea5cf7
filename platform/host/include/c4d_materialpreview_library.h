// The material-preview library's (1011152) calls beyond the preview-data getters: the
// swatch size kept with a material's preview settings, the menu of preview scenes and the
// translation of a scene chosen from it. While the library is unavailable they fail (and
// the menu stays empty).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basecontainer.h"
#include "c4d_materialpreview.h"

// Preview scene ids of the menu: 2000000000 plus the preview type of a built-in scene;
// user scenes (preview type 1050, named) from 2000001050 on.
constexpr Int32 MATPREVIEW_SCENE_ID_BASE = 2000000000;
constexpr Int32 MATPREVIEW_FIRST_USER_SCENE_ID = 2000001050;

// The swatch size setting (2000 default, 2001 small, 2002 medium, 2003 large, 2004 huge).
Bool MaterialPreviewGetPreviewSize(const MaterialPreviewData& data, Int32& size);
Bool MaterialPreviewSetPreviewSize(MaterialPreviewData& data, Int32 size);

// Fills menu with one String entry per preview scene (id → name): the built-in scenes, then
// the user scenes in name order. The arguments choose the host's own menu variant and are
// passed through. False (menu untouched) while the library is unavailable.
Bool MaterialPreviewGetSceneMenu(BaseContainer& menu, Bool withHostEntries, Bool withUserScenes, Int32 selected);
// The preview type and scene name of a menu id; false for an id the menu does not hold.
Bool MaterialPreviewTranslateSceneId(Int32 id, Int32& previewType, String& sceneName);
#pragma GCC visibility pop
