// Where the plug-in keeps and finds its files, and a few questions about the running host.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"

// The plug-in's folder word in the user's folders.
inline constexpr const char* kPluginFolderWord = "Tamrik";

// <startup-write folder>/Tamrik
Filename GetUserDataFolder();
// <parent of the startup-write folder>/Tamrik/presets
Filename GetUserPresetsFolder();
// <plug-in folder>/res/icons
Filename GetIconFolder();
// The icon folder joined with the name; empty for a null or empty name.
Filename GetIconFile(const char* name);
Filename GetHostPath7();
// The first existing "plugins/<name>" folder of the installation, then of the
// startup-write folder, then <folder>/<name> of the host's further plug-in folders;
// empty when none exists.
Filename FindPluginFolder(const String& name);
// Where material-preview scenes are looked for, in this order: the installation's and the
// user's "library/materialpreview" folders.
std::vector<Filename> GetPreviewSceneFolders();
// Adds the base names of the ".c4d" files in the preview-scene folders that the filter
// accepts.
void CollectPreviewSceneNames(std::set<std::string>& names, const std::function<bool(const std::string&)>& filter);
// The host's switched-on texture paths for a document folder, empty ones left out.
std::vector<std::string> GetEnabledTexturePathStrings(const Filename& documentFolder);
// Appends the document's folder, its "tex" folder and the host's texture paths (with all
// their subfolders when includeSubfolders is set; never those of the document folder).
// A null document stands for the active one.
void CollectDocumentTextureFolders(BaseDocument* document, std::vector<std::string>& folders,
                                   bool includeSubfolders);

// The host runs as a network render client or server.
bool IsNetRenderHostVersion();
// "Windows", "OSX", "Unix" or "unknown".
String GetOSName();
// The stereo switch of the document's active render settings.
bool IsStereoEnabled(BaseDocument* document);
// A camera object that renders more than one view (a stereo pair) while stereo is enabled.
bool IsStereoCamera(BaseDocument* document, BaseObject* object);
bool AlwaysTrue();

// Privileged file operations are not available here: each logs an error and fails.
bool ExecuteWithAdminRights(const char* command);
bool CopyWithAdminRights(const Filename& source, const Filename& target);
bool MoveWithAdminRights(const Filename& source, const Filename& target);
bool RemoveWithAdminRights(const Filename& file);

// Thin wrappers over the dynamic loader. Libraries ending in ".sog" open with global
// symbol visibility.
void* OpenDynamicLibrary(const char* path);
int CloseDynamicLibrary(void* handle);
void* GetDynamicLibrarySymbol(void* handle, const char* symbol);
const char* GetDynamicLibraryError();
// The loader flags OpenDynamicLibrary uses for a path.
int DynamicLibraryOpenFlags(const char* path);
