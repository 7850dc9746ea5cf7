/*
 * Reads and switches the pixel filter stored in the renderer video post's settings container. The
 * getter looks the container up without creating it, while the setter passes true to have one
 * made, then copies the stored value, changes its type and writes the whole value back.
 */
#include "plugin/parameters/RenderFilterType.h"

#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"

Int32 GetRenderFilterType(BaseDocument* doc) {
  if (!doc) return 0;
  // Passing false keeps a plain query from adding a video post to the document.
  const BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  const auto* filter = settings ? static_cast<const OstrelFilterData*>(
                                      GetContainerCustomData(*settings, RS_PIXEL_FILTER, kOstrelFilterDataType))
                                : nullptr;
  return filter ? filter->type : 0;
}

void SetRenderFilterType(BaseDocument* doc, Int32 filterType) {
  if (!doc) return;
  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, true);
  if (!settings) return;
  // The stored value switches filters: what the user set for this or another filter stays.
  OstrelFilterData filter;
  if (const auto* stored = static_cast<const OstrelFilterData*>(
          GetContainerCustomData(*settings, RS_PIXEL_FILTER, kOstrelFilterDataType)))
    filter = *stored;
  // Works on a copy, so the stored value changes only when the finished one is written back below.
  filter.SetFilterType(filterType);
  const GeData value(kOstrelFilterDataType, filter);
  // Through the parameter, so that the host's parameter machinery sees the change.
  if (BaseVideoPost* videoPost = FindVideoPost(kRendererVideoPostId, doc))
    videoPost->SetParameter(DescID(RS_PIXEL_FILTER), value, DESCFLAGS_SET_NONE);
  else
    settings->SetData(RS_PIXEL_FILTER, value);
}
