// The state of one render job: what is rendered for which purpose, the job's renderer
// universe and render session, and its log state. The state is private and read and written
// through accessors: several answers fall back to other sources (the document to the
// host's active one, the GPU choice to the settings), and callers see one form for all.
#pragma once
#include <cstdint>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/OstrelColorManager.h"
#include "plugin/util/PathResolver.h"

class AbstractTranslator;
class BaseDocument;
class BaseList2D;
class BaseVideoPost;
class TranslationGraph;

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

  RenderContext() = default;
  virtual ~RenderContext() = default;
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

  // Render device forced by the command line: -1 none, 0 CPU, 1 GPU.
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
  // The interactive update pass is running (translators' dirty tests read it).
  void SetApplyingChanges(bool on) { _applyingChanges = on; }
  bool IsApplyingChanges() const { return _applyingChanges; }
  // Material, operator and imager exports write shader graphs by themselves.
  void SetShaderGraphExport(bool on) { _shaderGraphExport = on; }
  bool IsShaderGraphExport() const { return _shaderGraphExport; }
  // Path resolution of the job searches the search folders.
  void SetPathSearch(bool on) { _pathSearch = on; }
  bool IsPathSearch() const { return _pathSearch; }
  // Eye of the current frame of a stereo render: 0 none, 1 left, 2 right.
  void SetStereoEye(Int32 eye) { _stereoEye = eye; }
  Int32 GetStereoEye() const { return _stereoEye; }
  // Folders in which translators found files, for the options' search paths.
  void AddTexturePath(const std::string& folder) { _texturePaths.insert(folder); }
  const std::set<std::string>& GetTexturePaths() const { return _texturePaths; }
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
  BaseDocument* _document = nullptr;
  BaseVideoPost* _videoPost = nullptr;
  Int32 _renderKind = kPictureViewer;
  Int32 _deviceOverride = -1;
  OtUniverse* _universe = nullptr;
  OtRenderSession* _renderSession = nullptr;
  std::time_t _sessionStartTime = 0;
  RenderLogRecord _logRecord;
  TranslationGraph* _translationGraph = nullptr;
  Float _unitScale = 1.0;
  Int32 _motionKeyCount = 1;
  bool _sceneUpdate = false;
  bool _applyingChanges = false;
  bool _shaderGraphExport = false;
  bool _pathSearch = true;
  Int32 _stereoEye = 0;
  std::set<std::string> _texturePaths;
  OstrelColorManager _colorManager;
  PathResolver _pathResolver;
  std::mutex _nameMutex;  // guards _nodeNameCounters
  std::unordered_map<std::string, uint32_t> _nodeNameCounters;
};
