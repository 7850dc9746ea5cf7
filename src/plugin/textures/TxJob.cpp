/*
 * Turns a list of textures into make-tx work or file deletions and gathers the outcome in one
 * shared result. Prepare resolves colour spaces and .tx names into records that run parallel to
 * the job's textures; option building, conversion and deletion then read those by index.
 * Conversion submits every source first, waits for the whole batch, and only then copies the
 * statuses back to the file entries. Each colour-manager universe must be destroyed before the
 * renderer session it was made in ends. Run returns when the work is over, so a caller may read
 * the result straight after it.
 */
#include "plugin/textures/TxJob.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "c4d_uuid.h"
#include "ox/make_tx.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileUtils.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Folds the 64-bit hash into 32 bits so that both halves count: 0x0000000100000003 gives 1 ^ 3 =
// 2.
Int32 NewJobId() {
  C4DUuid uuid;
  uuid.CreateId();
  const UInt64 hash = uuid.GetHashCode();
  return static_cast<Int32>(static_cast<UInt32>(hash ^ (hash >> 32)));
}

std::string PathOf(const Filename& file) { return StringToStdString(file.GetString()); }

// Replaces the last suffix instead of adding one, so sources that differ only in suffix get the
// same name; ConvertTextures has to sort out such clashes.
std::string WithTxSuffix(const std::string& path) {
  Filename file(StdStringToString(path));
  file.SetSuffix(String(kTxExtension));
  return PathOf(file);
}

bool Exists(const std::string& path) { return !path.empty() && GeFExist(Filename(StdStringToString(path))); }

// A text in double quotes for the make-tx option text: a quote or backslash in it is
// escaped, so a path or colour-space name is one argument whatever it holds.
std::string Quoted(const std::string& text) {
  // For example, the text a"b comes out as "a\"b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Removes a file when it is there; false when it is there and stays.
bool RemoveIfPresent(const std::string& path) {
  if (!Exists(path)) return true;
  return GeFKill(Filename(StdStringToString(path)), 4);
}

// The universe whose colour manager make-tx converts with: the configuration of the
// document's colour manager (read on the main thread when the job was prepared). Lives
// inside the run's renderer session.
class ColorManagerUniverse {
public:
  explicit ColorManagerUniverse(const std::string& config) : universe_(OxUniverse()) {
    // With an empty configuration the universe stays without a colour manager node of its own, but
    // Get still returns it.
    if (!universe_ || config.empty()) return;
    OtNode* manager = OxNode(universe_, EntryNames::kColorManagerOcio, "tx_color_manager", nullptr);
    if (!manager) return;
    OxNodeSetStr(manager, ParamNames::kConfig, config.c_str());
    OxNodeSetPtr(OxUniverseGetOptions(universe_), ParamNames::kColorManager, manager);
  }
  ~ColorManagerUniverse() {
    // Has to run while the renderer session is open, hence the explicit reset before each
    // EndRendererSession in the methods below.
    if (universe_) OxUniverseDestroy(universe_);
  }
  // The object owns its universe; a copy would destroy it a second time.
  ColorManagerUniverse(const ColorManagerUniverse&) = delete;
  ColorManagerUniverse& operator=(const ColorManagerUniverse&) = delete;
  const OtUniverse* Get() const { return universe_; }

private:
  OtUniverse* universe_;
};

RendererLogSettings JobLogSettings() {
  RendererLogSettings settings;
  settings.consoleCallback = true;
  settings.logMask = 1030;
  settings.maxWarnings = 5;
  return settings;
}

}  // namespace

// Leaves colorSpace alone, so each run writes it afterwards. The files and assets are emptied
// together because the file entries hold bare pointers to clones that assets owns.
void TxJobResult::Reset() {
  outcome = static_cast<Int32>(TxJobOutcome::Succeeded);
  succeeded = failed = 0;
  switchToTx = colorConverted = false;
  files.clear();
  assets.clear();
  unwritableFolders.clear();
  failedFiles.clear();
}

TxJob::TxJob() : id(NewJobId()), result(std::make_shared<TxJobResult>()) {}

// Delegates to the assignment, so a new field has to be added in one place only, but it must be
// added there or copies lose it.
TxJob::TxJob(const TxJob& other) { *this = other; }

