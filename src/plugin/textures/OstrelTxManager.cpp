// The texture manager's window: layout, settings, events, the gadget states and what a
// finished job leaves behind. The list's loading and actions are in OstrelTxManagerList.cpp,
// the job functions in OstrelTxManagerJobs.cpp.
#include "plugin/textures/OstrelTxManager.h"
#include "c4d_registry.h"

#include <cstdio>
#include <unordered_set>

#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/textures/AssetPathRelocation.h"
#include "plugin/textures/TxJobManager.h"
#include "plugin/textures/TxListViewFunctions.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

// Settings of the plug-in settings container 1034460.
enum : Int32 {
  // The gadget values are kept in the same container under their own gadget ids (1005 to 1045), so
  // a new key here has to stay clear of that range.
  kSettingsVersion = 1,
  kSettingsX = 999000,
  kSettingsY = 999001,
  kSettingsWidth = 999002,
  kSettingsHeight = 999003,
  kSettingsWeights = 999004,
};
// Settings written by this version or older had no "default settings" switch.
constexpr Int32 kSettingsBeforeDefaultSwitch = 1000139;
constexpr Int32 kDefaultWidth = 1024;
constexpr Int32 kDefaultHeight = 640;
constexpr const char* kDefaultOptions = "-u --oiio";

const Vector kSuccessColor(0.45, 0.85, 0.2);
const Vector kFailureColor(0.95, 0.2, 0.1);

// Entries of the menus and choices.
enum : Int32 {
  // Values only have to be unique within one menu, which is why 100 occurs three times. The
  // kSelect entries share their popup with kTxmSelectAll, kTxmSelectMissing and kTxmSelectUntiled
  // and must differ from those gadget ids.
  kSwitchRelative = 100,
  kSwitchAbsolute = 101,
  kSwitchToTx = 102,
  kSwitchToSource = 103,
  kSelectNone = 1048,
  kSelectOutOfDate = 1049,
  kSelectUntiledAndOutOfDate = 1050,
  kCreateAll = 100,
  kCreateUntiled = 101,
  kCreateOutOfDate = 102,
  kCreateSelected = 103,
  kDeleteAll = 100,
  kDeleteSelected = 101,
};

// One entry of a choice gadget: the value is what GetInt32 returns for the gadget when the entry
// is chosen.
struct Choice {
  Int32 gadget;
  Int32 value;
  const char* label;
};
// CreateLayout adds the entries in this order. In the create and delete menus value 0 is the
// caption: it triggers nothing, and Command selects it again after each choice.
const Choice kChoices[] = {
    {kTxmMode, kCollectTexturesOnly, "Textures"},
    {kTxmMode, kCollectFolder, "Folder"},
    {kTxmMode, kCollectEveryFile, "All Assets"},
    {kTxmScope, kTxmScopeFullPath, "Full Path"},
    {kTxmScope, kTxmScopeDirectory, "Directory"},
    {kTxmScope, kTxmScopeFileName, "File Name"},
    {kTxmCreateMenu, 0, "Create Tx..."},
    {kTxmCreateMenu, kCreateAll, "All Textures"},
    {kTxmCreateMenu, kCreateUntiled, "Untiled Textures"},
    {kTxmCreateMenu, kCreateOutOfDate, "Out-of-Date Textures"},
    {kTxmCreateMenu, kCreateSelected, "Selected Textures"},
    {kTxmDeleteMenu, 0, "Delete Tx..."},
    {kTxmDeleteMenu, kDeleteAll, "All Textures"},
    {kTxmDeleteMenu, kDeleteSelected, "Selected Textures"},
};

// The settings a gadget's value is stored under when it changes, and how.
enum class Stored { Int, Text, Bool };
// The gadget id doubles as the key in the settings container, so renumbering a gadget loses its
// stored value.
struct StoredGadget {
  Int32 id;
  Stored kind;
};
// Message writes these values at each change and LoadSettings reads them back. The preview size is
// not listed because DestroyWindow stores it; find, replace and scope are reset by InitValues
// instead.
const StoredGadget kStoredGadgets[] = {
    {kTxmMode, Stored::Int},     {kTxmFolder, Stored::Text},          {kTxmSubfolders, Stored::Bool},
    {kTxmOptions, Stored::Text}, {kTxmSwitchAfterCreate, Stored::Bool}, {kTxmFrames, Stored::Text},
    {kTxmDefaultSettings, Stored::Bool},
};

