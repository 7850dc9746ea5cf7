// The contract between the host and a plug-in module: the entry point every module
// carries, the three handlers a plug-in implements, the host's life-cycle messages and
// the module declaration.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

// ---------------------------------------------------------------------------------------
// Handlers the plug-in implements. The entry point (supplied by the SDK, linked into every
// module) calls them.
// ---------------------------------------------------------------------------------------

// Called once after the module passed the system initialisation. Registers the plug-in.
Bool PluginStart();
// Called for every host message and every plug-in message (`GePluginMessage`).
Bool PluginMessage(Int32 id, void* data);
// Called once when the host ends the module; frees what the plug-in owns.
void PluginEnd();

// ---------------------------------------------------------------------------------------
// Entry point: extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3)
//
//  action               p1                         p2                p3                  result
//  C4DPL_INIT_SYS       module folder (const char*) unused (null)    const Int32* host   1 ok (also for every
//                       UTF-8, may be null                           version number       later call), -3 when
//                                                                                         the version is below
//                                                                                         2024400 or p3 is null
//  C4DPL_INIT           unused                      unused           unused              PluginStart as a byte
//  C4DPL_MESSAGE        message id (cast from an    message data     unused              1 handled, -1 not
//                       intptr_t)
//  C4DPL_END            unused                      unused           unused              1
//
// System initialisations are counted; only the first does work. Start and messages are
// refused (-3) while the module has not passed a system initialisation. End calls count
// down; the last one calls `PluginEnd` and releases the SDK's own module resources.
// ---------------------------------------------------------------------------------------
constexpr Int32 C4DPL_INIT_SYS = 1;
constexpr Int32 C4DPL_INIT = 2;
constexpr Int32 C4DPL_END = 3;
constexpr Int32 C4DPL_MESSAGE = 4;

constexpr Int32 C4DPL_ERROR_VERSION = -3;
constexpr Int32 C4D_MINIMUM_HOST_VERSION = 2024400;

using C4DMainFunction = Int32 (*)(Int32 action, void* p1, void* p2, void* p3);

// Host messages a plug-in receives through `PluginMessage`, in the order the host sends
// them during its life cycle.
constexpr Int32 C4DPL_INIT_SYS_MSG = 1;              // resources; custom data types and GUIs
constexpr Int32 C4DPL_STARTACTIVITY = 1000;          // every plug-in has started
constexpr Int32 C4DPL_BUILDMENU = 1001188;           // menus may be built
constexpr Int32 C4DPL_DEFAULTSHORTCUTS = 450000215;  // default keyboard shortcuts may be added
constexpr Int32 C4DPL_COMMANDLINEARGS = 1002;        // data: C4DPL_CommandLineArgs*
constexpr Int32 C4DPL_ENDACTIVITY = 1001;            // before any plug-in ends
constexpr Int32 C4DPL_SHUTDOWNTHREADS = 1001084;     // stop every thread; the program ends

// Data of C4DPL_COMMANDLINEARGS: the program's arguments as bytes (UTF-8) and as UTF-16.
// Entries may be null. A plug-in may blank byte arguments it consumed (first byte 0).
struct C4DPL_CommandLineArgs {
  Int32 argc = 0;
  char** argv = nullptr;
  Int32 wargc = 0;
  char16_t** wargv = nullptr;
};

// ---------------------------------------------------------------------------------------
// Module declaration. A plug-in declares its module once, at global scope of one source:
//   MAXON_MODULE_ID("com.example.plugin");
// The declaration runs when the library is loaded and tells the host the module's id.
// ---------------------------------------------------------------------------------------
struct ModuleDeclaration {
  explicit ModuleDeclaration(const char* moduleId);
  const char* id;
};

// Module ids the host has been told about, in the order of their declaration.
Int32 GetDeclaredModuleCount();
const char* GetDeclaredModuleId(Int32 index);

#define MAXON_MODULE_ID(ID) const ModuleDeclaration g_maxon{ID}
#pragma GCC visibility pop
