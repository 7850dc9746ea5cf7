// The Render command (1038578): starts the interactive render, or stops it when one is active
// (running or paused). Scripts and other plug-ins call it with a sub-id: 1 start, 2 stop,
// 3 pause or resume, 4 push the scene's queued changes into the running render, 5 a small
// background render of the frame range stored in the document's settings.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/PluginSharedIds.h"

inline constexpr Int32 kRenderCommandId = 1038578;

class OstrelRenderCommand : public OstrelCommand {
public:
  enum : Int32 { kSubStart = 1, kSubStop = 2, kSubTogglePause = 3, kSubApplyChanges = 4, kSubFrameRange = 5 };
  // Entries of the document settings' sub-container kRenderOverridesId that sub-id 5 reads:
  // first frame, last frame, step.
  enum : Int32 { kFirstFrame = 1017, kLastFrame = 1018, kFrameStep = 1019 };

  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
};
