/*
 * Runs the interactive-render window as one dialog object, created on first request and kept
 * across closing and reopening. Opening builds gadgets and menus in CreateLayout; InitValues then
 * fills them from the settings container and sets layoutReady, which lets scene changes be
 * checked. User actions arrive in Command, which offers the id to one group of handlers after
 * another, while events posted by the plug-in arrive in CoreMessage as a value and a pointer. The
 * renderer is held by raw pointer, so code acting on the bound one asks BoundRenderer first.
 * Closing stops it and empties the image buffers.
 */
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/iprwindow/IprIsolationIds.h"
#include "plugin/iprwindow/OstrelIprCommands.h"

#include <array>
#include <initializer_list>
#include <memory>

#include "c4d_managerinfo.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_commanddata.h"
#include "c4d_gui.h"
#include "c4d_messagedata.h"
#include "c4d_resource.h"
#include "c4d_registry.h"
#include "plugin/aovs/LightManagerModel.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/dialog/StatusLine.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/TestRenderer.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/textures/TxJobManager.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/IprEvents.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/PluginMessages.h"

namespace {

constexpr Int32 kHintText = 1129;
constexpr Int32 kPixelInfoCheckbox = 1130;
constexpr Int32 kSplitGroupA = 1201;
constexpr Int32 kSplitGroupB = 1202;
constexpr Int32 kColorSwatchHelper = 10004;
constexpr Int32 kTitleChangeMessage = 0x67706368;  // 'gpch'

// Section-bar commands in the order of the window's sectionFolds.
constexpr std::array<Int32, OstrelIprWindow::kSectionCount> kSectionBars = {
    100083, 100042, 100044, 100048, 100052, 100056, 100060, 100066, 100074, 100079};

// "Toolbar" sub-menu commands and the toolbar items they show or hide.
struct ToolbarShowRow {
  Int32 command;
  Int32 gadget;
};
// The row {1173, 1172} means that menu entry 1173 shows or hides gadget 1172, while 1172 itself,
// when clicked, is handled by ViewCommand. Both numbers reach Command, so the two columns must not
// be swapped.
constexpr ToolbarShowRow kToolbarShowRows[] = {
    {1083, 1002}, {1084, 1027}, {1088, 1080}, {1089, 1058}, {1090, 1034}, {1091, 1012},
    {1093, 1035}, {1094, 1081}, {1095, 1082}, {1096, 1079}, {1097, 1011}, {1100, 1102},
    {1106, kIprIsolateEnabled}, {1137, 1136}, {1160, 1159}, {1173, 1172}, {1175, 1174}};

// The gaps between the ranges matter: 1235, 1239, 1243, 1247, 1253, 1261 and 1266 are not guide
// values, and a command with one of those ids must not reread and save the guides.
bool IsGuideGadget(Int32 id) {
  return (id >= 1232 && id <= 1234) || (id >= 1236 && id <= 1238) || (id >= 1240 && id <= 1242) ||
         (id >= 1244 && id <= 1246) || (id >= 1248 && id <= 1252) || (id >= 1254 && id <= 1260) ||
         (id >= 1262 && id <= 1265) || (id >= 1267 && id <= 1269);
}

// Split weights in the host's group-weights form: the column count under 2000 and the
// column weights from 2001 on, the row count under 3000 and the row weights from 3001 on.
BaseContainer GroupWeights(std::initializer_list<Float> columns, std::initializer_list<Float> rows) {
  // GroupWeights({100.0}, {20.0, 60.0, 20.0}) stores 1 under 2000 and 100 under 2001, then 3 under
  // 3000 and 20, 60, 20 under 3001 to 3003. The counts are integers and the weights floats, so
  // they have to be read back with the matching getters.
  BaseContainer weights;
  Int32 id = 2000;
  weights.SetInt32(id++, static_cast<Int32>(columns.size()));
  for (Float weight : columns) weights.SetFloat(id++, weight);
  id = 3000;
  weights.SetInt32(id++, static_cast<Int32>(rows.size()));
  for (Float weight : rows) weights.SetFloat(id++, weight);
  return weights;
}

// The slot is a function-local static, so it exists from the first call on, whatever the order in
// which other statics are built. It starts empty, and GetInstance is what fills it.
std::unique_ptr<OstrelIprWindow>& InstanceSlot() {
  static std::unique_ptr<OstrelIprWindow> window;
  return window;
}

}  // namespace

// Gives null when there is no renderer, no render context or no document in the context, so
// callers must test the result.
BaseDocument* IprDocument(IPRenderer* ipr) {
  RenderContext* context = ipr ? ipr->GetContext() : nullptr;
  return context ? context->GetDocument() : nullptr;
}

void QueueRendererVideoPost(IPRenderer* ipr) {
  BaseDocument* doc = IprDocument(ipr);
  // An IPR without a document of its own falls back to the active one. If that document has no
  // video post of the plug-in's renderer, nothing is queued.
  if (!doc) doc = GetActiveDocument();
  if (BaseVideoPost* post = FindVideoPost(kRendererVideoPostId, doc)) ipr->QueueObjectUpdate(post, OstrelIprWindow::kAllUpdateFlags);
}

