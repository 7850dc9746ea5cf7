// Tx jobs and their queue, with the real make-tx tool: conversion, failure, cancellation,
// deletion, the option text and the status callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/make_tx.h"
#include "ox_testing_maketx.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/textures/TxJobManager.h"
#include "support/ColorManagerFixture.h"
#include "support/TempFolderTree.h"
#include "TxFixtures.h"

namespace tx_job_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// What a status callback heard, copied out of the records.
struct Heard {
  TxJobStatus status;
  TxJobProgressInfo progress;  // Progress
  TxJobStartInfo start;        // Started
  std::shared_ptr<TxJobResult> result;  // Finished
};

class Listener {
public:
  static void Callback(TxJobStatus status, void* data, void* self) { static_cast<Listener*>(self)->Hear(status, data); }

  void Hear(TxJobStatus status, void* data) {
    Heard heard{status, {}, {}, nullptr};
    if (status == TxJobStatus::Started) heard.start = *static_cast<TxJobStartInfo*>(data);
    if (status == TxJobStatus::Progress) heard.progress = *static_cast<TxJobProgressInfo*>(data);
    if (status == TxJobStatus::Finished) heard.result = static_cast<TxJobFinishInfo*>(data)->result;
    const std::lock_guard lock(mutex_);
    events_.push_back(heard);
    changed_.notify_all();
  }
  // Waits (at most a minute) for the Finished report; its result, or null.
  std::shared_ptr<TxJobResult> WaitFinished() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::minutes(1), [&] { return Count(TxJobStatus::Finished) > 0; });
    for (const Heard& h : events_)
      if (h.status == TxJobStatus::Finished) return h.result;
    return nullptr;
  }
  std::vector<Heard> Events() {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  int CountOf(TxJobStatus status) {
    const std::lock_guard lock(mutex_);
    return Count(status);
  }

private:
  int Count(TxJobStatus status) const {
    int n = 0;
    for (const Heard& h : events_) n += h.status == status;
    return n;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Heard> events_;
};

class TxJobTest : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    OxTestingClearMakeTxRuns();
  }
  void TearDown() override {
    OxTestingHoldMakeTx(false);
    // Joins the queue's thread too: a job's last status may still be on its way to the
    // registered callbacks after the job is marked finished.
    TxJobManager::Get().Shutdown();
    OxTestingSetMakeTxWorkers(0);
    OxTestingClearMakeTxRuns();
    ColorManagerTest::TearDown();
  }

  std::string Png(const std::string& name, float value = 0.5f) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(txfixtures::WriteImage(path, 8, 8, 3, OIIO::TypeDesc::UINT8, [value](int, int, int) { return value; }));
    return path;
  }
  std::unique_ptr<OstrelTextureAsset> Texture(const std::string& path, const std::string& colorSpace = "raw") {
    auto asset = std::make_unique<OstrelTextureAsset>();
    asset->colorSpace = colorSpace;
    AssetScanState state;
    asset->Resolve(Filename(String(path)), &state);
    return asset;
  }
  TxJob Job(TxJobAction action, const std::vector<std::string>& paths, Listener* listener) {
    TxJob job;
    for (const std::string& path : paths) job.assets.push_back(Texture(path));
    job.Setup(doc, action, false, false, false, listener ? &Listener::Callback : nullptr, listener);
    job.customOptions = String("-u --oiio");
    return job;
  }
  static std::shared_ptr<TxJobResult> Queue(const TxJob& job, Listener& listener) {
    TxJobManager::Get().AddJob(job);
    TxJobManager::Get().StartThread();
    return listener.WaitFinished();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder.Path(name)); }

  TempFolderTree folder;
};

