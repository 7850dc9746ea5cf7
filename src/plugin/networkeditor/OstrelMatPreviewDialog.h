// The detached material preview of the shader network editor: a small window with one
// material-preview gadget. It tells the editor when its gadget exists and when it closes
// (editor events 1061 and 1062); the editor decides what the gadget shows. Main thread only.
#pragma once
#include "c4d.h"

class iOstrelMatPreviewCustomGui;

enum : Int32 {
  MAT_PREVIEW_DIALOG_ID = 1039064,
  MAT_PREVIEW_DIALOG_GADGET = 2000,
};

class OstrelMatPreviewDialog : public GeDialog {
public:
  Bool CreateLayout() override;
  Bool InitValues() override { return true; }
  // Closing always proceeds; the editor takes its preview back first.
  Bool AskClose() override;

  // Hides the gadget while the editor edits nothing.
  void SetPreviewHidden(Bool hidden);
  // The gadget of the last opening; null before the first.
  iOstrelMatPreviewCustomGui* GetPreviewGui() const { return _previewGui; }

private:
  iOstrelMatPreviewCustomGui* _previewGui = nullptr;
};
