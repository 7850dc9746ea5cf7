// The texture manager (dialog 1034460): the files of the active document (or the image
// files of a folder) with their .tx state, owner and colour space; creating and deleting
// .tx files through the process-wide tx job queue, switching textures to their .tx files
// and back, making paths relative or absolute, relinking, find and replace of paths, and a
// preview of the focused texture. Its command (1034460) owns the process's one dialog.
//
// Threads: everything runs on the host's main thread. The queue reports through
// OnTxJobStatus on its own thread, which only copies the record and posts core message
// 1034460 (1016 progress, 1017 finished); the list reloads through 1084 so that the
// "Loading assets..." row is drawn first. The dialog never aborts a job on its own.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_treeview.h"
#include "plugin/dialog/AbstractDialog.h"
#include "plugin/textures/TextureCollection.h"
#include "plugin/textures/TxDocumentSnapshot.h"
#include "plugin/textures/TxJob.h"
#include "plugin/textures/TxPreviewImageArea.h"
#include "plugin/util/ids/PluginSharedIds.h"

struct TxTreeItem;

// Gadgets of the dialog resource 1034460.
enum : Int32 {
  kTxmOuterGroup = 1000,
  kTxmFolderGroup = 1002,
  kTxmMode = 1005,
  kTxmReload = 1006,
  kTxmSelectAll = 1007,
  kTxmSelectUntiled = 1008,
  kTxmList = 1009,
  kTxmTotal = 1010,
  kTxmMissing = 1011,
  kTxmFolder = 1012,
  kTxmSubfolders = 1013,
  kTxmCreate = 1014,
  kTxmAbortCreate = 1015,
  kTxmOptions = 1016,
  kTxmDelete = 1018,
  kTxmClose = 1023,
  kTxmAbortDelete = 1024,
  kTxmWeightsGroup = 1026,
  kTxmSwitchAfterCreate = 1027,
  kTxmFind = 1028,
  kTxmReplace = 1029,
  kTxmScope = 1030,
  kTxmApplyPaths = 1031,
  kTxmSelectMissing = 1033,
  kTxmRelink = 1034,
  kTxmFrames = 1038,
  kTxmDefaultSettings = 1039,
  kTxmTextureHelp = 1040,
  kTxmMakeTxHelp = 1041,
  kTxmSwitchMenu = 1042,
  kTxmStatus = 1043,
  kTxmProgress = 1044,
  kTxmPreview = 1045,
  kTxmSelectionMenu = 1047,
  kTxmCreateMenu = 1051,
  kTxmDeleteMenu = 1052,
};

// Codes of the dialog's core message 1034460.
enum : Int32 {
  kTxmProgressMessage = 1016,
  kTxmFinishedMessage = 1017,
  kTxmRefreshListMessage = 1024,
  kTxmSelectionMessage = 1025,
  kTxmReloadMessage = 1084,
};

// Flags of kTxmReloadMessage, carried in its value; a value of 0 keeps the selection and
// checks the .tx files.
inline constexpr UInt64 kTxmReloadKeepSelection = 1;
inline constexpr UInt64 kTxmReloadForceTxCheck = 2;
inline constexpr UInt64 kTxmReloadFlagsGiven = 0x100;

// What the find and replace of paths works on (kTxmScope).
enum : Int32 {
  kTxmScopeFullPath = 1,
  kTxmScopeDirectory = 2,
  kTxmScopeFileName = 3,
};

class OstrelTxManager : public AbstractDialog {
public:
  OstrelTxManager();
  ~OstrelTxManager() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  void DestroyWindow() override;

  void UpdateGadgets();

  // ---- the list (loading, selection filters, paths) ----
  // Shows the "Loading assets..." row and posts the load.
  void RequestReload(bool keepSelection, bool forceTxCheck);
  void ReloadAssets(bool keepSelection, bool forceTxCheck);
  bool HasDocumentChanged(BaseDocument* document) const;
  void RestoreOutOfDateMarks();
  void SelectUntiled();
  void SelectOutOfDate();
  void SelectUntiledAndOutOfDate();
  void SelectMissing();
  void SelectSameColorSpace(const std::string& colorSpace);
  void SelectAllRows(bool select);
  void CreateTxForAllTextures();
  void CreateTxForUntiled();
  void CreateTxForOutOfDate();
  void DeleteTxForAllTextures();
  void UpdatePreview();
  void UpdateNewPaths();
  void ApplyNewPaths();
  void RelinkTextures();
  void SwitchSelectedToTx(bool toTx);
  // The asset of each selected row, in row order.
  void CollectSelectedAssets(std::vector<OstrelAsset*>& selected) const;
  // Appends copies of the selected rows' assets (kept across a reload of the list).
  void KeepSelectedAssets(std::vector<std::unique_ptr<OstrelAsset>>& kept) const;
  // A copy of each selected row's texture, in row order.
  void CollectSelectedTextures(std::vector<std::unique_ptr<OstrelTextureAsset>>& textures) const;
  // Makes the selected assets' paths relative to the project or absolute, then reloads.
  void SetSelectedPathsRelative(bool relative);
  // Refills the asset list from the gadgets' mode, folder and frame list.
  void CollectAssets();

  // ---- jobs ----
  void StartCreateJob();
  void StartDeleteJob();
  // Queues the job on the job thread and shows it as the running one.
  void RunJob(const TxJob& job);
  void CheckTxUpToDate(BaseDocument* document);
  void SetProgressText(Int32 action, Int32 done, Int32 total, Float32 fraction);
  void SetProgressBar(Float64 value);
  void ResetStatusText();
  static void OnTxJobStatus(TxJobStatus status, void* data, void* owner);

  // ---- for the list view and the preview ----
  TxTreeItem* GetRoot() const { return root; }
  TreeViewCustomGui* GetList() const { return list; }
  const AssetList& GetAssets() const { return assets; }
  std::map<std::string, std::string>& GetFolderColorSpaces() { return folderColorSpaces; }
  TxPreviewImageArea& GetPreview() { return preview; }
  Int32 GetMissingCount() const { return missingCount; }

private:
  void RefreshList();
  void SetRoot();
  void HandleFinishedJob(const TxJobFinishInfo& info);
  void ShowSwitchMenu();
  void ShowSelectionMenu();
  void LoadSettings();
  std::string RowColorSpaceLabel(const OstrelTextureAsset& texture, OstrelColorManager* colorManager) const;
  template <class Rule>
  void SelectRows(Rule rule, bool clearFirst = true);

  AssetList assets;
  TxDocumentSnapshot snapshot;
  Int32 missingCount = 0;
  TreeViewCustomGui* list = nullptr;
  TxTreeItem* root = nullptr;
  Int32 runningJobId = 0;
  Int32 runningJobAction = static_cast<Int32>(TxJobAction::Create);
  bool aborting = false;
  BaseContainer weights;
  TxPreviewImageArea preview;
  std::map<std::string, std::string> folderColorSpaces;
  // Clones of the assets selected when a reload was asked for: the "Loading assets..." row
  // replaces the rows until the load runs.
  std::vector<std::unique_ptr<OstrelAsset>> keptSelection;
};

class OstrelTxManagerCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument* doc, GeDialog* parentManager) override;
  Bool RestoreLayout(void* secret) override;
  OstrelTxManager& GetDialog() { return dialog; }

private:
  OstrelTxManager dialog;
};

// Registers the texture manager command (once).
bool RegisterTxManagerCommand();