TEST_F(TxJobTest, OptionTextIsExact) {
  const std::string png = Png("wood.png");
  const std::string exr = folder.Path("light.exr");
  ASSERT_TRUE(txfixtures::WriteImage(exr, 2, 2, 3, OIIO::TypeDesc::FLOAT, [](int, int, int) { return 2.0f; }));
  const std::string linear = GetDocumentColorManager(doc)->GetLinearSpace();
  ASSERT_FALSE(linear.empty());
  struct Case {
    const char* name;
    std::string source, colorSpace, custom;
    bool convert, half;
    std::string output, expected;
  };
  const Case cases[] = {
      {"custom options and output", png, "raw", "-u --oiio", false, false, "/t/wood.tx", "-u --oiio -o \"/t/wood.tx\""},
      {"no output", png, "raw", "-u", false, false, "", "-u"},
      {"half EXR for an 8-bit source", png, "raw", "", true, true, "/t/wood.tx",
       "--format exr -d half --compression dwaa --colorconvert \"" + linear + "\" \"" + linear + "\" -o \"/t/wood.tx\""},
      {"a float source stays float", exr, "raw", "", true, true, "", "--colorconvert \"" + linear + "\" \"" + linear + "\""},
      // Quotes and backslashes in names are escaped: they cannot end the quoted argument.
      {"quotes in names", png, "my \"space\\", "-u", true, false, "/t/a\"b.tx",
       "-u --colorconvert \"my \\\"space\\\\\" \"" + linear + "\" -o \"/t/a\\\"b.tx\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TxJob job;
    job.assets.push_back(Texture(c.source, c.colorSpace));
    job.Setup(doc, TxJobAction::Create, false, c.convert, c.half, nullptr, nullptr);
    job.customOptions = String(c.custom);
    job.Prepare();
    EXPECT_EQ(job.BuildMakeTxOptions(0, c.source, c.output), c.expected);
  }
}

TEST_F(TxJobTest, ACreateJobConvertsEveryTextureOnTheQueue) {
  Listener listener;
  const TxJob job = Job(TxJobAction::Create, {Png("a.png"), Png("b.png"), Png("c.png")}, &listener);
  const auto result = Queue(job, listener);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->outcome, static_cast<Int32>(TxJobOutcome::Succeeded));
  EXPECT_EQ(result->succeeded, 3);
  EXPECT_EQ(result->failed, 0);
  ASSERT_EQ(result->files.size(), 3u);
  for (const TxFileEntry& entry : result->files) {
    EXPECT_EQ(entry.status, OX_MAKETX_MADE);
    EXPECT_TRUE(std::filesystem::exists(entry.txFile)) << entry.txFile;
    EXPECT_EQ(entry.txFile, entry.assetTxFile);
  }
  EXPECT_EQ(result->assets.size(), 3u);

  const std::vector<Heard> events = listener.Events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().status, TxJobStatus::Started);
  EXPECT_EQ(events.front().start.assetCount, 3);
  EXPECT_EQ(events.front().start.jobId, job.id);
  const Heard& last = events[events.size() - 2];
  ASSERT_EQ(last.status, TxJobStatus::Progress);
  EXPECT_EQ(last.progress.done, 3u);
  EXPECT_EQ(last.progress.total, 3u);
  EXPECT_FLOAT_EQ(last.progress.fraction, 1.0f);
  float previous = 0.0f;
  for (const Heard& h : events)
    if (h.status == TxJobStatus::Progress) {
      EXPECT_GE(h.progress.fraction, previous);
      previous = h.progress.fraction;
    }
  EXPECT_EQ(listener.CountOf(TxJobStatus::Finished), 1);

  // Now each texture is tiled.
  EXPECT_EQ(Texture(folder.Path("b.png"))->status, TxStatus::Tiled);
}

TEST_F(TxJobTest, ABrokenSourceFailsItsFileOnly) {
  Listener first, second;
  folder.AddFile("broken.png", "not a png");
  const auto result = Queue(Job(TxJobAction::Create, {Png("a.png"), folder.Path("broken.png"), Png("c.png")}, &first), first);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->outcome, static_cast<Int32>(TxJobOutcome::Failed));
  EXPECT_EQ(result->succeeded, 2);
  EXPECT_EQ(result->failed, 1);
  ASSERT_EQ(result->files.size(), 3u);
  EXPECT_EQ(result->files[1].status, OX_MAKETX_FAILED);
  EXPECT_TRUE(result->unwritableFolders.empty());  // the folder is writable
  // The queue goes on.
  const auto next = Queue(Job(TxJobAction::Create, {Png("d.png")}, &second), second);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->outcome, static_cast<Int32>(TxJobOutcome::Succeeded));
}

TEST_F(TxJobTest, NothingToConvertFinishesAtOnce) {
  Listener listener;
  const auto result = Queue(Job(TxJobAction::Create, {folder.Path("gone.png"), ""}, &listener), listener);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->outcome, static_cast<Int32>(TxJobOutcome::Succeeded));
  EXPECT_TRUE(result->files.empty());
  EXPECT_EQ(listener.CountOf(TxJobStatus::Started), 1);
  EXPECT_EQ(listener.CountOf(TxJobStatus::Progress), 0);
  EXPECT_TRUE(OxTestingMakeTxRuns().empty());
}

