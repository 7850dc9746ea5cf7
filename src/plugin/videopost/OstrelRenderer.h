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
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "c4d.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/videopost/TeamRenderFrame.h"
#include "plugin/videopost/OstrelRendererSettings.h"
#include "plugin/render/ClientDiagnoseThread.h"
#include "plugin/render/MaterialPreviewRenderer.h"
#include "plugin/render/Renderer.h"
#include "plugin/render/RendererHandOver.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"

struct FileListRequest;
class OcioConverter;

// The state of a split Team Render frame on the server: set up by InitTeamRenderFrame,
// changed by the clients' messages, ended by SaveReceivedImages. The work queue, the client
// maps (in server) and the done set change only under the diagnose thread's mutex.
struct TeamRenderFrameState {
  NetRenderJob* job = nullptr;
  Int32 frameNumber = 0;
  bool gpu = false;
  MultipassBitmap* frame = nullptr;  // the host's; null outside a split frame
  Float64 startTime = 0.0;
  std::set<Int32> done;
  TeamRenderGrid grid;
  std::vector<Int32> layerOrder;  // AOV layer ids in the order the clients send them
  std::map<Int32, Int32> layerUserIds;  // layer id -> user id of its frame layer
  bool basicColor = false;
  bool ocio = false;
  const OcioConverter* ocioConverter = nullptr;
  // The clients' display drivers put the beauty through the colour manager's display view,
  // as in any final render: the frame holds the picture as it is shown, not linear values.
  bool viewApplied = false;
  TeamRenderServerJob server;  // service, picture, work queue and client maps
  std::atomic<bool> clientFailed{false};  // a client reported that its render failed
  std::mutex frameDataMutex;  // guards the frame's data entries (progress, status text)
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
  // Converts settings stored at an older data level (cumulative steps; above kTextOverlayAndDenoiserLevel none).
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

  // Team Render (OstrelRendererTeamRender.cpp, OstrelRendererTeamRenderSave.cpp).
  Bool InitTeamRenderFrame(BaseVideoPost* node, BaseDocument* doc, NetRenderJob* job, Int32 clientCount,
                           const NetRenderData* data, MultipassBitmap* frame) override;
  Bool HandleTeamRenderMessage(BaseVideoPost* node, const C4DUuid& sender, const NetRenderMessage& message,
                               NetRenderMessage* reply) override;
  void SaveReceivedImages(BaseVideoPost* node) override;
  // Writes one received bucket (beauty rows, then a block per AOV layer) into the frame.
  virtual void WriteReceivedBucket(const unsigned char* pixels, const TeamRenderBucketRecord& bucket);
  // On a client of a split frame: the image paths of the server, and neither file drivers
  // nor whole-frame imagers.
  void PrepareTeamRenderClient(RenderContext* context, VideoPostStruct* call);
  static std::vector<BaseObject*> CollectNonDisplayDrivers(BaseDocument* doc);
  static std::vector<BaseList2D*> CollectFullFrameImagers(BaseDocument* doc);
  // Divides colours by alpha: the frame's (straight) and its saved layers' (layers).
  static void UnpremultiplyFrameBitmap(MultipassBitmap* bitmap, bool straight, bool layers);
  const TeamRenderFrameState& GetTeamRenderState() const { return teamRender_; }
  ClientDiagnoseThread& GetClientDiagnoseThread() { return clientDiagnose_; }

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
  // The files the current colour manager's parameters name (its configuration).
  void CollectColorManagerFiles(GeListNode* node, FileListRequest* request);
  // The messages of HandleTeamRenderMessage (OstrelRendererTeamRender.cpp).
  Bool ReplyTeamRenderLayout(NetRenderMessage* reply);
  Bool ReplyTeamRenderBuckets(UInt64 client, bool known, const NetRenderMessage& message, NetRenderMessage* reply);
  Bool DrawTeamRenderBucketMarks(BaseVideoPost* node, const C4DUuid& sender, bool known,
                                 const NetRenderMessage& message);
  Bool TakeTeamRenderBuckets(UInt64 client, bool known, const NetRenderMessage& message);
  Bool TakeTeamRenderClientStatus(UInt64 client, bool known, const NetRenderMessage& message);

  mutable DenoisePathState denoisePaths_;
  Int32 stereoEye_ = RenderContext::kNoEye;
  Int32 stereoCameraCount_ = 0;
  OstrelColorManager colorManager_;
  Int32 alphaBufferId_ = 0;
  std::map<Int32, Int32> layerBuffers_;  // image-layer id -> post-effect buffer
  Renderer finalRenderer_;
  MaterialPreviewRenderer previewRenderer_;
  std::unique_ptr<BaseContainer> renderOverrides_;
  TeamRenderFrameState teamRender_;
  ClientDiagnoseThread clientDiagnose_;
};
