// The material-preview GUI (1036484): shows a shader-network material's swatch, drags the
// material, and offers a menu of swatch sizes, the preview scenes named "Ostrel..." and
// the large preview window. The gadget does not render: it copies the material's swatch and
// takes each new one from the material-preview registry.
#pragma once
#include <memory>

#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/MatPreviewRegistry.h"
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/util/host/ImageArea.h"

// The menu entry besides the library's preview scenes and the size choices (whose entries
// are their ids, kPreviewSizeChoices).
enum : Int32 {
  kMatPreviewOpenWindowEntry = 100,
};

class iOstrelMatPreviewCustomGui : public iBaseCustomGui {
public:
  iOstrelMatPreviewCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);
  // Unregisters before anything else goes, so no refresh reaches a dying gadget.
  ~iOstrelMatPreviewCustomGui() override;

  Bool CreateLayout() override;
  // Takes the material's current swatch.
  Bool InitValues() override;
  // The left button drags the material, the right one opens the menu.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  // A value of type 1036485: a new size rebuilds the layout, a new material moves the
  // gadget in the registry and takes that material's swatch. Answers true.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override;

  // The swatch shows in the host's expanded layout (LAYOUTMODE_MAXIMIZED) only.
  void LayoutModeChanged() override;
  void RebuildPreview();
  // Redraws the swatch; any thread.
  void Redraw() { area.Redraw(true); }

  // The menu as the right button shows it, and what choosing one of its ids does.
  BaseContainer BuildMenu() const;
  void Choose(Int32 id);

  ImageArea& GetArea() { return area; }
  const OstrelMatPreviewData& GetValue() const { return value; }
  const std::shared_ptr<MatPreviewSwatchTarget>& GetSwatchTarget() const { return swatchTarget; }
  // The gadget's material while it is alive; null otherwise.
  BaseList2D* GetLiveMaterial() const;

private:
  void LayoutPreview();
  // Copies the material's swatch into the area (nothing before its first swatch).
  bool TakeSwatch();
  void StartDrag(const BaseContainer& msg);

  ImageArea area;
  OstrelMatPreviewData value;
  BaseLink materialLink;  // tells whether value.material is still alive
  bool layoutBuilt = false;
  std::shared_ptr<MatPreviewSwatchTarget> swatchTarget;
};

// Applies a size or scene chosen in the gadget's menu: to the gadget, the other gadgets of
// its material and the material, then to every other shader-network material the parent
// shows the parameter of, with their gadgets.
void ApplyMatPreviewChoice(iOstrelMatPreviewCustomGui& gadget, const OstrelMatPreviewData& value);

class OstrelMatPreviewCustomGuiData : public OstrelCustomGuiDataOf<iOstrelMatPreviewCustomGui> {
public:
  Int32 GetId() override { return kOstrelMatPreviewCustomGui; }
  const Char* GetResourceSym() override { return kOstrelMatPreviewResourceSym; }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kOstrelMatPreviewDataType};
    return ResourceDataTypes(kTypes, table);
  }
};