// Two textures of one source make one file, and each texture has its entry (the texture
// manager points both at it); two sources of one .tx name make it once, the second is refused.
TEST_F(TxJobTest, OneRunPerTxFile) {
  Listener listener;
  const std::string png = Png("wood.png", 0.2f);
  const std::string bmp = folder.Path("wood.bmp");
  ASSERT_TRUE(txfixtures::WriteImage(bmp, 8, 8, 3, OIIO::TypeDesc::UINT8, [](int, int, int) { return 0.9f; }));
  const auto result = Queue(Job(TxJobAction::Create, {png, png, bmp}, &listener), listener);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(OxTestingMakeTxRuns().size(), 1u);
  ASSERT_EQ(result->files.size(), 3u);
  EXPECT_EQ(result->files[0].status, OX_MAKETX_MADE);
  EXPECT_EQ(result->files[1].source, png);
  EXPECT_EQ(result->files[1].status, OX_MAKETX_MADE);
  EXPECT_NE(result->files[1].asset, result->files[0].asset);
  EXPECT_EQ(result->files[2].source, bmp);
  EXPECT_EQ(result->files[2].status, OX_MAKETX_FAILED);
  EXPECT_EQ(result->outcome, static_cast<Int32>(TxJobOutcome::Failed));
}

// The tool converts colours with the configuration of the document's colour manager, not
// with the core's own.
TEST_F(TxJobTest, ConversionsUseTheDocumentsColourConfiguration) {
  const std::string config = kSupportConfigs + "families.ocio";
  SetKind(EntryIds::kColorManagerOcio);
  settings->SetFilename(kOcioConfigId, Filename(config.c_str()));
  GetDocumentColorManager(doc)->Invalidate();
  Listener listener;
  TxJob job = Job(TxJobAction::Create, {Png("wood.png")}, &listener);
  job.colorConvert = true;
  ASSERT_NE(Queue(job, listener), nullptr);
  const std::vector<OxTestingMakeTxRun> runs = OxTestingMakeTxRuns();
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string>& arguments = runs[0].arguments;
  const auto at = std::find(arguments.begin(), arguments.end(), "--colorconfig");
  ASSERT_TRUE(at != arguments.end() && at + 1 != arguments.end());
  EXPECT_EQ(*(at + 1), config);
}

// A running job held in the tool, two waiting: all cancelled, each told once, no tool run,
// no file left; the queue takes later jobs.
TEST_F(TxJobTest, CancelAllStopsTheRunningJobAndDropsTheWaitingOnes) {
  OxTestingHoldMakeTx(true);
  Listener a, b, c, d;
  TxJobManager& manager = TxJobManager::Get();
  manager.AddJob(Job(TxJobAction::Create, {Png("a.png")}, &a));
  manager.AddJob(Job(TxJobAction::Create, {Png("b.png")}, &b));
  manager.AddJob(Job(TxJobAction::Create, {Png("c.png")}, &c));
  manager.StartThread();
  ASSERT_TRUE(OxTestingWaitHeldMakeTxRuns(1));
  ASSERT_EQ(OxTestingHeldMakeTxRuns(), 1u);
  EXPECT_EQ(manager.GetQueuedJobCount(), 2);

  manager.CancelAll(true);
  for (Listener* waiting : {&b, &c}) {
    EXPECT_EQ(waiting->CountOf(TxJobStatus::Finished), 1);
    EXPECT_EQ(waiting->CountOf(TxJobStatus::Started), 0);
    EXPECT_EQ(waiting->WaitFinished()->outcome, static_cast<Int32>(TxJobOutcome::Cancelled));
  }
  const auto result = a.WaitFinished();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->outcome, static_cast<Int32>(TxJobOutcome::Cancelled));
  EXPECT_EQ(a.CountOf(TxJobStatus::Finished), 1);
  for (const Heard& h : a.Events()) EXPECT_FALSE(h.status == TxJobStatus::Progress && h.progress.fraction == 1.0f);
  EXPECT_TRUE(OxTestingMakeTxRuns().empty());
  EXPECT_EQ(manager.GetQueuedJobCount(), 0);
  OxTestingHoldMakeTx(false);
  for (const char* tx : {"a.tx", "b.tx", "c.tx"}) EXPECT_FALSE(Exists(tx)) << tx;

  const auto later = Queue(Job(TxJobAction::Create, {Png("d.png")}, &d), d);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->outcome, static_cast<Int32>(TxJobOutcome::Succeeded));
}

