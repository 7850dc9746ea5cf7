// What the interactive-render window remembers between openings: one record of every value
// it keeps in its plug-in settings container (id 1032195 in the world preferences), with
// the container's key table in Save and Restore. Restore takes the key table's defaults for
// missing keys, the record's current values where the table says so, and migrates the
// meanings of older versions (motion blur stored inverted up to 1000022, view transforms
// "auto" and the host display up to 1000152). Save always writes the current version.
// Main thread only, like the window.
#pragma once
#include "c4d_basecontainer.h"
#include "c4d_string.h"
#include "c4d_types.h"
#include "plugin/iprwindow/IprToolbarItems.h"
#include "plugin/iprwindow/IprWindowGadgetIds.h"
#include "plugin/display/IPRDisplayFilter.h"
#include "plugin/display/IPRGuides.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/IprRegion.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/PluginSharedIds.h"


// The AOV ids the window knows by name (the id rule over the renderer name).
Int32 IprRgbaAovId();
Int32 IprAlphaAovId();
Int32 IprIdAovId();
Int32 IprDepthAovId();

// Values that live in the toolbar's gadgets; copied to and from the container around every
// toolbar rebuild.
struct IprToolbarValues {
  Float scale = 1.0;  // kScaleField, kScaledResolution
  Int32 width = 800;  // kWidthField, kFixedResolution
  Int32 height = 600;  // kHeightField
  Float fittedScale = 1.0;  // kFittedScaleField, kFitScaled
  Int32 fittedWidth = 800;  // kFittedWidthField, kFitView
  Int32 fittedHeight = 600;  // kFittedHeightField
  Float zoom = 1.0;  // kZoomField
  Int32 aovId = IprRgbaAovId();  // kAovSelector
  Int32 camera = 0;  // kCameraCombo
  String viewTransform = String("view_default");  // kViewTransform
  Int32 channel = 0;  // kChannelCombo

  void Save(BaseContainer& settings) const;
  void Restore(const BaseContainer& settings);
};

// The display settings page: the master switch, the colour adjustments, the guides and the
// open state of the page's foldable sections.
struct IprDisplaySettings {
  static constexpr Int32 kSectionCount = 10;
  // Keys of the sections (the ids of the groups they show).
  static const Int32 kSectionKeys[kSectionCount];

  bool filterSwitch = false;  // kDisplaySwitch: master of colour adjustments and guides
  bool colourAdjustmentsOn = false;  // kColourAdjust
  IprDisplayFilter filter;  // kIprFilterFields, kFilterInvert; its on flag and channel are derived
  IprGuides guides;  // 1232-1269
  bool sectionOpen[kSectionCount] = {true, true, false, false, false, false, false, false, false, false};

  // The filter's on flag and the guides' master flag as the image area uses them.
  bool FilterOn() const { return filterSwitch && colourAdjustmentsOn; }
  bool GuidesOn() const;
  bool* SectionOpen(Int32 key);

  void Save(BaseContainer& settings) const;
  // Missing keys keep the current values.
  void Restore(const BaseContainer& settings);
};

struct IprWindowSettings {
  Int32 version = 0;  // as read by the last Restore
  IprToolbarValues toolbar;
  IprDisplaySettings display;
  IprToolbarItems toolbarItems = MakeIprToolbarItems();

  // Held by the renderer.
  IprRegion region;  // 1013-1017
  bool motionBlur = false;  // 1035
  bool autoTx = true;  // 1136
  bool anamorphic = false;  // kAnamorphic
  IprIsolationSettings isolation;  // the kIprIsolate* keys (IprIsolationIds.h)
  BaseContainer isolatedElements;  // 1105, only while the isolation is locked
  // Held by the image area.
  bool viewportMode = false;  // kViewportMode

  // Held by the window.
  bool snapshotFromRegion = false;  // 1021
  String snapshotNamePattern = String("snapshot <index>");  // 1108
  bool showPixelInfo = false;  // kShowPixelInfo
  bool sidebarShown = false;  // 1059
  Int32 sidebarPage = 0;  // kSidebarTabs
  Int32 sidebarPosition = 3;  // kSidebarPosition: 0 top, 1 bottom, 2 left, 3 right
  bool debugShadingOn = false;  // 1138
  Int32 debugPresetId = 0;  // 1034
  Int32 resolutionMode = kScaledResolution;  // kResolutionModePopup
  bool lockRatio = false;  // kLockRatio
  bool renderAllAovs = false;  // kRenderAllAovs
  bool autoStart = true;  // kAutoStart
  bool toolbarExpanded = true;  // kToolbarArrow
  BaseContainer sidebarWeights;  // kPostWeights

  void Save(BaseContainer& settings) const;
  // The view transform comes back migrated (MigratedViewTransform).
  void Restore(const BaseContainer& settings);
};

// The view transform that a name shown from settings of an older version stands for: a hidden
// colour-space list used to mean "follow the scene", and "auto" and the host's display name
// became "view_default". The version is the settings'; newer settings keep the name.
String MigratedViewTransform(const BaseContainer& settings, const IprToolbarItems& items, const String& shown);
