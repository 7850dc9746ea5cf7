// The scene export window (command kSceneExportDialogId): writes the active document to OSC
// (plain or compressed) or USD files with the node types, frames, objects and format options the
// user picks. The window only configures the SceneExporter that its SceneExportThread embeds; the
// whole export runs on that thread, its progress texts arrive through the plug-in's message
// handler (core message kSceneExportDialogId with kSceneExportProgressText) and its result as
// core message kSceneExportDialogId with kSceneExportResultMessage.
// After a successful export with the replace option the exported objects become procedural
// objects, in the document that was exported (objects deleted meanwhile are skipped), and the
// window closes.
//
// Threads: the window lives on the main thread. The document is prepared there (the renderer
// video post added when missing) before the thread starts; Stop, closing the window and the
// plug-in's end interrupt the export and wait for the thread. The window's values live in the
// document's settings (DOCUMENTSETTINGS_DOCUMENT) under kSceneExportDialogId.
#pragma once
#include <atomic>
#include <cstdint>

#include "c4d.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/export/SceneExporter.h"
#include "plugin/util/ids/PluginSharedIds.h"

inline constexpr Int32 kSceneExportResultMessage = 1042;
inline constexpr Int32 kSceneExportNothingSelected = 105;

// Gadgets of the dialog resource kSceneExportDialogId; the settings entries share their ids.
enum : Int32 {
  kSedMainGroup = 1000,
  kSedPath = 1001,
  kSedCompressed = 1003,
  kSedBinary = 1005,
  kSedExpandProcedurals = 1006,
  kSedOptionsNode = 1007,
  kSedCameras = 1008,
  kSedLights = 1009,
  kSedShapes = 1010,
  kSedShaders = 1011,
  kSedDrivers = 1013,
  kSedFilters = 1014,
  kSedFrameMode = 1015,
  kSedFirstFrame = 1016,
  kSedLastFrame = 1017,
  kSedFrameStep = 1018,
  kSedFreeText = 1020,
  kSedWithChildren = 1021,
  kSedObjects = 1022,
  kSedExportType = 1023,
  kSedReplace = 1024,
  kSedOscOnlyElement = 1025,
  kSedRelativePaths = 1027,
  kSedImagers = 1028,
  kSedPathGroup = 1030,
  kSedStatus = 3000,
  kSedButtonGroup = 4000,
  kSedExport = 4001,
  kSedStop = 4003,
  kSedFormat = 5012,
  kSedFormatGroup = 5013,
  kSedFormatTitle = 5015,
  kSedOscOnlyElement2 = 5017,
  kSedOscGroup = 5018,
  kSedUsdGroup = 5019,
  kSedUsdBinary = 5020,
};
// Labels that are enabled with their gadgets.
enum : Int32 {
  kSedOptionsNodeLabel = 5000,
  kSedCamerasLabel = 5001,
  kSedDriversLabel = 5005,
  kSedFiltersLabel = 5006,
  kSedFirstFrameLabel = 5007,
  kSedLastFrameLabel = 5008,
  kSedFrameStepLabel = 5009,
  kSedWithChildrenLabel = 5010,
  kSedReplaceLabel = 5011,
  kSedImagersLabel = 5021,
};

// Runs one whole export of its exporter and posts the result (kSceneExportResultMessage).
class SceneExportThread : public C4DThread {
public:
  ~SceneExportThread() override;
  void Main() override;
  const Char* GetThreadName() override { return "OstrelSceneExportThread"; }
  // Asks the export to stop; one asked for before the thread began its export skips it
  // (SceneExporter::kResultInterrupted).
  virtual void Interrupt();
  // Clears an earlier interruption; before every start.
  void Arm() { _interrupted = false; }
  SceneExporter& GetExporter() { return _exporter; }

private:
  SceneExporter _exporter;
  std::atomic<bool> _interrupted{false};
};

class OstrelSceneExportDialog : public AbstractDialog {
public:
  OstrelSceneExportDialog() = default;
  ~OstrelSceneExportDialog() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  void DestroyWindow() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // The status line kSedStatus (the exporter's progress texts).
  void SetStatusText(const String& text);
  // 0 when the export thread started, kSceneExportNothingSelected when nothing was chosen to
  // export.
  Int32 PrepareExport(Int32 exportType);
  bool IsExporting() const { return _exporting; }
  SceneExportThread& GetThread() { return _thread; }

private:
  void StartExport(Int32 exportType);
  // Interrupts a running export, waits for its thread and shows the Export button.
  void StopExport();
  void ShowIdleButtons(bool idle);
  void UpdateEnabling();
  void UpdateFormatOptions();
  void UpdatePathExtension();
  void UpdateFormatFromPath();
  Filename GetPath();
  void SetPath(const Filename& path);
  Int32 GetInt(Int32 id);
  bool GetFlag(Int32 id);

  SceneExportThread _thread;
  bool _exporting = false;
  BaseLink _exportedDocument;  // resolves to null once the document is gone
};

class OstrelSceneExportDialogCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void*) override { return true; }
};

// The process's one scene export window, made on first use.
OstrelSceneExportDialog* GetSceneExportDialog();
// The window when it exists, without making one.
OstrelSceneExportDialog* PeekSceneExportDialog();
// Ends the window (a running export is interrupted and waited for) and forgets it.
void FreeSceneExportDialog();
// Registers the window's command.
bool RegisterSceneExportDialogCommand();