// The callers in this file test the result for null and go on with defaults or store nothing.
BaseContainer* Settings() { return GetPluginSettingsContainer(kTxManagerId); }

// Size counts the terminating zero, so with 1024 at most 1023 characters survive and the rest is
// cut. The arguments go through snprintf unchecked: their types have to match the format.
template <std::size_t Size, typename... Args>
String Format(const char* format, Args... args) {
  char buffer[Size];
  std::snprintf(buffer, Size, format, args...);
  return String(buffer);
}

// Gadget states of UpdateGadgets: shown and enabled per gadget, for each situation.
struct GadgetState {
  // Both flags are applied to the gadget, so a hidden gadget also gets a defined enabled state.
  Int32 id;
  bool shown;
  bool enabled;
};

}  // namespace

// root is set in the body, after preview was constructed with the reference: the preview's
// constructor would still find a null root.
OstrelTxManager::OstrelTxManager() : preview(*this) { root = TreeItem::Alloc<TxTreeItem>(); }

// The children go first, then the root item itself. Only the local pointer is handed to Free, so
// the member keeps its old value and must not be used from here on.
OstrelTxManager::~OstrelTxManager() {
  TreeItem::FreeChildren(root);
  TreeItem* item = root;
  TreeItem::Free(item);
}

// ---- layout and settings -------------------------------------------------------------

Bool OstrelTxManager::CreateLayout() {
  AbstractDialog::CreateLayout();
  // The resource creates the gadgets, so the choices, the list lookup and the weights below depend
  // on it; without it the layout is given up.
  if (!LoadDialogResource(kTxManagerId, nullptr, 0)) return false;
  for (const Choice& choice : kChoices) AddChild(choice.gadget, choice.value, String(choice.label));
  // The list can be null, and later uses have to allow for it, as CoreMessage does before it
  // updates the preview.
  list = static_cast<TreeViewCustomGui*>(FindCustomGui(kTxmList, CUSTOMGUI_TREEVIEW));
  if (list) {
    BaseContainer layout;
    // With LV_USER the cells of a column are drawn by the tree view's function table, not by the
    // host.
    for (Int32 column = 0; column < kTxColumnCount; ++column) layout.SetInt32(column, LV_USER);
    list->SetLayout(kTxColumnCount, layout);
    // A column added to kTxColumnCount needs a header here too: the array would otherwise end in a
    // null pointer. With fewer columns than headers it does not compile.
    const char* const headers[kTxColumnCount] = {"", "Asset", "Node", "Color Space", "New File Path (Replace)"};
    for (Int32 column = 0; column < kTxColumnCount; ++column) list->SetHeaderText(column, String(headers[column]));
  }
  // Weights come from three places in order: those this dialog object still holds from an earlier
  // opening, those in the settings, and the defaults below. An empty container means "none yet".
  if (weights.GetCount() == 0)
    if (const BaseContainer* settings = Settings(); settings && settings->GetContainerInstance(kSettingsWeights))
      weights = *settings->GetContainerInstance(kSettingsWeights);
  if (weights.GetCount() == 0) {
    // The default is one row with two columns sharing the width 80 to 20.
    weights.SetInt32(GROUPWEIGHTS_COLUMN_COUNT, 2);
    weights.SetFloat(GROUPWEIGHTS_COLUMNS, 80.0);
    weights.SetFloat(GROUPWEIGHTS_COLUMNS + 1, 20.0);
    weights.SetInt32(GROUPWEIGHTS_ROW_COUNT, 1);
    weights.SetFloat(GROUPWEIGHTS_ROWS, 100.0);
  }
  GroupWeightsLoad(kTxmWeightsGroup, weights);
  // USERAREA_COREMESSAGE makes the host pass core messages on to the preview area as well.
  AttachUserArea(preview, kTxmPreview, USERAREA_COREMESSAGE);
  return true;
}

