// The material-preview window (1036690): a large render of one shader-network material at
// the window's size, with "Auto" (follow the active material and render on every change)
// and "Update". The window does not render: the material asks IsShowing before each preview
// render and, when it answers true, renders into the window's area at renderWidth by
// renderHeight, posting 6655 and 6656 around it.
#pragma once
#include "c4d.h"

#include "plugin/util/host/ImageArea.h"

inline constexpr Int32 kMatPreviewWindowId = 1036690;
// Codes of the window's core message (id kMatPreviewWindowId).
enum : Int32 { kMatPreviewRenderStarted = 6655, kMatPreviewRenderEnded = 6656 };

class OstrelMatPreviewWindow : public GeDialog {
public:
  OstrelMatPreviewWindow();

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override { return false; }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // Whether the material renders into the window now: the window is open, "Auto" is on or
  // "Update" was pressed (a press is used up here), and the material is the one shown.
  Bool IsShowing(BaseMaterial* material);
  // Asks the host for a new preview of the material shown; nothing without one.
  void UpdatePreview();
  // Shows the material, rendering it, unless it is shown already.
  void ShowMaterial(BaseMaterial* material);
  // Stores the "Auto" check box in the plug-in's settings.
  void StoreAutoSetting();

  ImageArea& GetArea() { return area; }
  Int32 GetRenderWidth() const { return renderWidth; }
  Int32 GetRenderHeight() const { return renderHeight; }
  Bool IsAutoUpdate() const { return autoUpdate; }
  // The material shown, resolved in the active document; null when none.
  BaseMaterial* GetShownMaterial() const;

private:
  // The active material when it may be shown (none, or a shader-network material); false
  // for a material of another type, which never replaces the one shown.
  bool ActiveShownCandidate(BaseMaterial*& material) const;

  ImageArea area;
  Int32 renderWidth = 0;
  Int32 renderHeight = 0;
  Bool autoUpdate = true;
  Bool updateRequested = false;
  BaseLink materialLink;
};

// The window, made on first use.
OstrelMatPreviewWindow* GetMatPreviewWindow();
// The window when it was made; null otherwise. For the material's render, which must not
// make it.
OstrelMatPreviewWindow* PeekMatPreviewWindow();
// Destroys the window (when it exists). At the plug-in's end.
void ReleaseMatPreviewWindow();
