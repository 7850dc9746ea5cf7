// The state of one render job: what is rendered for which purpose, the job's renderer
// universe and render session, and its log state. The state is private and read and written
// through accessors: several answers fall back to other sources (the document to the
// host's active one, the GPU choice to the settings), and callers see one form for all.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/util/files/PathResolver.h"

class AbstractTranslator;
class BaseDocument;
class BaseLink;
class BaseList2D;
class BaseObject;
class BaseThread;
class BaseVideoPost;
class TranslationGraph;
struct RenderInfoView;
struct VideoPostStruct;

// Log state of one job, read and updated by the renderer message callback.
struct RenderLogRecord {
  bool consoleOn = false;
  uint32_t consoleMask = 0;  // core log flags of the messages shown for this job
  bool fileOn = false;
  uint32_t fileMask = 0;
  bool headerPending = true;  // the job's banner is still to be printed
  bool errorSeen = false;
  bool warningSeen = false;
};

// One output copy of a driver node: the camera it renders from and its postfix ("left" or
// "right" for the eyes of a stereo camera).
struct DriverPostfix {
  OtNode* camera = nullptr;
  std::string postfix;
};

// One texture file a translator wrote into a node.
struct TextureRecord {
  const void* owner = nullptr;  // the recording translator's host element
  OtNode* node = nullptr;
  std::string path;  // resolved
  std::string colorSpace;  // empty when the node has none
};

// Ownership: the context owns its default camera, its motion document, the camera link and
// the kept links; it does not own the document, video post, render thread, translators,
// graph, universe or session. One job's thread uses it; MakeUniqueName alone locks
// (node names are asked for from several threads) and IsInterrupted reads its flags from
// core threads without lock.
class RenderContext {
public:
  // Render kinds: the job's purpose.
  enum Kind : Int32 {
    kPictureViewer = 0,
    kViewport = 1,
    kMaterialPreview = 2,
    kIpr = 3,
    kSceneExport = 4,
    kCommandLine = 5,
    kFlushCaches = 6,
    kTeamRender = 7,
    kBakeTexture = 8,
    kMaterialXExport = 9,
    kBakeGeometry = 10,
    kObjectMask = 11,
    kNodeMaterialPreview = 12,
    kTestRender = 13,
  };

  RenderContext();
  virtual ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  void SetDocument(BaseDocument* doc) { _document = doc; }
  // The job's document, else the host's active document.
  BaseDocument* GetDocument() const;
  void SetVideoPost(BaseVideoPost* videoPost) { _videoPost = videoPost; }
  BaseVideoPost* GetVideoPost() const { return _videoPost; }
  // The data container of the renderer video post; null without one.
  BaseContainer* GetVideoPostSettings() const;

  // The job's purpose (Kind); picture viewer until set.
  void SetRenderKind(Int32 kind) { _renderKind = kind; }
  Int32 GetRenderKind() const { return _renderKind; }
  // Human-readable name of the render kind ("Picture Viewer", "IPR", ...).
  String GetRenderKindName() const;

  // Render device forced by the command line: kNoDeviceOverride, or the core's device type
  // (OX_DEVICE_TYPE_CPU, OX_DEVICE_TYPE_GPU).
  static constexpr Int32 kNoDeviceOverride = -1;
  void SetDeviceOverride(Int32 device) { _deviceOverride = device; }
  Int32 GetDeviceOverride() const { return _deviceOverride; }
  // True when the job renders on the GPU (command-line override first, then the settings).
  bool IsGpuRender() const;