namespace {

class OstrelIprWindowCommand : public CommandData {
 public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    OstrelIprWindow* window = OstrelIprWindow::GetInstance();
    // The dialog is asynchronous, so Open returns while the window stays up. A failed Open ends
    // the command before the image area is activated or a render is started.
    if (!window->Open(DLG_TYPE::ASYNC, kIprWindowId, -1, -1, 0, 0, 0)) return false;
    window->Activate(OstrelIprWindow::kImageArea);
    // Read after Open, because the persisted flags are restored in InitValues while the window is
    // being opened.
    if (window->autoStart) window->StartRender();
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return 0x40000000; }
  // The host calls this when it brings the window back with a layout. Unlike Execute, it does not
  // look at autoStart.
  Bool RestoreLayout(void* secret) override {
    return OstrelIprWindow::GetInstance()->RestoreLayout(kIprWindowId, 0, secret);
  }
};

}  // namespace

OstrelIprWindow* OstrelIprWindow::GetInstance() {
  // The reference is to the slot itself, so the new window is stored there and later calls return
  // the same pointer. After DestroyInstance the next call builds a fresh window, and pointers kept
  // from before are invalid.
  std::unique_ptr<OstrelIprWindow>& slot = InstanceSlot();
  if (!slot) slot = std::make_unique<OstrelIprWindow>();
  return slot.get();
}

// Returns null when no window has been built, and does not build one. Use it where asking for the
// window must not bring it into being.
OstrelIprWindow* OstrelIprWindow::PeekInstance() { return InstanceSlot().get(); }

void OstrelIprWindow::DestroyInstance() { InstanceSlot().reset(); }

OstrelIprWindow::OstrelIprWindow()
    : presetsMenu(std::make_unique<BaseContainer>()),
      weights1201(std::make_unique<BaseContainer>()),
      weights1202(std::make_unique<BaseContainer>()),
      weights1143(std::make_unique<BaseContainer>()),
      statusColors(std::make_unique<BaseContainer>()),
      imageArea_(std::make_unique<IPRImageArea>()),
      testRenderer_(std::make_unique<TestRenderer>()) {
  // A new window is bound to the shared IPR. The pointer is not owned, which is why BoundRenderer
  // checks it before use.
  renderer = IPRenderer::GetInstance();
  InitToolbarItems();
  // The image area is the window's own: it asks the window while the window lives.
  imageArea_->imageGroupFrame = [this](Int32& width, Int32& top) {
    GetItemDim(kViewGroup, nullptr, &top, &width, nullptr);
  };
  // Carries a zoom made in the image area back to the window. The other direction is the
  // kZoomField case in ResolutionCommand, which passes the field's value to the image area.
  imageArea_->zoomFieldCallback = [this](float zoom) { ShowZoom(zoom); };
}

OstrelIprWindow::~OstrelIprWindow() {
  // A test render still running would draw into the image area that goes with the window.
  if (testRenderer_) testRenderer_->Stop(false);
  ClearCameraEntries();
  // The AOV selector calls back into the window: not once the window is gone.
  if (auto* aovSelector = static_cast<iOstrelComboPopupCustomGui*>(FindCustomGui(kAovSelector, kComboPopupCustomGuiId)))
    aovSelector->SetCallbacks(nullptr, nullptr, nullptr);
}

// Falls back to the shared IPR when the bound renderer is gone, where BoundRenderer gives null.
// Use BoundRenderer to act on what the window is really bound to, for example to stop it.
IPRenderer* OstrelIprWindow::GetCurrentRenderer() const {
  IPRenderer* bound = BoundRenderer();
  return bound ? bound : IPRenderer::GetInstance();
}

IPRenderer* OstrelIprWindow::BoundRenderer() const {
  if (!renderer) return nullptr;
  // Only compared, never dereferenced, until it is known to be alive.
  if (renderer == testRenderer_.get()) return renderer;
  // An IPR instance that was replaced or destroyed no longer compares equal, so the stale pointer
  // turns into null here instead of being used by Stop or Restart.
  return renderer == IPRenderer::PeekInstance() ? renderer : nullptr;
}

// Turns the camera choice into an object: the render view's camera, the active view's editor
// camera, or a camera from cameraEntries. Null comes back when there is no active view, the value
// has no entry, or the entry's link no longer resolves.
BaseObject* OstrelIprWindow::GetSelectedCamera() const {
  BaseDocument* doc = GetActiveDocument();
  // While the IPR shows in the host's viewport it renders the render view's camera.
  const Int32 value = imageArea_ && imageArea_->viewportMode ? kActiveCamera : cameraValue;
  if (value == kActiveCamera) return GetRenderViewCamera(doc);
  if (value == kDefaultCamera) {
    BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
    return view ? view->GetEditorCamera() : nullptr;
  }
  const auto entry = cameraEntries.find(value);
  if (entry == cameraEntries.end()) return nullptr;
  // The link is resolved in the document stored with the entry, not in the active one, since the
  // two can differ. The Obase filter lets through base objects only, which is what the cast relies
  // on.
  return static_cast<BaseObject*>(entry->second.link.GetLink(entry->second.document, Obase));
}

void OstrelIprWindow::FocusImage() { Activate(kImageArea); }

// Sets the check mark of an entry that stays enabled. The menu keeps no state of its own for the
// window, so code that changes a flag must call this as well.
void OstrelIprWindow::MarkMenu(Int32 id, bool checked) { MenuInitString(id, true, checked); }

// ---- layout ------------------------------------------------------------------------------------

