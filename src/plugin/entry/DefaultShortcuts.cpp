#include "plugin/entry/DefaultShortcuts.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/MaterialExportIds.h"

#include "c4d.h"

namespace {

// Managers: the shader network editor, the operator network editor and the IPR window are
// the plug-in's own; the others are the host's.
constexpr Int32 kGlobal = 0;
constexpr Int32 kHostManager150041 = 150041;
constexpr Int32 kHostManager1032108 = 1032108;
constexpr Int32 kHostManager465002211 = 465002211;

// Qualifier and key codes are the host's.
constexpr Int32 kNoQualifier = 0;
constexpr Int32 kQualifier2 = 2;
constexpr Int32 kQualifier4 = 4;
constexpr Int32 kSpecialKey61442 = 61442;
constexpr Int32 kSpecialKey61705 = 61705;
constexpr Int32 kNoSecondKey = 0;

enum class Rule {
  // Added when the command has no shortcut.
  WhenNone,
  // Also added when the command's only shortcut is the old sequence qualifier 4, W, V.
  AlsoOverOldSequence,
  // Decided together with the row before: added when that row's command had none.
  WithRowBefore,
  // First the old sequence qualifier 4, W, L leaves the command when command 1054350 has no
  // shortcut yet (it takes that sequence over); then as WhenNone.
  HandOverOldSequence,
  // Nothing is added; the old sequence (qualifier 4, W, the row's second key) is removed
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
    {kShaderEditorRootShaderCommandId, kShaderNetworkEditorId, kQualifier4, W, '1', Rule::AlsoOverOldSequence},
    {kShaderEditorRootDisplacementCommandId, kShaderNetworkEditorId, kQualifier4, W, '2'},
    {kShaderEditorRootViewportCommandId, kShaderNetworkEditorId, kQualifier4, W, '3'},
    {kShaderEditorConnectCommandId, kShaderNetworkEditorId, kQualifier4, W, 'C'},
    {kShaderEditorLoadTextureCommandId, kShaderNetworkEditorId, kQualifier4, W, 'T'},
    {kOpenNetworkEditorCommandId, kHostManager150041, kNoQualifier, kSpecialKey61442, kNoSecondKey},
    {kOpenNetworkEditorCommandId, kHostManager150041, kQualifier4, W, 'O', Rule::WithRowBefore},
    {kShaderEditorDeleteUnusedCommandId, kShaderNetworkEditorId, kQualifier4, W, 'D'},
    {kShaderEditorWriteTextureCommandId, kShaderNetworkEditorId, kQualifier4, W, 'W'},
    {kShaderEditorHistogramCommandId, kShaderNetworkEditorId, kQualifier4, W, 'G'},
    {kShaderEditorCreateReferenceCommandId, kShaderNetworkEditorId, kQualifier4, W, 'I'},
    {kShaderEditorNodeSearchCommandId, kShaderNetworkEditorId, kQualifier2, kSpecialKey61705, kNoSecondKey},
    {kShaderEditorAlignCommandId, kShaderNetworkEditorId, kQualifier4, W, 'A', Rule::HandOverOldSequence},
    {kShaderEditorOptimizeCommandId, kShaderNetworkEditorId, kQualifier4, W, 'O'},
    {kShaderEditorLoadTexturesCommandId, kShaderNetworkEditorId, kQualifier4, W, 'L'},
    {kOperatorEditorSetRootCommandId, kOperatorNetworkEditorId, kQualifier4, W, '1'},
    {kOperatorEditorConnectCommandId, kOperatorNetworkEditorId, kQualifier4, W, 'C'},
    {kOperatorEditorDeleteUnusedCommandId, kOperatorNetworkEditorId, kQualifier4, W, 'D'},
    {kOperatorEditorNodeSearchCommandId, kOperatorNetworkEditorId, kQualifier2, kSpecialKey61705, kNoSecondKey},
    {kOperatorEditorAlignCommandId, kOperatorNetworkEditorId, kQualifier4, W, 'L'},
    {kOperatorEditorOptimizeCommandId, kOperatorNetworkEditorId, kQualifier4, W, 'O'},
    {kCopyAndConvertSelectedAllKindsCommandId, kHostManager150041, kQualifier4, W, 'C'},
    {kConvertSelectedAllKindsCommandId, kHostManager150041, kQualifier4, W, 'D'},
    {kCopyAndConvertSelectedMaterialsCommandId, kGlobal, kQualifier4, W, 'C', Rule::RemoveOldSequence},
    {kConvertSelectedMaterialsCommandId, kGlobal, kQualifier4, W, 'M', Rule::RemoveOldSequence},
    {kNewMaterialCommandId, kHostManager150041, kQualifier4, W, 'N'},
    {kMaterialExportCommandId, kHostManager150041, kQualifier4, W, 'X'},
    {kMaterialImportCommandId, kHostManager150041, kQualifier4, W, 'I'},
    {kSubstanceAssetConvertCommandId, kHostManager1032108, kQualifier4, W, 'C'},
    {kNodeEditorRootShaderCommandId, kHostManager465002211, kQualifier4, W, '1'},
    {kNodeEditorRootDisplacementCommandId, kHostManager465002211, kQualifier4, W, '2'},
    {kNodeEditorRootViewportCommandId, kHostManager465002211, kQualifier4, W, '3'},
    {kNodeEditorRootAlphaCommandId, kHostManager465002211, kQualifier4, W, '4'},
    {kNodeEditorWriteTextureCommandId, kHostManager465002211, kQualifier4, W, 'W'},
    {kNodeEditorLoadTexturesCommandId, kHostManager465002211, kQualifier4, W, 'L'},
    {kNodeEditorCreateReferenceCommandId, kHostManager465002211, kQualifier4, W, 'I'},
    {kNodeEditorDeleteUnusedCommandId, kHostManager465002211, kQualifier4, W, 'D'},
    {kIprStartStopCommandId, kGlobal, kQualifier4, W, 'R'},
    {kIprPauseCommandId, kGlobal, kQualifier4, W, 'P'},
    {kIprRegionCommandId, kIprWindowId, kQualifier4, W, 'Y'},
    {kIprTestRenderCommandId, kGlobal, kQualifier4, W, 'T'},
    {kIprSnapshotCommandId, kGlobal, kQualifier4, W, 'S'},
    {kIprReloadTexturesCommandId, kGlobal, kQualifier4, W, 'U'},
    {kIprViewportModeCommandId, kGlobal, kQualifier4, W, 'V'},
    {kIprFitToWindowCommandId, kIprWindowId, kQualifier4, W, 'F'},
    {kIprFitToRegionCommandId, kIprWindowId, kQualifier4, W, 'G'},
    {kIprCenterImageCommandId, kIprWindowId, kQualifier4, W, 'C'},
    {kIprCenterRegionCommandId, kIprWindowId, kQualifier4, W, 'H'},
    {kIprIsolateLockCommandId, kGlobal, kQualifier4, W, 'L'},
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
  return found.count > 0 && IsSequence(GetShortcut(found.indices[0]), kQualifier4, W, secondKey);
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
