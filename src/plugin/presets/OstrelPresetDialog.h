// The modal dialog in which the user picks a preset to load, picks or names one to save, or
// picks one to delete. It hands the choice back; the caller acts on it with the preset
// manager. Constructed on the caller's stack: open, read the results, destroy.
#pragma once

#include "c4d.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/presets/OstrelPresetGui.h"
#include "plugin/presets/PresetLists.h"

class OstrelAssetBrowserPresetManager;

enum PresetDialogMode : Int32 { kPresetDialogLoad = 0, kPresetDialogSave = 1, kPresetDialogDelete = 2 };

inline constexpr Int32 kPresetDialogPluginId = 1052733;

class OstrelPresetDialog : public AbstractDialog {
 public:
  OstrelPresetDialog() = default;

  // Lists the presets of a renderer shader type and opens; returns once the dialog closed.
  // An unknown shader type opens nothing and leaves every result empty.
  void OpenForShader(OstrelAssetBrowserPresetManager* manager, Int32 shaderType, Int32 mode);
  void OpenForMaterials(OstrelAssetBrowserPresetManager* manager, Int32 mode);
  // Fills the areas and sets the title for the mode.
  void SetMode(Int32 mode);

  // The identifier of the clicked preset, or of the user preset a confirmed name replaces
  // (the caller erases it once its own save succeeded); empty when none.
  String GetSelectedPresetId() const { return selectedIdentifier; }
  String GetEnteredName() const { return name; }
  // Empty without a name; the name alone without a category; else category "/" name.
  String GetPresetPath() const;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override { return false; }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  PresetLists& GetPresets() { return presets; }

 private:
  Bool ConfirmName();
  OstrelPresetGui* ShownArea();
  Int32 HitTestPreset(OstrelPresetGui* area, Int32 x, Int32 y);
  void Open();

  String title{"Ostrel Preset Dialog"};
  PresetLists presets;
  Int32 mode = kPresetDialogLoad;
  String category;
  String name;
  String selectedIdentifier;
  OstrelPresetGui builtInArea;
  OstrelPresetGui userArea;
  OstrelPresetGui allArea;
};

// Gadgets of the preset dialog.
namespace PresetDialogIds {
inline constexpr Int32 kOuterGroup = 100;
inline constexpr Int32 kTabs = 101;
inline constexpr Int32 kBuiltInPage = 102;
inline constexpr Int32 kBuiltInScroll = 103;
inline constexpr Int32 kUserPage = 104;
inline constexpr Int32 kUserScroll = 105;
inline constexpr Int32 kAllPage = 106;
inline constexpr Int32 kAllScroll = 107;
inline constexpr Int32 kBottomRow = 108;
inline constexpr Int32 kSaveRow = 109;
inline constexpr Int32 kBuiltInArea = 201;
inline constexpr Int32 kUserArea = 202;
inline constexpr Int32 kAllArea = 203;
inline constexpr Int32 kNameField = 204;
inline constexpr Int32 kSaveButton = 205;
inline constexpr Int32 kCloseButton = 300;
inline constexpr Int32 kSpacer = 301;
}  // namespace PresetDialogIds
