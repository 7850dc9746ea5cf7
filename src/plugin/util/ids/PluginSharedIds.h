// Plug-in ids that several areas share: commands and the windows they open, dialogs, custom
// GUIs, graph-view nodes, the scene hook and the core messages and events that carry these
// ids. Each is named once here (the registered element types are in PluginIds.h); the
// numbers are what stored documents and the host know them by. scripts/check-ids.py fails on
// a bare copy elsewhere in src/.
#pragma once
#include "c4d_types.h"

// The interactive-render window: its command and dialog, its settings container in the world
// preferences, and the special event and core messages of the interactive render.
inline constexpr Int32 kIprWindowId = 1032195;
// The light manager window: its command and dialog, its settings, and the event and core messages
// of light-group changes.
inline constexpr Int32 kLightManagerId = 1039255;
// The plug-in's scene hook.
inline constexpr Int32 kOstrelSceneHookId = 1032309;
// The document settings' sub-container (kind 2) of the interactive render's and the render's
// overrides and frame range.
inline constexpr Int32 kRenderOverridesId = 1038579;
// The modal progress and notice dialog of long operations (imports, transfers, texture writing).
inline constexpr Int32 kProgressDialogId = 1037829;
// The modal info dialog (OstrelInfoDialog) that shows a text: the node editor's help, the
// render settings' image distribution.
inline constexpr Int32 kInfoDialogId = 1036154;
// The dialog that asks for one text (a preset's or a light group's name).
inline constexpr Int32 kTextInputDialogId = 1038826;
// The shader network editor window and its command.
inline constexpr Int32 kShaderNetworkEditorId = 1033989;
// The operator network editor window and its command.
inline constexpr Int32 kOperatorNetworkEditorId = 1040797;
// The operator object's graph-view node.
inline constexpr Int32 kOstrelOperatorNodeId = 1040805;
// The graph-view node that references a node of another network.
inline constexpr Int32 kReferenceGvOperatorId = 1035541;
// Custom GUIs of colour-space, shader-link, closure, multiline, filter-list, float-per-channel and
// preset-popup parameters.
inline constexpr Int32 kColorSpaceCustomGuiId = 1038998;
inline constexpr Int32 kShaderLinkCustomGuiId = 1033977;
inline constexpr Int32 kClosureCustomGuiId = 1038807;
inline constexpr Int32 kMultilineCustomGuiId = 1050985;
inline constexpr Int32 kFilterListCustomGuiId = 1040393;
inline constexpr Int32 kFloatPerChannelCustomGuiId = 1055696;
inline constexpr Int32 kPresetPopupCustomGuiId = 1063953;
inline constexpr Int32 kColorPresetPopupCustomGuiId = 1064120;
// The custom GUI of static-text parameters (a label of a minimum width).
inline constexpr Int32 kStaticTextCustomGuiId = 1056455;
// The OSL shader node and its code editor.
inline constexpr Int32 kOstrelOslNodeId = 1050718;
inline constexpr Int32 kOslEditorId = 1050719;
// The command that opens the network editor on the picked material.
inline constexpr Int32 kOpenNetworkEditorCommandId = 1036012;
// Commands and windows of the main menu: lights, cameras, drivers, scene export, texture manager,
// utilities, help and about.
inline constexpr Int32 kLightCommandId = 1035984;
inline constexpr Int32 kCameraCommandId = 1038645;
inline constexpr Int32 kDriverCommandId = 1040909;
// The driver command's sub-id that makes the denoiser's EXR driver.
inline constexpr Int32 kDenoiserDriverSubId = 100;
inline constexpr Int32 kSceneExportDialogId = 1032533;
inline constexpr Int32 kTxManagerId = 1034460;
inline constexpr Int32 kUtilitiesCommandId = 1041492;
inline constexpr Int32 kHelpCommandId = 1034399;
inline constexpr Int32 kAboutDialogId = 1033676;
// The renderer command (render settings of the plug-in).
inline constexpr Int32 kRendererCommandId = 1039333;
// The command that removes the light groups no light uses.
inline constexpr Int32 kRemoveUnusedLightGroupsCommandId = 1058442;
// The core message that renders a material's preview.
inline constexpr Int32 kMaterialPreviewRenderMessage = 1033637;
// The node search dialog of the network editors.
inline constexpr Int32 kNodeSearchDialogId = 1037469;
// The graph-view node's persistent unique number and the application id of node unique ids.
inline constexpr Int32 kGvNodeUniqueId = 1041639;
inline constexpr Int32 kNodeUniqueIdApplication = 1041376;
// The custom GUI of vertex-colour parameters.
inline constexpr Int32 kVColorCustomGuiId = 1035786;
// The plug-in's own graph-view shader nodes: the renderer's ramps and light blocker, and the
// custom nodes value, object, xparticles and displacement.
inline constexpr Int32 kOstrelRampFloatNodeId = 1034228;
inline constexpr Int32 kOstrelRampRgbNodeId = 1034229;
inline constexpr Int32 kOstrelLightBlockerNodeId = 1035773;
inline constexpr Int32 kOstrelValueNodeId = 1054367;
inline constexpr Int32 kOstrelObjectNodeId = 1055077;
inline constexpr Int32 kXpShaderNodeId = 1051148;
inline constexpr Int32 kOstrelDisplacementNodeId = 1051169;

