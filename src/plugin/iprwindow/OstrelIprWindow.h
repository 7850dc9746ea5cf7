// The interactive render's window: a host dialog that shows the IPR's image area (gadget
// 1005) and steers the process-wide IPRenderer (or, for a test render, its own
// TestRenderer). One window exists per process; the window command, the IPR commands and
// the plug-in's message handler reach it through GetInstance.
//
// The class is spread over several units by feature: this header's .cpp holds construction,
// the layout, InitValues and the Command/CoreMessage dispatch; the status line, AOV
// selector, sidebar, isolation, display settings, imager panel, start/stop, snapshots,
// pixel information, picking, camera navigation and the operations of the toolbar, menus,
// camera list, input, settings and view live in OstrelIprWindow<Feature>.cpp.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_general.h"
#include "c4d_string.h"
#include "c4d_types.h"
#include "plugin/iprwindow/IprToolbarItems.h"
#include "plugin/iprwindow/IprWindowGadgetIds.h"
#include "plugin/presets/PresetMenuEntry.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/registry/ImageLayer.h"
#include "plugin/util/ids/PluginSharedIds.h"

class BaseBitmap;
class BaseContainer;
class BaseDocument;
class BaseObject;
class BitmapButtonCustomGui;
class DescriptionCustomGui;
class IPRImageArea;
class IPRenderer;
struct ImagerTreeItem;
class TestRenderer;
class TreeViewCustomGui;
struct IprRegion;

class OstrelIprWindow : public AbstractDialog {
 public:
  // The owner the window gives the host's clipboard when it copies its picture.
  static constexpr Int32 kClipboardOwner = 200000244;
  // Combo values of the camera list: the render view's camera and the active view's editor
  // camera; other values are the cameras' stable numbers.
  static constexpr Int32 kActiveCamera = 0;
  static constexpr Int32 kDefaultCamera = 1;
  // The gadgets named across the window's units.
  using enum IprGadgets::Id;
  static constexpr Int32 kSectionCount = 10;
  // The host's console command, which the log menu and the status strip open.
  static constexpr Int32 kHostConsoleCommand = 12305;
  // Update bits of a translator or element that re-export all of it, and the flags of the
  // host viewport redraw when the view or the IPR's state changes.
  static constexpr Int32 kAllUpdateFlags = 0xFFFFFF;
  static constexpr Int32 kViewRedrawFlags = DRAWFLAGS_ONLY_ACTIVE_VIEW | DRAWFLAGS_NO_THREAD;

  // One listed camera: the document it was listed from and a link to it; view 0 the camera
  // as a whole, 1 its left eye, 2 its right eye.
  struct CameraEntry {
    BaseDocument* document = nullptr;
    BaseLink link;
    String name;
    Int32 dirtyCount = 0;  // the camera's dirty count over all changes when listed
    Int32 stereo = 0;      // 1: the camera rendered more than one view when listed
    Int32 view = 0;
  };
  // A toolbar item: its outermost gadget (0 for a separator), its name in the "View" menu,
  // the id of its show entry there (0: cannot be hidden) and whether it is shown.
  // A toolbar item: its outermost gadget (0 for a separator), its name in the "View" menu,
  // the id of its show entry there (0: cannot be hidden) and whether it is shown.
  using ToolbarItem = IprToolbarItem;
  // The document's display driver as the AOV selector last saw it.
  struct DisplayDriverRecord {
    BaseDocument* document = nullptr;
    BaseLink link;
    Int32 dirtyCount = 0;
  };
  using AovModel = std::map<Int32, ImageLayer>;

  // The process-wide window, created on first use; PeekInstance never creates it.
  static OstrelIprWindow* GetInstance();
  static OstrelIprWindow* PeekInstance();
  // Plug-in end: deletes the window (before the IPRenderer goes).
  static void DestroyInstance();

  OstrelIprWindow();
  ~OstrelIprWindow() override;
  OstrelIprWindow(const OstrelIprWindow&) = delete;
  OstrelIprWindow& operator=(const OstrelIprWindow&) = delete;