Bool OstrelIprWindow::CreateLayout() {
  if (!GeDialog::CreateLayout() || !LoadDialogResource(kIprWindowId)) return false;

  LayoutToolbarRows(toolbarRows, toolbarRowWidth);
  // LayoutFlushGroup empties a group and LayoutChanged makes the host lay it out again, so each
  // group filled by code here is filled between the two calls. Without the flush, building again
  // would add a second set of gadgets.
  LayoutFlushGroup(kToolbarGroup);
  BuildToolbar();
  LayoutChanged(kToolbarGroup);

  // The position is needed now, to pick the groups to fill, and InitValues runs only after the
  // layout is built. It is therefore read from the settings here.
  if (BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId))
    sidebarPosition = settings->GetInt32(kSidebarPosition, 3);
  // Only a damaged settings container holds another position; the right side is the default.
  if (sidebarPosition < 0 || sidebarPosition > 3) sidebarPosition = 3;
  // Only the position in use gets the strip and the panel; the groups of the others stay empty.
  LayoutFlushGroup(kFirstStripGroup + sidebarPosition);
  // Positions 0 and 1 are top and bottom and take a horizontal strip of tabs; 2 and 3 are left and
  // right and take a vertical one. With position 2, the strip goes into kFirstStripGroup + 2 and
  // the panel into kFirstPanelGroup + 2, so both runs of group ids must keep this order.
  if (sidebarPosition < 2)
    BuildHorizontalSidebarTabs();
  else
    BuildVerticalSidebarTabs();
  LayoutChanged(kFirstStripGroup + sidebarPosition);
  LayoutFlushGroup(kFirstPanelGroup + sidebarPosition);
  BuildSidebar();
  LayoutChanged(kFirstPanelGroup + sidebarPosition);

  BuildMenuBar();
  MenuFinished();
  // USERAREA_COREMESSAGE makes the host pass core messages to the image area too, next to those
  // the window handles itself. The area is a member of the window and so outlives the gadget it is
  // attached to.
  AttachUserArea(*imageArea_, kImageArea, USERAREA_COREMESSAGE);
  if (sidebarShown && IsPostTabShown()) RebuildImagerList();

  // The weights in memory win, so a layout built again keeps the user's split. The settings are
  // consulted only when memory holds none, and the fixed default applies only when the settings
  // hold none either.
  if (weights1143->GetCount() == 0) {
    if (BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId))
      if (const BaseContainer* stored = settings->GetContainerInstance(kPostWeights)) *weights1143 = *stored;
  }
  if (weights1143->GetCount() == 0) *weights1143 = GroupWeights({100.0}, {30.0});
  GroupWeightsLoad(kPostPage, *weights1143);

  for (Int32 id : {kProgressArea, kFailedMarker, kWarningsButton, kWarningsCount, kErrorsButton, kErrorsCount})
    HideElement(id, true);
  // Index 0 is the errors button and index 1 the warnings button. A lookup can give null, so the
  // entries must be tested before use, as the loop below does.
  logButtonGuis[0] = static_cast<BitmapButtonCustomGui*>(FindCustomGui(kErrorsButton, CUSTOMGUI_BITMAPBUTTON));
  logButtonGuis[1] = static_cast<BitmapButtonCustomGui*>(FindCustomGui(kWarningsButton, CUSTOMGUI_BITMAPBUTTON));
  for (BitmapButtonCustomGui* button : logButtonGuis)
    if (button) button->SetPopupCallback([this] { ShowLogMenu(); });

  *statusColors = BaseContainer(BFM_SETSTATUSBAR);
  // The container is prepared once per layout with the status bar message id and the host's
  // progress bar colour, and kept in the window.
  statusColors->SetVector(BFM_STATUSBAR_TINTCOLOR, HostInterfaceColor(*this, COLOR_PROGRESSBAR));
  HideElement(kColorSwatchHelper, true);

  // Default for a first layout: one column, with three rows sharing the height 20 to 60 to 20. The
  // second split is the same turned sideways. Weights already held from an earlier layout are left
  // alone.
  if (weights1201->GetCount() == 0) *weights1201 = GroupWeights({100.0}, {20.0, 60.0, 20.0});
  if (weights1202->GetCount() == 0) *weights1202 = GroupWeights({20.0, 60.0, 20.0}, {100.0});
  GroupWeightsLoad(kSplitGroupA, *weights1201);
  GroupWeightsLoad(kSplitGroupB, *weights1202);
  Activate(kImageArea);
  return true;
}