void OstrelTxManager::LoadSettings() {
  BaseContainer* settings = Settings();
  // Without a settings container the reads go to this empty one, so each value takes its default
  // through the same code. The reference below binds to one of the two without copying.
  BaseContainer none;
  const BaseContainer& stored = settings ? *settings : none;
  SetInt32(kTxmMode, stored.GetInt32(kTxmMode, kCollectEveryFile));
  SetString(kTxmFolder, stored.GetString(kTxmFolder));
  SetBool(kTxmSubfolders, stored.GetBool(kTxmSubfolders, false));
  SetString(kTxmOptions, stored.GetString(kTxmOptions, String(kDefaultOptions)));
  SetBool(kTxmSwitchAfterCreate, stored.GetBool(kTxmSwitchAfterCreate, false));
  SetString(kTxmFrames, stored.GetString(kTxmFrames));
  // Decides only the default of the switch; a stored value wins. Version 0 (nothing stored yet)
  // gives true, 1000139 or an older stored version gives false, and 1000140 gives true again.
  const bool oldSettings = stored.GetInt32(kSettingsVersion) != 0 && stored.GetInt32(kSettingsVersion) <= kSettingsBeforeDefaultSwitch;
  SetBool(kTxmDefaultSettings, stored.GetBool(kTxmDefaultSettings, !oldSettings));
  preview.SetSizeId(stored.GetInt32(kTxmPreview, kTxPreviewMedium));
}

Bool OstrelTxManager::InitValues() {
  if (!AbstractDialog::InitValues()) return false;
  // A job may have gone on while the window was closed. Starting from 0, its next progress message
  // carries a different id and CoreMessage takes it up as the running job.
  runningJobId = 0;
  aborting = false;
  SetString(kTxmTotal, String("Total Files: 0"));
  SetString(kTxmMissing, String("Missing Files: 0"));
  SetString(kTxmFind, String());
  SetString(kTxmReplace, String());
  SetInt32(kTxmScope, kTxmScopeFullPath);
  SetInt32(kTxmCreateMenu, 0);
  SetInt32(kTxmDeleteMenu, 0);
  // Has to come before the reload request, because collecting the assets reads the mode, folder
  // and frame list from the gadgets.
  LoadSettings();
  SetString(kTxmStatus, String());
  // Nothing is selected in a window that has just opened, so no selection is kept, while the .tx
  // state is checked.
  RequestReload(false, true);
  // The queue holds a plain pointer to this dialog from here until DestroyWindow or AskClose
  // removes it.
  TxJobManager::Get().AddStatusCallback(this, &OstrelTxManager::OnTxJobStatus);
  return true;
}

Int32 OstrelTxManager::Message(const BaseContainer& msg, BaseContainer& result) {
  // Values are stored as soon as they change, not when the window closes. The message goes on to
  // the base class in any case.
  if (msg.GetId() == BFM_ACTION) {
    const Int32 id = msg.GetInt32(BFM_ACTION_ID);
    const GeData value = msg.GetData(BFM_ACTION_VALUE);
    if (BaseContainer* settings = Settings()) {
      for (const StoredGadget& gadget : kStoredGadgets) {
        if (gadget.id != id) continue;
        if (gadget.kind == Stored::Int) settings->SetInt32(id, value.GetInt32());
        if (gadget.kind == Stored::Bool) settings->SetBool(id, value.GetInt32() != 0);
        if (gadget.kind == Stored::Text) settings->SetString(id, value.GetString());
      }
    }
    // BFM_ACTION_STRCHG is set while the text is still being typed; the reload waits for the
    // finished entry, so a half-typed frame list is not loaded.
    if (id == kTxmFrames && !msg.GetBool(BFM_ACTION_STRCHG)) RequestReload(true, false);
    // Enables or disables the options field at once, without waiting for the reload that Command
    // asks for.
    if (id == kTxmDefaultSettings) UpdateGadgets();
  }
  // Only the member is updated when the divider moves; DestroyWindow writes it to the settings.
  if (msg.GetId() == BFM_WEIGHTS_CHANGED && msg.GetInt32(BFM_WEIGHTS_CHANGED) == kTxmWeightsGroup)
    GroupWeightsSave(kTxmWeightsGroup, weights);
  return AbstractDialog::Message(msg, result);
}

