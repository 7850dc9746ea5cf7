// Application services of the host: version, console, status bar, message boxes, popup
// menus, file selection, events and plug-in messages, libraries, preferences and folders.
#pragma once
#pragma GCC visibility push(default)
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "c4d_string.h"
#include "c4d_types.h"

class BaseBitmap;
class BaseContainer;
class CDialog;

// ---------------------------------------------------------------------------------------
// Version and system
// ---------------------------------------------------------------------------------------

// Version number of the running host (for example 2024400).
Int32 GetC4DVersion();

// Kind of host process.
constexpr Int32 VERSIONTYPE_COMMANDLINE = 2;    // the command-line renderer (`host` program)
constexpr Int32 VERSIONTYPE_NET_CLIENT = 4;     // network render client
constexpr Int32 VERSIONTYPE_NET_SERVER = 5;     // network render server
constexpr Int32 VERSIONTYPE_INTERACTIVE = 10;   // the interactive application
Int32 GeGetVersionType();

// A question about the running host by its code; 0 when the host has nothing to report for
// the code (and for codes it does not know).
Int32 GeQuerySystem(Int32 code);

constexpr Int32 OPERATINGSYSTEM_WIN = 1;
constexpr Int32 OPERATINGSYSTEM_OSX = 2;
constexpr Int32 OPERATINGSYSTEM_UNIX = 3;
Int32 GeGetCurrentOS();

// Milliseconds since the host started.
Int32 GeGetTimer();
Float64 GeGetMilliSeconds();

// ---------------------------------------------------------------------------------------
// Console. `ApplicationOutput` writes one line; every "@" of the format takes the text of
// the next value (host strings, texts, numbers, booleans, pointers). Callable from any
// thread.
// ---------------------------------------------------------------------------------------
std::string ToConsoleText(const char* text);
std::string ToConsoleText(std::string_view text);
std::string ToConsoleText(const std::string& text);
std::string ToConsoleText(bool value);
std::string ToConsoleText(char value);
std::string ToConsoleText(const void* pointer);
std::string ToConsoleText(const String& text);
std::string ToConsoleText(const Filename& file);
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
std::string ToConsoleText(T value) {
  return std::to_string(value);
}
std::string ToConsoleText(double value);

namespace host_console {
// Replaces each "@" of `format` by the next of `values`; surplus "@" stay as they are.
std::string FillPlaceholders(std::string_view format, const std::string* values, std::size_t count);
void WriteLine(std::string_view line);
}  // namespace host_console

template <typename Format, typename... Values>
void ApplicationOutput(const Format& format, const Values&... values) {
  const std::string texts[] = {ToConsoleText(values)..., std::string()};
  host_console::WriteLine(host_console::FillPlaceholders(ToConsoleText(format), texts, sizeof...(Values)));
}

// One console line, as it stands.
void GePrint(const String& text);

// ---------------------------------------------------------------------------------------
// Plug-in messages and the command line
// ---------------------------------------------------------------------------------------

// Sends a message to the `PluginMessage` of every started plug-in (this one included).
// True when one of them handled it.
Bool GePluginMessage(Int32 id, void* data);

// The program's arguments (program name first), owned by the host. False when there are
// none.
struct C4DCommandLineArgs {
  Int32 argc = 0;
  const char* const* argv = nullptr;
};
Bool GetCommandLineArgs(C4DCommandLineArgs& args);

// ---------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------