// Builds the whole menu from nothing, starting with MenuFlushAll, and leaves MenuFinished to the
// caller. The entries get no check marks here; InitValues sets those. The SubBegin and SubEnd
// calls must stay balanced, or later entries land in the wrong sub-menu.
void OstrelIprWindow::BuildMenuBar() {
  MenuFlushAll();
  MenuSubBegin(String("View"));
  MenuAddString(kShowPixelInfo, String("Show pixel information"));
  MenuSubBegin(String("Toolbar"));
  for (const ToolbarItem& item : toolbarItems)
    if (item.menuId != 0) MenuAddString(item.menuId, String("Show " + item.name));
  MenuSubEnd();
  MenuSubBegin(String("Sidebar"));
  MenuSubBegin(String("Position"));
  // The four ids must stay consecutive and in this order: PanelCommand subtracts 1224, so Left,
  // 1226, becomes position 2.
  MenuAddString(1224, String("Top"));
  MenuAddString(1225, String("Bottom"));
  MenuAddString(1226, String("Left"));
  MenuAddString(1227, String("Right"));
  MenuSubEnd();
  MenuAddSeparator();
  MenuAddString(1144, String("Post (Imagers)"));
  MenuAddString(1120, String("Display filter"));
  MenuAddString(1121, String("Pixel information"));
  MenuSubEnd();
  MenuAddSeparator();
  // The label is the string of the registered command, and ViewCommand runs that command through
  // CallCommand, so the menu entry and the command share both name and action. Entries 1039 and
  // 1098 work the same way.
  MenuAddString(1038, GeLoadString(kIprFitToWindowCommandId));
  MenuAddString(1039, GeLoadString(kIprFitToRegionCommandId));
  MenuAddSeparator();
  MenuAddString(1272, String("Center bitmap"));
  MenuAddString(1098, GeLoadString(kIprCenterRegionCommandId));
  MenuAddSeparator();
  MenuAddString(1037, String("Clear bitmap"));
  MenuSubEnd();

  MenuSubBegin(String("Render"));
  MenuAddString(kRenderAllAovs, String("Render all AOVs"));
  MenuSubBegin(String("Debug shading"));
  // Refills debugPresets, the list that InitValues uses for the marks and TableCommand uses to
  // recognise a chosen preset. The menu and the list must come from the same fill, since they are
  // matched by id.
  GetPresetManager()->GetDebugPresets(debugPresets);
  bool anyUserPreset = false;
  // The list is walked twice, because built-in presets go directly into this sub-menu and the
  // others into "User" below. The first pass also finds out whether there are others, so that an
  // empty "User" menu can say so.
  for (const PresetMenuEntry& preset : debugPresets) {
    if (preset.builtIn)
      MenuAddString(preset.id, String(preset.label));
    else
      anyUserPreset = true;
  }
  MenuAddSeparator();
  MenuSubBegin(String("User"));
  for (const PresetMenuEntry& preset : debugPresets)
    if (!preset.builtIn) MenuAddString(preset.id, String(preset.label));
  if (!anyUserPreset) MenuAddString(kPresetMenuNoUserPreset, String("<no user shader available>"));
  MenuAddSeparator();
  MenuAddString(kPresetMenuAssetBrowser, GetPresetManager()->GetAssetBrowserMenuText());
  MenuSubEnd();
  MenuAddSeparator();
  MenuAddString(kPresetMenuNoUserPreset, String("Copy to render settings"));
  MenuSubEnd();
  MenuSubBegin(String("Isolate selected"));
  MenuAddString(kIprIsolateEnabled, String("Enabled"));
  MenuAddSeparator();
  MenuAddString(kIprIsolateObjects, String("Objects"));
  MenuAddString(kIprIsolateLights, String("Lights"));
  MenuAddString(kIprIsolateMaterials, String("Materials"));
  MenuAddSeparator();
  MenuAddString(kIprIsolateHierarchy, String("Select object hierarchy"));
  MenuAddSeparator();
  MenuAddString(kIprIsolateLocked, String("Locked"));
  MenuSubEnd();
  MenuAddSeparator();
  MenuAddString(1107, String("Snapshot settings..."));
  MenuAddString(1020, String("Copy region to render settings"));
  MenuAddSeparator();
  MenuAddString(kAnamorphic, String("Anamorphic workflow"));
  MenuAddString(kViewportMode, String("Render to viewport"));
  MenuAddSeparator();
  MenuAddString(kAutoStart, String("Auto start when window opens"));
  MenuSubEnd();
}

