/*
 * Reads and writes the filter type kept as custom data in the settings of the renderer's video
 * post. Reading gives 0 when the document, the settings or the filter is missing; writing does
 * nothing without a document or settings.
 */
#include "plugin/customgui/RenderFilterType.h"

#include "plugin/customgui/OstrelFilterData.h"
#include "plugin/util/ContainerCustomData.h"
#include "plugin/util/DocumentServices.h"
#include "plugin/util/PluginIds.h"

namespace {
constexpr Int32 kPixelFilterParameter = 1102;
}  // namespace

Int32 GetRenderFilterType(BaseDocument* doc) {
  if (!doc) return 0;
  const BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  const auto* filter = settings ? static_cast<const OstrelFilterData*>(
                                      GetContainerCustomData(*settings, kPixelFilterParameter, kOstrelFilterDataType))
                                : nullptr;
  return filter ? filter->type : 0;
}

void SetRenderFilterType(BaseDocument* doc, Int32 filterType) {
  if (!doc) return;
  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, true);
  if (!settings) return;
  // Built anew rather than from the stored filter, so whatever else that one held is replaced.
  OstrelFilterData filter;
  filter.SetFilterType(filterType);
  settings->SetData(kPixelFilterParameter, GeData(kOstrelFilterDataType, filter));
}
