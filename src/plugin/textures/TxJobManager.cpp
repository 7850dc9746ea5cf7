#include "plugin/textures/TxJobManager.h"

void TxGeneratorThread::Main() {
  for (;;) {
    TxJob* job = nullptr;
    {
      const std::lock_guard lock(manager_.mutex_);
      if (!manager_.TakeNextJob()) return;
      job = manager_.current_.get();
    }
    job->Run();
    const std::lock_guard lock(manager_.mutex_);
    manager_.current_.reset();
    manager_.savedCallback_ = nullptr;
    manager_.savedUserData_ = nullptr;
  }
}

TxJobManager& TxJobManager::Get() {
  static TxJobManager manager;
  return manager;
}

TxJobManager::TxJobManager() : thread_(*this) {}

TxJobManager::~TxJobManager() {
  // Jobs still waiting are dropped unrun and unreported; a running one is stopped first.
  {
    const std::lock_guard lock(mutex_);
    queue_.clear();
    if (current_) current_->Cancel();
  }
  thread_.Wait();
}

bool TxJobManager::TakeNextJob() {
  current_.reset();
  savedCallback_ = nullptr;
  savedUserData_ = nullptr;
  currentReportedProgress_ = false;
  if (queue_.empty()) {
    threadRunning_ = false;
    return false;
  }
  current_ = std::move(queue_.front());
  queue_.erase(queue_.begin());
  savedCallback_ = current_->statusCallback;
  savedUserData_ = current_->userData;
  current_->statusCallback = &TxJobManager::OnJobStatus;
  current_->userData = this;
  return true;
}

void TxJobManager::AddJob(const TxJob& job) {
  auto copy = std::make_unique<TxJob>(job);
  copy->Prepare();  // the document is read here, on the main thread
  const std::lock_guard lock(mutex_);
  queue_.push_back(std::move(copy));
}

void TxJobManager::StartThread() {
  const std::lock_guard lock(mutex_);
  if (threadRunning_) return;
  // A thread that found the queue empty has let go of the mutex for good: it only returns.
  thread_.Wait();
  threadRunning_ = thread_.Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
}

void TxJobManager::CancelAll(bool wait) {
  Int32 runningId = 0;
  bool running = false;
  {
    const std::lock_guard lock(mutex_);
    if (current_) {
      current_->Cancel();
      runningId = current_->id;
      running = true;
    }
    for (auto& job : queue_) {
      job->Cancel();
      job->result->outcome = static_cast<Int32>(TxJobOutcome::Cancelled);
      job->Finish();  // reaches the job's own callback only
    }
    queue_.clear();
  }
  if (!running || !wait) return;
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (!current_ || current_->id != runningId || current_->finished) return;
    }
    GeSleep(100);
  }
}

void TxJobManager::Shutdown() {
  CancelAll(true);
  thread_.Wait();
  const std::lock_guard lock(mutex_);
  threadRunning_ = false;
}

void TxJobManager::AddStatusCallback(void* owner, TxJobStatusCallback callback) {
  const std::lock_guard lock(mutex_);
  callbacks_[owner] = callback;
  if (!callback || !current_ || current_->finished) return;
  TxJobStartInfo start{current_->id, current_->action, static_cast<Int32>(current_->assets.size())};
  callback(TxJobStatus::Started, &start, owner);
  // The last progress may be a finished job's (its last report of all): an owner opening while
  // the next job has reported nothing yet would show that job's figures as the running one's.
  if (currentReportedProgress_) {
    TxJobProgressInfo progress = lastProgress_;
    callback(TxJobStatus::Progress, &progress, owner);
  }
}

void TxJobManager::RemoveStatusCallback(void* owner) {
  const std::lock_guard lock(mutex_);
  callbacks_.erase(owner);
}

Int32 TxJobManager::GetQueuedJobCount() {
  const std::lock_guard lock(mutex_);
  return static_cast<Int32>(queue_.size());
}

void TxJobManager::OnJobStatus(TxJobStatus status, void* data, void* manager) {
  auto& self = *static_cast<TxJobManager*>(manager);
  if (status != TxJobStatus::Started && status != TxJobStatus::Progress && status != TxJobStatus::Finished) return;
  TxJobStatusCallback saved = nullptr;
  void* savedData = nullptr;
  {
    const std::lock_guard lock(self.mutex_);
    if (status == TxJobStatus::Progress) {
      self.lastProgress_ = *static_cast<TxJobProgressInfo*>(data);
      self.currentReportedProgress_ = true;
    }
    saved = self.savedCallback_;
    savedData = self.savedUserData_;
  }
  if (saved) saved(status, data, savedData);
  self.Notify(status, data);
}

void TxJobManager::Notify(TxJobStatus status, void* data) {
  const std::lock_guard lock(mutex_);
  for (const auto& [owner, callback] : callbacks_)
    if (callback) callback(status, data, owner);
}
