// The state of one render job: what is rendered for which purpose, the job's renderer
// universe and render session, and its log state.
#pragma once
#include <cstdint>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "c4d.h"
#include "ox/ox.h"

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

  // True when the job renders on the GPU (command-line override first, then the settings).
  bool IsGpuRender() const;
  // Human-readable name of the render kind ("Picture Viewer", "IPR", ...).
  String GetRenderKindName() const;

  // The job's kind tests.
  bool IsMaterialPreview() const { return renderKind == kMaterialPreview || renderKind == kNodeMaterialPreview; }
  bool IsTeamRender() const { return renderKind == kTeamRender; }

  // The switch under the id in the video-post settings; false without them.
  bool GetVideoPostSettingAt(Int32 id) const;
  // The video post's motion-blur switch.
  bool IsMotionBlurEnabledAt() const;
  bool HasMotionSteps() const { return motionKeyCount > 1; }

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

  void SetSessionSettings(const RenderLogRecord& record) { _logRecord = record; }
  RenderLogRecord* GetSessionSettings() { return &_logRecord; }

  Int32 renderKind = kPictureViewer;
  std::time_t sessionStartTime = 0;  // start of the job's renderer session
  OtUniverse* universe = nullptr;
  OtRenderSession* renderSession = nullptr;
  Int32 deviceOverride = -1;  // -1 none, 0 CPU, 1 GPU (command line)
  // The owning renderer's registry of translators; not owned.
  TranslationGraph* translationGraph = nullptr;
  Float unitScale = 1.0;    // document units to renderer units
  Int32 motionKeyCount = 1;  // motion keys of the job
  bool sceneUpdate = false;       // the interactive render re-exports changed parts
  bool applyingChanges = false;   // the interactive update pass is running
  bool shaderGraphExport = false;  // material, operator and imager exports
  bool searchPaths = true;         // path resolution searches the search folders
  Int32 stereoEye = 0;             // 0 none, 1 left, 2 right
  // Folders translators found files in, for the options' search paths.
  std::set<std::string> texturePaths;

private:
  BaseDocument* _document = nullptr;
  BaseVideoPost* _videoPost = nullptr;
  RenderLogRecord _logRecord;
  std::mutex _nameMutex;  // guards _nodeNameCounters
  std::unordered_map<std::string, uint32_t> _nodeNameCounters;
};
