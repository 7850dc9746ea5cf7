#include "plugin/entry/DefaultShortcuts.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/MaterialExportIds.h"

#include "c4d.h"
#include "c4d_managerinfo.h"

namespace {

// Managers: the shader network editor, the operator network editor and the IPR window are
// the plug-in's own; the others (MANAGER_*) are the host's.
constexpr Int32 kGlobal = 0;

// Qualifier and key codes are the host's (QCTRL, QALT, KEY_TAB, KEY_F2).
constexpr Int32 kNoQualifier = 0;
constexpr Int32 kNoSecondKey = 0;

enum class Rule {
  // Added when the command has no shortcut.
  WhenNone,
  // Also added when the command's only shortcut is the old sequence QALT, W, V.
  AlsoOverOldSequence,
  // Decided together with the row before: added when that row's command had none.
  WithRowBefore,
  // First the old sequence QALT, W, L leaves the command when the shader editor's load
  // textures command (kShaderEditorLoadTexturesCommandId) has no shortcut yet (it takes that
  // sequence over); then as WhenNone.
  HandOverOldSequence,
  // Nothing is added; the old sequence (QALT, W, the row's second key) is removed
  // when it is the command's first shortcut.
  RemoveOldSequence,
};

struct ShortcutRow {
  Int32 command;
  Int32 manager;
  Int32 qualifier;
  Int32 key;
  Int32 secondKey;
  Rule rule = Rule::WhenNone;
};

constexpr Int32 W = 'W';
constexpr Int32 kOldSequenceSecondKey = 'V';
constexpr Int32 kHandedOverSecondKey = 'L';

constexpr ShortcutRow kDefaultShortcuts[] = {
    {kShaderEditorRootShaderCommandId, kShaderNetworkEditorId, QALT, W, '1', Rule::AlsoOverOldSequence},
    {kShaderEditorRootDisplacementCommandId, kShaderNetworkEditorId, QALT, W, '2'},
    {kShaderEditorRootViewportCommandId, kShaderNetworkEditorId, QALT, W, '3'},
    {kShaderEditorConnectCommandId, kShaderNetworkEditorId, QALT, W, 'C'},
    {kShaderEditorLoadTextureCommandId, kShaderNetworkEditorId, QALT, W, 'T'},
    {kOpenNetworkEditorCommandId, MANAGER_MATERIAL, kNoQualifier, KEY_F2, kNoSecondKey},
    {kOpenNetworkEditorCommandId, MANAGER_MATERIAL, QALT, W, 'O', Rule::WithRowBefore},
    {kShaderEditorDeleteUnusedCommandId, kShaderNetworkEditorId, QALT, W, 'D'},
    {kShaderEditorWriteTextureCommandId, kShaderNetworkEditorId, QALT, W, 'W'},
    {kShaderEditorHistogramCommandId, kShaderNetworkEditorId, QALT, W, 'G'},
    {kShaderEditorCreateReferenceCommandId, kShaderNetworkEditorId, QALT, W, 'I'},
    {kShaderEditorNodeSearchCommandId, kShaderNetworkEditorId, QCTRL, KEY_TAB, kNoSecondKey},
    {kShaderEditorAlignCommandId, kShaderNetworkEditorId, QALT, W, 'A', Rule::HandOverOldSequence},
    {kShaderEditorOptimizeCommandId, kShaderNetworkEditorId, QALT, W, 'O'},
    {kShaderEditorLoadTexturesCommandId, kShaderNetworkEditorId, QALT, W, 'L'},
    {kOperatorEditorSetRootCommandId, kOperatorNetworkEditorId, QALT, W, '1'},
    {kOperatorEditorConnectCommandId, kOperatorNetworkEditorId, QALT, W, 'C'},
    {kOperatorEditorDeleteUnusedCommandId, kOperatorNetworkEditorId, QALT, W, 'D'},
    {kOperatorEditorNodeSearchCommandId, kOperatorNetworkEditorId, QCTRL, KEY_TAB, kNoSecondKey},
    {kOperatorEditorAlignCommandId, kOperatorNetworkEditorId, QALT, W, 'L'},
    {kOperatorEditorOptimizeCommandId, kOperatorNetworkEditorId, QALT, W, 'O'},
    {kCopyAndConvertSelectedAllKindsCommandId, MANAGER_MATERIAL, QALT, W, 'C'},
    {kConvertSelectedAllKindsCommandId, MANAGER_MATERIAL, QALT, W, 'D'},
    {kCopyAndConvertSelectedMaterialsCommandId, kGlobal, QALT, W, 'C', Rule::RemoveOldSequence},
    {kConvertSelectedMaterialsCommandId, kGlobal, QALT, W, 'M', Rule::RemoveOldSequence},
    {kNewMaterialCommandId, MANAGER_MATERIAL, QALT, W, 'N'},
    {kMaterialExportCommandId, MANAGER_MATERIAL, QALT, W, 'X'},
    {kMaterialImportCommandId, MANAGER_MATERIAL, QALT, W, 'I'},
    {kSubstanceAssetConvertCommandId, MANAGER_SUBSTANCE, QALT, W, 'C'},
    {kNodeEditorRootShaderCommandId, MANAGER_NODEEDITOR, QALT, W, '1'},
    {kNodeEditorRootDisplacementCommandId, MANAGER_NODEEDITOR, QALT, W, '2'},
    {kNodeEditorRootViewportCommandId, MANAGER_NODEEDITOR, QALT, W, '3'},
    {kNodeEditorRootAlphaCommandId, MANAGER_NODEEDITOR, QALT, W, '4'},
    {kNodeEditorWriteTextureCommandId, MANAGER_NODEEDITOR, QALT, W, 'W'},
    {kNodeEditorLoadTexturesCommandId, MANAGER_NODEEDITOR, QALT, W, 'L'},
    {kNodeEditorCreateReferenceCommandId, MANAGER_NODEEDITOR, QALT, W, 'I'},
    {kNodeEditorDeleteUnusedCommandId, MANAGER_NODEEDITOR, QALT, W, 'D'},
    {kIprStartStopCommandId, kGlobal, QALT, W, 'R'},
    {kIprPauseCommandId, kGlobal, QALT, W, 'P'},
    {kIprRegionCommandId, kIprWindowId, QALT, W, 'Y'},
    {kIprTestRenderCommandId, kGlobal, QALT, W, 'T'},
    {kIprSnapshotCommandId, kGlobal, QALT, W, 'S'},
    {kIprReloadTexturesCommandId, kGlobal, QALT, W, 'U'},
    {kIprViewportModeCommandId, kGlobal, QALT, W, 'V'},
    {kIprFitToWindowCommandId, kIprWindowId, QALT, W, 'F'},
    {kIprFitToRegionCommandId, kIprWindowId, QALT, W, 'G'},
    {kIprCenterImageCommandId, kIprWindowId, QALT, W, 'C'},
    {kIprCenterRegionCommandId, kIprWindowId, QALT, W, 'H'},
    {kIprIsolateLockCommandId, kGlobal, QALT, W, 'L'},
};

// The host is asked for this many indices of a command's shortcuts.
constexpr Int32 kMaxIndices = 4;

struct FoundShortcuts {
  Int32 count = 0;
  Int32 indices[kMaxIndices] = {};
};

FoundShortcuts FindShortcuts(Int32 command) {
  FoundShortcuts found;
  found.count = FindShortcutsFromID(command, found.indices, kMaxIndices);
  return found;
}

bool IsSequence(const BaseContainer& shortcut, Int32 qualifier, Int32 key, Int32 secondKey) {
  return shortcut.GetInt32(SHORTCUT_QUALIFIER) == qualifier && shortcut.GetInt32(SHORTCUT_KEY) == key &&
         shortcut.GetInt32(SHORTCUT_SECOND_KEY) == secondKey;
}

bool FirstIsOldSequence(const FoundShortcuts& found, Int32 secondKey) {
  return found.count > 0 && IsSequence(GetShortcut(found.indices[0]), QALT, W, secondKey);
}

void AddShortcutOf(const ShortcutRow& row) {
  BaseContainer shortcut;
  shortcut.SetInt32(SHORTCUT_PLUGINID, row.command);
  if (row.manager != kGlobal) shortcut.SetInt32(SHORTCUT_ADDRESS, row.manager);
  shortcut.SetInt32(SHORTCUT_QUALIFIER, row.qualifier);
  shortcut.SetInt32(SHORTCUT_KEY, row.key);
  if (row.secondKey != kNoSecondKey) shortcut.SetInt32(SHORTCUT_SECOND_KEY, row.secondKey);
  AddShortcut(shortcut);
}

}  // namespace

void AddDefaultShortcuts() {
  bool rowBeforeAdded = false;
  for (const ShortcutRow& row : kDefaultShortcuts) {
    FoundShortcuts found = FindShortcuts(row.command);
    bool add = found.count == 0;
    switch (row.rule) {
      case Rule::WhenNone:
        break;
      case Rule::AlsoOverOldSequence:
        add = add || (found.count == 1 && FirstIsOldSequence(found, kOldSequenceSecondKey));
        break;
      case Rule::WithRowBefore:
        add = rowBeforeAdded;
        break;
      case Rule::HandOverOldSequence:
        if (FirstIsOldSequence(found, kHandedOverSecondKey) && FindShortcuts(kShaderEditorLoadTexturesCommandId).count == 0) {
          RemoveShortcut(found.indices[0]);
          found = FindShortcuts(row.command);
          add = found.count == 0;
        }
        break;
      case Rule::RemoveOldSequence:
        if (FirstIsOldSequence(found, row.secondKey)) RemoveShortcut(found.indices[0]);
        add = false;
        break;
    }
    if (add) AddShortcutOf(row);
    rowBeforeAdded = add;
  }
}
