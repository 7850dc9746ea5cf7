/*
 * Shows the thumbnail of an image file and answers the cursor with a text about it. A new value
 * enters through SetData, which resolves the file, clears the area's fetched flag and asks for a
 * redraw; the next draw then takes the bitmap from the registry. A redraw core message clears the
 * same flag, so a picture that became ready later is picked up. The area's image width is part of
 * the registry lookup, so the layout sets it before the area draws.
 */
#include "plugin/customgui/OstrelImgPreviewCustomGui.h"

#include "plugin/customgui/ImgPreviewRegistry.h"

namespace {

constexpr Int32 kPreviewGroup = 1000;
constexpr Int32 kPreviewArea = 1001;
constexpr Int32 kTooltipEntry = 2;  // the text of a cursor-information answer

}  // namespace

void OstrelImgPreviewImageArea::DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg) {
  if (!fetched) {
    // The entry is shared: it stays valid while it is copied, whatever the registry does.
    if (ImgPreviewEntryRef entry = GetImgPreviewRegistry().GetPreview(file, GetImageWidth(), true))
      SetImage(entry->bitmap.get());
    // Set even when the registry gave nothing, so that repeated draws do not ask again. Only a new
    // file, a new pixel size or the redraw message clears it.
    fetched = true;
  }
  ImageArea::DrawMsg(x1, y1, x2, y2, msg);
}

Bool OstrelImgPreviewImageArea::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == kOstrelImgPreviewCustomGui && msg.GetInt64(BFM_CORE_PAR1) == kImgPreviewRedrawMessage) {
    fetched = false;
    Redraw(true);
  }
  return true;
}

iOstrelImgPreviewCustomGui::iOstrelImgPreviewCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                       Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kOstrelImgPreviewCustomGui) {}

Bool iOstrelImgPreviewCustomGui::CreateLayout() {
  // Has to be set before RebuildPreview, which does nothing until the layout exists.
  layoutBuilt = true;
  GroupBegin(kPreviewGroup, BFH_LEFT | BFV_TOP, 1, 1, String(), 0);
  RebuildPreview();
  GroupEnd();
  return true;
}

void iOstrelImgPreviewCustomGui::RebuildPreview() {
  if (layoutBuilt && GetLayoutMode() == LAYOUTMODE_MAXIMIZED) LayoutPreview();
}

void iOstrelImgPreviewCustomGui::LayoutPreview() {
  GroupSpace(4, 0);
  GroupBorderNoTitle(BORDER_THIN_IN);
  const Int32 pixels = GetImgPreviewPixelSize(value);
  if (area.GetImageWidth() != pixels) {
    area.InitImage(pixels, pixels);
    area.LayoutChanged();
    // The picture held so far was fetched for the old width. With an unchanged width this block is
    // skipped and the picture stays.
    area.fetched = false;
  }
  AddUserArea(kPreviewArea, BFH_LEFT | BFV_TOP, 0, 0);
  AttachUserArea(area, kPreviewArea, USERAREA_COREMESSAGE);
}

Bool iOstrelImgPreviewCustomGui::InitValues() {
  // Resolves only when the unresolved file differs from the last one. SetData records the file it
  // resolved, so a call after it finds both equal.
  if (!(area.lastFile == value.file)) {
    area.lastFile = value.file;
    area.file = ResolveImgPreviewPath(value);
  }
  return true;
}

Bool iOstrelImgPreviewCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& data = tristate.GetValue();
  // Copies taken before the value is overwritten. Data of another type leaves the value alone, so
  // both comparisons below find no change.
  const Filename oldFile = value.file;
  const Int32 oldSize = value.size;
  if (data.GetType() == kOstrelImgPreviewDataType)
    if (const auto* given = static_cast<const OstrelImgPreviewData*>(data.GetCustomDataType(kOstrelImgPreviewDataType)))
      value = *given;
  if (value.size != oldSize) {
    LayoutFlushGroup(kPreviewGroup);
    RebuildPreview();
    LayoutChanged(kPreviewGroup);
  }
  if (!(value.file == oldFile)) {
    area.lastFile = value.file;
    area.file = ResolveImgPreviewPath(value);
    area.fetched = false;
    area.Redraw(true);
  }
  return true;
}

GeData iOstrelImgPreviewCustomGui::GetData() { return GeData(kOstrelImgPreviewDataType, value); }

void iOstrelImgPreviewCustomGui::LayoutModeChanged() {
  // The group is emptied in every mode but refilled only in the maximized one, which is how the
  // thumbnail disappears when the gadget is folded.
  LayoutFlushGroup(kPreviewGroup);
  RebuildPreview();
  LayoutChanged(kPreviewGroup);
  area.Redraw(true);
}

Int32 iOstrelImgPreviewCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_INPUT && msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_MOUSE &&
      msg.GetInt32(BFM_INPUT_CHANNEL) == BFM_INPUT_MOUSERIGHT)
    return true;
  if (msg.GetId() == BFM_GETCURSORINFO) {
    const ImgPreviewEntryRef entry = GetImgPreviewRegistry().GetPreview(area.file, GetImgPreviewPixelSize(value), true);
    // Without an entry or a text the result stays untouched and the request simply goes on to
    // GeDialog.
    if (entry && !entry->info.IsEmpty()) {
      result.SetId(BFM_GETCURSORINFO);
      result.SetString(kTooltipEntry, entry->info);
    }
  }
  return GeDialog::Message(msg, result);
}
