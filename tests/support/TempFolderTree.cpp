/*
 * Owns a uniquely named folder on disk and resolves relative paths against it by joining text. The
 * adding methods create missing parent folders first, so tests can add entries in any order.
 */
#include "support/TempFolderTree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolderTree::TempFolderTree()
{
  // mkdtemp replaces the six X's in place, so it needs this writable string, which then holds the
  // real name.
  std::string templ = (fs::temp_directory_path() / "tamrik_test_XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  // The canonical form, so that tests comparing paths see what a listing gives.
  root_ = fs::canonical(templ).string();
}

TempFolderTree::~TempFolderTree()
{
  // With an error code remove_all reports failures instead of throwing, which in a destructor
  // would end the process.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string TempFolderTree::Path(const std::string& relative) const
{
  return root_ + "/" + relative;
}

std::string TempFolderTree::AddFile(const std::string& relative, const std::string& contents)
{
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the contents are written out
  // before the path is returned. An existing file is overwritten.
  std::ofstream(path, std::ios::binary) << contents;
  return path.string();
}

std::string TempFolderTree::AddFolder(const std::string& relative)
{
  fs::create_directories(Path(relative));
  return Path(relative);
}

std::string TempFolderTree::MissingPath(const std::string& relative)
{
  return AddFile("not-a-folder") + "/" + relative;
}

std::string TempFolderTree::AddSymlink(const std::string& relative, const std::string& target)
{
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  // The target is stored as given and need not exist; a relative one is resolved from the link's
  // own folder.
  fs::create_symlink(target, path);
  return path.string();
}
