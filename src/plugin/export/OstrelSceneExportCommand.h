// The scene export command (kSceneExportCommandId): exports the document it runs on with the
// options container stored in that document's settings (DOCUMENTSETTINGS_DOCUMENT) under the
// command's id. Scripts,
// other tools and the command line store the container and run the command; it keeps no
// state between runs.
#pragma once
#include "c4d.h"

inline constexpr Int32 kSceneExportCommandId = 1029993;

// Entries of the scene export options container.
enum SceneExportOption : Int32 {
  kSceneExportFile = 0,               // Filename; empty: the document's folder and name
  kSceneExportCompressed = 1,         // bool, false
  kSceneExportBounds = 2,             // bool, true
  kSceneExportBinary = 3,             // bool, true
  kSceneExportExpandProcedurals = 4,  // bool, false
  kSceneExportMask = 5,               // Int32 node-type bits, 0xFFFF
  kSceneExportFirstFrame = 6,         // Int32; negative: the render settings' frame
  kSceneExportLastFrame = 7,
  kSceneExportFrameStep = 8,
  kSceneExportType = 11,              // 0 whole document, 1 selection, 2 one file per selected object
  kSceneExportReplace = 12,           // bool: replace the exported objects by procedurals
  kSceneExportHierarchy = 13,         // bool: selected objects with their children
  kSceneExportFormat = 14,            // Int32 scene-format id; 0: by the file's extension
  kSceneExportRelativePaths = 15,     // bool
};

class OstrelSceneExportCommand : public CommandData {
public:
  // True when the export succeeded; false without document, with nothing selected for a
  // selection export, or when the export failed or was interrupted.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

// Registers the command (PLUGINFLAG_HIDEPLUGINMENU: it serves scripts, other tools and the command
// line and stays out of the plug-ins menu); true when it is registered.
bool RegisterSceneExportCommand();
