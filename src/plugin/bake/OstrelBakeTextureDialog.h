// The bake texture window (command 1041323): bakes the shading of chosen objects into images
// interactively. It lists the objects (each with an optional override material and UV set),
// the AOVs, the output folder, resolution and image format with the output driver's own
// options (a "bake_driver" object of the window), the baking parameters, UDIM tiles and a
// frame range; its values live in the active document's settings (kind 2) under 1041323 and
// are written at the end of every interaction.
//
// Bake and Cancel run the bake on the window's own TextureRendererThread. The bake reports
// through core messages 1041323 (1076 progress, 1077 result); the window reads the progress
// record on the main thread, naming objects by the names captured when the bake started, so
// it never reads the bake's document. Cancel, closing the window and the plug-in's end
// interrupt a running bake and wait for its thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_listview.h"
#include "plugin/bake/TextureBakeSettings.h"
#include "plugin/bake/TextureRenderer.h"
#include "plugin/bake/TextureRendererThread.h"
#include "plugin/dialog/AbstractDialog.h"

class InExcludeCustomGui;
class LinkBoxGui;
class QuickTabCustomGui;

// Gadgets; the settings entries share their ids.
enum : Int32 {
  kBtdVersion = 1,
  kBtdMainGroup = 100,
  kBtdButtonGroup = 102,
  kBtdObjectBody = 103,
  kBtdOutputBody = 104,
  kBtdBakingBody = 106,
  kBtdAnimationBody = 113,
  kBtdUdimBody = 119,
  kBtdObjectSection = 150,
  kBtdOutputSection = 151,
  kBtdBakingSection = 152,
  kBtdAnimationSection = 153,
  kBtdUdimSection = 154,
  kBtdObjects = 201,
  kBtdOutputFolder = 203,
  kBtdResolution = 205,
  kBtdCameraSamples = 207,
  kBtdFormat = 209,
  kBtdAovs = 213,
  kBtdAddAov = 214,
  kBtdUOffset = 216,
  kBtdVOffset = 218,
  kBtdUScale = 220,
  kBtdVScale = 222,
  kBtdSurfaceOffset = 224,
  kBtdStatus = 225,
  kBtdPolygonSelections = 229,
  kBtdFrameMode = 231,
  kBtdFrameStart = 233,
  kBtdFrameEnd = 235,
  kBtdFrameStep = 237,
  kBtdRemoveAov = 238,
  kBtdExtendEdgesLabel = 239,
  kBtdExtendEdges = 240,
  kBtdDriverSpacer = 241,
  kBtdDriverView = 242,
  kBtdShowDriverOptions = 243,
  kBtdHideDriverOptions = 244,
  kBtdUdimsEnabled = 246,
  kBtdAllUdims = 248,
  kBtdUdimList = 250,
  kBtdMaterialLabel = 300,
  kBtdMaterial = 301,
  kBtdUvSetLabel = 302,
  kBtdUvSet = 303,
  kBtdBake = 1000,
  kBtdCancel = 1001,
};
// Per-object settings: the object, the override material, the UV set.
enum : Int32 { kBtdObjectLink = 0 };

class OstrelBakeTextureDialog : public AbstractDialog {
public:
  OstrelBakeTextureDialog();
  ~OstrelBakeTextureDialog() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  void DestroyWindow() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  void SetStatus(const String& text, const Vector& color);
  void ClearStatus() { SetStatus(String(), _defaultColor); }
  // Builds the settings from the gadgets and starts the bake; refusals go to the status line.
  void StartBake();
  // Interrupts a running bake and waits for its thread.
  void EndBake();
  bool IsBaking() const { return _thread.IsRunning(); }

  // The format can extend edges: EXR, or TIFF with float pixels in the bake driver.
  bool IsFloatFormat();
  // Whether the driver view shows a parameter (by its first-level id).
  bool IsDriverParameterShown(Int32 id) const;

  BaseObject* GetBakeDriver() const { return _bakeDriver; }
  SimpleListView& GetAovList() { return _aovList; }
  TextureRenderer& GetRenderer() { return _renderer; }
  TextureRendererThread& GetThread() { return _thread; }
  const BaseContainer* GetObjectSettings(BaseObject* object) const;

private:
  // The groups of gadgets of CreateLayout, top to bottom.
  void LayoutObjectSection();
  void LayoutOutputSection();
  void LayoutBakingSection();
  void LayoutUdimSection();
  void LayoutAnimationSection();
  void LayoutStatusAndButtons();
  void UpdateGadgets(bool relayout);
  void LoadSettings();
  void SaveSettings();
  void FillFormats();
  void UpdateBakeDriver();
  void UpdateExtendEdges();
  void ShowAddAovMenu();
  void RemoveSelectedAovs();
  void SyncObjectSettings();
  void ApplyObjectSetting(Int32 id);
  void ClearObjectSettings() { _objectSettings.clear(); }
  void AddBakeItem(BaseObject* object, TextureBakeSettings& settings);
  void ShowIdleButtons(bool idle);
  void AskToInterrupt();
  InExcludeData GetObjectList();
  Filename GetOutputFolder();
  Int32 GetInt(Int32 id);
  Float GetNumber(Int32 id);
  bool GetFlag(Int32 id);

  InExcludeCustomGui* _objectsList = nullptr;
  LinkBoxGui* _materialLink = nullptr;
  SimpleListView _aovList;
  DescriptionCustomGui* _driverView = nullptr;
  QuickTabCustomGui* _sectionHeaders[5] = {};
  bool _sectionOpened[5] = {true, true, true, false, false};
  bool _driverOptionsShown = false;
  TextureRenderer _renderer;
  TextureRendererThread _thread;
  Vector _defaultColor;
  BaseObject* _bakeDriver = nullptr;
  std::string _driverEntryName;  // the chosen driver's entry, for the parameter filter
  std::map<BaseObject*, BaseContainer> _objectSettings;
  std::vector<std::string> _bakeItemNames;  // of the running bake, by item index
};

class OstrelBakeTextureDialogCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override;
  OstrelBakeTextureDialog& GetDialog() { return _dialog; }

private:
  OstrelBakeTextureDialog _dialog;
};

// The status line of a bake in progress: frame, object and, when tiles are baked, UDIM tile.
std::string BakeProgressLine(const TextureBakeProgress& progress, const std::string& objectName);

bool RegisterBakeTextureDialogCommand();
// Interrupts and joins the window's bake, when one runs; the plug-in's end.
void EndBakeTextureWindow();
