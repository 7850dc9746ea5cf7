#include "plugin/entry/DefaultShortcuts.h"
#include "plugin/util/values/PluginSharedIds.h"

#include "c4d.h"

namespace {

// Managers: the shader network editor, the operator network editor and the IPR window are
// the plug-in's own; the others are the host's.
constexpr Int32 kGlobal = 0;
constexpr Int32 kShaderNetworkEditor = kShaderNetworkEditorId;
constexpr Int32 kOperatorNetworkEditor = kOperatorNetworkEditorId;
constexpr Int32 kIprWindow = kIprWindowId;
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
constexpr Int32 kHandOverTarget = 1054350;

constexpr ShortcutRow kDefaultShortcuts[] = {
    {1035620, kShaderNetworkEditor, kQualifier4, W, '1', Rule::AlsoOverOldSequence},
    {1039770, kShaderNetworkEditor, kQualifier4, W, '2'},
    {1039771, kShaderNetworkEditor, kQualifier4, W, '3'},
    {1039772, kShaderNetworkEditor, kQualifier4, W, 'C'},
    {1035633, kShaderNetworkEditor, kQualifier4, W, 'T'},
    {kOpenNetworkEditorCommandId, kHostManager150041, kNoQualifier, kSpecialKey61442, kNoSecondKey},
    {kOpenNetworkEditorCommandId, kHostManager150041, kQualifier4, W, 'O', Rule::WithRowBefore},
    {1036619, kShaderNetworkEditor, kQualifier4, W, 'D'},
    {1037823, kShaderNetworkEditor, kQualifier4, W, 'W'},
    {1038078, kShaderNetworkEditor, kQualifier4, W, 'G'},
    {1039812, kShaderNetworkEditor, kQualifier4, W, 'I'},
    {1052968, kShaderNetworkEditor, kQualifier2, kSpecialKey61705, kNoSecondKey},
    {1053625, kShaderNetworkEditor, kQualifier4, W, 'A', Rule::HandOverOldSequence},
    {1060654, kShaderNetworkEditor, kQualifier4, W, 'O'},
    {1054350, kShaderNetworkEditor, kQualifier4, W, 'L'},
    {1040803, kOperatorNetworkEditor, kQualifier4, W, '1'},
    {1040801, kOperatorNetworkEditor, kQualifier4, W, 'C'},
    {1040802, kOperatorNetworkEditor, kQualifier4, W, 'D'},
    {1052969, kOperatorNetworkEditor, kQualifier2, kSpecialKey61705, kNoSecondKey},
    {1053626, kOperatorNetworkEditor, kQualifier4, W, 'L'},
    {1060655, kOperatorNetworkEditor, kQualifier4, W, 'O'},
    {1058945, kHostManager150041, kQualifier4, W, 'C'},
    {1058944, kHostManager150041, kQualifier4, W, 'D'},
    {1035712, kGlobal, kQualifier4, W, 'C', Rule::RemoveOldSequence},
    {1035713, kGlobal, kQualifier4, W, 'M', Rule::RemoveOldSequence},
    {1036354, kHostManager150041, kQualifier4, W, 'N'},
    {1051481, kHostManager150041, kQualifier4, W, 'X'},
    {1053547, kHostManager150041, kQualifier4, W, 'I'},
    {1038816, kHostManager1032108, kQualifier4, W, 'C'},
    {1059135, kHostManager465002211, kQualifier4, W, '1'},
    {1059136, kHostManager465002211, kQualifier4, W, '2'},
    {1059137, kHostManager465002211, kQualifier4, W, '3'},
    {1059138, kHostManager465002211, kQualifier4, W, '4'},
    {1059139, kHostManager465002211, kQualifier4, W, 'W'},
    {1059140, kHostManager465002211, kQualifier4, W, 'L'},
    {1059166, kHostManager465002211, kQualifier4, W, 'I'},
    {1059169, kHostManager465002211, kQualifier4, W, 'D'},
    {1036324, kGlobal, kQualifier4, W, 'R'},
    {1036325, kGlobal, kQualifier4, W, 'P'},
    {1035902, kIprWindow, kQualifier4, W, 'Y'},
    {1061355, kGlobal, kQualifier4, W, 'T'},
    {1035903, kGlobal, kQualifier4, W, 'S'},
    {1040665, kGlobal, kQualifier4, W, 'U'},
    {1035904, kGlobal, kQualifier4, W, 'V'},
    {1039326, kIprWindow, kQualifier4, W, 'F'},
    {1039323, kIprWindow, kQualifier4, W, 'G'},
    {1061504, kIprWindow, kQualifier4, W, 'C'},
    {1040753, kIprWindow, kQualifier4, W, 'H'},
    {1052962, kGlobal, kQualifier4, W, 'L'},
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
        if (FirstIsOldSequence(found, kHandedOverSecondKey) && FindShortcuts(kHandOverTarget).count == 0) {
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