TxJob& TxJob::operator=(const TxJob& other) {
  // Without this check, assigning a job to itself would clear the very textures it is about to
  // clone.
  if (this == &other) return *this;
  id = other.id;
  assets.clear();
  // Each job owns its clones, so a status that one copy marks on a texture does not show in the
  // other.
  for (const auto& asset : other.assets) assets.emplace_back(asset->CloneTexture());
  cancelRequested = other.cancelRequested.load();
  document = other.document;
  action = other.action;
  switchToTx = other.switchToTx;
  autoTx = other.autoTx;
  customOptions = other.customOptions;
  halfExr = other.halfExr;
  colorConvert = other.colorConvert;
  statusCallback = other.statusCallback;
  userData = other.userData;
  result = other.result;  // copies report into the same result
  finished = other.finished.load();
  prepared_ = other.prepared_;
  linearSpace_ = other.linearSpace_;
  colorConfig_ = other.colorConfig_;
  prepared_textures_ = other.prepared_textures_;
  return *this;
}

TxJob::~TxJob() = default;

// Clears autoTx, the custom options and any earlier cancel request, so set those after this call.
// The textures, the id and the result stay as they are. Dropping prepared_ makes the next Run read
// the document again.
void TxJob::Setup(BaseDocument* doc, TxJobAction jobAction, bool toTx, bool convert, bool half,
                  TxJobStatusCallback callback, void* data) {
  document = doc;
  action = static_cast<Int32>(jobAction);
  switchToTx = toTx;
  colorConvert = convert;
  halfExr = half;
  statusCallback = callback;
  userData = data;
  cancelRequested = false;
  autoTx = false;
  customOptions = String();
  prepared_ = false;
}

// Builds one record per texture, at the same index as in assets, and inside it one core .tx name
// per source file, at the same index as in sourceFiles. Adding, removing or reordering textures
// afterwards breaks that match until Prepare is called again. Without a colour manager the spaces
// stay empty.
void TxJob::Prepare() {
  OstrelColorManager* colorManager = GetDocumentColorManager(document);
  linearSpace_ = colorManager ? colorManager->GetLinearSpace() : std::string();
  colorConfig_ = colorManager ? colorManager->GetOcioConfigPath() : std::string();
  prepared_textures_.clear();
  for (const auto& asset : assets) {
    PreparedTexture texture;
    if (colorManager) texture.sourceSpace = colorManager->ResolveTextureColorSpace(asset->colorSpace, PathOf(asset->resolvedFile));
    texture.hasColorConversion = !asset->colorSpace.empty() && asset->colorSpace != kColorSpaceRaw;
    texture.assetTxFile = autoTx ? PathOf(GetCoreTxFilename(*asset, asset->file, colorManager)) : WithTxSuffix(PathOf(asset->file));
    for (const std::string& source : asset->sourceFiles)
      texture.coreTxFiles.push_back(PathOf(GetCoreTxFilename(*asset, Filename(StdStringToString(source)), colorManager)));
    prepared_textures_.push_back(std::move(texture));
  }
  prepared_ = true;
}

// Custom options first, then the colour conversion (with half-float EXR output for sources
// that are not float), then the output; each piece after a space. The core's automatic
// options convert with the colour manager of the run's universe, as its .tx name says.
std::string TxJob::BuildMakeTxOptions(std::size_t texture, const std::string& source, const std::string& output,
                                      const OtUniverse* universe) const {
  // Needs a finished Prepare: being const, this method cannot prepare the job itself.
  const PreparedTexture& prepared = prepared_textures_[texture];
  // Automatic options replace everything below: custom options, colour conversion and output path
  // are not used then.
  if (autoTx)
    return OxTextureAutoTxFlags(OtString(source), prepared.sourceSpace.empty() ? OtString() : OtString(prepared.sourceSpace),
                                universe)
        .str();
  std::string text = StringToStdString(customOptions);
  auto append = [&text](const std::string& piece) {
    if (!text.empty()) text += ' ';
    text += piece;
  };
  if (colorConvert) {
    // Starts as float, so a source whose format cannot be read is not forced to half.
    unsigned format = OX_TYPE_FLOAT;
    if (OxTextureGetFormat(source.c_str(), &format)) OxTextureInvalidate(source.c_str());
    if (halfExr && format != OX_TYPE_FLOAT) append("--format exr -d half --compression dwaa");
    // A texture with no colour space set, or a raw one, is taken as already linear: both names are
    // then the same. Otherwise, with custom options "-v", halfExr, an 8-bit source in "sRGB",
    // linear space "ACEScg" and output "/t/wood.tx", the text becomes: -v --format exr -d half
    // --compression dwaa --colorconvert "sRGB" "ACEScg" -o "/t/wood.tx"
    const std::string& from = prepared.hasColorConversion ? prepared.sourceSpace : linearSpace_;
    append("--colorconvert " + Quoted(from) + " " + Quoted(linearSpace_));
  }
  if (!output.empty()) append("-o " + Quoted(output));
  return text;
}