void OstrelTxManager::DestroyWindow() {
  // However the window closes (the close button does not ask), the queue stops calling it.
  TxJobManager::Get().RemoveStatusCallback(this);
  // Thumbnails are read again when the manager opens next: files may have changed meanwhile.
  GetImgPreviewRegistry().Clear();
  BaseContainer* settings = Settings();
  if (!settings) return;
  // The version is what the next LoadSettings compares with kSettingsBeforeDefaultSwitch.
  settings->SetInt32(kSettingsVersion, kTamrikDataLevel);
  Int32 x = 0, y = 0, width = 0, height = 0;
  // Measures the outer group, so the gadgets must still exist at this point. Execute opens the
  // next window with this size.
  GetItemDim(kTxmOuterGroup, &x, &y, &width, &height);
  // No position is remembered: -1 is stored for both axes, and Execute passes -1 as well.
  settings->SetInt32(kSettingsX, -1);
  settings->SetInt32(kSettingsY, -1);
  settings->SetInt32(kSettingsWidth, width);
  settings->SetInt32(kSettingsHeight, height);
  settings->SetContainer(kSettingsWeights, weights);
  settings->SetInt32(kTxmPreview, preview.GetSizeId());
}

Bool OstrelTxManager::AskClose() {
  // The question appears only while a job runs. Returning true keeps the window open; if the user
  // confirms, the window closes and the job goes on, since nothing here cancels it.
  if (runningJobId != 0 && !QuestionDialog(String("Operation is in progress. Do you want to close the dialog?")))
    return true;
  TxJobManager::Get().RemoveStatusCallback(this);
  DestroyWindow();
  return false;
}

// ---- events ------------------------------------------------------------------------

Bool OstrelTxManager::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case kTxmMode:
    case kTxmFolder:
    case kTxmSubfolders:
    // These change which files are listed, so the list is reloaded without forcing the .tx check;
    // the reload button below forces it.
    case kTxmDefaultSettings: RequestReload(true, false); break;
    case kTxmReload: RequestReload(true, true); break;
    case kTxmSelectAll: SelectAllRows(true); break;
    case kTxmSelectUntiled: SelectUntiled(); break;
    case kTxmCreate: StartCreateJob(); break;
    case kTxmAbortCreate:
    case kTxmAbortDelete:
      // Acts on the whole queue, not just on the job shown. The aborting flag stays set until the
      // finished message or another job's first progress message, and UpdateGadgets keeps the
      // abort buttons disabled meanwhile.
      TxJobManager::Get().CancelAll(false);
      aborting = true;
      ResetStatusText();
      SetString(kTxmStatus, String("Aborting..."));
      UpdateGadgets();
      break;
    case kTxmDelete: StartDeleteJob(); break;
    case kTxmClose: Close(); break;
    case kTxmFind:
    case kTxmReplace:
    case kTxmScope: UpdateNewPaths(); break;
    case kTxmApplyPaths: ApplyNewPaths(); break;
    case kTxmSelectMissing: SelectMissing(); break;
    case kTxmRelink: RelinkTextures(); break;
    case kTxmTextureHelp: GeOpenHTML(TextureSettingsHelpUrl()); break;
    case kTxmMakeTxHelp: GeOpenHTML(TxConversionHelpUrl()); break;
    case kTxmSwitchMenu: ShowSwitchMenu(); break;
    case kTxmSelectionMenu: ShowSelectionMenu(); break;
    // The gadget is used as a button with a menu: the chosen value is read, acted on and set back
    // to 0, so that the caption shows again. "Selected Textures" runs the same job as the create
    // button.
    case kTxmCreateMenu: {
      Int32 value = 0;
      GetInt32(kTxmCreateMenu, value);
      if (value == kCreateAll) CreateTxForAllTextures();
      if (value == kCreateUntiled) CreateTxForUntiled();
      if (value == kCreateOutOfDate) CreateTxForOutOfDate();
      if (value == kCreateSelected) StartCreateJob();
      SetInt32(kTxmCreateMenu, 0);
      break;
    }
    case kTxmDeleteMenu: {
      Int32 value = 0;
      GetInt32(kTxmDeleteMenu, value);
      if (value == kDeleteAll) DeleteTxForAllTextures();
      if (value == kDeleteSelected) StartDeleteJob();
      SetInt32(kTxmDeleteMenu, 0);
      break;
    }
    default: break;
  }
  return true;
}

