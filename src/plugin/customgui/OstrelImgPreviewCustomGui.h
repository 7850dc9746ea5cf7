// The image-preview GUI (1037731): a square thumbnail of an image parameter's file with a
// tooltip on the file's resolution, colour mode and profile, or why it could not be read.
// Thumbnails come from the image-preview registry; a file not cached yet shows the
// placeholder until its loader's reload event.
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/util/host/ImageArea.h"

// The thumbnail: takes its picture from the registry on the first draw after `fetched` was
// cleared (a new file or size, a reload event).
class OstrelImgPreviewImageArea : public ImageArea {
public:
  void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg) override;
  // The reload event (GUI id, first parameter 1051) clears `fetched` and redraws.
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;

  bool fetched = false;
  Filename file;      // resolved: what the thumbnail shows
  Filename lastFile;  // unresolved: what `file` was resolved from
};

class iOstrelImgPreviewCustomGui : public iBaseCustomGui {
public:
  iOstrelImgPreviewCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  // The right button is swallowed (no context menu); the cursor-information request gets
  // the thumbnail's info as its tooltip.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  // A value of type 1037732: a new size rebuilds the layout, a new file is resolved and
  // shown. Answers true.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override;

  // The thumbnail shows in the host's expanded layout (mode 2) only.
  void LayoutModeChanged() override;
  void RebuildPreview();
  // Redraws the thumbnail; any thread.
  void Redraw() { area.Redraw(true); }

  OstrelImgPreviewImageArea& GetArea() { return area; }
  const OstrelImgPreviewData& GetValue() const { return value; }

private:
  void LayoutPreview();

  OstrelImgPreviewImageArea area;
  OstrelImgPreviewData value;
  bool layoutBuilt = false;
};

class OstrelImgPreviewCustomGuiData : public OstrelCustomGuiDataOf<iOstrelImgPreviewCustomGui> {
public:
  Int32 GetId() override { return kOstrelImgPreviewCustomGui; }
  const Char* GetResourceSym() override { return "OSTREL_IMGPREVIEW"; }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kOstrelImgPreviewDataType};
    return ResourceDataTypes(kTypes, table);
  }
};