  // ---- dialog slots --------------------------------------------------------------------------
  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  void Timer(const BaseContainer& msg) override;
  void DestroyWindow() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  IPRImageArea* GetImageArea() const { return imageArea_.get(); }
  TestRenderer* GetTestRenderer() const { return testRenderer_.get(); }
  // The renderer the window shows: the IPR singleton, or the test renderer during a test render.
  IPRenderer* GetCurrentRenderer() const;
  // The bound renderer while it still exists: null when none is bound or when the IPR
  // singleton it names was destroyed (plug-in end may delete the IPR before the window).
  IPRenderer* BoundRenderer() const;

  // ---- status line, log console and title ----------------------------------------------------
  void SetStatus(const char* text, bool rendering, float progress);
  void RefreshStatusLine();
  void ShowLogMenu();
  void ClearLog();
  void UpdateTitle();

  // ---- AOV selector --------------------------------------------------------------------------
  BaseContainer& FillAovMenu(BaseContainer& menu);
  void OnAovMenuChoice(Int32 id);
  void RebuildAovModel();
  void SetAovGadget(Int32 id);
  Int32 GetCurrentAov(const ImageLayer*& layer, std::string& name) const;
  void RefreshAovSelector(Int32 id);
  void SelectAov();
  void CheckDisplayDriver();
  void OpenAovSetupDialog();
  static Int32 RgbaAovId();
  static Int32 AlphaAovId();

  // ---- sidebar -------------------------------------------------------------------------------
  void BuildSidebar();
  void LayoutSidebarPages();
  void BuildHorizontalSidebarTabs();
  void BuildVerticalSidebarTabs();
  void UpdateSidebar();
  void ShowSidebarPage(Int32 page);
  void HideSidebar();
  void ToggleSidebarSection(Int32 flag);
  void SetSidebarPosition(Int32 position);
  void RelayoutSidebar();
  bool IsPostTabShown() const;
  // The page the sidebar shows (a tab id), or 0 when it is hidden.
  Int32 GetShownSidebarPage() const;

  // ---- isolate selected ----------------------------------------------------------------------
  void ToggleIsolateSelected();
  void ToggleIsolateKind(Int32 id);
  void ToggleIsolateHierarchy();
  void ToggleIsolateSelectedLock();
  void ShowIsolateMenu();

  // ---- display settings panel ----------------------------------------------------------------
  void ToggleDisplaySettings();
  void OnDisplayFilterChanged();
  void OnGuidesChanged();
  void ShowDisplaySettingsMenu();

  // ---- post (imagers) panel ------------------------------------------------------------------
  void RebuildImagerList();
  void CheckImagerList();
  void AddImager(Int32 type, UInt32 insertionId);
  void ShowAddImagerMenu(UInt32 insertionId);
  void OnImagerButton();
  void ShowImagerMenu();
  void OpenLutFile();

  // ---- start, stop and restart ---------------------------------------------------------------
  void StartStop();
  void StartRender();
  void TestRender();
  void ApplyResolution();
  void UpdateResolution();
  void UpdateFitDisplay();
  void GetViewSize(Int32& width, Int32& height);
  void OnCameraChanged();
  void OnAovPixelTypeChanged(BaseList2D* aov);

  // ---- toolbar (filled in by the toolbar unit) -----------------------------------------------
  void InitToolbarItems();
  void LayoutToolbarRows(std::vector<std::vector<Int32>>& rows, Int32& rowWidth);
  void BuildToolbar();
  void RebuildToolbar();
  bool ToolbarRowsChanged();
  void UpdateToolbar();
  void ToggleToolbarItem(Int32 gadgetId);
  void ToggleToolbarExpanded();
  void RestoreToolbarValues();
  void SaveToolbarValues();
  ToolbarItem& FindToolbarItem(Int32 gadgetId);

  // ---- display menus (filled in by the menus unit) -------------------------------------------
  void BuildResolutionPresets();
  bool GetPresetResolution(Int32 preset, Int32& width, Int32& height);
  String GetDisplayColorSpace();
  void ApplyDisplayColorSpace();
  void UpdateDisplayColorSpace();
  void OnViewTransformChanged();
  // The layers to keep when only the current AOV is displayed: the current one (the beauty
  // for RGBA and alpha), its light-group children, and the entries that list it as a child.
  void CollectDisplayedAovs(ImageLayerList& out);
  void SyncDisplayBuffers();
  void CopyDebugShadingToRenderSettings();
  // The popup of the debug button: the debug presets, "Copy to render settings".
  void ShowDebugMenu();
  // Shows a view transform in the colour-space list (its chooser and its string).
  void SetViewTransform(const String& name);

