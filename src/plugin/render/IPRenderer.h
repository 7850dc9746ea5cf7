// The one interactive progressive renderer of the process (IPR). It builds a render context,
// its translators and a universe like the final renderer, then begins the core's progressive
// render with interactive hints and a render-update callback, and keeps the universe so that
// later edits of the document are re-exported into it and the render restarted.
//
// Threads and locks. Start, Stop, Restart, the queue operations, the settings and
// GetInstance run on the host's main thread. The render-update, log and core message
// callbacks run on core threads and the timer thread on its own; they take the status lock
// and the message lock only, never the render lock. Lock order: the scene hook's change
// mutex, then the render lock, then the status lock; the message lock stands apart. Stop may
// therefore wait in OxRenderEnd while render threads update the status line. State and flags
// are atomics read without lock by the window and the scene hook; statistics, status text
// and progress text are guarded by the status lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "ox/ox.h"
#include "plugin/presets/PresetMenuEntry.h"
#include "plugin/render/AbstractRenderer.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/render/IPRTimerThread.h"
#include "plugin/display/IprRegion.h"
#include "plugin/render/IprRenderStatistics.h"
#include "plugin/util/ids/IprEvents.h"
#include "plugin/util/ids/PluginSharedIds.h"

class AbstractTranslator;
class BaseDocument;
class BaseList2D;
class BaseObject;
class IPRImageArea;
class RenderData;

// What "isolate selected" isolates.
struct IprIsolationSettings {
  bool on = false;
  bool objects = true;
  bool lights = true;
  bool materials = false;
  bool keep = false;  // the isolated elements are locked: not refreshed from the selection
  bool descendants = true;
};

// The render settings an export rendered with; the scene hook compares them with the current
// settings to decide whether an edit needs an update or a restart.
struct IprSettingsSnapshot {
  bool motionBlur = false;  // video post 1200
  bool setting1204 = false;
  bool setting1202 = false;
  Int32 setting1210 = 2;
  Int32 shutterPosition = 0;  // 1211
  float shutterLength = 0.0f;  // 1207
  float customShutterStart = 0.0f;  // 1212
  float customShutterEnd = 0.0f;  // 1213
  Int32 width = 0;  // GetResolution at export time
  Int32 height = 0;
  // Render-settings region margins (7005, 7007, 7006, 7008) while the region switch 7004 is on.
  Int32 regionLeft = 0, regionRight = 0, regionTop = 0, regionBottom = 0;
  float documentValue1006 = 100.0f;  // the document's parameter 1006
  float frameRate = 0.0f;  // the document's frame rate
  double unitScale = static_cast<double>(0.01f);
  Int32 renderDevice = 0;  // "options.render_device" (1082625458) of the video post
  bool enableProgressiveRender = false;  // "options.enable_progressive_render" (429196893)
};

class IPRenderer : public AbstractRenderer {
public:
  enum State : Int32 { kStopped = 0, kRunning = 1, kPaused = 2, kStopping = 3 };
  // What the current begin does.
  enum UpdateKind : Int32 { kFullRender = 0, kImagerUpdate = 1, kPostProcessingUpdate = 2 };
  // Request codes broadcast to the document at every start and stop.
  static constexpr Int32 kRequestIprStarts = 1045;
  static constexpr Int32 kRequestIprStops = 1046;
  // Results of the last render.
  static constexpr Int32 kResultFinished = 0;
  static constexpr Int32 kResultFailed = 9;

  // The process-wide instance, made on first use (host main thread).
  static IPRenderer* GetInstance();
  // The instance when there is one, else null; never makes one.
  static IPRenderer* PeekInstance();
  // Stops a running render, ends the timer thread and deletes the instance.
  static void DestroyInstance();

  IPRenderer();
  ~IPRenderer() override;

  // ---- State (any thread) ----
  Int32 GetState() const { return _state; }
  bool IsActive() const { return _state == kRunning || _state == kPaused; }
  bool IsRunning() const { return _state == kRunning; }
  bool IsStopped() const { return _state == kStopped; }
  bool IsStopping() const { return _state == kStopping; }
  bool IsPaused() const { return _state == kPaused; }
  bool IsRendering() const { return _rendering; }
  bool IsPostProcessingUpdate() const { return _updateKind == kPostProcessingUpdate; }
  Int32 GetUpdateKind() const { return _updateKind; }
  Int32 GetLastResult() const { return _lastResult; }
  bool IsGpu() const { return _gpu; }
  bool IsImagerOnlyUpdates() const { return _imagerOnlyUpdates; }