  // The owning renderer's registry of translators (not owned): it maps host elements to
  // their translators.
  void SetTranslationGraph(TranslationGraph* graph) { _translationGraph = graph; }
  TranslationGraph* GetTranslationGraph() const { return _translationGraph; }
  // Factor from document units to renderer units.
  void SetUnitScale(Float scale) { _unitScale = scale; }
  Float GetUnitScale() const { return _unitScale; }
  // Motion keys of the job.
  void SetMotionKeyCount(Int32 count) { _motionKeyCount = count; }
  Int32 GetMotionKeyCount() const { return _motionKeyCount; }
  // The interactive render re-exports the changed parts of the scene.
  void SetSceneUpdate(bool on) { _sceneUpdate = on; }
  bool IsSceneUpdate() const { return _sceneUpdate; }
  // The interactive render exports the environment (sky, background) with this export.
  void SetEnvironmentUpdate(bool on) { _environmentUpdate = on; }
  bool IsEnvironmentUpdate() const { return _environmentUpdate; }
  // The interactive update pass is running (translators' dirty tests read it).
  void SetApplyingChanges(bool on) { _applyingChanges = on; }
  bool IsApplyingChanges() const { return _applyingChanges; }
  // The interactive render's change scan: the document holds still while it runs, so what
  // several dirty tests of one scan ask of it (a cache element's resolution) is read once and
  // kept until the scan ends. The scan's number is 0 outside a scan, where nothing is kept.
  void BeginChangeScan() { _changeScan = ++_changeScanCount; }
  void EndChangeScan() { _changeScan = 0; }
  uint64_t GetChangeScan() const { return _changeScan; }
  // Material, operator and imager exports write shader graphs by themselves.
  void SetShaderGraphExport(bool on) { _shaderGraphExport = on; }
  bool IsShaderGraphExport() const { return _shaderGraphExport; }
  // Path resolution of the job searches the search folders.
  void SetPathSearch(bool on) { _pathSearch = on; }
  bool IsPathSearch() const { return _pathSearch; }
  // Stereo render: each camera renders through its eyes.
  void SetStereo(bool on) { _stereo = on; }
  bool IsStereo() const { return _stereo; }
  // Texture mode of the render settings (else the preferences) is POSTREL_TX_MODE_MANUAL:
  // textures are used only as existing .tx files.
  bool IsTxOnlyMode() const;
  // Texture mode POSTREL_TX_MODE_AUTO: .tx files are made on demand; never for material previews or when the
  // job's .tx checks are off.
  bool IsAutoTxMode() const;
  // An interactive render or a scene export whose camera (the camera translator's element)
  // renders stereoscopically: both eyes in one job. Defined with the translation graph
  // (translators/framework/RenderContextTranslators.cpp).
  bool IsCameraVisibleInIpr() const;
  // Eye of the current frame of a stereo render.
  enum StereoEye : Int32 { kNoEye = 0, kLeftEye = 1, kRightEye = 2 };
  void SetStereoEye(Int32 eye) { _stereoEye = eye; }
  Int32 GetStereoEye() const { return _stereoEye; }
  // The folders of the render settings' texture search path (relative entries under the
  // preview document's folder when the switch is on); nothing without video-post settings.
  void GetTextureSearchPaths(bool includeDocumentFolder, std::vector<std::string>& folders) const;
  // The plug-in's "procedurals" folder, then the render settings' procedural search path.
  void GetProceduralSearchPaths(bool includeDocumentFolder, std::vector<std::string>& folders) const;
  // The options' search paths take in the document folder; the scene exporter may clear it.
  void SetDocumentFolderSearch(bool on) { _documentFolderSearch = on; }
  bool IsDocumentFolderSearch() const { return _documentFolderSearch; }
  // Folders in which translators found files, for the options' search paths.
  void AddTexturePath(const std::string& folder) { _texturePaths.insert(folder); }
  const std::set<std::string>& GetTexturePaths() const { return _texturePaths; }
  void ClearTexturePaths() { _texturePaths.clear(); }
  // The job's colour management and path resolution.
  OstrelColorManager& GetColorManager() { return _colorManager; }
  PathResolver& GetPathResolver() { return _pathResolver; }
  // For material previews the host's active document, else GetDocument.
  BaseDocument* GetPreviewDocument() const;
  // Prepares the path resolver with the texture and procedural search folders of the
  // document and the video post; run once kind, document and video post are set.
  void FinishSetup();

