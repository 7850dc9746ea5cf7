/*
 * Lists folders through the POSIX directory calls and converts between path lists, sets and
 * ';'-separated text. ListDirectory does the reading and sorts entries into files and folders; the
 * other listing functions call it and return the part they need. The recursive form repeats it for
 * each subfolder found. The path list functions split the text, change the entries and join them
 * again.
 */
#include "plugin/util/files/DirectoryListing.h"

#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "c4d.h"

namespace
{
// Closes the directory on every way out of the scope. unique_ptr skips the deleter for null, so a
// failed opendir never reaches closedir.
struct DirCloser
{
  void operator()(DIR* dir) const { closedir(dir); }
};

// Names of the folder's entries in the order the system delivers them; empty when it cannot
// be opened.
std::vector<std::string> ReadEntryNames(const std::string& folder)
{
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir)
    return names;
  // The name is copied at once, because the next readdir may overwrite the entry.
  while (const dirent* entry = readdir(dir.get()))
    names.emplace_back(entry->d_name);
  return names;
}
} // namespace

void ListDirectory(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders,
                   bool includeHidden)
{
  if (folder.empty())
    return;
  for (const std::string& name : ReadEntryNames(folder))
  {
    // Also drops "." and ".."; with includeHidden the test further down does that.
    if (!includeHidden && name[0] == '.')
      continue;
    const std::string path = folder + "/" + name;
    struct stat status = {};
    // An entry whose status cannot be read (removed meanwhile, say) is left out.
    if (lstat(path.c_str(), &status) != 0)
      continue;
    // lstat describes a link itself, not its target, so links count as files here, as do sockets,
    // pipes and devices.
    if (!S_ISDIR(status.st_mode))
      files.push_back(path);
    else if (name != "." && name != "..")
      folders.push_back(path);
  }
}

std::vector<std::string> ListFiles(const std::string& folder, bool includeHidden)
{
  std::vector<std::string> files, folders;
  ListDirectory(folder, files, folders, includeHidden);
  return files;
}

std::vector<std::string> ListFolders(const std::string& folder, bool includeHidden)
{
  std::vector<std::string> files, folders;
  ListDirectory(folder, files, folders, includeHidden);
  return folders;
}

void ListDirectoryRecursive(const std::string& folder, std::vector<std::string>& files,
                            std::vector<std::string>& folders)
{
  if (folder.empty())
    return;
  // A separate list is needed: the recursion appends to folders, which would invalidate iterators
  // of a loop running over it.
  std::vector<std::string> subfolders;
  ListDirectory(folder, files, subfolders, false);
  folders.insert(folders.end(), subfolders.begin(), subfolders.end());
  // Symbolic links are listed as files, so this descent cannot run around a link cycle.
  for (const std::string& subfolder : subfolders)
    ListDirectoryRecursive(subfolder, files, folders);
}

std::vector<std::string> ListFilesRecursive(const std::string& folder)
{
  std::vector<std::string> files, folders;
  ListDirectoryRecursive(folder, files, folders);
  return files;
}

std::vector<std::string> ListFoldersRecursive(const std::string& folder)
{
  std::vector<std::string> files, folders;
  ListDirectoryRecursive(folder, files, folders);
  return folders;
}

void SplitPathList(const std::string& text, std::vector<std::string>& list)
{
  SplitByChar(text.c_str(), ';', list);
}

std::string JoinPathList(const std::vector<std::string>& list)
{
  return JoinStrings(list, ';');
}

// The set supplies sorted entries without duplicates: "/b" and "/a" give "/a;/b".
std::string JoinPathSet(const std::set<std::string>& paths)
{
  return JoinPathList(std::vector<std::string>(paths.begin(), paths.end()));
}

// Adds to what the set already holds; repeated entries merge.
void AddPathListToSet(const std::string& text, std::set<std::string>& paths)
{
  std::vector<std::string> list;
  SplitPathList(text, list);
  paths.insert(list.begin(), list.end());
}

// With the base "/proj", "tex/a.png" becomes "/proj/tex/a.png" and "/lib" stays as it is.
void MakePathsAbsolute(std::vector<std::string>& list, const std::string& baseFolder)
{
  if (baseFolder.empty())
    return;
  for (std::string& entry : list)
  {
    if (!IsAbsolutePath(entry))
      entry = baseFolder + "/" + entry;
  }
}

void MakePathsAbsoluteToDocument(std::vector<std::string>& list, BaseDocument* document)
{
  // A document without a folder gives an empty base, for which MakePathsAbsolute changes nothing.
  if (document != nullptr)
    MakePathsAbsolute(list, StringToStdString(document->GetDocumentPath().GetString()));
}

std::string MakePathListAbsolute(const std::string& text, BaseDocument* document)
{
  // The early returns hand back the text exactly as given, not split and rejoined. Otherwise, for
  // a document in "/proj", "tex;/lib" becomes "/proj/tex;/lib".
  if (text.empty() || document == nullptr)
    return text;
  const std::string folder = StringToStdString(document->GetDocumentPath().GetString());
  if (folder.empty())
    return text;
  std::vector<std::string> list;
  SplitPathList(text, list);
  MakePathsAbsolute(list, folder);
  return JoinPathList(list);
}
