/*
 * Keeps one shared resolver in step with the document last requested. Get locks the instance,
 * UpdateLocked compares the document, change count and frame with the cached ones, and a
 * difference leads to Init and a new snapshot. Callers work on the snapshot after the lock is
 * released.
 */
#include "plugin/util/files/ActivePathResolver.h"

namespace
{
// The document's change counter over every kind of change.
std::uint32_t ChangeCount(const BaseDocument* document)
{
  return document != nullptr ? document->GetDirty(DIRTYFLAGS_ALL) : 0;
}
} // namespace

ActivePathResolver::ActivePathResolver() : snapshot_(std::make_shared<const PathResolver>()) {}

void ActivePathResolver::SetDocument(BaseDocument* document)
{
  PathResolver::SetDocument(document);
  cachedChangeCount_ = ChangeCount(document);
  cachedFrame_ = DocumentFrame(document);
}

bool ActivePathResolver::IsCurrent(BaseDocument* document) const
{
  if (document != GetDocument())
    return false;
  if (document == nullptr)
    return cachedChangeCount_ == 0 && cachedFrame_ == 0;
  return ChangeCount(document) == cachedChangeCount_ && DocumentFrame(document) == cachedFrame_;
}

// Separate from Update because Get already holds mutex_, and a std::mutex must not be locked twice
// by one thread.
void ActivePathResolver::UpdateLocked(BaseDocument* document)
{
  if (IsCurrent(document))
    return;
  Init(document, GeGetVersionType() == VERSIONTYPE_NET_CLIENT);
  // Copies the PathResolver part only, without mutex and cache. Holders of the previous snapshot
  // keep it alive through their shared_ptr.
  snapshot_ = std::make_shared<const PathResolver>(static_cast<const PathResolver&>(*this));
}

void ActivePathResolver::Update(BaseDocument* document)
{
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateLocked(document);
}

ActivePathResolver& ActivePathResolver::Instance()
{
  static ActivePathResolver instance;
  return instance;
}

std::shared_ptr<const PathResolver> ActivePathResolver::Get(BaseDocument* document)
{
  ActivePathResolver& instance = Instance();
  std::lock_guard<std::mutex> lock(instance.mutex_);
  instance.UpdateLocked(document);
  return instance.snapshot_;
}
