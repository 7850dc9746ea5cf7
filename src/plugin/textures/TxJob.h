// A tx job: a set of textures, an action (make their .tx files, or delete them) and the
// make-tx option flags. Run drives the core's make-tx on a core thread (create) or deletes
// on the caller's thread, fills the result it shares with its copies, and reports Started,
// Progress and exactly one Finished to its status callback.
//
// Threads: set-up, copying and queueing happen on the host's main thread; everything a run
// needs of the document (colour spaces, the core's .tx names) is read there, when the job is
// prepared (`Prepare`, called by `Run` when it has not been and by the queue when it takes a
// copy), so a run on another thread never touches the document. cancelRequested and finished
// are atomic: another thread cancels and waits.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/make_tx.h"
#include "plugin/textures/OstrelTextureAsset.h"

struct OtUniverse;

class OstrelShaderNode;

enum class TxJobAction : Int32 { Create = 0, Delete = 1 };
enum class TxJobStatus : Int32 { Started = 0, Progress = 1, Finished = 2 };
enum class TxJobOutcome : Int32 { Succeeded = 0, Failed = 1, Cancelled = 2 };

// The records a status callback's data points at; they live for the call only.
struct TxJobStartInfo {
  Int32 jobId = 0;
  Int32 action = 0;
  Int32 assetCount = 0;
};
struct TxJobProgressInfo {
  Int32 jobId = 0;
  Int32 action = 0;
  UInt32 total = 0;
  UInt32 done = 0;
  Float32 fraction = 0.0f;
};
struct TxJobResult;
struct TxJobFinishInfo {
  Int32 jobId = 0;
  Int32 action = 0;
  std::shared_ptr<TxJobResult> result;
};
using TxJobStatusCallback = void (*)(TxJobStatus status, void* data, void* userData);

struct TxFileEntry {
  OstrelTextureAsset* asset = nullptr;  // the clone in the result's assets
  Int32 status = OX_MAKETX_KEPT;        // make-tx status (OX_MAKETX_*); OX_MAKETX_KEPT until the run ends
  std::string source;
  std::string txFile;
  std::string assetTxFile;  // the .tx name of the texture's own file (a tile pattern for tiles)
};

struct TxJobResult {
  Int32 outcome = static_cast<Int32>(TxJobOutcome::Succeeded);
  // Create runs: the textures processed. Delete runs: the textures whose file was a .tx file
  // now deleted, which go back to their sources (on the main thread, which may write them).
  std::vector<std::unique_ptr<OstrelTextureAsset>> assets;
  std::vector<TxFileEntry> files;                           // create runs: one per make-tx job
  Int32 succeeded = 0;  // files (create) or textures (delete)
  Int32 failed = 0;
  std::vector<std::string> unwritableFolders;
  std::vector<std::string> failedFiles;  // delete runs
  std::string colorSpace;                // the linear space of the run
  bool switchToTx = false;
  bool colorConverted = false;

  void Reset();
};

class TxJob {
public:
  TxJob();
  TxJob(const TxJob& other);
  TxJob& operator=(const TxJob& other);
  ~TxJob();

  void Setup(BaseDocument* document, TxJobAction action, bool switchToTx, bool colorConvert, bool halfExr,
             TxJobStatusCallback callback, void* userData);
  // Reads what the run needs of the document; main thread only. Again after a change of
  // the textures or flags.
  void Prepare();
  void Run();
  // Marks the textures whose .tx files the core would make anew with this job's options
  // (TxStatus::OutOfDate); on the caller's thread, cancellation not looked at.
  void MarkOutdatedTextures();
  void Cancel() { cancelRequested = true; }
  void Finish();

  // The make-tx option text for one source file of texture i (see the .cpp for its parts);
  // universe: the run's colour-manager universe, which the core's automatic options read.
  std::string BuildMakeTxOptions(std::size_t texture, const std::string& source, const std::string& output,
                                 const OtUniverse* universe = nullptr) const;

  Int32 id = 0;
  std::vector<std::unique_ptr<OstrelTextureAsset>> assets;
  std::atomic<bool> cancelRequested{false};
  BaseDocument* document = nullptr;
  Int32 action = static_cast<Int32>(TxJobAction::Create);
  bool switchToTx = false;
  bool autoTx = false;
  String customOptions;
  bool halfExr = false;
  bool colorConvert = false;
  TxJobStatusCallback statusCallback = nullptr;
  void* userData = nullptr;
  std::shared_ptr<TxJobResult> result;
  std::atomic<bool> finished{false};

private:
  // What Prepare read for one texture.
  struct PreparedTexture {
    std::string sourceSpace;               // the texture's resolved colour space
    bool hasColorConversion = false;       // its colour space is set and not "raw"
    std::string assetTxFile;               // .tx name of its own file
    std::vector<std::string> coreTxFiles;  // the core's .tx name of every source file
    std::vector<bool> floatSources;        // every source file holds float pixels
  };
  void ReportProgress(UInt32 total, UInt32 done, Float32 fraction);
  void ConvertTextures();
  void DeleteTxFiles();
  bool DeleteAssetTxFiles(std::size_t texture);
  static unsigned ConvertThread(void* job);

  bool prepared_ = false;
  std::string linearSpace_;
  std::string colorConfig_;  // the colour configuration of the document's colour manager
  std::vector<PreparedTexture> prepared_textures_;
};

// The reload action of an image node: deletes the .tx files of the node's one texture with
// a delete job run at once on the calling (main) thread, past the queue.
void DeleteNodeTextureTxFiles(BaseDocument* document, const OstrelShaderNode& node, const OstrelShaderParam& fileParam,
                              const OstrelShaderParam& colorSpaceParam);