void OstrelTxManager::ShowSwitchMenu() {
  BaseContainer menu;
  menu.SetString(kSwitchToTx, String("Switch to Tx"));
  menu.SetString(kSwitchToSource, String("Switch to original (non-Tx)"));
  // The host draws an entry with id 0 as a separator line. The order of insertion is the order in
  // the menu.
  menu.InsData(0, GeData(String()));
  menu.SetString(kSwitchRelative, String("Switch to relative"));
  menu.SetString(kSwitchAbsolute, String("Switch to absolute"));
  // Closing the popup without a choice returns 0, which matches none of the tests below.
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  if (chosen == kSwitchRelative) SetSelectedPathsRelative(true);
  if (chosen == kSwitchAbsolute) SetSelectedPathsRelative(false);
  if (chosen == kSwitchToTx) SwitchSelectedToTx(true);
  if (chosen == kSwitchToSource) SwitchSelectedToTx(false);
}

void OstrelTxManager::ShowSelectionMenu() {
  BaseContainer menu;
  // Entries that also exist as gadgets use the gadget's id, the others a kSelect value; the switch
  // below relies on all of them being distinct.
  menu.SetString(kTxmSelectAll, String("All"));
  menu.SetString(kTxmSelectMissing, String("Missing"));
  menu.SetString(kSelectNone, String("None"));
  menu.InsData(0, GeData(String()));
  menu.SetString(kSelectUntiledAndOutOfDate, String("Untiled and Out-of-Date Textures"));
  menu.SetString(kTxmSelectUntiled, String("Untiled Textures"));
  menu.SetString(kSelectOutOfDate, String("Out-of-Date Textures"));
  switch (ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS)) {
    case kTxmSelectAll: SelectAllRows(true); break;
    case kSelectNone: SelectAllRows(false); break;
    case kTxmSelectMissing: SelectMissing(); break;
    case kTxmSelectUntiled: SelectUntiled(); break;
    case kSelectOutOfDate: SelectOutOfDate(); break;
    case kSelectUntiledAndOutOfDate: SelectUntiledAndOutOfDate(); break;
    default: break;
  }
}

void OstrelTxManager::SetSelectedPathsRelative(bool relative) {
  // The pointers are borrowed from the asset list, so they are used up before the reload is
  // requested, which replaces that list.
  std::vector<OstrelAsset*> selected;
  CollectSelectedAssets(selected);
  BaseDocument* document = GetActiveDocument();
  if (relative)
    MakeAssetPathsRelative(document, selected);
  else
    MakeAssetPathsAbsolute(document, selected);
  RequestReload(true, false);
}

