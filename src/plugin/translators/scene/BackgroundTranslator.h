// Background object (Obackground) → a "uv_transform" that lays the background material's
// image over the screen: its shader (or colour) through "passthrough", the frame from the
// first usable texture tag, the colour outside the frame from the object tag's settings.
// When the background shows in transmission, a small shared graph gives the uv_transform
// its screen coordinates and the options' "background_visibility" widens. Dirty state read:
// the framework's, a classic material's dirty count and, at the camera's far clip, the
// camera. No motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/TagDescriptionIds.h"

class BackgroundTranslator : public AbstractTranslator {
public:
  BackgroundTranslator(BaseList2D* element, RenderContext* context);

  bool IsEnabled() override;
  bool IsBackground() const override { return true; }
  bool IsEnvironment() const override { return true; }
  void Init() override;
  Int32 GetTagNodeEntryId() override { return kBackgroundTagDescriptionId; }
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kUvTransform; }
  void PrepareMotionKeys(Int32) override {}
  void Export(Int32 step) override;

  // The first texture tag whose material can be a background; with report, one warning per
  // unusable material met before.
  virtual BaseTag* FindBackgroundTextureTag(bool report);
  virtual BaseMaterial* GetBackgroundMaterial();


private:
  const BaseContainer* Settings();
  // Rendered as an object at the camera's far clip (distance mode 0): its distance follows
  // the camera.
  bool IsRenderedAtCameraFarClip();
  void ExportOffscreenColor(OtNode* node, const BaseContainer* settings);
  void BuildVisibilityGraph(OtNode* node, const BaseContainer* settings);

  Int32 _materialDirtySnapshot = 0;
};
