// The texture bake command (1041529): bakes the active document with the settings stored
// under the command's id in the document's settings (kind 2), synchronously. Scripts and the
// command line store the container and run the command; every run consumes it.
#pragma once
#include "c4d.h"

inline constexpr Int32 kBakeTextureCommandId = 1041529;

// Entries of the bake settings container.
enum BakeTextureOption : Int32 {
  kBakeOutputFolder = 0,          // Filename
  kBakeFormat = 1,                // Int32 driver entry id; "driver_exr"
  kBakeResolution = 2,            // Int32 width and height, 512
  kBakeObjects = 3,               // a link, or a container of links by id
  kBakeAovs = 4,                  // String of AOV names separated by ';', "beauty"
  kBakeMaterials = 5,             // a link for every object, or a container of links keyed like 3
  kBakeUvSets = 6,                // a String for every object, or a container of Strings keyed like 3
  kBakePolygonSelections = 7,     // Bool, true
  kBakeFilter = 8,                // Int32 filter entry id; "gaussian_filter"
  kBakeCameraSamples = 11,        // Int32, 3
  kBakeUOffset = 12,              // Float, 0
  kBakeVOffset = 13,              // Float, 0
  kBakeUScale = 14,               // Float, 1
  kBakeVScale = 15,               // Float, 1
  kBakeSurfaceOffset = 16,        // Float, 0.001
  kBakeExtendEdges = 17,          // Bool, true
  kBakeStartFrame = 18,           // Int32, 0
  kBakeEndFrame = 19,             // Int32, 0
  kBakeFrameStep = 20,            // Int32, 1
  kBakeAllUdims = 21,             // Bool, false
  kBakeUdimList = 22,             // String, for TextureBakeSettings::ParseUdimList
};

class OstrelBakeTextureCommand : public CommandData {
public:
  // True when the bake succeeded (also with renderer warnings: its files exist).
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return 0x40000000; }
  Bool RestoreLayout(void*) override { return true; }
};

// Registers the command (hidden from the plug-ins menu); true when it is registered.
bool RegisterBakeTextureCommand();
