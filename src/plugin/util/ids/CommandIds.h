// Ids of the plug-in's commands that its shortcuts, menus, help windows and registrations share;
// each is named once here, and scripts/check-ids.py fails on a bare copy elsewhere in src/.
#pragma once
#include "c4d_types.h"

// Shader network editor: the root connections, connect, load and write texture, delete unused,
// histogram, create reference, node search, align, optimise and load textures.
inline constexpr Int32 kShaderEditorRootShaderCommandId = 1035620;
inline constexpr Int32 kShaderEditorRootDisplacementCommandId = 1039770;
inline constexpr Int32 kShaderEditorRootViewportCommandId = 1039771;
inline constexpr Int32 kShaderEditorConnectCommandId = 1039772;
inline constexpr Int32 kShaderEditorLoadTextureCommandId = 1035633;
inline constexpr Int32 kShaderEditorDeleteUnusedCommandId = 1036619;
inline constexpr Int32 kShaderEditorWriteTextureCommandId = 1037823;
inline constexpr Int32 kShaderEditorHistogramCommandId = 1038078;
inline constexpr Int32 kShaderEditorCreateReferenceCommandId = 1039812;
inline constexpr Int32 kShaderEditorNodeSearchCommandId = 1052968;
inline constexpr Int32 kShaderEditorAlignCommandId = 1053625;
inline constexpr Int32 kShaderEditorOptimizeCommandId = 1060654;
inline constexpr Int32 kShaderEditorLoadTexturesCommandId = 1054350;

// Operator network editor: set root, connect, delete unused, node search, align and optimise.
inline constexpr Int32 kOperatorEditorSetRootCommandId = 1040803;
inline constexpr Int32 kOperatorEditorConnectCommandId = 1040801;
inline constexpr Int32 kOperatorEditorDeleteUnusedCommandId = 1040802;
inline constexpr Int32 kOperatorEditorNodeSearchCommandId = 1052969;
inline constexpr Int32 kOperatorEditorAlignCommandId = 1053626;
inline constexpr Int32 kOperatorEditorOptimizeCommandId = 1060655;

// Interactive-render window commands.
inline constexpr Int32 kIprStartStopCommandId = 1036324;
inline constexpr Int32 kIprPauseCommandId = 1036325;
inline constexpr Int32 kIprTestRenderCommandId = 1061355;
inline constexpr Int32 kIprRegionCommandId = 1035902;
inline constexpr Int32 kIprSnapshotCommandId = 1035903;
inline constexpr Int32 kIprViewportModeCommandId = 1035904;
inline constexpr Int32 kIprFitToWindowCommandId = 1039326;
inline constexpr Int32 kIprFitToRegionCommandId = 1039323;
inline constexpr Int32 kIprCenterRegionCommandId = 1040753;
inline constexpr Int32 kIprReloadTexturesCommandId = 1040665;
inline constexpr Int32 kIprIsolateLockCommandId = 1052962;
inline constexpr Int32 kIprCenterImageCommandId = 1061504;

// The host's node editor on node materials: the root connections, write and load textures, create
// reference and delete unused.
inline constexpr Int32 kNodeEditorRootShaderCommandId = 1059135;
inline constexpr Int32 kNodeEditorRootDisplacementCommandId = 1059136;
inline constexpr Int32 kNodeEditorRootViewportCommandId = 1059137;
inline constexpr Int32 kNodeEditorRootAlphaCommandId = 1059138;
inline constexpr Int32 kNodeEditorWriteTextureCommandId = 1059139;
inline constexpr Int32 kNodeEditorLoadTexturesCommandId = 1059140;
inline constexpr Int32 kNodeEditorCreateReferenceCommandId = 1059166;
inline constexpr Int32 kNodeEditorDeleteUnusedCommandId = 1059169;

// Material commands of the utilities menu and the material manager: new material, conversions,
// upgrades, export and import, and the bake windows.
inline constexpr Int32 kNewMaterialCommandId = 1036354;
inline constexpr Int32 kSubstanceAssetConvertCommandId = 1038816;
inline constexpr Int32 kLegacyShaderUpgradeCommandId = 1039072;
inline constexpr Int32 kConvertAllLegacyMaterialsCommandId = 1058941;
inline constexpr Int32 kConvertSelectedLegacyMaterialsCommandId = 1058942;
inline constexpr Int32 kCopySelectedLegacyMaterialsCommandId = 1058943;
inline constexpr Int32 kConvertSelectedAllKindsCommandId = 1058944;
inline constexpr Int32 kCopyAndConvertSelectedAllKindsCommandId = 1058945;
inline constexpr Int32 kConvertAllMaterialsCommandId = 1058953;
inline constexpr Int32 kConvertSelectedMaterialsCommandId = 1035713;
inline constexpr Int32 kCopyAndConvertSelectedMaterialsCommandId = 1035712;
inline constexpr Int32 kConvertAllStandardSurfacesCommandId = 1063479;
inline constexpr Int32 kConvertSelectedStandardSurfacesCommandId = 1063480;
inline constexpr Int32 kMaterialImportCommandId = 1053547;
inline constexpr Int32 kBakeTextureWindowId = 1041323;
inline constexpr Int32 kBakeGeoDialogId = 1051627;
