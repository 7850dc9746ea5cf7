// Application services of the host: version, console, status bar, message boxes, popup
// menus, file selection, events and plug-in messages, libraries, preferences and folders.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include "c4d_types.h"

class String;
class Filename;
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
