// The state of one render job: what is rendered for which purpose, the job's renderer
// universe and render session, and its log state. The state is private and read and written
// through accessors: several answers fall back to other sources (the document to the
// host's active one, the GPU choice to the settings), and callers see one form for all.
#pragma once
#include <cstdint>
#include <ctime>

#include "c4d.h"
#include "ox/ox.h"

class BaseDocument;
class BaseVideoPost;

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
};
