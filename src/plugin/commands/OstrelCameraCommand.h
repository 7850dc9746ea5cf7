// The Camera command (1038645): a new host perspective camera carrying the renderer's object
// tag. Its sub-menu lists the renderer's camera types; a picked type is set on the tag (the
// orthographic type also switches the camera to parallel projection).
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelCameraCommand : public OstrelCommand {
public:
  // Camera types of the sub-menu with a meaning of their own (ids of the entry names).
  enum : Int32 { kOrthoCamera = EntryIds::kOrthoCamera, kPerspCamera = EntryIds::kPerspCamera };

  // False when the host camera command yields no camera or the tag cannot be made.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager) override;
};
