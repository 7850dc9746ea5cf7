// The host's own windows that its commands open: the asset browser and the node editor, its
// Reload Textures, and its own page of the preferences window. Each window
// is an asynchronous window of the host (opened with its command's id, so answers files name it
// by that id or by its title) that says on the console what it opened on. Services of the host
// program; plug-ins never include this header: they reach the windows through CallCommand.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

namespace hostapp {

// The host's command that opens the asset browser, and the window's gadget that lists what it
// shows: the installation's asset databases, the user's preferences repository, then every
// active one of the preferences' list, each by its repository's name and followed by its tree of
// categories and assets by their names in the host's language (each asset once, in its newest
// version), two spaces further in per level, categories first and each group in name order.
inline constexpr Int32 kAssetBrowserCommand = 1054225;
inline constexpr Int32 kAssetBrowserContents = 1000;

// The host's command that opens the node editor on the active document's active material, and
// the window's gadgets: the material it shows ("" when none) and that material's graph of the
// active node space, one node a line by its id (the root's children, in their order), or why
// it shows none. The editor follows the material selection and the document's changes.
inline constexpr Int32 kNodeEditorCommand = 465002362;
inline constexpr Int32 kNodeEditorMaterial = 1000;
inline constexpr Int32 kNodeEditorNodes = 1001;

// The host's Reload Textures, which a user runs after changing image files on
// disk: it posts the core message kTexturesReloadedEvent, with which plug-ins empty the
// pictures of textures they keep, marks every material of the document changed (its textures
// are made again) and calls EventAdd, so the views draw again.
inline constexpr Int32 kTextureReloadCommand = 1062010;
inline constexpr Int32 kTexturesReloadedEvent = 112008;

// Registers the host's own commands (its windows' and Reload Textures), as the host has them
// before any plug-in starts. A second call registers nothing.
void RegisterHostWindowCommands();

// The host's own page of its preferences window, "Navigation": how the views orbit, the
// pivot mode (world preferences entry 1027: 0 the world origin, 1 the cursor, 2 the active
// object, 3 the camera, 4 the object under the cursor) and the cursor's pivot mode (1028).
// Both are entries of the world preferences themselves, kept between runs with the pages'
// containers (LoadPreferences, SavePreferences).
inline constexpr Int32 kNavigationPreferencesPage = 465001600;

// Registers the host's own preference pages, as the host has them before any plug-in starts
// (after LoadPreferences). A second call registers nothing.
void RegisterHostPreferencePages();

}  // namespace hostapp
#pragma GCC visibility pop