Bool OstrelTxManager::CoreMessage(Int32 id, const BaseContainer& msg) {
  // Messages with other ids go to the base class; the dialog's own are handled completely here. A
  // scene change only requests a reload that keeps the selection.
  if (id != kTxManagerId) {
    if (IsSceneChangeMessage(id, nullptr, GetActiveDocument())) RequestReload(true, false);
    return AbstractDialog::CoreMessage(id, msg);
  }
  // The first parameter is the code and the second a payload whose meaning depends on it: an owned
  // record for progress and finish, plain flag bits for the reload.
  const Int64 code = msg.GetInt64(BFM_CORE_PAR1);
  void* payload = msg.GetVoid(BFM_CORE_PAR2);
  switch (code) {
    case kTxmProgressMessage: {
      // Takes ownership of the record, so the sender must allocate one for each message and not
      // touch it after posting.
      std::unique_ptr<TxJobProgressInfo> info(static_cast<TxJobProgressInfo*>(payload));
      if (!info) break;
      SetProgressText(info->action, static_cast<Int32>(info->done), static_cast<Int32>(info->total), info->fraction);
      SetProgressBar(info->fraction);
      // True for the first progress message of a job. Only then are the buttons switched, since
      // UpdateGadgets lays out the whole dialog again; clearing aborting makes the new job's abort
      // button usable.
      if (info->jobId != runningJobId) {
        runningJobId = info->jobId;
        aborting = false;
        runningJobAction = info->action;
        UpdateGadgets();
      }
      break;
    }
    case kTxmFinishedMessage: {
      std::unique_ptr<TxJobFinishInfo> info(static_cast<TxJobFinishInfo*>(payload));
      if (!info) break;
      // The running state is cleared before the result is handled, since that may open a message
      // box. The gadgets follow with the reload message, and the reload comes last so that the
      // list reads the file parameters just switched.
      runningJobId = 0;
      aborting = false;
      HandleFinishedJob(*info);
      RequestReload(true, true);
      break;
    }
    case kTxmRefreshListMessage: RefreshList(); break;
    case kTxmSelectionMessage:
      if (list) UpdatePreview();
      UpdateNewPaths();
      break;
    case kTxmReloadMessage: {
      // Without flags (0): keep the selection and check the .tx files.
      const auto flags = static_cast<UInt64>(reinterpret_cast<uintptr_t>(payload));
      // kTxmReloadFlagsGiven makes "neither" expressible: 0x100 turns both off, 0x101 only keeps
      // the selection, 0x102 only checks the .tx files, and 0 turns both on.
      const bool keepSelection = flags == 0 || (flags & kTxmReloadKeepSelection);
      const bool forceTxCheck = flags == 0 || (flags & kTxmReloadForceTxCheck);
      ReloadAssets(keepSelection, forceTxCheck);
      // Comes after the load because it reads missingCount to show or hide the missing files line.
      UpdateGadgets();
      break;
    }
    default: break;
  }
  return true;
}

