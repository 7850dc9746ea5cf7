// The Ostrel render-settings video post (plug-in id 1029988, description "ostrel_renderer"):
// the render engine of the host. It holds the render settings (defaults, conversion of
// older documents, description, enabling, buttons and reactions to edits) and the colour
// manager bound to them, and runs every render the host makes of a document with it: the
// host's render calls choose a renderer (its own final renderer, its material-preview
// renderer, or one handed in through the render data by an exporter or a test render),
// prepare its context and hand the result back.
//
// The host calls every operation on its main thread, except AllocateBuffers and Execute,
// which run on the render thread of the one render in progress; the video post takes no lock.
#pragma once
#include <map>
#include <memory>

#include "c4d.h"
#include "plugin/OstrelColorManager.h"
#include "plugin/OstrelRendererSettings.h"
#include "plugin/render/MaterialPreviewRenderer.h"
#include "plugin/render/Renderer.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/util/PluginIds.h"

// Entries of the render call's render data through which a renderer is handed in.
enum : Int32 {
  kExporterSwitchId = 90000,      // Bool: a scene exporter renders
  kExporterId = 90001,            // void*: that exporter (an AbstractRenderer)
  kTestRendererSwitchId = 90002,  // Bool: a test renderer renders
  kTestRendererId = 90003,        // void*: that test renderer (an AbstractRenderer)
};

class OstrelRenderer : public VideoPostData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelRenderer>(); }
  // Registers the video post with the host.
  static Bool Register();

  OstrelRenderer();
  ~OstrelRenderer() override;

  // Execution (OstrelRenderer.cpp). Results: 0 success, 5 failed, 6 stopped, 1001 a
  // handed-in renderer is missing.
  Bool AllocateBuffers(BaseVideoPost* node, void* render, BaseDocument* doc) override;
  RENDERRESULT Execute(BaseVideoPost* node, VideoPostStruct* call) override;
  // The render kind of a job: exporters, Team Render clients and test renders first, then
  // the render flags in the order 0x10, 0x08, 0x20, 0x01.
  static Int32 RenderKindFor(bool exporter, bool test, bool teamRender, Int32 renderFlags);
  Renderer& GetFinalRenderer() { return finalRenderer_; }
  MaterialPreviewRenderer& GetPreviewRenderer() { return previewRenderer_; }
  Int32 GetStereoEye() const { return stereoEye_; }
  const std::map<Int32, Int32>& GetLayerBuffers() const { return layerBuffers_; }

  // Settings (OstrelRendererSettings.cpp).
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  // Writes every default of the render settings; true.
  static Bool SetDefaultSettings(GeListNode* node);
  // Converts settings stored at an older data level (cumulative steps; above 1000162 none).
  static void ConvertStoredSettings(GeListNode* node, Int32 level);
  static void UpdateSamplesSummary(GeListNode* node);
  static void UpdateTileFramesText(GeListNode* node);
  static void UpdateShutterAngleText(GeListNode* node);
  // Writes the colour spaces and views of the current colour-manager kind into the settings.
  void ApplyColorManagerSpaces(GeListNode* node);
  // Multi-pass on, with the RGBA pass, in the active document's active render settings.
  static void EnsureRenderDataMultipass();

  // Description (OstrelRendererDescription.cpp).
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void UpdateDenoisePathState(const GeListNode* node) const;

  // Messages and buttons (OstrelRendererMessages.cpp). Answers true to every message.
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  // Adds the default denoising imager to render settings once (Bool 900003 records it);
  // false when there is nothing to do.
  static Bool ApplyDefaultDenoiser(RenderData* renderData);
  static void ApplyTileFrameRange(GeListNode* node);
  static void ShowImageDistribution(GeListNode* node);
  // The text ShowImageDistribution shows for a frame size, a grid and the first frame.
  static std::string ImageDistributionText(Int32 width, Int32 height, Int32 columns, Int32 rows, Int32 firstFrame);

  // Small host operations.
  Int32 GetRenderInfo(BaseVideoPost*) override { return 0x1C000; }
  Bool RenderEngineCheck(const BaseVideoPost* node, Int32 id) const override;
  void ClearBoundaryInfo(BaseVideoPost* node, VideoPostBoundaryInfo* info) override;

  OstrelColorManager& GetColorManager() { return colorManager_; }

private:
  // Kept for the enabling of the denoise settings; filled lazily after an edit.
  struct DenoisePathState {
    bool valid = false;
    bool framePattern = false;
    bool outputFolder = false;
    bool outputFile = false;
  };

  RENDERRESULT ExecuteOpening(VideoPostStruct* call);
  RENDERRESULT RenderFrame(BaseVideoPost* node, VideoPostStruct* call);
  void EndSequence(VideoPostStruct* call);
  bool IsColorManagerSetting(const BaseContainer& settings, Int32 id) const;
  void OnParameterSet(GeListNode* node, Int32 id);
  void OnDenoiseInputSet(GeListNode* node);
  void OnCommand(GeListNode* node, Int32 id);
  void ShowOperatorMenu(GeListNode* node);
  void ShowDebugShadingMenu(GeListNode* node);
  void OnRenderNotification(GeListNode* node, const RenderNotificationData& notification);
  void MarkUsedMaterials(GeListNode* node);

  mutable DenoisePathState denoisePaths_;
  Int32 stereoEye_ = 0;
  Int32 stereoCameraCount_ = 0;
  OstrelColorManager colorManager_;
  Int32 alphaBufferId_ = 0;
  std::map<Int32, Int32> layerBuffers_;  // image-layer id -> post-effect buffer
  Renderer finalRenderer_;
  MaterialPreviewRenderer previewRenderer_;
  std::unique_ptr<BaseContainer> renderOverrides_;
};
