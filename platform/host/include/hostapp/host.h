// Services of the host program itself (the `host` command-line host and tests that play
// the host). Plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "c4d_filerequest.h"
#include "c4d_plugin.h"

class BaseDocument;

namespace hostapp {

// Prints every console line to standard output as well.
void SetConsoleEcho(bool echo);
// Console lines that reported an error since the program started: lines holding "ERROR |"
// (the level may be padded, "ERROR   |"), as the plug-ins' and the renderer's logs mark their
// errors.
std::size_t ConsoleErrorCount();

// The host's language setting (maxon::GetCurrentLanguage); false, and the setting kept, for a
// language the host does not ship.
bool SetCurrentLanguage(const std::string& identifier);

// The kind of host process `GeGetVersionType` reports (VERSIONTYPE_...).
void SetVersionType(Int32 type);

// The plug-in folders the host loads plug-ins from (`GeGetPluginFolders`).
void SetPluginFolders(std::vector<std::string> folders);

// Lays the library files the host ships (platform/host/library: the material-preview scenes
// among them) into the installation's library folder, as the program does when it starts,
// replacing a file only when it differs. Each file is written beside its place and renamed
// into it, so that programs started at once never read half a file. False, with the file
// and why on the console, when one cannot be laid down.
bool InstallShippedLibrary();

// The preference pages' containers kept between runs, in "preferences.hf" of the startup-write
// folder (GeGetStartupWritePath). LoadPreferences, before the plug-ins start, puts the kept
// containers into the world preferences (the pages' registration keeps them); false, with
// the file on the console, when the file is there but cannot be read (the preferences then
// start from their defaults). SavePreferences, after the plug-ins end, writes the containers
// of the registered and the read pages and the plug-ins' own settings (written beside the file
// and renamed into place), at every end of a run, unless the file was there but could not be
// read (it is left as it is). False, with the file and why on the console, when it cannot be
// written.
bool LoadPreferences();
bool SavePreferences();

// Delivers the special events posted so far to the message plug-ins (main thread only;
// elsewhere nothing happens). Answers the number delivered.
Int32 DeliverSpecialEvents();
// Blocks until a special event is queued for delivery or the time (milliseconds) has passed,
// as the program's event loop waits between events; true when one is queued.
bool WaitForSpecialEvent(Int32 milliseconds);
// True when no special event is queued and every EventAdd has had its turn of the main loop.
bool MainLoopIdle();
// The core message the host sends after answering EventAdd (EVMSG_CHANGE).
inline constexpr Int32 kDocumentChangedEvent = 604;
// The core message that follows it while the active document is shown in an open view (its
// redraw recalculated the document): 'drcl'.
inline constexpr Int32 kDocumentRecalculatedEvent = 0x6472636C;
// One turn of the host's main loop (main thread only): when EventAdd was called since the
// last turn, evaluates the active document (ExecutePasses) and queues kDocumentChangedEvent;
// while the document's active view is open (BaseDraw::IsViewOpen, hostapp/document_view.h)
// it delivers kDocumentChangedEvent first, then redraws the view (the evaluation, then the
// drawing: RedrawOpenView) and queues kDocumentRecalculatedEvent. Then delivers the special
// events. Answers the number delivered.
Int32 RunMainLoopStep();

// A mark of the threads (C4DThread, started asynchronously) started so far, and the count of
// those started after a mark whose Main has not returned.
std::uint64_t ThreadStartMark();
Int32 RunningThreadCountSince(std::uint64_t mark);
// Lets the work that a step of the program left running end, as the program's event loop
// would while the user waits: runs the jobs queued for the main thread and delivers the
// special events until no thread started after the mark runs and nothing is left queued
// (main thread only). Threads started before the mark (a check that waits on the network)
// are not waited for. False when work is still running after the time (milliseconds).
bool FinishRunningWork(std::uint64_t mark, Int32 milliseconds);

// The program's arguments as `GetCommandLineArgs` reports them (the program name first).
void SetCommandLineArgs(std::vector<std::string> args);
const std::vector<std::string>& CommandLineArgs();

// The menus of the main window, the console and the material manager as a user sees them:
// each resource's name, then its sub-menus ("[title]", entries indented below) and entries; a
// command entry "PLUGIN_CMD_<id>" shows the command's name, or the sub-menu the command fills
// for the document (`CommandData::GetSubContainer`: "[title]", then "id: text" per entry and
// "---" per separator), whose ids `CallCommand` takes as sub-ids.
std::string ShownMenus(BaseDocument* doc);

// The files the document's elements use, as the host collects them for a document's assets:
// each object (then its tags and shaders, then its children), each material and its shaders,
// each render settings and its video posts, in document order, gets the file-list message
// (MSG_COLLECT_FILES); the entries in the order the elements named them. flags are the
// request's (FILELIST_FLAG_NOOWNER: as Team Render collects the assets it sends its clients).
std::vector<FileListEntry> CollectDocumentFiles(BaseDocument* doc, Int32 flags = 0);
// The files on disk the document reads: those of CollectDocumentFiles and the images of the
// host's own bitmap shaders, each as the host finds it (an absolute name as it is, a relative
// one beside the document or in its "tex" folder) in its canonical form, once; names no file
// stands for are left out.
std::vector<std::string> DocumentFilesOnDisk(BaseDocument* doc);

// The image formats the host writes (those of its own the image library has a writer for, and
// the savers plug-ins registered): whether it writes `filter` (FILTER_...), and the suffixes
// of its own it writes as a user types them ("png, jpg, ...").
bool WritesImageFormat(Int32 filter);
std::string WrittenImageSuffixes();

// Why the host cannot write a file at `path`: every write of the host starts with a temporary
// file beside its target, and the folder and the system's reason ("cannot create a file in
// \"out\": Permission denied") are answered when that one cannot be made; empty when it can.
std::string FileWriteProblem(const std::string& path);

// A plug-in module the host has loaded: its file, its folder and its entry point.
struct PluginModule {
  std::string file;
  std::string folder;
  C4DMainFunction entry = nullptr;
  void* handle = nullptr;  // dlopen handle; null for modules linked into the program
  bool active = false;  // initialised and not yet ended: receives messages
};

// The loaded plug-in modules and their life cycle. Every module gets, in this order:
//   load:  C4DPL_INIT_SYS (modules that refuse are unloaded)
//   start: message 1, C4DPL_INIT (modules whose start fails are ended and unloaded),
//          then C4DPL_STARTACTIVITY, C4DPL_BUILDMENU, C4DPL_DEFAULTSHORTCUTS and
//          C4DPL_COMMANDLINEARGS with the program's arguments
//   end:   C4DPL_ENDACTIVITY, C4DPL_SHUTDOWNTHREADS, the documents are closed, then
//          C4DPL_END (in reverse load order). Ended modules stay mapped until the program
//          ends, since the host still owns objects of their classes.
class PluginModules {
 public:
  static PluginModules& Get();

  // Loads every module (*.so) directly inside `folder` or directly inside one of its
  // subfolders (one plug-in folder each), in name order. Returns the number loaded;
  // failures are reported on the console, and so is a folder without modules (with the
  // folders searched).
  int LoadFolder(const std::string& folder);
  // Loads one module file. False (reported on the console) when it cannot be loaded, has
  // no entry point or refuses the host.
  bool LoadFile(const std::string& file);
  // Adds a module that is linked into the program (tests): runs its system initialisation.
  bool Add(const std::string& name, const std::string& folder, C4DMainFunction entry);

  // Starts every loaded module and sends the start-up messages.
  void StartAll();
  // Sends the end-of-activity messages, closes the documents and ends every module.
  void EndAll();

  // Sends a message to every active module; true when one of them handled it.
  bool Broadcast(int id, void* data);

  const std::vector<PluginModule>& Modules() const { return modules_; }

 private:
  bool Initialise(PluginModule& module);
  void Unload(PluginModule& module);

  std::vector<PluginModule> modules_;
};

}  // namespace hostapp
#pragma GCC visibility pop