  // The job's kind tests.
  bool IsMaterialPreview() const { return _renderKind == kMaterialPreview || _renderKind == kNodeMaterialPreview; }
  bool IsTeamRender() const { return _renderKind == kTeamRender; }
  bool IsIpr() const { return _renderKind == kIpr; }
  // Kinds that render whole final frames: picture viewer, command line, Team Render, test render.
  bool IsFinalFrameKind() const {
    return _renderKind == kPictureViewer || _renderKind == kCommandLine || _renderKind == kTeamRender ||
           _renderKind == kTestRender;
  }
  // Shader-graph export only counts for scene exports.
  bool GetExportFlag() const { return _renderKind == kSceneExport && _shaderGraphExport; }

  // Resets the per-job state for reuse; the stop flag, video post, session, graph, camera
  // link and the tables filled during export survive.
  void Clear();

  // Re-finds the renderer video post in the document's active render data, appending one
  // when there is none; null without document.
  void UpdateVideoPost();
  // The call's own copy of the render data when set, else the document's active render
  // data; null without either.
  BaseContainer* GetRenderData();
  void SetOwnRenderData(const BaseContainer& data);
  // Reads the document's render override (size, region, camera) when it has one.
  void GetRenderSettingsSubcontainer();

  // Frame size without borders; 0 or less means the render data's resolution.
  void SetBorders(Int32 width, Int32 height) { _width = width; _height = height; }
  Int32 GetWidth();
  Int32 GetHeight();
  Float32 GetPixelAspect();
  void SetFoldPixelAspect(bool on) { _foldPixelAspect = on; }
  // Inclusive pixel bounds.
  void SetRegion(Int32 minX, Int32 maxX, Int32 minY, Int32 maxY);
  void GetRegion(Int32& minX, Int32& maxX, Int32& minY, Int32& maxY) const;
  bool HasValidRegion() const;
  void SetRegionFractions(Float32 x0, Float32 x1, Float32 y0, Float32 y1);
  // True when the fractions describe a proper part of the frame; out-parameters get them.
  bool GetRegionFractions(Float32* fractions = nullptr) const;

  void SetRenderTime(const BaseTime& time) { _renderTime = time; }
  const BaseTime& GetRenderTime() const { return _renderTime; }
  // The frame of the render time; -1 without document.
  Int32 GetRenderFrame() const;
  Float64 GetRenderTimeSeconds() const;
  Int32 GetDocumentFrame() const;
  Float64 GetDocumentTime() const;
  // Shutter interval in frames from the video-post settings.
  void GetShutterRange(Float64& start, Float64& end) const;
  void SetShutter(Float64 start, Float64 end) { _shutterStart = start; _shutterEnd = end; }
  Float64 GetShutterStart() const { return _shutterStart; }
  Float64 GetShutterEnd() const { return _shutterEnd; }
  void SetPreRoll(bool on) { _preRoll = on; }
  bool IsPreRoll() const { return _preRoll; }

  // The host's render call of a final render (not owned); null otherwise.
  void SetRenderCall(VideoPostStruct* call) { _renderCall = call; }
  VideoPostStruct* GetRenderCall() const { return _renderCall; }
  // The host thread of the job; its break counts as an interruption.
  void SetRenderThread(BaseThread* thread) { _renderThread = thread; }
  BaseThread* GetRenderThread() const { return _renderThread; }
  // The view record of the render call (borders, camera object, viewport offsets); null when none.
  void SetActiveView(const RenderInfoView* view) { _renderCallView = view; }
  const RenderInfoView* GetActiveView() const { return _renderCallView; }
  // The host job of a node-material preview; its cancellation counts as an interruption.
  void SetPreviewJob(const JobRef& job) { _previewJob = job; }
  const JobRef& GetPreviewJob() const { return _previewJob; }
  // Written by the job's owner while core threads read it (IsInterrupted).
  void SetStopped(bool on) { _stopped = on; }
  bool IsStopped() const { return _stopped; }
  bool IsInterrupted() const;

