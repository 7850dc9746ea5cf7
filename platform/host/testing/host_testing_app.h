// Test-only controls of the host stand-in's application services, bitmaps and threads.
// Plug-in code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_string.h"
#include "c4d_types.h"

namespace hosttest {

// ---- console and version -----------------------------------------------------------------
// Console lines written so far (`ApplicationOutput`, `GePrint`), oldest first.
std::vector<std::string> ConsoleLines();
// Lines of the diagnostic output (`maxon::Error::DiagOutput`), oldest first.
std::vector<std::string> DiagnosticLines();
// Forgets the console lines and the diagnostic output.
void ClearConsole();

// Links made by BaseLink::Alloc and not yet given back to BaseLink::Free.
Int32 LiveAllocatedLinks();

// ---- memory ------------------------------------------------------------------------------
// While set, the host cannot allocate the text of a new maxon::Id: Id::Init of a non-empty
// text fails with an out-of-memory error. Reset it with false.
void FailIdTextAllocations(bool fail);

// ---- plug-in messages --------------------------------------------------------------------
// Sees every GePluginMessage (id, data) before the plug-ins do, on the sender's thread; an
// empty function removes it. The data is valid only during the call.
void SetPluginMessageListener(std::function<void(Int32, void*)> listener);

// ---- documents ---------------------------------------------------------------------------
// Makes every LoadDocument fail (with an error text) until undone.
void FailDocumentLoads(bool fail = true);

// ShowInFileBrowser requests since the last clear: (path, open), oldest first.
std::vector<std::pair<std::string, bool>> FileBrowserRequests();
void ClearFileBrowserRequests();

// ---- bitmaps -----------------------------------------------------------------------------
// The next BaseBitmap::Save answers this result and writes nothing.
void FailNextBitmapSave(Int32 result);

// Version number and process kind the host reports.
void SetVersion(Int32 version);
void SetVersionType(Int32 type);
// What GeQuerySystem answers for a code (0, the host's answer when it has nothing to report,
// removes the answer).
void SetSystemQueryAnswer(Int32 code, Int32 answer);

// ---- user interface ----------------------------------------------------------------------
std::string StatusText();
Int32 StatusBar();  // -1 when no bar is shown

struct DialogRecord {
  Int32 type;
  std::string text;
};
struct PopupRecord {
  Int32 x, y, flags;
  BaseContainer menu;
};
struct FileSelectRecord {
  Int32 type, mode;
  std::string title, forceSuffix;
};
// Answers for the next message box, popup menu and file selector (queued in order); a file
// answer without a value cancels.
void ScriptDialogAnswer(Int32 answer);
void ScriptPopupAnswer(Int32 id);
void ScriptFileSelection(std::optional<std::string> path);
std::vector<DialogRecord> Dialogs();
std::vector<PopupRecord> Popups();
std::vector<FileSelectRecord> FileSelections();
std::vector<std::string> OpenedAddresses();
// Files and folders shown in the system's file browser: "show <path>" or "open <path>".
std::vector<std::string> ShownFiles();
// The owner id and size of the bitmap last copied to the clipboard (0 when none).
void ClipboardBitmap(Int32& ownerId, Int32& width, Int32& height);
// Forgets scripted answers, records and the status bar.
void ResetUserInterface();

// ---- events ------------------------------------------------------------------------------
Int32 EventAddCount();
Int32 PendingSpecialEventCount();
struct PendingEvent {
  Int32 id;
  UInt64 p1;
  UInt64 p2;
};
// The undelivered special events, oldest first.
std::vector<PendingEvent> PendingSpecialEvents();
// Every special event posted since the last reset, in order, delivered or not, with both values.
struct PostedSpecialEvent {
  Int32 id;
  UInt64 p1;
  UInt64 p2;
};
std::vector<PostedSpecialEvent> PostedSpecialEvents();
// Waits, woken by each post, until at least count events of that id and first value were
// posted since the last reset; false when the time (milliseconds) ran out first.
bool WaitForPostedSpecialEvents(Int32 id, UInt64 p1, Int32 count, Int32 milliseconds);
// Forgets the posted events (undelivered ones stay queued).
void ClearPostedSpecialEvents();
// Flags of every DrawViews call, oldest first.
std::vector<Int32> DrawViewsCalls();
// Drops the undelivered special events, forgets the posted ones, drops the DrawViews record
// and zeroes the EventAdd count.
void ResetEvents();

// ---- threads -----------------------------------------------------------------------------
// Threads C4DThread::Start began and nothing has joined yet, finished ones included: what a
// thread checker reports as leaked when the program ends.
Int32 UnjoinedThreadCount();

// ---- libraries and preferences -----------------------------------------------------------
// The next InstallLibrary of that id fails.
void FailLibraryInstall(Int32 id);
// Forgets the library installed under that id (as when its plug-in is not there).
void RemoveLibrary(Int32 id);
// Removes every installed library and sets the world preferences back to what the host
// starts with: an empty plug-in settings container (WPREF_PLUGINS) and an empty container
// per registered preference page.
void ResetLibrariesAndPreferences();
// Empties the plug-ins' settings container of the world preferences (it stays present).
void ResetPluginSettings();
// Forgets the registered plug-in help callbacks.
void ResetHelpDelegates();

// ---- shortcuts ---------------------------------------------------------------------------
// Empties the keyboard shortcut table.
void ResetShortcuts();

// ---- folders -----------------------------------------------------------------------------
// The plug-in folder (GeGetPluginPath) of the module linked into the test program.
void SetModuleFolder(const std::string& folder);
// Ends the module linked into the test as the host's last end call would, however often it
// was initialised, so the next test starts before its first initialisation.
void EndModule();
// Puts the host's folders (preferences, library, installation, ...) below root.
void SetHostFolderRoot(const std::string& root);
void SetPluginFolders(std::vector<std::string> folders);

}  // namespace hosttest
#pragma GCC visibility pop
