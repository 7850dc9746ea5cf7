/*
 * Lets several runs share one preferences file by a lock between processes and a three-way merge.
 * The merge starts from the disk's state and lays this run's changes over it, entry by entry
 * within each page. It takes no lock itself, so the caller holds a PreferencesLock from reading
 * the disk until the result is written.
 */
#include "preferences_merge_internal.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host_prefs {

PreferencesLock::PreferencesLock(const std::string& path) {
  descriptor_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor_ < 0) return;
  while (::flock(descriptor_, LOCK_EX) != 0) {
    // A signal can interrupt the wait, which then starts again; other errors give up and leave
    // Locked() false.
    if (errno == EINTR) continue;
    ::close(descriptor_);
    descriptor_ = -1;
    return;
  }
}

// The lock file itself stays: if it were deleted, a run waiting on the old file and one creating a
// new file could both hold a lock.
PreferencesLock::~PreferencesLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing releases the lock
}

namespace {

const GeData* EntryOf(const BaseContainer& pages, Int32 page, Int32 entry) {
  const BaseContainer* container = pages.GetContainerInstance(page);
  return container ? container->GetDataPointer(entry) : nullptr;
}

}  // namespace

BaseContainer MergedPreferences(const BaseContainer& read, const BaseContainer& current, const BaseContainer& onDisk) {
  BaseContainer merged = onDisk;
  for (Int i = 0; i < current.GetCount(); ++i) {
    const Int32 page = current.GetIndexId(i);
    const GeData* value = current.GetIndexData(i);
    if (!value || value->GetType() != DA_CONTAINER || !value->GetContainer()) continue;
    const BaseContainer& ours = *value->GetContainer();
    BaseContainer result = onDisk.GetContainerInstance(page) ? *onDisk.GetContainerInstance(page) : BaseContainer(page);
    for (Int k = 0; k < ours.GetCount(); ++k) {
      const Int32 entry = ours.GetIndexId(k);
      const GeData* mine = ours.GetIndexData(k);
      if (!mine) continue;
      const GeData* before = EntryOf(read, page, entry);
      const GeData* theirs = EntryOf(onDisk, page, entry);
      // With 1 read, 2 here and 3 on disk, 2 is written; with 1 still here, the disk's 3 stays.
      const bool changedHere = before ? !(*before == *mine) : !theirs;
      if (changedHere || !theirs) result.SetData(entry, *mine);
    }
    merged.SetContainer(page, result);
  }
  return merged;
}

}  // namespace host_prefs
