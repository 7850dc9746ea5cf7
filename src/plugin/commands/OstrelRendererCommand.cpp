/*
 * Switches the active render settings to the renderer and refreshes the host through EventAdd.
 */
#include "plugin/commands/OstrelRendererCommand.h"

#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"

Bool OstrelRendererCommand::Execute(BaseDocument* doc, GeDialog*) {
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return false;
  // Tested first, so that running the command again does not add a second video post.
  if (!FindVideoPost(kRendererVideoPostId, doc)) {
    if (BaseVideoPost* renderer = BaseVideoPost::Alloc(kRendererVideoPostId)) renderData->InsertVideoPostLast(renderer);
  }
  renderData->GetDataInstance()->SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);
  EventAdd();
  return true;
}