// Runs after CreateLayout, when the gadgets exist. Values are restored first, then the parts of
// the window that depend on them are updated, then the menu marks are set from the results, and
// layoutReady is set last.
Bool OstrelIprWindow::InitValues() {
  UpdateTitle();
  if (!GeDialog::InitValues()) return false;
  BuildResolutionPresets();
  RestoreToolbarValues();
  RestoreDisplaySettings();

  BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId);
  // The stored AOV is put into the gadget before the selector is refreshed, so the refresh already
  // finds the user's choice there. Without a settings container the RGBA AOV is used.
  SetAovGadget(settings ? settings->GetInt32(kAovSelector, RgbaAovId()) : RgbaAovId());
  RefreshAovSelector(0);
  // The settings keep the camera choice under its gadget's id.
  if (settings) cameraValue = settings->GetInt32(kCameraCombo, cameraValue);
  // The choice goes into the gadget before the list is filled, in the same order as for the AOV.
  // With no stored value, cameraValue keeps what the window already had.
  SetInt32(kCameraCombo, cameraValue);
  RefreshCameraList();

  // The persisted flags, the toolbar items' visibility and the IPR's switches.
  RestoreSettings();
  SetBool(kPixelInfoCheckbox, showPixelInfo);

  pixelInfoLocked = false;
  SetString(kHintText, String("Hold down Ctrl key to display an average value of surrounding pixels"));
  MigrateViewTransform();

  UpdateToolbar();
  // The gadgets were filled by the restore calls above; these two read them back, so that the
  // filter and guide state used for drawing agrees with what the page shows.
  ReadDisplayFilterGadgets();
  ReadGuideGadgets();
  UpdateSidebar();

  Int32 width = 0, height = 0;
  GetInt32(kWidthField, width);
  GetInt32(kHeightField, height);
  // A height of 0 gives a ratio of 1 instead of a division by zero; 800 by 600 gives about 1.33.
  // The cast makes the division a float one.
  aspectRatio = height != 0 ? static_cast<float>(width) / height : 1.0f;
  SetInt32(kResolutionPreset, kLockRatio);
  SetString(kWarningsCount, String("0"));
  SetString(kErrorsCount, String("0"));

  IPRenderer* ipr = IPRenderer::GetInstance();
  // The isolation switches and the anamorphic flag are taken from the renderer, which holds them,
  // and not from copies in the window.
  const IprIsolationSettings& isolation = ipr->GetIsolation();
  for (const ToolbarItem& item : toolbarItems)
    if (item.menuId != 0) MarkMenu(item.menuId, item.shown);
  MarkMenu(kShowPixelInfo, showPixelInfo);
  MarkMenu(kRenderAllAovs, renderAllAovs);
  for (const PresetMenuEntry& preset : debugPresets) MarkMenu(preset.id, preset.id == debugPresetId);
  MarkMenu(kIprIsolateEnabled, isolation.on);
  MarkMenu(kIprIsolateObjects, isolation.objects);
  MarkMenu(kIprIsolateLights, isolation.lights);
  MarkMenu(kIprIsolateMaterials, isolation.materials);
  MarkMenu(kIprIsolateHierarchy, isolation.descendants);
  MarkMenu(kIprIsolateLocked, isolation.keep);
  MarkMenu(kAutoStart, autoStart);
  MarkMenu(kAnamorphic, ipr->IsAnamorphic());
  MarkMenu(kViewportMode, imageArea_->viewportMode.load());
  const Int32 page = GetShownSidebarPage();
  MarkMenu(1144, page == kPostPage);
  MarkMenu(1120, page == kDisplayFilterPage);
  MarkMenu(1121, page == kPixelInfoPage);

  // From here on CoreMessage runs its scene-change checks. It comes last so that those checks do
  // not meet half-filled gadgets; AskClose clears the flag again.
  layoutReady = true;
  return true;
}

// ---- core messages -----------------------------------------------------------------------------

Bool OstrelIprWindow::CoreMessage(Int32 id, const BaseContainer& msg) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  // This concerns the IPR itself, whichever renderer the window is bound to, and it does not wait
  // for layoutReady.
  if (id == kDocumentChangedMessage && ipr->IsActive()) {
    BaseDocument* doc = IprDocument(ipr);
    BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
    // Without an open view that redraws the IPR, the scene hook would not apply the edits:
    // ask it.
    if (doc && (!view || !view->IsViewOpen(doc))) {
      if (BaseSceneHook* hook = doc->FindSceneHook(kOstrelSceneHookId)) {
        BaseContainer request;
        request.SetInt32(OSTREL_REQUEST_CODE, kHookRequestIprUpdate);
        request.SetBool(OSTREL_REQUEST_ARG1, true);
        hook->Message(MSG_OSTREL_REQUEST, &request);
      }
    }
  }
  if (id == kTitleChangeMessage) UpdateTitle();
  // Before InitValues the gadgets these checks write do not exist yet.
  if (layoutReady && IsSceneChangeMessage(id, nullptr, GetActiveDocument())) {
    CheckDisplayDriver();
    CheckCameraList();
    // The imager list is checked when its page is visible, and also when toolbar item 1159 is
    // shown, even with the sidebar closed.
    if ((sidebarShown && IsPostTabShown()) || FindToolbarItem(1159).shown) CheckImagerList();
  }

  // SpecialEventAdd delivers its two parameters here. What the pointer means, and whether there is
  // one, depends on the id and value, so it is cast only inside the branch that knows the event.
  const Int32 value = static_cast<Int32>(msg.GetInt64(BFM_CORE_PAR1));
  void* pointer = msg.GetVoid(BFM_CORE_PAR2);
  if (id == kIprWindowId) {
    switch (value) {
      case kIprEventStatusText: RefreshStatusLine(); break;
      case kIprEventStateChanged: UpdateToolbar(); break;
      case kIprEventApplyChanges:
        if (ipr->IsActive()) ipr->RestartIfChanged();
        break;
      case kIprEventRegionChanged:
        // An event without a region changes nothing. Otherwise the renderer gets the region first
        // and ApplyRegion then works from it.
        if (pointer) {
          ipr->SetRegion(*static_cast<const IprRegion*>(pointer));
          ApplyRegion();
        }
        break;
      case kIprEventRelayout: LayoutChanged(kMainGroup); break;
      case kIprEventViewportRedraw: DrawViews(IPRImageArea::kViewportRedrawFlags); break;
      case kIprEventDisplayTransformChanged:
        LayoutChanged(kColourSpaceList);
        ApplyDisplayColorSpace();
        break;
      case kIprEventAovPixelTypeChanged: OnAovPixelTypeChanged(static_cast<BaseList2D*>(pointer)); break;
      case kIprEventRedraw: imageArea_->Redraw(false); break;
      case kIprEventToolbarRelayout:
        // The rebuild is skipped while the rows come out the same, which spares the user a flicker
        // and the window a needless save and restore of the toolbar values.
        if (ToolbarRowsChanged()) RebuildToolbar();
        break;
      case kIprEventLockPixelReadout: LockPixelReadout(); break;
      case kIprEventViewSizeChanged:
        // The render size depends on the view in the two fitted modes only; with a fixed or scaled
        // resolution a resized window needs no new render size.
        if ((resolutionMode == kFitScaled || resolutionMode == kFitView) && ipr->IsActive()) UpdateResolution();
        break;
      case kIprEventRestart:
        // Restarts whatever the window is bound to, which may be the test renderer, while
        // kIprEventApplyChanges above addresses the shared IPR.
        if (IPRenderer* bound = BoundRenderer()) bound->Restart();
        break;
      default: break;
    }
  } else if (id == kOstrelSceneHookId) {
    if (value == kIprBothSelectors) {
      RefreshAovSelector(0);
      RefreshCameraList();
    } else if (value == kIprCameraSelector) {
      RefreshCameraList();
    } else if (value == kIprAovSelector) {
      RefreshAovSelector(0);
    }
  } else if (id == kOstrelAovObjectId && value == kAovRenamedValue) {
    Int32 shown = 0;
    GetInt32(kAovSelector, shown);
    // The event carries two ids, the old one and the new one. If the shown AOV is the renamed one,
    // the new id is passed so the selection follows it; otherwise 0 is passed, as in the other
    // refreshes.
    const Int32* ids = static_cast<const Int32*>(pointer);
    RefreshAovSelector(ids && ids[0] == shown ? ids[1] : 0);
  } else if (id == kLightManagerId && value == kLightGroupsChanged) {
    RefreshAovSelector(0);
  } else if (id == kOstrelImagerShaderId && (value == kImagerOutputsChanged || value == kImagerSelectionChanged)) {
    // An imager that changes what it applies to changes the AOV list and the Post page's rows.
    if (value == kImagerOutputsChanged) RefreshAovSelector(0);
    if (sidebarShown && IsPostTabShown()) RebuildImagerList();
  }
  // The base class gets the message in every case, including those handled above.
  return GeDialog::CoreMessage(id, msg);
}