  // The job's camera: the linked override camera, else the call's or the render view's
  // camera (a generator's cached camera counts), else a default camera placed like it.
  BaseObject* GetRenderCamera();
  void SetCameraLink(BaseList2D* camera);
  // A document-less camera (named "ObjectCamera") at the source's global matrix.
  BaseObject* GetDefaultCamera(BaseObject* source);
  // The String of a material preview's document: the name of the material it previews.
  static constexpr Int32 kPreviewMaterialNameId = 9100100;
  // The id under which the default camera's container links the camera it follows.
  static constexpr Int32 kDefaultCameraSourceId = 99887769;
  // The default camera when one was made; never makes one. Its container links the
  // camera it follows under kDefaultCameraSourceId.
  BaseObject* PeekDefaultCamera() const { return _defaultCamera; }
  // The source of the default camera; with map, its match in the motion document.
  BaseObject* QueryDefaultCameraTag(bool map) const;
  // Hands over a motion document (owned from now) and the object map into it.
  void SetLinkedObjects(BaseDocument* motionDocument, const std::map<BaseList2D*, BaseList2D*>& objectMap);
  BaseDocument* GetMotionDocument() const { return _motionDocument; }
  const std::map<BaseList2D*, BaseList2D*>& GetLinkedObjectMap() const { return _motionObjectMap; }

  // Translators of special elements (not owned).
  void SetOptionsTranslator(AbstractTranslator* t) { _optionsTranslator = t; }
  AbstractTranslator* GetOptionsTranslator() const { return _optionsTranslator; }
  void SetCameraTranslator(AbstractTranslator* t) { _cameraTranslator = t; }
  AbstractTranslator* GetCameraTranslator() const { return _cameraTranslator; }
  void SetBackgroundTranslator(AbstractTranslator* t) { _backgroundTranslator = t; }
  AbstractTranslator* GetBackgroundTranslator() const { return _backgroundTranslator; }
  void SetColorManagerTranslator(AbstractTranslator* t) { _colorManagerTranslator = t; }
  AbstractTranslator* GetColorManagerTranslator() const { return _colorManagerTranslator; }
  std::vector<AbstractTranslator*>& GetLightTranslators() { return _lightTranslators; }

  // Output copies that drivers need (stereo eyes), by driver node name.
  void AddKeptName(const std::string& driverName, const DriverPostfix& postfix);
  bool HasDriverPostfixes() const { return !_driverPostfixes.empty(); }
  const std::unordered_map<std::string, std::vector<DriverPostfix>>& GetDriverPostfixMap() const {
    return _driverPostfixes;
  }
  void ClearDriverPostfixMap() { _driverPostfixes.clear(); }

  // Records a texture file that a node reads; .tx files are not recorded, relative paths
  // are resolved.
  void RecordTexturePath(const void* owner, OtNode* node, OtString fileParam, OtString colorSpaceParam);
  std::vector<TextureRecord>& GetTextureRecords() { return _textureRecords; }
  void AddProceduralPath(const std::string& folder) { _proceduralPaths.insert(folder); }
  const std::set<std::string>& GetProceduralPaths() const { return _proceduralPaths; }
  void ClearProceduralPaths() { _proceduralPaths.clear(); }
  std::unordered_set<OtNode*>& GetDisplacementShaders() { return _displacementShaders; }
  // Unlinks curvature shaders from the networks upstream of the displacement shaders (they
  // do not work there), with a warning each; then forgets the displacement shaders.
  void CheckDisplacementShaders();

  // Evaluates the document once per job and refreshes generated elements of translators.
  // This and the two lookups below work on the translation graph and are defined with it
  // (translators/framework/RenderContextTranslators.cpp).
  void UpdateDirtyTranslators();
  void SetSceneEvaluated(bool on) { _sceneEvaluated = on; }
  bool IsSceneEvaluated() const { return _sceneEvaluated; }
  // Links recorded by the scene hook; freed by ReleaseKeptObjects.
  void KeepLink(BaseList2D* element);
  const std::vector<BaseLink*>& GetKeptLinks() const { return _keptLinks; }
  void ReleaseKeptObjects();
  std::map<BaseList2D*, BaseList2D*>& GetInstanceHelpers() { return _instanceHelpers; }

