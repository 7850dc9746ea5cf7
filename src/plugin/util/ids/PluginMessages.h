// The messages of the plug-in's worker threads, which its message plug-in (entry/OstrelMessage.h)
// handles on the host's main thread: ids, codes and payloads. Workers post core messages
// (`SpecialEventAdd` with a message id, a code and a pointer); a pointer a message carries belongs
// to the message from the moment it is posted and is freed by the handler, also when its target
// is gone.
//
// Messages and their payloads:
// - 112008 (host): the viewport texture cache is cleared.
// - 1033674 (renderer reload): a reload of the renderer plug-ins asked for on another thread,
//   asked for again here on the main thread (no payload).
// - 1032533 (scene export progress): a text buffer of the core allocator (or null), freed
//   whatever the code; with code 1001 it is shown first in the scene export window's status
//   line when the window is open. The window's result (code 1042) carries a number instead
//   and is left to the window.
// - 1037879 code 1052: a host thread, ended (waiting for it) and deleted.
// - 1037879 code 1073: the latest-release information is there; the active document's
//   renderer video post is told with request 1073.
// - 1037879 code 1075: a dialog made with NewObjClear (a `GeDialog`), deleted.
// - 1037879 code 1080: the active document's operator link is set (no payload).
// - 1037879 code 1098: a `BaseLink` to a node material: the material's preview is made to
//   update (a failure is logged), then the link is freed.
// - 1039255 (light manager), codes 1087 (a `LightGroupRename`), 1088 and 1089 (a `String`
//   with the group's name): forwarded to the imager video posts, then freed. Its codes 1065
//   (rebuild the light manager's tree) and 1067 (the light groups changed, each group change
//   is followed by it) carry no payload and are for the light manager's and the IPR's windows.
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

inline constexpr Int32 kOstrelMessageId = 1037879;

// Core message ids and codes (the scene export window's and the light manager's messages go
// by their plug-ins' ids, kSceneExportDialogId and kLightManagerId).
enum : Int32 {
  kViewportTextureCacheMessage = 112008,
  kSceneExportProgressText = 1001,
  kEndThreadCode = 1052,
  kLatestReleaseCode = 1073,
  kDestroyObjectCode = 1075,
  kOperatorLinkCode = 1080,
  kNodeMaterialPreviewCode = 1098,
  kLightManagerRebuild = 1065,
  kLightGroupsChanged = 1067,
  kLightGroupRenamedCode = 1087,
  kLightGroupAddedCode = 1088,
  kLightGroupRemovedCode = 1089,
};

// Payload of a light-group rename; posted with `new`, deleted by the handler.
struct LightGroupRename {
  std::string oldName;
  std::string newName;
};

// The render settings' operator link: the renderer options' operator parameter.
inline constexpr Int32 kOperatorLinkId = ParamIds::kOptionsOperator;