// ---- commands ----------------------------------------------------------------------------------

// A command goes to the group of its gadget or menu entry: the render and its settings, the
// image size and zoom, the view of the image, the toolbar and sidebar; the rest are rows of the
// toolbar, guide, section and debug-preset tables.
Bool OstrelIprWindow::Command(Int32 id, const BaseContainer& msg) {
  // The first group that returns true ends the chain, so an id claimed by two groups would reach
  // only the earlier one. TableCommand gets what is left and ignores ids it does not know.
  if (!RenderCommand(id) && !ResolutionCommand(id) && !ViewCommand(id) && !PanelCommand(id)) TableCommand(id);
  (void)msg;
  // Whatever was clicked, the image area gets the focus back, so keys go to the image and not to
  // the last used gadget.
  FocusImage();
  return true;
}

// Returns false for ids it does not handle, which is how Command knows to go on. The active state
// is read once at the start, before a case changes anything. Settings are saved before a restart,
// and switches that need no new render, such as auto start, do not cause one.
bool OstrelIprWindow::RenderCommand(Int32 id) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  const bool active = ipr->IsActive();
  switch (id) {
    case 1001: StartStop(); break;
    case 1002:
      ipr->TogglePause();
      UpdateToolbar();
      break;
    case 1003: StopFromWindow(); break;
    case 1011: TakeSnapshot(); break;
    case kRenderAllAovs:
      renderAllAovs = !renderAllAovs;
      MarkMenu(kRenderAllAovs, renderAllAovs);
      SaveSettings();
      // The display buffers are matched to the new set of AOVs before the restart, so the renderer
      // does not start on the old set.
      SyncDisplayBuffers();
      if (active) ipr->Restart();
      break;
    case 1034: ToggleDebugShading(); break;
    case 1035:
      ipr->SetMotionBlur(!ipr->IsMotionBlurOn());
      SaveSettings();
      UpdateToolbar();
      if (active) ipr->Restart();
      break;
    case 1079: ReloadTextures(); break;
    case 1107: OpenSnapshotSettings(); break;
    case 1136:
      ipr->SetAutoTx(!ipr->IsAutoTx());
      SaveSettings();
      UpdateToolbar();
      break;
    case kAutoStart:
      autoStart = !autoStart;
      MarkMenu(kAutoStart, autoStart);
      SaveSettings();
      break;
    case 1174: TestRender(); break;
    case 10001:
      if (active) DumpScene();
      break;
    case 10002: RequestTrackChangesTest(); break;
    case 10003:
      if (active) {
        ipr->GetOwnDisplaySync().ToggleEnabled();
        ipr->Restart();
      }
      break;
    case kPresetMenuNoUserPreset: CopyDebugShadingToRenderSettings(); break;
    case kPresetMenuAssetBrowser: GetPresetManager()->OpenAssetBrowser(String(kDebugPresetCategory), 1); break;
    default: return false;
  }
  return true;
}