// Posts a core message from any thread; the host delivers it later on its main thread to
// the `CoreMessage` of every message plug-in, the values under BFM_CORE_PAR1 and
// BFM_CORE_PAR2.
Bool SpecialEventAdd(Int32 messageid, UInt64 p1 = 0, UInt64 p2 = 0);
// Core messages of the host's own.
enum : Int32 {
  EVMSG_MATERIALPREVIEW = -1008,    // a material's swatch changed; the material under the first value
  EVMSG_MATERIALSELECTION = -1009,  // the active material changed (the material manager's selection)
};
// Asks the host to refresh its managers after a change.
void EventAdd(Int32 flags = 0);
// How DrawViews redraws (combined with |).
enum : Int32 {
  DRAWFLAGS_NONE = 0,
  DRAWFLAGS_NO_THREAD = 1 << 1,          // draw now, on the calling thread
  DRAWFLAGS_NO_ANIMATION = 1 << 8,       // the document is not animated first
  DRAWFLAGS_ONLY_ACTIVE_VIEW = 1 << 10,  // only the active view
  DRAWFLAGS_NO_EXPRESSIONS = 1 << 12,    // expressions are not run first
};
// Asks the host to redraw its views (flags say how); answers true.
Bool DrawViews(Int32 flags);

// ---------------------------------------------------------------------------------------
// User interface: status bar, message boxes, popup menus, file selector, web browser. The
// host runs headless: answers come from scripts (tests) or are the defaults documented
// below.
// ---------------------------------------------------------------------------------------
void StatusSetText(const String& text);
void StatusClear();
void StatusSetSpin();
void StatusSetBar(Int32 percent);

// Message box kinds (a button set, optionally combined with an icon).
constexpr Int32 GEMB_OK = 0;
constexpr Int32 GEMB_OKCANCEL = 1;
constexpr Int32 GEMB_ABORTRETRYIGNORE = 2;
constexpr Int32 GEMB_YESNOCANCEL = 3;
constexpr Int32 GEMB_YESNO = 4;
constexpr Int32 GEMB_RETRYCANCEL = 5;
constexpr Int32 GEMB_BUTTONMASK = 15;  // the bits of the button set; the icons lie above
constexpr Int32 GEMB_ICONSTOP = 16;
constexpr Int32 GEMB_ICONQUESTION = 32;
constexpr Int32 GEMB_ICONEXCLAMATION = 48;
constexpr Int32 GEMB_ICONASTERISK = 64;
// Answers.
constexpr Int32 GEMB_R_OK = 1;
constexpr Int32 GEMB_R_CANCEL = 2;
constexpr Int32 GEMB_R_ABORT = 3;
constexpr Int32 GEMB_R_RETRY = 4;
constexpr Int32 GEMB_R_IGNORE = 5;
constexpr Int32 GEMB_R_YES = 6;
constexpr Int32 GEMB_R_NO = 7;
// Shows a modal message box; without a scripted answer the first button is chosen.
Int32 MessageDialog(const String& text, Int32 type = GEMB_OK);
// A yes/no box; true for yes (the default).
Bool QuestionDialog(const String& text);

// Popup menus: the container holds id → String entries (id 0: separators; a sub-container
// is a sub-menu with its title under POPUP_SUBMENU_TITLE). Answers the chosen id, 0 when
// nothing was chosen (the default).
constexpr Int32 POPUP_SUBMENU_TITLE = 1;
// A text ending in one of these marks shows its entry checked or disabled.
inline constexpr char POPUP_MARK_CHECKED[] = "&c&";
inline constexpr char POPUP_MARK_DISABLED[] = "&d&";
constexpr Int32 MOUSEPOS = 2147483647;
constexpr Int32 POPUP_EXECUTECOMMANDS = 8;
Int32 ShowPopupMenu(CDialog* parent, Int32 screenx, Int32 screeny, const BaseContainer& bc,
                    Int32 flags = POPUP_EXECUTECOMMANDS);
// The system clipboard holds nothing, a text or a bitmap.
using CLIPBOARDTYPE = Int32;
constexpr CLIPBOARDTYPE CLIPBOARDTYPE_EMPTY = 0;
constexpr CLIPBOARDTYPE CLIPBOARDTYPE_STRING = 1;
constexpr CLIPBOARDTYPE CLIPBOARDTYPE_BITMAP = 2;
// Puts a copy of the bitmap on the system clipboard for an owner id; false without a bitmap.
Bool CopyBitmapToClipboard(BaseBitmap* bitmap, Int32 ownerId);
// Puts the text on the system clipboard.
Bool CopyStringToClipboard(const String& text);
// What the clipboard holds now.
CLIPBOARDTYPE GetClipboardType();
// Fills the bitmap with a copy of the clipboard's bitmap; false when the clipboard holds
// none (the bitmap is then left as it was).
Bool GetBitmapFromClipboard(BaseBitmap* bitmap);