void TxJob::ReportProgress(UInt32 total, UInt32 done, Float32 fraction) {
  if (!statusCallback) return;
  TxJobProgressInfo info{id, action, total, done, fraction};
  statusCallback(TxJobStatus::Progress, &info, userData);
}

void TxJob::Finish() {
  // Set before the callback and also without one, so the callback already sees a finished job and
  // a thread polling the flag needs no callback.
  finished = true;
  if (!statusCallback) return;
  TxJobFinishInfo info{id, action, result};
  statusCallback(TxJobStatus::Finished, &info, userData);
}

void TxJob::Run() {
  // On a thread other than the main one the job must arrive prepared, or this call would read the
  // document from there.
  if (!prepared_) Prepare();
  BeginRendererSession(0, false, false, nullptr);
  const bool flushed = OxUniverseCacheFlush(nullptr, OX_CACHE_TEXTURES);
  EndRendererSession();
  if (!flushed) LogError("Failed to flush the texture cache");

  // A job cancelled before it began reports Finished without a Started, and its textures are not
  // touched.
  if (cancelRequested) {
    result->outcome = static_cast<Int32>(TxJobOutcome::Cancelled);
    Finish();
    return;
  }
  if (statusCallback) {
    TxJobStartInfo info{id, action, static_cast<Int32>(assets.size())};
    statusCallback(TxJobStatus::Started, &info, userData);
  }
  if (action == static_cast<Int32>(TxJobAction::Create)) {
    if (OtThread* thread = OxThreadCreate(&TxJob::ConvertThread, this, 2)) {
      // Waiting here keeps Run synchronous although the work is on another thread; if no thread
      // can be made, the same work runs on this one.
      OxThreadWait(thread);
      OxThreadClose(thread);
    } else {
      ConvertTextures();
    }
  } else if (action == static_cast<Int32>(TxJobAction::Delete)) {
    DeleteTxFiles();
  }
}

void TxJob::MarkOutdatedTextures() {
  if (!prepared_) Prepare();
  const RendererLogSettings settings = JobLogSettings();
  BeginRendererSession(0, false, false, &settings);
  auto colors = std::make_unique<ColorManagerUniverse>(colorConfig_);
  for (std::size_t i = 0; i < assets.size(); ++i) {
    OstrelTextureAsset& texture = *assets[i];
    // Sources and .tx files are matched by index, so only the length both lists share can be
    // checked.
    const std::size_t count = std::min(texture.sourceFiles.size(), texture.txFiles.size());
    for (std::size_t j = 0; j < count; ++j) {
      const std::string& source = texture.sourceFiles[j];
      const std::string& tx = texture.txFiles[j];
      // The options must be built by the same method as for a conversion, since the check takes
      // them into account along with the two paths.
      const std::string options = BuildMakeTxOptions(i, source, autoTx ? std::string() : tx, colors->Get());
      // One outdated file is enough to mark a texture of many tiles; a status set earlier is not
      // put back when nothing needs an update.
      if (OxTextureTxFileNeedsUpdate(source.c_str(), tx.c_str(), options.c_str())) texture.status = TxStatus::OutOfDate;
    }
  }
  colors.reset();
  EndRendererSession();
}

unsigned TxJob::ConvertThread(void* job) {
  static_cast<TxJob*>(job)->ConvertTextures();
  return 0;
}

