// How a renderer that is not the video post's own (a scene exporter, a test renderer) hands
// itself to the renderer's video post for one render call.
#pragma once
#include "c4d.h"

// Entries of the render call's render data through which a renderer is handed in.
enum : Int32 {
  kExporterSwitchId = 90000,      // Bool: a scene exporter renders
  kExporterId = 90001,            // void*: that exporter (an AbstractRenderer)
  kTestRendererSwitchId = 90002,  // Bool: a test renderer renders
  kTestRendererId = 90003,        // void*: that test renderer (an AbstractRenderer)
};
