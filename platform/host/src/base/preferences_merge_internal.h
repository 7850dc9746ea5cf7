// Two runs of the host at once each keep the preferences they changed: a run writes its
// preferences file under a lock file beside it, over what the file holds by then, and puts
// back only the entries it changed since it read the file.
#pragma once
#include <string>

#include "c4d_basecontainer.h"

namespace host_prefs {

// Holds the lock file beside a preferences file (`path` + ".lock") while it lives; another
// run's holder waits. Locked() is false when the lock file cannot be made (the write then goes
// on without it).
class PreferencesLock {
 public:
  explicit PreferencesLock(const std::string& path);
  ~PreferencesLock();
  PreferencesLock(const PreferencesLock&) = delete;
  PreferencesLock& operator=(const PreferencesLock&) = delete;
  bool Locked() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// The pages' containers to write: those on disk, with each entry this run changed from what it
// read (`read`) taken from this run (`current`). An entry the run did not read is the disk's
// when the disk has it (another run wrote it meanwhile), else this run's.
BaseContainer MergedPreferences(const BaseContainer& read, const BaseContainer& current, const BaseContainer& onDisk);

}  // namespace host_prefs
