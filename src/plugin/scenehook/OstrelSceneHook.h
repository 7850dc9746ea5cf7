// The plug-in's scene hook (plug-in id 1032309): one lives in every document. It answers the
// document-level messages (activation, load, write, insertions, renders of copies) and the
// plug-in's requests sent to a document (version query, colour conversion, IPR update), and
// reports missing renderer plug-ins on load (OstrelSceneHook.cpp). On each evaluation of the
// document it refreshes colour management and the default denoiser and, while the
// interactive renderer renders the document, queues the translators of what the user
// changed (OstrelSceneHookExecution.cpp). It draws the renderer sky and the IPR image into
// the views and lets the user drag the IPR region in the render view
// (OstrelSceneHookView.cpp).
//
// Threads and locks: the host calls every operation on its main thread. The change mutex
// serialises the IPR step of Execute and the IPR update request; it is always taken before
// the interactive renderer's render lock, never after it. The tracking flag is a plain flag
// of the main thread.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/render/SceneHookMessages.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/PluginVersion.h"

class AbstractTranslator;
class BaseShader;
class IPRenderer;

class OstrelSceneHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelSceneHook>(); }
  // Registers the hook (priority 3000, data level 1000167).
  static Bool Register();

  OstrelSceneHook();
  ~OstrelSceneHook() override;

  // ---- Documents and requests (OstrelSceneHook.cpp) ----
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;

  // Reports the renderer plug-in files the document names (plug-in settings entry 1000) that
  // no node entry of the core comes from, on the console and in a warning box.
  static void CheckMissingPlugins(BaseDocument* doc);
  // The report text for these missing names; empty when none is missing.
  static std::string MissingPluginsText(const std::vector<std::string>& missing);
  // Times 100 change scans of the IPR document and prints the average.
  void RunTrackChangesTest();
  // Takes the viewport shaders out of the shader-network materials before a write and
  // puts them back after it.
  void StripViewportShaders(BaseDocument* doc);
  void RestoreViewportShaders(BaseDocument* doc);
  static void StampPluginSettingsVersion(BaseDocument* doc);
  static void UpdateShaderNetworkPreviews(BaseDocument* doc);
  static void UpdateShaderNetworkReferenceLists(BaseDocument* doc);
  // Converts what documents of older data levels stored (load steps 5 to 8).
  void ConvertLoadedDocument(BaseDocument* doc);
  Int32 GetFileLevel() const { return fileLevel_; }
  bool IsTrackingEnabled() const { return trackingEnabled_; }
  size_t GetStrippedMaterialCount() const { return strippedShaders_.size(); }

  // ---- Evaluation and IPR change tracking (OstrelSceneHookExecution.cpp) ----
  Bool AddToExecution(BaseSceneHook* node, PriorityList* list) override;
  EXECUTIONRESULT Execute(BaseSceneHook* node, BaseDocument* doc, BaseThread* bt, Int32 priority, EXECUTIONFLAGS flags) override;
  // 0 nothing to do, 1 something was queued, 2 the IPR must restart.
  Int32 ScanSceneChanges();
  Int32 CompareIprSettings();
  bool CheckCameraChanges();
  bool QueueHierarchyChanges(BaseList2D* element, IPRenderer* renderer);
  void AddTranslatorsForHierarchy(BaseList2D* element, IPRenderer* renderer, bool forced);
  void CollectUntranslatedObjects(BaseObject* object, IPRenderer* renderer, std::vector<BaseObject*>& out);
  void AddNewObjectsToIpr(IPRenderer* renderer);
  void CheckBackgroundTranslator();
  AbstractTranslator* FindEnabledBackgroundTranslator(IPRenderer* renderer, BaseObject* object);
  bool IsFullRescanPending() const { return fullRescanPending_; }

  // ---- Views (OstrelSceneHookView.cpp) ----
  Bool MouseInput(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, void* win, const BaseContainer& msg) override;
  Bool GetCursorInfo(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, Float x, Float y, BaseContainer& bc) override;
  Bool HandleViewEvent(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, BaseDrawHelp* bh, BaseThread* bt, Int32 flags) override;
  static BaseObject* FindViewportSky(BaseDocument* doc);
  static BaseObject* FindSkyBelow(BaseObject* object);

private:
  void AnswerRequest(BaseContainer& request);
  void OnRenderNotification(const RenderNotificationData& notification);
  // False when the message must not reach the host default (it answers true at once).
  bool OnDocumentInfo(const DocumentInfoData& info);
  void OnActivated(BaseDocument* doc);
  void OnLoaded(BaseDocument* doc);
  bool OnElementInserted(BaseDocument* doc, BaseList2D* element);
  void OnMaterialInserted(BaseDocument* doc, BaseList2D* element);
  void TakeBaselines(BaseDocument* doc);
  // The colour and render-settings step of Execute; true when colour management changed.
  bool RefreshColorAndRenderSettings(BaseDocument* doc);
  void RunIprStep(BaseDocument* doc, EXECUTIONFLAGS flags, bool colorChanged);
  Int32 CameraOnlyPass();
  // Whether the IPR renders: active, with tracking on.
  bool IsTrackingIpr() const;

  bool trackingEnabled_ = true;
  std::map<BaseMaterial*, std::vector<BaseShader*>> strippedShaders_;
  BaseVideoPost* rendererVideoPost_ = nullptr;
  UInt32 videoPostDirty_ = 0;
  std::string alternateView_;
  UInt32 documentDirty_ = 0;
  UInt32 renderSettingsDirty_ = 0;
  DocumentColorSettings colorSettings_;
  std::mutex changeMutex_;
  Int32 fileLevel_ = 0;
  bool fullRescanPending_ = false;
};

// Applies the default denoiser to render settings and every render settings below them;
// true when any application changed something.
Bool FindRendererVideoPosts(RenderData* renderData);
