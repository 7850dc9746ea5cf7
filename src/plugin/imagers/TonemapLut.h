// The LUT of a tone-map imager: a file named directly ("imager_tonemap.lut_mode" 0) or
// chosen from the LUT files found in a folder (mode 1). Three settings carry the choice:
// "imager_tonemap.lut_filename" (the file the renderer reads), "imager_tonemap.lut_folder"
// (the folder to list; empty: the document's folder) and "imager_tonemap.lut_file" (the
// chosen file: the hash of its file name). Each imager shader keeps a list of that folder's
// LUT files, rebuilt whenever the folder to list changes (files added to an unchanged
// folder show once the folder changes).
#pragma once
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"

struct FileListRequest;

// One imager shader's list of LUT files.
struct LutCache {
  std::unordered_map<Int32, std::string> relativePaths;  // list id -> path below the folder
  Filename folder;                                      // the folder the list was built for
  BaseContainer choices{-1};                            // list id -> file name
};

Filename GetLutFolder(BaseList2D* imager);
bool IsLutListCurrent(const LutCache& cache, BaseList2D* imager);
void RebuildLutList(LutCache& cache, BaseList2D* imager);
// Mode 0: the file setting; mode 1: the chosen list entry below the folder (the folder
// itself when the choice is not in the list); other modes: empty.
Filename GetLutPath(LutCache& cache, BaseList2D* imager, Int32 mode);
// Makes the three settings agree with one LUT path: the file, the folder (moved to the
// file's directory when the file lies outside it) and the chosen entry.
void StoreLutPath(BaseList2D* imager, const Filename& path);
void NormaliseLutSettings(LutCache& cache, BaseList2D* imager, Int32 mode);
// The host's request for the files of a document (unless it leaves imagers' files out):
// the LUT file, resolved like a texture, as the file-name setting's file.
void CollectLutFile(BaseList2D* imager, FileListRequest* request);
// The host makes the files of a document local: a LUT named by an asset URL becomes its
// local file, and the folder and choice follow it.
void MakeLutFileLocal(BaseList2D* imager);
// The default LUT folder and file of the preferences.
void ApplyLutPreferences(LutCache& cache, BaseList2D* imager);

// The files of a folder (full paths; those of its subfolders after its own when recursive)
// whose lower-case extension is in the set (any file for an empty set). Hidden entries and
// links to folders are not followed.
void CollectFilesByExtension(const std::string& folder, std::vector<std::string>& out, bool recursive,
                             const std::set<std::string>& extensions);

// The interactive window's LUT menu and file dialog.
BaseVideoPost* FindTonemapLutImager(const std::vector<BaseVideoPost*>& imagers);
// A new tone-map imager in LUT mode after the render settings' last video post; null when
// the document has no render settings.
BaseVideoPost* CreateTonemapLutImager(BaseDocument* doc);
void SetImagerLutFilename(BaseList2D* imager, const Filename& file);
void SetImagerLutFileId(BaseList2D* imager, Int32 id);
// Request 1095: the imager's LUT choice list (empty when nobody answers).
void RequestLutChoiceList(BaseList2D* imager, BaseContainer& choices);
