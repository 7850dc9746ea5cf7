// A temporary folder tree for tests that touch the file system: created empty under the
// system's temporary folder, removed with everything in it when the fixture dies.
#pragma once

#include <filesystem>
#include <string>

class TempFolderTree
{
public:
  TempFolderTree();
  ~TempFolderTree();
  TempFolderTree(const TempFolderTree&) = delete;
  TempFolderTree& operator=(const TempFolderTree&) = delete;

  // The root as a plain path text (no trailing separator).
  const std::string& Root() const { return root_; }
  // root + "/" + relative
  std::string Path(const std::string& relative) const;
  // Creates an empty file (and its missing folders); returns its full path.
  std::string AddFile(const std::string& relative, const std::string& contents = {});
  // Creates a folder with its missing parents; returns its full path.
  std::string AddFolder(const std::string& relative);
  // Creates a symbolic link at relative pointing to target; returns its full path.
  std::string AddSymlink(const std::string& relative, const std::string& target);
  // A path that cannot exist: relative below a regular file of the tree, so that no folder
  // made elsewhere on the machine can make it exist.
  std::string MissingPath(const std::string& relative);

private:
  std::string root_;
};
