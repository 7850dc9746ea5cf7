// The host's folders pointed at a fresh temporary tree, so that what a test writes there stays
// in its own folder and no other test program running beside it sees or removes it.
#pragma once
#include <filesystem>
#include <string>

#include "c4d.h"
#include "host_testing_app.h"
#include "maxon/assets.h"
#include "support/TempFolderTree.h"

namespace testsupport {

// Points the host's folders at a fresh folder tree for the object's life.
class ScopedHostRoot {
public:
  ScopedHostRoot() : previous_(std::filesystem::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string()) {
    hosttest::SetHostFolderRoot(tree_.Root());
  }
  ~ScopedHostRoot() { hosttest::SetHostFolderRoot(previous_); }
  ScopedHostRoot(const ScopedHostRoot&) = delete;
  ScopedHostRoot& operator=(const ScopedHostRoot&) = delete;

  TempFolderTree& Tree() { return tree_; }
  // The host ends and starts again on the same folders: what it knows comes from disk.
  void Restart() {
    TempFolderTree elsewhere;
    hosttest::SetHostFolderRoot(elsewhere.Root());
    maxon::GetDatabases();
    hosttest::SetHostFolderRoot(tree_.Root());
  }

private:
  TempFolderTree tree_;
  std::string previous_;
};

}  // namespace testsupport
