// Scene export from the host's command-line renderer: the value of "-ostrelSceneExport"
// (or "-ostrelOscExport"), a ';'-separated list of key=value items, names the scene to load
// and the export options. Keys are compared exactly, unknown keys are ignored, a later item
// overrides an earlier one; switches ("compressed", "asciiOsc", "expandProcedurals",
// "exportObjectHierarchy") take effect by their presence.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

// What an option text asks for.
struct SceneExportRequest {
  Filename scene;
  std::string take;
  std::vector<std::string> cameras;  // "camera" items in order; the last one found wins
  BaseContainer options;             // the scene export options container (1029993)
};

// Reads the option text (null or empty: no items). Whole numbers that do not parse and
// format names of 256 characters or more are reported and set nothing.
SceneExportRequest ParseSceneExportOptions(const char* text);

// Loads the scene as the active document, selects take and camera, stores the options in
// it and runs the scene export command. True when the scene was loaded and the command
// ran, whatever the export's result; false (reported) without a scene or when loading fails.
bool RunSceneExportFromOptions(const char* text);