  // ---- camera list (filled in by the camera-list unit) ---------------------------------------
  BaseObject* GetSelectedCamera() const;
  void FillCameraList();
  // Selects a listed camera, or the active camera when the value lists none that exists.
  void SelectCamera(Int32 value);
  void RefreshCameraList();
  void CheckCameraList();
  void ApplyCameraSelection();
  void ClearCameraEntries();

  // ---- input (filled in by the input unit) ---------------------------------------------------
  // Input events of the window; true when handled (Message then answers 1).
  bool HandleInputMessage(const BaseContainer& msg, BaseContainer& result);
  // IPR event 1100: takes the readout under the mouse and freezes it.
  void LockPixelReadout();

  // ---- settings (filled in by the settings unit) ---------------------------------------------
  void SaveSettings();
  void SaveDisplaySettings();
  void RestoreDisplaySettings();
  void RestoreSettings();
  // Settings of an older version get the view transform of the current meaning (gadget 1041).
  void MigrateViewTransform();
  void ReadDisplayFilterGadgets();
  void ReadGuideGadgets();

  // ---- view and region operations (filled in by the view-operations unit) --------------------
  void StopFromWindow();
  void TogglePause();
  void ToggleRegion();
  void ApplyRegion();
  void ToggleViewportMode();
  void CopyRegion();
  void FitToWindow();
  void FitToRegion();
  void CenterRegion();
  void CenterBitmap();
  void ReloadTextures();
  void CopyImageToClipboard();
  void ApplyDebugShading();
  PresetMenuEntry GetDebugShadingMode();
  void RequestTrackChangesTest();
  void OnResolutionFieldChanged(Int32 id);
  // The fit itself (FitToWindow without the empty-image check), remembering the zoom before.
  void FitImageToWindow();
  // Zoom about a dialog position, or about the view centre for (-1, -1).
  void SetZoomAt(Int32 x, Int32 y, float zoom);
  // Shows a zoom (1 = 100 %) in the toolbar's zoom field.
  void ShowZoom(Float zoom);
  void ToggleDebugShading();
  // Diagnostic: writes the IPR's scene to a new file in the temporary folder and reports it.
  void DumpScene();
  void Shutdown(bool keepViewport);

  // ---- imager tree (filled in by the imager-tree unit) ---------------------------------------
  void ShowImagerPresetMenu();
  void ShowSelectedImagerAttributes();
  bool AnyImagerEnabled();
  void SuspendImagers();
  void RestoreImagers();

  // ---- snapshots -----------------------------------------------------------------------------
  void TakeSnapshot();
  // The snapshot button's popup: its one entry opens the settings.
  void ShowSnapshotMenu();
  void OpenSnapshotSettings();
  void BuildSnapshotTokens(std::map<std::string, std::string>& tokens) const;

  // ---- pixel information and picking ---------------------------------------------------------
  void UpdatePixelInfo();
  BaseObject* GetObjectAtPixel(Int32 x, Int32 y, bool* background) const;
  void SelectObjectAtPixel(Int32 x, Int32 y, bool toggle);
  void PickFocus(Int32 x, Int32 y);
  void CreateMaterialForPickedObject(Int32 x, Int32 y);
  void ShowPixelMenu(Int32 x, Int32 y);

  // ---- camera navigation ---------------------------------------------------------------------
  // Drag loops over the mouse channel from the input message's start point; the dolly moves
  // once by step when step is not 0.
  void OrbitCamera(const BaseContainer& input, Int32 channel);
  void PanCamera(const BaseContainer& input, Int32 channel);
  void DollyCamera(const BaseContainer& input, Int32 channel, float step);

