// The interactive render's special event and its values, and the scene hook's values that the
// interactive-render window listens for. Senders on any thread post them with SpecialEventAdd
// (the value as the first parameter, a pointer as the second where noted); the window handles
// them on the host's main thread (iprwindow/OstrelIprWindow.cpp, CoreMessage).
#pragma once
#include "c4d_types.h"
#include "plugin/util/ids/PluginSharedIds.h"

// Values of the IPR event, the special event of the window's plug-in id (kIprWindowId).
enum : Int32 {
  kIprEventStatusText = 1001,    // the status text changed (the IPR)
  kIprEventStateChanged = 1006,  // the IPR's state changed (the IPR)
  kIprEventApplyChanges = 1010,  // queued scene changes may be applied (the display sync)
  kIprEventRegionChanged = 1023,  // with the IprRegion: the render region changed (the image area)
  kIprEventRelayout = 1024,       // the image group is laid out again
  kIprEventViewportRedraw = 1041,  // the IPR drawn in the host viewport is redrawn (the display sync)
  kIprEventDisplayTransformChanged = 1063,  // the display colour transform changed (the colour managers)
  kIprEventAovPixelTypeChanged = 1064,      // with the AOV object: its pixel type changed
  kIprEventRedraw = 1086,                   // the image area is redrawn (the imagers)
  kIprEventToolbarRelayout = 1099,          // the toolbar's rows may have changed (the window)
  kIprEventLockPixelReadout = 1100,         // the pixel readout is taken at the mouse and locked
  kIprEventViewSizeChanged = 1101,          // the image area's size changed (the image area, the window)
  kIprEventRestart = 1102,                  // a restart asked for off the main thread (the IPR)
};

// Values of the scene hook's special event (kOstrelSceneHookId) that refresh the window's
// AOV selector, its camera list, or both.
enum : Int32 { kIprAovSelector = 1020, kIprBothSelectors = 1047, kIprCameraSelector = 1048 };