  // .tx checks apply to the job (the interactive renderer copies its own switch).
  void SetTextureChecks(bool on) { _textureChecks = on; }
  bool HasTextureChecks() const { return _textureChecks; }
  void SetAovShadersPending(bool on) { _aovShadersPending = on; }
  bool AreAovShadersPending() const { return _aovShadersPending; }
  void SetTimeDependentShaders(bool on) { _timeDependentShaders = on; }
  bool HasTimeDependentShaders() const { return _timeDependentShaders; }
  void SetDebugShader(const String& name) { _debugShader = name; }
  const String& GetDebugShader() const { return _debugShader; }
  void SetLastExportedFrame(Int32 frame) { _lastExportedFrame = frame; }
  Int32 GetLastExportedFrame() const { return _lastExportedFrame; }
  // A shader's texture changed so that the interactive render must start again (its texture
  // check reads the new state); the scene hook reads the request while the render runs.
  void RequestRestart() { _restartRequested = true; }
  bool IsRestartRequested() const { return _restartRequested; }
  // The material system that new materials default to (a preference), told in the usage report.
  enum MaterialSystem : Int32 { kNodeMaterials = 0, kLegacyMaterials = 1 };
  void SetDefaultMaterialSystem(Int32 system) { _defaultMaterialSystem = system; }
  Int32 GetDefaultMaterialSystem() const { return _defaultMaterialSystem; }
  void CountMaterial(bool nodeMaterial) { ++(nodeMaterial ? _nodeMaterialCount : _legacyMaterialCount); }
  Int32 GetLegacyMaterialCount() const { return _legacyMaterialCount; }
  Int32 GetNodeMaterialCount() const { return _nodeMaterialCount; }

  // The display-driver record of the job: the shared interactive one for kIpr and kTestRender.
  DisplayDriverData* GetDisplayData() {
    return _renderKind == kIpr || _renderKind == kTestRender ? GetSharedDisplayData() : &_displayData;
  }
  DisplayDriverData* GetOwnDisplayData() { return &_displayData; }
  // The process-wide record of the interactive renderer.
  static DisplayDriverData* GetSharedDisplayData();

  // Hands the video post to the colour manager and begins / ends its transforms.
  void SetColorManager();
  void EndColorTransforms();

  // The switch under the id in the video-post settings; false without them.
  bool GetVideoPostSettingAt(Int32 id) const;
  // The video post's motion-blur switch.
  bool IsMotionBlurEnabledAt() const;
  bool HasMotionSteps() const { return _motionKeyCount > 1; }

  // The element linked under the id in the element's settings (the operator container of a
  // graph-view node), resolved in the element's own document; null for a null element.
  virtual BaseList2D* ResolveLink(Int32 id, BaseList2D* element) const;

  // The translator that the job's graph maps to exactly this element; null without graph.
  AbstractTranslator* FindTranslator(const BaseList2D* element) const;
  // The first registered translator whose node this is.
  AbstractTranslator* FindGeometryTranslator(const OtNode* node) const;

  // A node name unique in the job: the base itself on its first request, then "<base>_2",
  // "<base>_3" and so on. Only bases are counted. Safe from several threads.
  std::string MakeUniqueName(const char* base);
  // Restarts every count.
  void ClearNodeNames();

  // The job's renderer universe and render session; the context does not own them.
  void SetUniverse(OtUniverse* universe) { _universe = universe; }
  OtUniverse* GetUniverse() const { return _universe; }
  void SetRenderSession(OtRenderSession* session) { _renderSession = session; }
  OtRenderSession* GetRenderSession() const { return _renderSession; }