  // ---- Life cycle (host main thread) ----
  // Starts or restarts the IPR from scratch on the active document; returns 0.
  virtual Int32 Start();
  // Ends the render and returns to stopped; without keepOutputs the shared display data
  // forgets its image area, display sync and outputs.
  virtual void Stop(bool keepOutputs = false);
  // On the main thread: stop and start again keeping the display links; elsewhere it only
  // posts the restart event for the window.
  void Restart();
  void TogglePause();
  void SetPaused(bool pause);
  // Interrupts the pass in progress; from a thread that is not the core's it returns once the
  // pass has stopped.
  void InterruptRender();

  // ---- Settings written by the window (host main thread) ----
  void SetFixedResolution(Int32 width, Int32 height);
  void SetResolutionScale(float scale);
  bool IsFixedResolution() const { return _fixedResolution; }
  float GetResolutionScale() const { return _resolutionScale; }
  void SetRegion(const IprRegion& region) { _region = region; }
  void SetRegionOn(bool on) { _region.on = on; }
  const IprRegion& GetRegion() const { return _region; }
  void SetMotionBlur(bool on) { _motionBlur = on; }
  bool IsMotionBlurOn() const { return _motionBlur; }
  void SetAutoTx(bool on) { _autoTx = on; }
  bool IsAutoTx() const { return _autoTx; }
  void SetAnamorphic(bool on) { _anamorphic = on; }
  bool IsAnamorphic() const { return _anamorphic; }
  // Under the status lock, and answered as a copy: core threads read it while they compose the status line.
  void SetDebugShading(const PresetMenuEntry& entry) {
    std::lock_guard lock(_statusLock);
    _debugShading = entry;
  }
  PresetMenuEntry GetDebugShading() {
    std::lock_guard lock(_statusLock);
    return _debugShading;
  }
  // The camera chosen in the window; null follows the document's render camera.
  void SetCamera(BaseList2D* camera) { _cameraLink.SetLink(camera); }
  BaseLink& GetCameraLink() { return _cameraLink; }
  IprIsolationSettings& GetIsolation() { return _isolation; }
  // Under the status lock: core threads read the flags while they compose the status line.
  void SetIsolation(const IprIsolationSettings& isolation) {
    std::lock_guard lock(_statusLock);
    _isolation = isolation;
  }
  // Links to the isolated elements under ids 101 upwards.
  BaseContainer& GetIsolatedElements() { return _isolatedElements; }

  // ---- Resolution (host main thread) ----
  void GetBaseResolution(double& width, double& height);
  void GetResolution(Int32& width, Int32& height);
  double GetFitScale(Int32 viewWidth, Int32 viewHeight);

  // Writes the universe to a scene file and restarts; false (logged with the path) when the
  // file cannot be written.
  bool DumpScene(const char* path);

  // ---- Scene updates (host main thread) ----
  void QueueTranslatorAddition(AbstractTranslator* translator);
  AbstractTranslator* QueueElementAddition(BaseList2D* element);
  void QueueTranslatorRemoval(AbstractTranslator* translator);
  void QueueElementRemoval(BaseList2D* element);
  void QueueTranslatorUpdate(AbstractTranslator* translator, Int32 bits);
  void QueueObjectUpdate(BaseList2D* element, Int32 bits);
  bool HasPendingChanges();
  bool NeedsFullRestart();
  // 0 full update, 1 imager-only update (additions or removals, or bit 256), 2 imager-only
  // update of the updated translators.
  Int32 ClassifyPendingChanges();
  void RestartIfChanged();
  void RestartWithChanges();
  void RelinkUpdatedTranslators();
  // Serialises start, stop and the restart with changes; the scene hook takes it while it
  // scans the document.
  std::mutex& GetRenderLock() { return _renderLock; }

  // ---- Status and progress ----
  void SetStatusText(const std::string& text);
  std::string GetStatusText();
  void UpdateStatusLine(bool failed);
  static int RenderStatusCallback(void* userData, int updateType, const OxRenderUpdateInfo* info);
  static void LogCallback(int mask, int severity, const char* message, OtParamValueMap* metadata, void* userData);
  static void CoreMessageCallback(int mask, int severity, const char* message, OtParamValueMap* metadata, void* userData);
  // Empties errors and warnings; the caller holds the message lock.
  void ClearMessages();
  std::mutex& GetMessageLock() { return _messageLock; }
  // Read under the message lock.
  const std::vector<std::string>& GetErrors() const { return _errors; }
  const std::vector<std::string>& GetWarnings() const { return _warnings; }
  // End of a render outside the callback (the test renderer): result, rendering off, the
  // timer thread told to stop, progress text emptied.
  void FinishRender(Int32 result);
  // Ends the statistics of the current render under the status lock; returns the memory in MB.
  float EndStatistics();
  IprRenderStatistics GetStatistics();
  float GetRenderSeconds();
  Int32 GetRenderFrame();
  float GetMemoryMB();
  std::string GetProgressText();
  IPRTimerThread& GetTimerThread() { return _timerThread; }
  // This renderer's own display sync; the window registers it in the shared display data
  // before a start (the test renderer registers its own when its session begins).
  IPRDisplaySync& GetOwnDisplaySync() { return _displaySync; }

