// Listing the entries of a folder, once or through all its subfolders, and folder
// lists kept as ';'-separated text.
//
// Listed entries are full paths: the folder, "/" and the entry's name (the "/" is added
// even when the folder ends with a separator). Entries of one folder come in the order the
// system delivers them, unsorted: a caller that needs an order sorts. Symbolic links are
// never followed: a link, also one to a folder, is listed as a file.
#pragma once

#include <set>
#include <string>
#include <vector>

class BaseDocument;

// Appends the folder's files and subfolders to the two lists (not cleared first). Hidden
// entries (name beginning with '.') only with includeHidden; "." and ".." never. A folder
// that cannot be opened adds nothing.
void ListDirectory(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders,
                   bool includeHidden);
std::vector<std::string> ListFiles(const std::string& folder, bool includeHidden);
std::vector<std::string> ListFolders(const std::string& folder, bool includeHidden);

// Files and folders at every depth, hidden entries left out. The files of a folder come
// before those of its subfolders; the direct subfolders of a folder are appended together
// before anything found inside the first of them.
void ListDirectoryRecursive(const std::string& folder, std::vector<std::string>& files,
                            std::vector<std::string>& folders);
std::vector<std::string> ListFilesRecursive(const std::string& folder);
std::vector<std::string> ListFoldersRecursive(const std::string& folder);

// Folder lists.
void SplitPathList(const std::string& text, std::vector<std::string>& list);
std::string JoinPathList(const std::vector<std::string>& list);
std::string JoinPathSet(const std::set<std::string>& paths);
void AddPathListToSet(const std::string& text, std::set<std::string>& paths);
// Every relative entry (an empty one included) becomes baseFolder + "/" + entry; nothing
// changes for an empty baseFolder.
void MakePathsAbsolute(std::vector<std::string>& list, const std::string& baseFolder);
// MakePathsAbsolute against the document's folder; nothing without a document.
void MakePathsAbsoluteToDocument(std::vector<std::string>& list, BaseDocument* document);
// The ';'-separated text with its entries made absolute against the document's folder;
// unchanged without a document or for a document never saved.
std::string MakePathListAbsolute(const std::string& text, BaseDocument* document);