void OstrelTxManager::HandleFinishedJob(const TxJobFinishInfo& info) {
  // Borrowed from info, which the caller keeps alive. Without a result neither the scene nor the
  // status text is changed.
  const TxJobResult* result = info.result.get();
  if (!result) return;
  // For an action that is neither of the two, both flags stay false and only the colour of the
  // status line and the folder warnings can follow.
  const bool creating = info.action == static_cast<Int32>(TxJobAction::Create);
  const bool deleting = info.action == static_cast<Int32>(TxJobAction::Delete);
  if (creating && result->switchToTx) {
    // Point each converted texture at its .tx file; the clones' nodes are looked up again
    // through their links, so an element deleted during the job is left alone.
    std::unordered_set<const OstrelTextureAsset*> switched;
    for (const TxFileEntry& entry : result->files) {
      // A texture of ten tiles has ten entries with the same asset, but is switched once. The set
      // is filled last in the test, so a failed first tile does not use up the texture's turn: the
      // next tile that was made still switches it.
      if (entry.status != OX_MAKETX_MADE || !entry.asset || !switched.insert(entry.asset).second) continue;
      OstrelTextureAsset& texture = *entry.asset;
      if (!texture.node || !texture.node->IsValid() || !texture.param.IsValid()) continue;
      // A graph node needs only the validity test above; for the other kinds the link must still
      // lead to a living element.
      if (texture.node->GetKind() != OSTREL_NODE_KIND_GRAPH && !(texture.link && texture.link->ForceGetLink())) continue;
      // Lives to the end of this pass, so the new file name and the colour space reset fall into
      // one transaction.
      const OstrelGraphTransaction transaction(texture.node.get());
      // An empty name leaves the parameter as it is.
      if (!entry.assetTxFile.empty()) texture.node->SetFilename(texture.param, StdStringToFilename(entry.assetTxFile));
      // When the job converted the colours, a colour space left on the texture would convert them
      // a second time. "raw" textures are not touched, since HasColorConversion is false for them.
      if (result->colorConverted && texture.HasColorConversion()) texture.ResetColorSpace();
    }
  }
  if (deleting) {
    // Textures that named a .tx file now deleted read their sources again.
    for (const auto& texture : result->assets) {
      // The same tests as after creating: the node must be valid and, unless it is a graph node,
      // its link must still resolve.
      if (!texture->node || !texture->node->IsValid()) continue;
      if (texture->node->GetKind() != OSTREL_NODE_KIND_GRAPH && !(texture->link && texture->link->ForceGetLink())) continue;
      texture->SwitchToSource();
    }
  }
  // Reached after the scene changes above, so a creating job that failed in part has still
  // switched the textures it did convert.
  switch (result->outcome) {
    case static_cast<Int32>(TxJobOutcome::Succeeded):
      SetDefaultColor(kTxmStatus, COLOR_TEXT, kSuccessColor);
      if (creating) SetString(kTxmStatus, String("Successfully created Tx files"));
      if (deleting) SetString(kTxmStatus, String("Successfully deleted Tx files"));
      break;
    case static_cast<Int32>(TxJobOutcome::Failed): {
      SetDefaultColor(kTxmStatus, COLOR_TEXT, kFailureColor);
      if (creating)
        SetString(kTxmStatus, String("Creating Tx files finished with errors. Check the console (Shift + F10) for more details."));
      if (deleting)
        SetString(kTxmStatus, String("Deleting Tx files finished with errors. Check the console (Shift + F10) for more details."));
      std::vector<std::string> names;
      // For creating, the names come from the file entries with status failed; for deleting, the
      // result brings its own list. The number in the message is the job's counter, not the length
      // of this list.
      if (creating && result->failed > 0) {
        for (const TxFileEntry& entry : result->files)
          if (entry.status == OX_MAKETX_FAILED) names.push_back(entry.source);
        MessageDialog(Format<1024>("Failed to generate %d Tx files.\nPlease check the console (Shift + F10) for more details.",
                                   result->failed));
      } else if (deleting) {
        names = result->failedFiles;
        MessageDialog(Format<1024>("Failed to delete %d Tx files", result->failed));
      }
      if (!names.empty()) {
        LogError("Failed to %s %d Tx files:", creating ? "generate" : "delete", result->failed);
        for (const std::string& name : names) LogInfo("  %s", name.c_str());
      }
      // Independent of the names above: the folders are reported even when no single file is
      // listed.
      if (!result->unwritableFolders.empty()) {
        LogWarning("Please make sure you have write permission in the following folders:");
        for (const std::string& folder : result->unwritableFolders) LogInfo("  %s", folder.c_str());
      }
      break;
    }
    case static_cast<Int32>(TxJobOutcome::Cancelled): ResetStatusText(); break;
    default: break;
  }
}

