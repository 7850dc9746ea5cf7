// The texture manager's side of the tx jobs: starting create and delete jobs for the
// selected textures, following them (progress text and bar), and the .tx up-to-date check.
#include <cmath>
#include <cstdio>
#include <memory>

#include "plugin/dialog/StatusLine.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/textures/TxJobManager.h"
#include "plugin/textures/TxListViewFunctions.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// What the dialog's settings say about a create job: switching to .tx afterwards, and either
// the renderer's automatic options (with colour conversion, float sources as they are) or
// the user's option text on one line.
void SetupFromDialog(TxJob& job, const OstrelTxManager& dialog, BaseDocument* document) {
  Bool toTx = false, defaults = false;
  dialog.GetBool(kTxmSwitchAfterCreate, toTx);
  dialog.GetBool(kTxmDefaultSettings, defaults);
  job.Setup(document, TxJobAction::Create, toTx, defaults, defaults, nullptr, nullptr);
  job.autoTx = defaults;
  if (!defaults) {
    String text;
    dialog.GetString(kTxmOptions, text);
    // Windows line breaks go first, so one break becomes one space: "-a\r\n-b" turns into "-a -b".
    // Replacing the bare "\n" first would leave the "\r" behind in the options.
    const std::string options = ReplaceAll(ReplaceAll(StringToStdString(text), "\r\n", " "), "\n", " ");
    job.customOptions = StdStringToString(options);
  }
}

}  // namespace

// Appends clones rather than the rows' own textures, because CollectAssets empties the asset list
// on a reload while a job may still need its textures. Rows without an asset and assets that are
// not textures are passed over, so the result can be empty even with rows selected.
void OstrelTxManager::CollectSelectedTextures(std::vector<std::unique_ptr<OstrelTextureAsset>>& textures) const {
  for (TreeItem* item = root ? root->child : nullptr; item; item = item->next) {
    const auto* row = static_cast<TxTreeItem*>(item);
    if (row->selected && row->asset && row->asset->IsTexture())
      textures.emplace_back(static_cast<OstrelTextureAsset*>(row->asset)->CloneTexture());
  }
}

// The id, the action and the cleared abort flag are in place before the job is queued and the
// thread started, so they already describe this job when its first status comes in.
void OstrelTxManager::RunJob(const TxJob& job) {
  runningJobId = job.id;
  runningJobAction = job.action;
  aborting = false;
  TxJobManager::Get().AddJob(job);
  TxJobManager::Get().StartThread();
  UpdateGadgets();
}

void OstrelTxManager::StartCreateJob() {
  TxJob job;
  ResetStatusText();
  SetProgressBar(0.0);
  CollectSelectedTextures(job.assets);
  // With no texture selected the status line and bar have been reset, but no job is queued.
  if (job.assets.empty()) return;
  SetProgressText(static_cast<Int32>(TxJobAction::Create), 0, static_cast<Int32>(job.assets.size()), 0.0f);
  SetupFromDialog(job, *this, GetActiveDocument());
  RunJob(job);
}

void OstrelTxManager::StartDeleteJob() {
  TxJob job;
  ResetStatusText();
  SetProgressBar(0.0);
  CollectSelectedTextures(job.assets);
  SetProgressText(static_cast<Int32>(TxJobAction::Delete), 0, static_cast<Int32>(job.assets.size()), 0.0f);
  job.Setup(GetActiveDocument(), TxJobAction::Delete, false, false, false, nullptr, nullptr);
  RunJob(job);
}

// Uses the create job's own test without queueing the job: clones of the candidates are checked
// under the dialog's present settings, and only an OutOfDate verdict is copied back. Candidates
// are tiled textures with a colour space; the rest keep their status.
void OstrelTxManager::CheckTxUpToDate(BaseDocument* document) {
  std::vector<OstrelTextureAsset*> checked;
  TxJob job;
  for (const auto& asset : assets) {
    if (!asset->IsTexture()) continue;
    auto* texture = static_cast<OstrelTextureAsset*>(asset.get());
    if (texture->status != TxStatus::Tiled || texture->colorSpace.empty()) continue;
    checked.push_back(texture);
    job.assets.emplace_back(texture->CloneTexture());
  }
  if (checked.empty()) return;
  SetupFromDialog(job, *this, document);
  job.MarkOutdatedTextures();
  // Both vectors were filled in the same pass, so index i means the same texture in each.
  // MarkOutdatedTextures must keep the order and number of the job's assets for this to hold.
  for (std::size_t i = 0; i < checked.size(); ++i)
    if (job.assets[i]->status == TxStatus::OutOfDate) checked[i]->status = TxStatus::OutOfDate;
}

void OstrelTxManager::SetProgressText(Int32 action, Int32 done, Int32 total, Float32 fraction) {
  const char* format = action == static_cast<Int32>(TxJobAction::Create)   ? "Creating Tx files %d of %d [%d %%]%s"
                       : action == static_cast<Int32>(TxJobAction::Delete) ? "Deleting Tx files %d of %d [%d %%]%s"
                                                                            : nullptr;
  if (!format) return;
  const Int32 waiting = TxJobManager::Get().GetQueuedJobCount();
  char suffix[64] = "";
  if (waiting != 0) std::snprintf(suffix, sizeof suffix, " - (%d job%s waiting)", waiting, waiting == 1 ? "" : "s");
  // Adding 0.5 rounds to the nearest percent: 0.256 gives 26.1, cut to 26. With 3 of 12 done and
  // two jobs queued the text reads "Creating Tx files 3 of 12 [26 %] - (2 jobs waiting)".
  const int percent = static_cast<int>(fraction * 100.0f + 0.5f);
  char text[256];
  std::snprintf(text, sizeof text, format, done, total, percent, suffix);
  SetString(kTxmStatus, String(text));
}

void OstrelTxManager::SetProgressBar(Float64 value) {
  BaseContainer message(BFM_SETSTATUSBAR);
  message.SetBool(BFM_STATUSBAR_PROGRESSON, true);
  message.SetFloat(BFM_STATUSBAR_PROGRESS, value);
  message.SetVector(BFM_STATUSBAR_TINTCOLOR, HostInterfaceColor(*this, COLOR_PROGRESSBAR));
  SendMessage(kTxmProgress, message);
}

void OstrelTxManager::ResetStatusText() {
  SetDefaultColor(kTxmStatus, COLOR_TEXT, HostTextColor(*this));
  SetString(kTxmStatus, String());
}

// The type behind data follows from status, so the caller must pair the two correctly. The record
// is copied because the event is handled later, when the caller's own may be gone; other statuses
// post nothing.
void OstrelTxManager::OnTxJobStatus(TxJobStatus status, void* data, void*) {
  if (status == TxJobStatus::Progress) {
    // The receiver (CoreMessage) takes the copy over and deletes it.
    auto copy = std::make_unique<TxJobProgressInfo>(*static_cast<TxJobProgressInfo*>(data));
    SpecialEventAdd(kTxManagerId, kTxmProgressMessage, reinterpret_cast<UInt64>(copy.release()));
  } else if (status == TxJobStatus::Finished) {
    auto copy = std::make_unique<TxJobFinishInfo>(*static_cast<TxJobFinishInfo*>(data));
    SpecialEventAdd(kTxManagerId, kTxmFinishedMessage, reinterpret_cast<UInt64>(copy.release()));
  }
}