  // Start of the job's renderer session, printed in the job's log header.
  void SetSessionStartTime(std::time_t time) { _sessionStartTime = time; }
  std::time_t GetSessionStartTime() const { return _sessionStartTime; }
  void SetSessionSettings(const RenderLogRecord& record) { _logRecord = record; }
  RenderLogRecord* GetSessionSettings() { return &_logRecord; }

private:
  void FreeDefaultCamera();

  BaseDocument* _document = nullptr;
  BaseVideoPost* _videoPost = nullptr;
  Int32 _renderKind = kPictureViewer;
  Int32 _deviceOverride = kNoDeviceOverride;
  OtUniverse* _universe = nullptr;
  OtRenderSession* _renderSession = nullptr;
  std::time_t _sessionStartTime = 0;
  RenderLogRecord _logRecord;
  TranslationGraph* _translationGraph = nullptr;
  Float _unitScale = 1.0;
  Int32 _motionKeyCount = 1;
  bool _sceneUpdate = false;
  bool _environmentUpdate = false;
  bool _applyingChanges = false;
  uint64_t _changeScan = 0;
  uint64_t _changeScanCount = 0;
  bool _shaderGraphExport = false;
  bool _pathSearch = true;
  bool _documentFolderSearch = true;
  bool _stereo = false;
  Int32 _stereoEye = kNoEye;
  std::set<std::string> _texturePaths;
  OstrelColorManager _colorManager;
  PathResolver _pathResolver;
  std::mutex _nameMutex;  // guards _nodeNameCounters
  std::unordered_map<std::string, uint32_t> _nodeNameCounters;
  std::unordered_map<std::string, std::vector<DriverPostfix>> _driverPostfixes;
  BaseDocument* _motionDocument = nullptr;  // owned
  std::map<BaseList2D*, BaseList2D*> _motionObjectMap;
  BaseThread* _renderThread = nullptr;
  VideoPostStruct* _renderCall = nullptr;
  const RenderInfoView* _renderCallView = nullptr;
  Int32 _width = 0;
  Int32 _height = 0;
  Int32 _regionMinX = 0;
  Int32 _regionMaxX = 0;
  Int32 _regionMinY = 0;
  Int32 _regionMaxY = 0;
  BaseObject* _defaultCamera = nullptr;  // owned
  BaseLink* _cameraLink = nullptr;  // owned
  AbstractTranslator* _optionsTranslator = nullptr;
  AbstractTranslator* _cameraTranslator = nullptr;
  AbstractTranslator* _backgroundTranslator = nullptr;
  AbstractTranslator* _colorManagerTranslator = nullptr;
  std::vector<AbstractTranslator*> _lightTranslators;
  std::vector<BaseLink*> _keptLinks;  // owned
  BaseTime _renderTime;
  bool _preRoll = false;
  bool _sceneEvaluated = false;
  std::set<std::string> _proceduralPaths;
  std::atomic<bool> _stopped{false};
  JobRef _previewJob;
  BaseContainer _ownRenderData;
  bool _hasOwnRenderData = false;
  std::map<BaseList2D*, BaseList2D*> _instanceHelpers;
  Float64 _shutterStart = 0.0;
  Float64 _shutterEnd = 0.0;
  bool _foldPixelAspect = false;
  std::vector<TextureRecord> _textureRecords;
  Float32 _regionFractions[4] = {0, 0, 0, 0};
  bool _textureChecks = true;
  bool _aovShadersPending = true;
  bool _timeDependentShaders = false;
  String _debugShader;
  Int32 _lastExportedFrame = -1;
  bool _restartRequested = false;
  Int32 _defaultMaterialSystem = kLegacyMaterials;
  Int32 _legacyMaterialCount = 0;
  Int32 _nodeMaterialCount = 0;
  std::unordered_set<OtNode*> _displacementShaders;
  // Last: its destruction ends the bucket-drawing thread before the rest goes.
  DisplayDriverData _displayData;
};
