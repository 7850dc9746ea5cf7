// Writes the host document to renderer scene files (OSC, plain or gzip-compressed, and the
// other formats the core writes). An exporter is a renderer of its own: Stop hands it to
// the host's document render through the render video post (switch 90000, pointer 90001),
// which calls render once per frame with render kind 4; each frame translates the document
// as a final render does and doRender writes the universe and a metadata store where a
// final render would render pixels.
//
// Set-up (the setters) happens between construction, or the previous run, and Stop; Stop
// ends with Reset, so each run starts from the defaults plus what its caller set. Stop runs
// on its caller's thread and waits in the host render; Interrupt may come from another
// thread and only sets the context's stop flag, which render polls before every frame and
// object. Subclasses (imager and material exports) override the translator and session
// steps and Start.
#pragma once
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/render/AbstractRenderer.h"
#include "plugin/util/logging/Logging.h"

// One written file of a run, kept for replacing the exported objects by procedurals.
struct SceneExportObjectRecord {
  std::string baseName;            // no folder, no extension
  std::set<BaseObject*> objects;   // the exported objects of the exported document
  std::string path;
  Int32 formatId = 0;
};

// Node-type bits of SetNodeMask, in its argument order; the other bits of the 16-bit mask
// are never cleared.
struct SceneExportMaskBit {
  const char* name;
  UInt32 bit;
};
inline constexpr SceneExportMaskBit kSceneExportMaskBits[] = {
    {"options", 0x0001},  {"cameras", 0x0002}, {"lights", 0x0004},  {"shapes", 0x0008},
    {"shaders", 0x0010},  {"overrides", 0x0020}, {"drivers", 0x0040}, {"imagers", 0x2000},
    {"filters", 0x0080},  {"operators", 0x1000}, {"colour managers", 0x0800},
};

// The registry ids of the two formats that have their own behaviour.
Int32 OscSceneFormatId();
Int32 UsdSceneFormatId();

class SceneExporter : public AbstractRenderer {
public:
  enum : Int32 { kResultOk = 0, kResultInterrupted = 6, kResultFailed = 9 };

  SceneExporter();
  ~SceneExporter() override;

  void SetDocument(BaseDocument* document, bool cloneDocument);
  void SetOptions(const Filename& outputFile, Int32 formatId, bool binary, bool expandProcedurals, bool compressed,
                  bool writeBounds, bool replaceWithProcedurals, bool relativePaths);
  void SetFrameRange(Int32 firstFrame, Int32 lastFrame, Int32 frameStep, Int32 frameMode);
  void SetExportPerObject(bool on) { _exportPerObject = on; }
  void SetNodeMask(bool options, bool cameras, bool lights, bool shapes, bool shaders, bool overrides, bool drivers,
                   bool imagers, bool filters, bool operators, bool colorManagers);
  UInt32 GetNodeMask() const { return _nodeMask; }

  // Runs one whole export: 0 success, 6 interrupted, 9 no document or failure.
  virtual Int32 Stop();
  // Asks a running export to stop at its next frame or object (any thread).
  void Interrupt();
  // Fills the metadata store of the file being written.
  virtual void Start(OtMetadataStore* metadata);

  // Takes the exported objects out of the document and puts procedural objects that
  // reference the written files in their place, in one undo step.
  void ReplaceWithProcedurals(BaseDocument* document);

  void Reset() override;
  void CreateTranslators() override;
  void initTranslators() override;
  void BeginSession() override;
  void exportScene() override;
  Int32 doRender() override;
  Int32 render() override;

  // Read by tests and by the export dialog.
  const std::string& GetCurrentPath() const { return _currentPath; }
  const std::set<std::string>& GetPluginLibraries() const { return _pluginLibraries; }
  const std::vector<SceneExportObjectRecord>& GetObjectRecords() const { return _objectRecords; }
  const Filename& GetOutputFile() const { return _outputFile; }
  Int32 GetResult() const { return _result; }

protected:
  // Formats into a core-allocated buffer and posts it to the export dialog (1032533, 1001);
  // the plug-in's message handler frees it. Nothing is posted while that handler is not
  // registered.
  static void PostExportMessage(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
  Int32 ExportFrame();
  void UpdateFileName();
  // The box of the enabled translators' objects, in renderer units ("bounds").
  OtBBox ComputeSceneBounds();

  BaseDocument* _document = nullptr;
  bool _cloneDocument = true;
  bool _binary = true;
  bool _expandProcedurals = false;
  bool _compressed = false;
  Filename _outputFile;
  Int32 _formatId = 0;
  bool _writeBounds = false;
  bool _replaceWithProcedurals = false;
  bool _relativePaths = false;
  bool _singleFile = false;
  Int32 _firstFrame = 1, _lastFrame = 50, _frameStep = 1, _frameMode = 0;
  std::string _currentPath;
  bool _exportPerObject = false;
  Int32 _exportedCount = 0;
  UInt32 _nodeMask = 0xFFFF;
  std::string _sceneName;
  std::string _userName;
  std::set<std::string> _pluginLibraries;
  std::vector<std::string> _framePluginLibraries;
  std::vector<SceneExportObjectRecord> _objectRecords;
  Int32 _result = kResultOk;

private:
  // Interrupt (any thread) and Reset (which replaces the render context at the end of Stop,
  // on the exporting thread) take turns.
  std::mutex _contextMutex;
};