void TxJob::ConvertTextures() {
  const RendererLogSettings settings = JobLogSettings();
  BeginRendererSession(0, false, false, &settings);
  auto colors = std::make_unique<ColorManagerUniverse>(colorConfig_);
  result->Reset();
  // These follow Reset, which would clear the flags again.
  result->switchToTx = switchToTx;
  result->colorConverted = colorConvert;
  result->colorSpace = linearSpace_;

  std::map<std::string, UInt32> pixels;  // per source, weighs the progress
  Float64 total = 0.0;
  // .tx file -> its source and its entry: one run per output.
  std::map<std::string, std::pair<std::string, std::size_t>> outputs;
  std::vector<std::size_t> submitted;  // entries handed to make-tx, in submission order
  // An entry of another texture of the same source: it takes the status of the entry that ran.
  std::vector<std::pair<std::size_t, std::size_t>> sharing;
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const OstrelTextureAsset& asset = *assets[i];
    if (asset.status == TxStatus::Missing || asset.status == TxStatus::TxOnly) continue;
    result->assets.emplace_back(asset.CloneTexture());
    // The pointer stays good while result->assets grows, because the vector moves its unique_ptrs
    // and not the clones they own.
    OstrelTextureAsset* clone = result->assets.back().get();
    const PreparedTexture& prepared = prepared_textures_[i];
    for (std::size_t j = 0; j < asset.sourceFiles.size(); ++j) {
      const std::string& source = asset.sourceFiles[j];
      // A source that is not on disk gets no file entry, so it counts neither as made nor as
      // failed.
      if (!Exists(source)) continue;
      const std::string& coreTx = prepared.coreTxFiles[j];
      std::string txFile = coreTx;
      if (!autoTx) {
        txFile = WithTxSuffix(source);
        // A file of the core's own name would stand beside the plain one and be preferred.
        if (coreTx != txFile) RemoveIfPresent(coreTx);
      }
      // The index stored is that of the entry pushed further down in this pass: with two entries
      // present, the new one will be number 2. An output already claimed keeps its first owner.
      const auto [at, added] = outputs.emplace(txFile, std::make_pair(source, result->files.size()));
      if (!added) {
        if (at->second.first == source) {
          // The same file of another texture: made once, and this texture is told of it too.
          sharing.emplace_back(result->files.size(), at->second.second);
          result->files.push_back({clone, 3, source, txFile, prepared.assetTxFile});
          continue;
        }
        // Two sources whose .tx names agree ("wood.png", "wood.jpg"): the first one is made.
        LogWarning("Tx file of another texture, not made from:\n  %s", source.c_str());
        // Such an entry is not submitted, yet it counts as failed, so a single clash makes a
        // completed run end as Failed.
        result->files.push_back({clone, OX_MAKETX_FAILED, source, txFile, prepared.assetTxFile});
        continue;
      }
      const std::string options = BuildMakeTxOptions(i, source, autoTx ? std::string() : txFile, colors->Get());
      OxMakeTx(source.c_str(), options.c_str(), colors->Get());
      unsigned width = 0, height = 0;
      OxTextureGetResolution(source.c_str(), &width, &height);
      total += Float64(width) * height;
      pixels[source] = width * height;
      // Must be recorded just before the push, and once per OxMakeTx call: the k-th status make-tx
      // returns is later written to the entry at submitted[k].
      submitted.push_back(result->files.size());
      result->files.push_back({clone, 3, source, txFile, prepared.assetTxFile});
    }
  }
  if (submitted.empty() && result->files.empty()) {
    // Nothing to convert counts as success, with both counters at zero and no progress report.
    result->outcome = static_cast<Int32>(TxJobOutcome::Succeeded);
    Finish();
    colors.reset();
    EndRendererSession();
    return;
  }

  const int* statuses = nullptr;
  const char* const* sources = nullptr;
  unsigned count = 0;
  while (!submitted.empty()) {
    const unsigned remaining = OxMakeTxWaitJob(statuses, sources, count);
    if (remaining == 0) break;
    // Looked at only after a wait returns, so a cancel takes effect at the next such return. The
    // statuses are not copied to the entries and the counters stay at zero.
    if (cancelRequested) {
      OxMakeTxAbort(statuses, sources, count);
      result->outcome = static_cast<Int32>(TxJobOutcome::Cancelled);
      Finish();
      colors.reset();
      EndRendererSession();
      return;
    }
    // Summed afresh after each wait, over everything no longer pending, failures included. With
    // sources of 1000x1000 and 3000x1000, finishing the first alone reports 1 of 2 done but a
    // fraction of 1/4 = 0.25. If no resolution could be read, the total is 0 and the fraction
    // stays 0.
    Float64 done = 0.0;
    for (unsigned k = 0; k < count; ++k) {
      if (statuses[k] == OX_MAKETX_PENDING) continue;
      const auto found = pixels.find(sources[k]);
      if (found != pixels.end()) done += found->second;
    }
    ReportProgress(count, count - remaining, total > 0.0 ? static_cast<Float32>(done / total) : 0.0f);
  }
  colors.reset();
  EndRendererSession();

  std::set<std::string> failedFolders;
  for (std::size_t k = 0; k < submitted.size() && k < count; ++k) result->files[submitted[k]].status = statuses[k];
  // Has to come after the line above, as it copies the status that line has just stored for the
  // entry that ran.
  for (const auto& [entry, ran] : sharing) result->files[entry].status = result->files[ran].status;
  for (const TxFileEntry& entry : result->files) {
    if (entry.status == OX_MAKETX_MADE || entry.status == OX_MAKETX_KEPT) {
      ++result->succeeded;
    } else if (entry.status == OX_MAKETX_FAILED) {
      ++result->failed;
      failedFolders.insert(GetFolderPath(entry.source));
    }
  }
  // Counts every entry, shared and clashing ones too, so this last total can be larger than the
  // one in the reports before it.
  const auto files = static_cast<UInt32>(result->files.size());
  ReportProgress(files, files, 1.0f);
  if (result->failed == 0) {
    result->outcome = static_cast<Int32>(TxJobOutcome::Succeeded);
  } else {
    // Folders are tested only after a failure, and the set makes sure each is tested once however
    // many of its files failed.
    for (const std::string& folder : failedFolders)
      if (!IsWritable(folder.c_str())) result->unwritableFolders.push_back(folder);
    result->outcome = static_cast<Int32>(TxJobOutcome::Failed);
  }
  Finish();
}