TEST_F(TxJobTest, RegisteredCallbacksHearEveryJob) {
  TxJobManager& manager = TxJobManager::Get();
  Listener earlier;  // a finished job leaves its last progress behind
  // The job's own listener hears Finished before the registered ones: the earlier job is over
  // for the manager once a registered witness heard it too.
  Listener witness;
  manager.AddStatusCallback(&witness, &Listener::Callback);
  ASSERT_NE(Queue(Job(TxJobAction::Create, {Png("earlier.png")}, &earlier), earlier), nullptr);
  ASSERT_NE(witness.WaitFinished(), nullptr);
  manager.RemoveStatusCallback(&witness);
  Listener owner, replaced, late;
  manager.AddStatusCallback(&replaced, &Listener::Callback);
  manager.AddStatusCallback(&replaced, nullptr);  // the second registration replaces the first
  manager.AddStatusCallback(&owner, &Listener::Callback);
  manager.RemoveStatusCallback(&late);  // never registered: nothing happens

  OxTestingHoldMakeTx(true);
  Listener own;
  manager.AddJob(Job(TxJobAction::Create, {Png("a.png")}, &own));
  manager.StartThread();
  ASSERT_TRUE(OxTestingWaitHeldMakeTxRuns(1));
  // A late registration hears that a job runs, and no progress before the job reported any
  // (not the earlier job's).
  manager.AddStatusCallback(&late, &Listener::Callback);
  EXPECT_EQ(late.CountOf(TxJobStatus::Started), 1);
  EXPECT_EQ(late.CountOf(TxJobStatus::Progress), 0);
  OxTestingHoldMakeTx(false);
  ASSERT_NE(own.WaitFinished(), nullptr);
  ASSERT_NE(owner.WaitFinished(), nullptr);
  ASSERT_NE(late.WaitFinished(), nullptr);
  EXPECT_EQ(owner.CountOf(TxJobStatus::Started), 1);
  EXPECT_EQ(owner.CountOf(TxJobStatus::Finished), 1);
  EXPECT_TRUE(replaced.Events().empty());
  manager.RemoveStatusCallback(&owner);
  manager.RemoveStatusCallback(&late);
  manager.RemoveStatusCallback(&replaced);

  // With no job running, a registration hears nothing.
  Listener idle;
  manager.AddStatusCallback(&idle, &Listener::Callback);
  EXPECT_TRUE(idle.Events().empty());
  manager.RemoveStatusCallback(&idle);
}

// Deleting removes the plain name of every source; a .tx named in the scene whose source is
// gone stays, as the image's only copy.
TEST_F(TxJobTest, ADeleteJobRemovesTheTxFiles) {
  const std::string png = Png("wood.png");
  folder.AddFile("wood.tx");
  const std::string named = folder.AddFile("elsewhere/stone.tx");
  Listener listener;
  TxJob job = Job(TxJobAction::Delete, {png, named}, &listener);
  job.Run();  // as the image nodes' reload runs it: directly, on this thread
  const auto result = listener.WaitFinished();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->outcome, static_cast<Int32>(TxJobOutcome::Succeeded));
  EXPECT_EQ(result->succeeded, 2);
  EXPECT_FALSE(Exists("wood.tx"));
  EXPECT_TRUE(std::filesystem::exists(named));
  const std::vector<Heard> events = listener.Events();
  ASSERT_EQ(events.size(), 4u);  // Started, two Progress, Finished
  EXPECT_EQ(events[2].progress.done, 2u);
  EXPECT_FLOAT_EQ(events[2].progress.fraction, 1.0f);

  Listener empty;
  TxJob none = Job(TxJobAction::Delete, {}, &empty);
  none.Run();
  ASSERT_NE(empty.WaitFinished(), nullptr);
  EXPECT_EQ(empty.Events().front().start.assetCount, 0);
  EXPECT_EQ(empty.WaitFinished()->outcome, static_cast<Int32>(TxJobOutcome::Succeeded));
}

}  // namespace

}  // namespace tx_job_test
