// The gadget ids of the interactive-render window that its units share. Most are also the
// keys under which the window's settings keep the gadget's value, so their numbers never
// change: a stored window keeps reading back.
#pragma once
#include "c4d_types.h"

namespace IprGadgets {
enum Id : Int32 {
  // The groups of the dialog resource and the image area.
  kMainGroup = 1000,
  kViewGroup = 1004,
  kImageArea = 1005,
  // The resolution fields of the toolbar: the scale (mode 2), the chosen resolution preset,
  // the width and height (mode 1), the mode popup, the fitted scale (mode 3) and the view's
  // width and height (mode 4).
  kScaleField = 1006,
  kWidthField = 1025,
  kHeightField = 1026,
  kResolutionPreset = 1030,
  kResolutionModePopup = 1163,
  kFittedScaleField = 1167,
  kFittedWidthField = 1169,
  kFittedHeightField = 1170,
  // The preset popup's "Lock ratio" entry, also the key of the lock's switch.
  kLockRatio = 1029,
  kAovSelector = 1007,
  kZoomField = 1010,
  kCameraCombo = 1022,
  kViewTransform = 1041,
  kSidebarTabs = 1073,
  kChannelCombo = 1118,
  kPixelInfoPage = 1122,
  kPixelCoordinates = 1124,
  kPixelObjectName = 1126,
  kPixelSwatch = 1127,
  kPixelValues = 1128,
  kPostPage = 1143,
  kDisplayFilterPage = 1045,
  // The display page's switches: all of the display settings, the colour adjustments and the
  // filter's inversion; and the toolbar's colour space list.
  kDisplaySwitch = 1046,
  kColourAdjust = 1077,
  kFilterInvert = 1056,
  kColourSpaceList = 1042,
  // The status strip.
  kProgressArea = 1150,
  kFailedMarker = 1154,
  kWarningsButton = 1155,
  kWarningsCount = 1156,
  kErrorsButton = 1157,
  kErrorsCount = 1158,
  kToolbarGroup = 1171,
  kFirstStripGroup = 1192,
  kFirstPanelGroup = 1196,
  // Menu entries and buttons whose switch the window's settings keep under the same id, and
  // the keys of the sidebar's place and the post page's split weights.
  kViewportMode = 1018,
  kShowPixelInfo = 1023,
  kRenderAllAovs = 1033,
  kAnamorphic = 1043,
  kAutoStart = 1149,
  kToolbarArrow = 1191,
  kSidebarPosition = 1223,
  kPostWeights = 1147,
};
}  // namespace IprGadgets

// How the window sizes the IPR's picture: the width and height fields, the render settings'
// resolution times the scale field, that resolution scaled to fit the view, or the view's size.
enum IprResolutionMode : Int32 {
  kFixedResolution = 1,
  kScaledResolution = 2,
  kFitScaled = 3,
  kFitView = 4,
};