// Knot ports of a graph-view ramp node: knot i's position, value (or colour) and interpolation
// are the ports RAMP_POSITION_PORTS + i, RAMP_VALUE_PORTS + i and RAMP_INTERPOLATION_PORTS + i.
enum : Int32 { RAMP_POSITION_PORTS = 10100, RAMP_VALUE_PORTS = 10200, RAMP_INTERPOLATION_PORTS = 10300 };
// Each knot port range holds 100 ids: knots past the hundredth get no ports.
inline constexpr Int32 kMaxRampKnotPorts = 100;
// Operator-container ids of both graph-view ramps that are no renderer parameters.
enum : Int32 {
  RAMP_CURVE = 1100,           // host spline / host gradient: the knots
  RAMP_SAMPLING = 1101,        // Bool
  RAMP_SAMPLE_RATE = 1102,     // Int32
  RAMP_TEXTURE_FOLDER = 1103,  // Filename, colour ramp only
  RAMP_LOAD_TEXTURES = 1104,   // button, colour ramp only
};
// Operator-container ids of the light blocker node that are no renderer parameters.
enum : Int32 {
  LIGHT_BLOCKER_USE_GEOMETRY = 1100,  // Bool
  LIGHT_BLOCKER_GEOMETRY = 1101,      // Link: the OstrelLightBlockerGeo object
};

// The object node's fixed entries of a host object's parameter menu, which its parameter keeps
// and the translator answers from the object's global matrix.
enum : Int32 {
  OBJECT_MENU_GLOBAL_POSITION = 900090,
  OBJECT_MENU_MATRIX = 900093,
  OBJECT_MENU_MATRIX_V1 = 900094,
  OBJECT_MENU_MATRIX_V2 = 900095,
  OBJECT_MENU_MATRIX_V3 = 900096,
};

// Operator-container ids of the host-shader node beside the network layer's 200 to 202.
enum : Int32 {
  C4D_SHADER_NODE_SUBSTANCE_GROUP = 10000,
  C4D_SHADER_NODE_SUBSTANCE_COLOR_SPACE = 10001,  // String: colour space of a Substance output
  C4D_SHADER_NODE_BITMAP_GROUP = 10100,
  C4D_SHADER_NODE_COLOR_SPACE = 10101,            // String: colour-space override of a Bitmap
  C4D_SHADER_NODE_COLOR_SPACE_ON = 10102,         // Bool: the override is used
  C4D_SHADER_NODE_CARRIED_ASSET = 11400,          // Link: the Substance asset a copy carries
};