// File selector kinds and modes.
constexpr Int32 FILESELECTTYPE_ANYTHING = 0;
constexpr Int32 FILESELECTTYPE_IMAGES = 1;
constexpr Int32 FILESELECTTYPE_SCENES = 2;
constexpr Int32 FILESELECT_LOAD = 0;
constexpr Int32 FILESELECT_SAVE = 1;
constexpr Int32 FILESELECT_DIRECTORY = 2;
// Asks the user for a file or folder; false when cancelled (the default).
Bool FileSelect(Filename& file, Int32 type, Int32 mode, const String& title, const String& forceSuffix = String());

// Opens a web address in the system browser (recorded only; there is no network here).
Bool GeOpenHTML(const String& address);
// Shows a file or folder in the system's file browser (open: opens it with its program).
Bool ShowInFinder(const Filename& file, Bool open);

// ---------------------------------------------------------------------------------------
// Libraries: function tables a plug-in installs for others under an id.
// ---------------------------------------------------------------------------------------
struct C4DLibrary {
  Int32 version = 0;
  Int32 size = 0;
};
// Installs a table (its version and size are written into its first two fields). False
// when the table is missing, smaller than its header, or the id is taken.
Bool InstallLibrary(Int32 id, C4DLibrary* library, Int32 version, Int32 size);
// The table installed under id when it is at least offset bytes large, else null. The
// cache remembers a table once found (a missing library is looked up again next time); a
// cached table is checked against the offset like a fresh one.
C4DLibrary* CheckLib(Int32 id, Int offset, C4DLibrary** cache);

// ---------------------------------------------------------------------------------------
// Preferences
// ---------------------------------------------------------------------------------------
constexpr Int32 WPREF_PLUGINS = 30006;  // sub-container of the per-plug-in containers
// The host's world preferences (owned by the host).
BaseContainer* GetWorldContainerInstance();
// The preference container of a plug-in id inside the world preferences; null when the
// plug-in has none.
BaseContainer* GetWorldPluginData(Int32 id);
// Stores (add: merges into) the preference container of a plug-in id.
Bool SetWorldPluginData(Int32 id, const BaseContainer& bc, Bool add = true);

// ---------------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------------
constexpr Int32 C4D_PATH_PREFS = 1;         // the preference folder
constexpr Int32 C4D_PATH_RESOURCE = 2;      // the host's resource folder
constexpr Int32 C4D_PATH_LIBRARY = 3;       // the host's library folder
constexpr Int32 C4D_PATH_LIBRARY_USER = 4;  // the user's library folder
constexpr Int32 C4D_PATH_ONLINEHELP = 5;
constexpr Int32 C4D_PATH_DESKTOP = 6;
constexpr Int32 C4D_PATH_HOME = 7;          // the user's home folder
constexpr Int32 C4D_PATH_STARTUPWRITE = 8;  // the writable preference folder of this version
constexpr Int32 C4D_PATH_MYDOCUMENTS = 9;
constexpr Int32 C4D_PATH_APPLICATION = 10;  // the folder of the host program
constexpr Int32 C4D_PATH_TEMP = 11;         // the temporary folder
Filename GeGetC4DPath(Int32 whichpath);
// The host's installation folder.
Filename GeGetStartupPath();
Filename GeGetStartupWritePath();
// The folders, besides the installation's "plugins" folder, from which the host loads
// plug-ins.
std::vector<Filename> GeGetPluginFolders();
// The folder of the calling plug-in module (kept by the SDK inside each module).
Filename GeGetPluginPath();
#pragma GCC visibility pop