bool OstrelIprWindow::ResolutionCommand(Int32 id) {
  switch (id) {
    case kScaleField:
    case kFittedScaleField:
      SaveSettings();
      // The field already holds the new value when the command arrives, so it is saved and then
      // applied to the render size.
      UpdateResolution();
      break;
    case kZoomField: {
      SaveSettings();
      Float zoom = 1.0;
      if (!GetFloat(kZoomField, zoom)) zoom = 1.0;
      // Zoom changes how the image is shown, not how it is rendered, so a redraw is enough and
      // UpdateResolution is not called.
      imageArea_->SetZoom(-1, -1, static_cast<float>(zoom));
      imageArea_->Redraw(false);
      break;
    }
    case kWidthField:
    case kHeightField: OnResolutionFieldChanged(id); break;
    case kResolutionPreset: OnResolutionPresetChosen(); break;
    case kResolutionModePopup: {
      Int32 mode = kScaledResolution;
      if (!GetInt32(kResolutionModePopup, mode)) mode = kScaledResolution;
      resolutionMode = mode;
      imageArea_->RequestRecenter();
      UpdateToolbar();
      // Each resolution mode has its own fields in the toolbar, so a new mode can change the rows.
      // The rebuild comes before the save and the new render size.
      if (ToolbarRowsChanged()) RebuildToolbar();
      SaveSettings();
      UpdateResolution();
      break;
    }
    default: return false;
  }
  return true;
}

void OstrelIprWindow::OnResolutionPresetChosen() {
  Int32 preset = 0;
  GetInt32(kResolutionPreset, preset);
  Int32 width = 0, height = 0;
  GetInt32(kWidthField, width);
  GetInt32(kHeightField, height);
  // The lock entry sits in the same popup as the sizes but toggles a flag. The current ratio is
  // recorded at that moment: 1920 by 1080 gives about 1.78. The width and height stay as they are.
  if (preset == kLockRatio) {
    lockRatio = !lockRatio;
    UpdateToolbar();
    aspectRatio = height != 0 ? static_cast<float>(width) / height : 1.0f;
    return;
  }
  Int32 presetWidth = 0, presetHeight = 0;
  if (!GetPresetResolution(preset, presetWidth, presetHeight)) return;
  // Choosing the size already in the fields does nothing, which avoids a needless save and
  // resolution update.
  if (presetWidth != width || presetHeight != height) {
    SetInt32(kWidthField, presetWidth, 0, 100000);
    SetInt32(kHeightField, presetHeight, 0, 100000);
    // The ratio follows the preset, so a locked ratio goes on from the new size and not from the
    // one before it.
    aspectRatio = presetHeight != 0 ? static_cast<float>(presetWidth) / presetHeight : 1.0f;
    SaveSettings();
    UpdateResolution();
  }
}

bool OstrelIprWindow::ViewCommand(Int32 id) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  const bool active = ipr->IsActive();
  switch (id) {
    case 1012:
      ipr->SetRegionOn(!ipr->GetRegion().on);
      ApplyRegion();
      break;
    case kViewportMode: ToggleViewportMode(); break;
    case 1020: CopyRegion(); break;
    case kCameraCombo: OnCameraChanged(); break;
    case 1037: imageArea_->ClearImage(); break;
    // Goes through the registered command instead of calling the window directly; the command
    // finds this same open window and calls its FitToWindow.
    case 1038: CallCommand(kIprFitToWindowCommandId); break;
    case 1039: CallCommand(kIprFitToRegionCommandId); break;
    case 1098: CallCommand(kIprCenterRegionCommandId); break;
    case 1040:
      ToggleToolbarItem(kColourSpaceList);
      UpdateDisplayColorSpace();
      if (active) {
        QueueRendererVideoPost(ipr);
        EventAdd();
      }
      break;
    case kViewTransform: OnViewTransformChanged(); break;
    case kAnamorphic:
      ipr->SetAnamorphic(!ipr->IsAnamorphic());
      MarkMenu(kAnamorphic, ipr->IsAnamorphic());
      SaveSettings();
      if (active) {
        // The flag lives in the renderer, so the video post is queued for an update first and the
        // render restarts only if that leads to a change.
        QueueRendererVideoPost(ipr);
        ipr->RestartIfChanged();
      }
      break;
    case kDisplaySwitch:
    case 1058:
      ToggleDisplaySettings();
      SaveSettings();
      break;
    // These ids share one handler, which treats the display filter as a whole, so a new filter
    // gadget must be added to this list to take effect and be saved.
    case 1047:
    case 1048:
    case 1049:
    case 1050:
    case 1051:
    case kFilterInvert:
    case kColourAdjust:
    case kChannelCombo:
      OnDisplayFilterChanged();
      SaveSettings();
      break;
    case kIprIsolateEnabled: ToggleIsolateSelected(); break;
    case kIprIsolateLocked: ToggleIsolateSelectedLock(); break;
    case kIprIsolateHierarchy: ToggleIsolateHierarchy(); break;
    case 1172: CopyImageToClipboard(); break;
    case 1272:
      imageArea_->CenterImage();
      imageArea_->Redraw(false);
      break;
    case kIprIsolateObjects:
    case kIprIsolateLights:
    case kIprIsolateMaterials: ToggleIsolateKind(id); break;
    default: return false;
  }
  return true;
}