void TxJob::DeleteTxFiles() {
  // The counters here are per texture, not per file: a texture of ten tiles adds one.
  result->Reset();
  result->colorSpace = linearSpace_;
  const auto count = static_cast<UInt32>(assets.size());
  for (UInt32 i = 0; i < count; ++i) {
    if (cancelRequested) {
      result->outcome = static_cast<Int32>(TxJobOutcome::Cancelled);
      Finish();
      return;
    }
    // Having no .tx file to delete is a success as well, since the aim is that none remains.
    if (DeleteAssetTxFiles(i)) {
      ++result->succeeded;
      // Switched back on the main thread by the job's caller: a scene write from this thread races the host's edits.
      if (assets[i]->file.CheckSuffix(String(kTxExtension))) result->assets.emplace_back(assets[i]->CloneTexture());
    } else {
      ++result->failed;
      const std::string path = PathOf(assets[i]->file);
      result->failedFiles.push_back(path);
      const std::string folder = GetFolderPath(path);
      if (!IsWritable(folder.c_str())) result->unwritableFolders.push_back(folder);
    }
    // The division is reached only inside the loop, so an empty job cannot divide by zero; the
    // third of four textures reports 0.75.
    ReportProgress(count, i + 1, static_cast<Float32>(i + 1) / static_cast<Float32>(count));
  }
  result->outcome = static_cast<Int32>(result->failed >= 1 ? TxJobOutcome::Failed : TxJobOutcome::Succeeded);
  Finish();
}

// The core's name and the plain name of every source; the first that stays stops. A .tx
// whose source is gone has neither name and stays: it is the image's only copy.
bool TxJob::DeleteAssetTxFiles(std::size_t texture) {
  const OstrelTextureAsset& asset = *assets[texture];
  const PreparedTexture& prepared = prepared_textures_[texture];
  for (std::size_t j = 0; j < asset.sourceFiles.size(); ++j) {
    // Both names are tried because a .tx file may have been made under either, with automatic
    // options or without. Files removed before a failure stay removed.
    if (j < prepared.coreTxFiles.size() && !RemoveIfPresent(prepared.coreTxFiles[j])) return false;
    const std::string& source = asset.sourceFiles[j];
    if (!source.empty() && !RemoveIfPresent(WithTxSuffix(source))) return false;
  }
  return true;
}

void DeleteNodeTextureTxFiles(BaseDocument* document, const OstrelShaderNode& node, const OstrelShaderParam& fileParam,
                              const OstrelShaderParam& colorSpaceParam) {
  AssetScanState state;
  // Set before the texture's Setup, which is handed this scan state.
  state.colorManager = GetDocumentColorManager(document);
  auto texture = std::make_unique<OstrelTextureAsset>();
  texture->Setup(node.GetFilename(fileParam), &node, fileParam, colorSpaceParam, &state);
  TxJob job;
  job.Setup(document, TxJobAction::Delete, false, false, false, nullptr, nullptr);
  // Added after Setup but before Run, whose own Prepare then includes this texture.
  job.assets.push_back(std::move(texture));
  job.Run();
  // A delete run works on the calling thread, so the result is complete here and the scene may be
  // written. The list holds only a texture whose own file was a .tx file.
  for (const auto& deleted : job.result->assets) deleted->SwitchToSource();
}