  // ---- members (in the order of the window's table; public for the window's units and tests)
  std::vector<ToolbarItem> toolbarItems;
  std::map<Int32, BitmapButtonCustomGui*> toolbarButtons;  // gadget id -> its button GUI
  BitmapButtonCustomGui* logButtonGuis[2] = {nullptr, nullptr};  // errors 1157, warnings 1155
  float previousZoom = -1.0f;
  String snapshotNamePattern = String("snapshot <index>");
  bool snapshotFromRegion = false;
  Int32 snapshotCounter = 0;
  bool showPixelInfo = false;
  // Set by the sidebar: the Pixel information page is shown and takes the cursor readouts.
  bool pixelInfoPanel = false;
  std::map<Int32, CameraEntry> cameraEntries;
  std::unique_ptr<DisplayDriverRecord> displayDriverRecord;
  bool debugShadingOn = false;
  std::vector<PresetMenuEntry> debugPresets;
  Int32 debugPresetId = 0;
  Int32 resolutionMode = kScaledResolution;
  bool lockRatio = false;
  float aspectRatio = 1.0f;
  std::unique_ptr<BaseContainer> presetsMenu;
  bool renderAllAovs = false;
  // The last cursor readout.
  Int32 pixelX = 0;
  Int32 pixelY = 0;
  bool average5x5 = false;
  uint16_t displayColour[3] = {0, 0, 0};
  float renderValue[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  String objectName = String("-");
  bool hasAlpha = false;
  char pixelReadout[256] = {};
  bool pixelInfoLocked = false;
  AovModel aovModel;
  bool sidebarShown = false;
  std::unique_ptr<BaseContainer> weights1201;
  std::unique_ptr<BaseContainer> weights1202;
  bool cameraListFlag = false;
  TreeViewCustomGui* imagerTreeGadget = nullptr;
  std::shared_ptr<ImagerTreeItem> imagerRoot;  // built by the imager tree unit
  DescriptionCustomGui* imagerAttributesGui = nullptr;
  std::unique_ptr<BaseContainer> weights1143;
  bool autoStart = true;
  // The status bar's progress message ('stat'): entry 1 on, entry 3 the fraction.
  std::unique_ptr<BaseContainer> statusColors;
  IPRenderer* renderer = nullptr;
  bool toolbarExpanded = true;
  std::vector<std::vector<Int32>> toolbarRows;
  Int32 toolbarRowWidth = 0;
  Int32 sidebarPosition = 3;
  bool displaySwitch = false;
  bool colourAdjust = false;
  bool sectionFolds[kSectionCount] = {true, true, false, false, false, false, false, false, false, false};
  bool layoutReady = false;
  // The sidebar's three tab buttons (Post, Display filter, Pixel information).
  BitmapButtonCustomGui* sidebarTabGuis[3] = {nullptr, nullptr, nullptr};

  // Kept by the window's features that landed before the dialog: the camera combo's value,
  // the test-render flag and the pixel page's texts and swatch.
  Int32 cameraValue = kActiveCamera;
  bool testRenderMode = false;
  std::map<Int32, String> pixelTexts;
  Vector swatch;

 private:
  // After each camera move: host views, a short wait, the image area.
  void RedrawAfterCameraMove() const;
  Vector OrbitPivot(const BaseContainer& input, BaseDocument* doc) const;
  // Menu bar of CreateLayout.
  void BuildMenuBar();
  // The command groups of Command: each takes the ids of its gadgets and menu entries and says
  // whether it took this one; the table rows take what is left.
  bool RenderCommand(Int32 id);
  bool ResolutionCommand(Int32 id);
  void OnResolutionPresetChosen();
  bool ViewCommand(Int32 id);
  bool PanelCommand(Int32 id);
  void TableCommand(Int32 id);
  // Sets a menu entry's check mark (entry enabled).
  void MarkMenu(Int32 id, bool checked);
  // The IPR's state changed or a command ended: keyboard focus back on the image area.
  void FocusImage();
  // Frees the image area's buffers (closing the window).
  void ReleaseImageBuffers();

  std::unique_ptr<IPRImageArea> imageArea_;
  std::unique_ptr<TestRenderer> testRenderer_;
};

// The document the IPR renders (null before a start), and the queueing of the renderer's
// video post there with every update flag, which makes the IPR export its outputs again.
BaseDocument* IprDocument(IPRenderer* ipr);
void QueueRendererVideoPost(IPRenderer* ipr);

// The callbacks handed to the AOV selector's combo popup; user data is the window.
BaseContainer* AovMenuFillCallback(BaseContainer* menu, void* window);
void AovMenuChoiceCallback(Int32 id, void* window);

// Registers the window's thirteen commands, declares the window to the host's window manager
// and registers the window command (1032195), which opens the window and, with autoStart,
// starts the IPR; with its icon when one is given (the host keeps a copy).
bool RegisterIprWindowCommand(BaseBitmap* icon = nullptr);