bool OstrelIprWindow::PanelCommand(Int32 id) {
  switch (id) {
    case kAovSelector:
      SelectAov();
      if (ToolbarRowsChanged()) RebuildToolbar();
      break;
    case kShowPixelInfo:
    case kPixelInfoCheckbox:
      // The menu entry and the checkbox both land here, and the member decides. It is flipped once
      // and then written to both, so they agree whichever was used.
      showPixelInfo = !showPixelInfo;
      MarkMenu(kShowPixelInfo, showPixelInfo);
      SetBool(kPixelInfoCheckbox, showPixelInfo);
      SaveSettings();
      // An empty first character clears the old readout, so the status line does not go on showing
      // a pixel from before the switch.
      pixelReadout[0] = '\0';
      RefreshStatusLine();
      break;
    case kSidebarTabs:
      SaveSettings();
      UpdateSidebar();
      break;
    case 1120:
    case 1121:
    case 1144: {
      const Int32 page = id == 1120 ? kDisplayFilterPage : id == 1121 ? kPixelInfoPage : kPostPage;
      // Choosing the page that is already shown closes the sidebar; choosing another one shows
      // that page, opening the sidebar if needed.
      if (GetShownSidebarPage() == page) {
        sidebarShown = false;
        SaveSettings();
        UpdateSidebar();
      } else {
        ShowSidebarPage(page);
      }
      break;
    }
    // Posts an event instead of locking directly; CoreMessage receives it and calls
    // LockPixelReadout.
    case kPixelSwatch: SpecialEventAdd(kIprWindowId, kIprEventLockPixelReadout, 0); break;
    case 1131:
      pixelInfoLocked = false;
      UpdateSidebar();
      break;
    case 1148: ShowAddImagerMenu(0); break;
    case kFailedMarker: CallCommand(kHostConsoleCommand); break;
    case kWarningsButton:
    case kErrorsButton: ShowLogMenu(); break;
    case 1159:
      OnImagerButton();
      SaveSettings();
      break;
    case 1162: ShowImagerPresetMenu(); break;
    case kToolbarArrow: ToggleToolbarExpanded(); break;
    case 1224:
    case 1225:
    case 1226:
    case 1227: SetSidebarPosition(id - 1224); break;
    default: return false;
  }
  return true;
}

// Looks the id up in one table after another without stopping at a match, so an id must not appear
// in two of them. An id found in none changes nothing.
void OstrelIprWindow::TableCommand(Int32 id) {
  for (const ToolbarShowRow& row : kToolbarShowRows)
    if (row.command == id) ToggleToolbarItem(row.gadget);
  if (IsGuideGadget(id)) {
    ReadGuideGadgets();
    UpdateSidebar();
    imageArea_->Refresh();
    SaveSettings();
  }
  for (std::size_t i = 0; i < kSectionBars.size(); ++i)
    if (kSectionBars[i] == id) ToggleSidebarSection(static_cast<Int32>(i));
  for (const PresetMenuEntry& preset : debugPresets)
    if (preset.id == id) {
      // Choosing a preset also switches debug shading on. Both members must be set before
      // ApplyDebugShading, which has no arguments to tell it the choice.
      debugShadingOn = true;
      debugPresetId = id;
      ApplyDebugShading();
      break;
    }
}

// ---- closing -----------------------------------------------------------------------------------

void OstrelIprWindow::ReleaseImageBuffers() {
  // Every buffer goes, the current one too.
  imageArea_->EditBuffers([](std::vector<std::unique_ptr<IPRBuffer>>& buffers) { buffers.clear(); });
}

// Returning false lets the host go on closing; true would keep the window open. The renderer is
// told to stop before the buffers are emptied, and the order must stay that way because the
// buffers belong to its image.
Bool OstrelIprWindow::AskClose() {
  if (IPRenderer* bound = BoundRenderer()) bound->Stop(false);
  // In viewport mode the picture is in the host's views, so these are redrawn once the render has
  // been told to stop.
  if (imageArea_->viewportMode) DrawViews(kViewRedrawFlags);
  ReleaseImageBuffers();
  // The texture jobs go on without the window: it only stops hearing of them.
  TxJobManager::Get().RemoveStatusCallback(this);
  // The window object goes on living and can still receive core messages, so its scene checks are
  // switched off until InitValues runs again.
  layoutReady = false;
  return false;
}

// Repeats the stop, redraw and release of AskClose. Running after it does no harm: clearing an
// empty buffer list changes nothing.
void OstrelIprWindow::DestroyWindow() {
  if (IPRenderer* bound = BoundRenderer()) bound->Stop(false);
  if (imageArea_->viewportMode) DrawViews(kViewRedrawFlags);
  ReleaseImageBuffers();
}

void OstrelIprWindow::Timer(const BaseContainer&) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  // Redraws while the IPR is both active and rendering; an idle or finished render leaves the
  // image as it is.
  if (ipr->IsActive() && ipr->IsRendering()) imageArea_->Redraw(false);
}

// Registers the action commands first, then the manager entry, then the command that opens the
// window, and returns the result of that last one alone. kIprWindowId serves as command, dialog
// resource, settings container and event id, so changing it touches all of these.
bool RegisterIprWindowCommand(BaseBitmap* icon) {
  RegisterIprCommands();
  RegisterManagerInformation(kIprWindowId, String("Ostrel IPR Window"), PLUGINFLAG_HIDEPLUGINMENU);
  return RegisterCommandPlugin(kIprWindowId, GeLoadString(kIprWindowId), PLUGINFLAG_HIDEPLUGINMENU,
                               icon, String(), HandToHost<OstrelIprWindowCommand>());
}