  // ---- Render preparation and begin (host main thread) ----
  void UpdateContext();
  void PreparePass();
  // The core's result of the begin or restart.
  Int32 SetRenderHints();
  void BeginIfSized();
  void ReadSettingsSnapshot();
  const IprSettingsSnapshot& GetSettingsSnapshot() const { return _settingsSnapshot; }
  void UpdateBucketMarkFlag();

  // ---- Isolate selected ----
  // Fills out with links to the elements the flags isolate in the context's document.
  void CollectIsolation(BaseContainer& out, const IprIsolationSettings& flags);
  void ApplyIsolation();
  // The first node at or upstream of shader that is in selected (depth first), or null.
  static OtNode* FindSelectedUpstream(OtNode* shader, const std::set<OtNode*>& selected);

  // ---- Motion-blur override document ----
  void PrepareOverrideDocument();
  void ReleaseOverrideDocument();
  static void MapObjectTree(BaseObject* source, BaseObject* clone, std::map<BaseList2D*, BaseList2D*>& map);
  static BaseObject* FindOverrideObject(BaseObject* object, const std::map<BaseList2D*, BaseList2D*>& map,
                                        std::map<BaseObject*, std::vector<BaseObject*>>& cache);

  // ---- Overrides of the render job ----
  bool QueryDisplayFlag() override;
  bool IsMotionBlurEnabled() override;
  void CreateTranslators() override;
  void initTranslators() override;
  Int32 GetSessionMode() override { return 1; }
  void BeginSession() override;
  void Cleanup() override;
  void OnMotionStep() override;
  void exportScene() override;
  Int32 doRender() override { return 0; }

protected:
  // Re-exports the queued changes into the universe (RestartWithChanges holds the render lock).
  void updateScene();
  // Posts the IPR event with a value.
  static void PostEvent(Int32 value);
  // Broadcasts the plug-in's request message with the code to the context's document.
  void BroadcastRequest(Int32 code);
  // The display sync the driver draws for, as registered in the shared display data.
  IPRDisplaySync* GetDisplaySync() const;
  // The image area the shared display data names, read under the display lock. It is used
  // after the lock on the main thread, and on a test render's thread, which the window ends
  // before it frees the area.
  IPRImageArea* GetImageArea() const;
  // Builds the status line; statusLock is held.
  void BuildStatusLineLocked(bool failed);
  // End of a render reported by the callback (types 4 and 5).
  void EndRenderFromCallback(Int32 code);

  unsigned _coreMessageCallbackId = 0;  // 0: none
  std::atomic<bool> _rendering{false};
  std::atomic<Int32> _updateKind{kFullRender};
  std::atomic<Int32> _state{kStopped};
  std::atomic<Int32> _lastResult{kResultFinished};
  bool _fixedResolution = false;
  Int32 _fixedWidth = 800;
  Int32 _fixedHeight = 600;
  float _resolutionScale = 1.0f;
  std::mutex _statusLock;  // guards _statusText, _progressText, _statistics and _debugShading
  std::string _statusText;
  IPRTimerThread _timerThread;
  std::mutex _renderLock;
  std::atomic<bool> _bucketMarks{false};
  IprSettingsSnapshot _settingsSnapshot;
  IPRDisplaySync _displaySync;
  IprRegion _region;
  IprRenderStatistics _statistics;
  BaseLink _cameraLink;
  PresetMenuEntry _debugShading;
  bool _motionBlur = false;
  bool _autoTx = true;
  bool _anamorphic = false;
  std::atomic<bool> _gpu{false};
  IprIsolationSettings _isolation;
  BaseContainer _isolatedElements;
  std::atomic<Int32> _savedLogMask{-1};
  std::atomic<bool> _firstPass{true};
  std::mutex _messageLock;  // guards _errors and _warnings
  std::vector<std::string> _errors;
  std::vector<std::string> _warnings;
  std::atomic<bool> _imagerOnlyUpdates{false};
  std::string _progressText;
};

// Gives render settings their default denoiser imager once; the renderer's video post sets it
// when it registers, and the interactive render calls it as it starts (nothing while unset).
void SetDefaultDenoiserApplier(Bool (*apply)(RenderData* renderData));