void OstrelTxManager::UpdateGadgets() {
  // Preset so that the mode is defined even if the gadget cannot be read.
  Int32 mode = kCollectEveryFile;
  GetInt32(kTxmMode, mode);
  const bool folderMode = mode == kCollectFolder;
  // The files of a folder belong to no scene element, so there is nothing to relink or to switch;
  // the folder gadgets appear instead.
  for (Int32 id : {kTxmSelectMissing, kTxmRelink, kTxmSwitchMenu}) HideElement(id, folderMode);
  HideElement(kTxmFolderGroup, !folderMode);
  Enable(kTxmSwitchAfterCreate, !folderMode);

  const bool running = runningJobId != 0;
  const bool creating = running && runningJobAction == static_cast<Int32>(TxJobAction::Create);
  const bool deleting = running && runningJobAction == static_cast<Int32>(TxJobAction::Delete);
  // Four situations: idle, creating, deleting, and a job with another action, which disables the
  // buttons without offering an abort. While creating, the abort button takes the place of the
  // create button and is disabled once aborting is set.
  const std::vector<GadgetState> states =
      !running ? std::vector<GadgetState>{{kTxmCreate, true, true},       {kTxmCreateMenu, true, true},
                                          {kTxmDelete, true, true},       {kTxmDeleteMenu, true, true},
                                          {kTxmAbortCreate, false, false}, {kTxmAbortDelete, false, false},
                                          {kTxmProgress, false, true}}
      : creating ? std::vector<GadgetState>{{kTxmCreate, false, true},     {kTxmCreateMenu, false, true},
                                            {kTxmAbortCreate, true, !aborting}, {kTxmDelete, true, false},
                                            {kTxmDeleteMenu, true, false}, {kTxmAbortDelete, false, false},
                                            {kTxmProgress, true, true}}
      : deleting ? std::vector<GadgetState>{{kTxmCreate, true, false},     {kTxmCreateMenu, true, false},
                                            {kTxmAbortCreate, false, false}, {kTxmDelete, false, true},
                                            {kTxmDeleteMenu, false, true}, {kTxmAbortDelete, true, !aborting},
                                            {kTxmProgress, true, true}}
                 : std::vector<GadgetState>{{kTxmCreate, true, false},     {kTxmCreateMenu, true, false},
                                            {kTxmDelete, true, false},     {kTxmDeleteMenu, true, false},
                                            {kTxmAbortCreate, false, false}, {kTxmAbortDelete, false, false},
                                            {kTxmProgress, false, true}};
  // Gadgets keep their last state, so each of the four tables has to name the same seven; one left
  // out would stay as the previous situation set it.
  for (const GadgetState& state : states) {
    HideElement(state.id, !state.shown);
    Enable(state.id, state.enabled);
  }
  // Covers the dialog's own button only. The window's close button still works during a job and
  // leads to the question in AskClose.
  Enable(kTxmClose, !running);
  Bool defaults = false;
  GetBool(kTxmDefaultSettings, defaults);
  // The options text is kept while default settings are on; it just cannot be edited.
  Enable(kTxmOptions, !defaults);
  HideElement(kTxmMissing, missingCount == 0);
  // Hiding and showing takes effect on the arrangement only when the group is laid out again, so
  // this has to stay last.
  LayoutChanged(kTxmOuterGroup);
}

// ---- the command ------------------------------------------------------------------------

Bool OstrelTxManagerCommand::Execute(BaseDocument*, GeDialog*) {
  const BaseContainer* settings = Settings();
  // The size is what DestroyWindow stored last; the defaults apply until the window has been
  // closed once.
  const Int32 width = settings ? settings->GetInt32(kSettingsWidth, kDefaultWidth) : kDefaultWidth;
  const Int32 height = settings ? settings->GetInt32(kSettingsHeight, kDefaultHeight) : kDefaultHeight;
  // An asynchronous dialog returns at once and stays open beside the host's windows, which is why
  // it is a member of the command and not a local.
  return dialog.Open(DLG_TYPE::ASYNC, kTxManagerId, -1, -1, width, height, 0);
}

Int32 OstrelTxManagerCommand::GetState(BaseDocument*, GeDialog*) { return CMD_ENABLED; }

// The id and the sub-id 0 have to be the same as in Open, or the host could not match a saved
// layout to this dialog.
Bool OstrelTxManagerCommand::RestoreLayout(void* secret) { return dialog.RestoreLayout(kTxManagerId, 0, secret); }

bool RegisterTxManagerCommand() {
  RegistrationIcons icons;
  // The command object is handed over to the host, and with it the one dialog it contains.
  // PLUGINFLAG_HIDEPLUGINMENU keeps the command out of the host's plug-in menu.
  RegisterCommandRow({kTxManagerId, PLUGINFLAG_HIDEPLUGINMENU, "tx.png"}, icons.Get("tx.png"),
                     HandToHost<OstrelTxManagerCommand>());
  return true;
}
