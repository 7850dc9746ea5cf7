// The host console: lines written by `ApplicationOutput` and `GePrint`. The lines are kept
// for tests and, when echo is on (the `host` program), printed to standard output. Beside it
// the diagnostic output (`maxon::Error::DiagOutput`): kept apart for tests and, when echo is
// on, printed to standard error.
#include <charconv>
#include <cstdio>
#include <mutex>
#include <vector>

#include "c4d_general.h"
#include "c4d_string.h"
#include "console_internal.h"
#include "hostapp/host.h"
#include "host_testing_app.h"
#include "maxon/criticaloutput.h"
#include "maxon/result.h"

namespace {

// One mutex guards all fields and is held while printing, so the echoed order matches the stored
// order and lines from different threads don't mix.
struct Console {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::string> diagnostics;
  bool echo = false;
  std::size_t errors = 0;  // never cleared: the program's exit status depends on it
};

Console& TheConsole() {
  static Console console;
  return console;
}

}  // namespace

// A std::string must not be built from a null pointer, so null becomes the empty text.
std::string ToConsoleText(const char* text) { return text ? std::string(text) : std::string(); }
std::string ToConsoleText(std::string_view text) { return std::string(text); }
std::string ToConsoleText(const std::string& text) { return text; }
std::string ToConsoleText(bool value) { return value ? "true" : "false"; }
std::string ToConsoleText(char value) { return std::string(1, value); }

std::string ToConsoleText(const void* pointer) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%p", pointer);
  return buffer;
}

std::string ToConsoleText(const String& text) { return text.GetUtf8(); }
std::string ToConsoleText(const Filename& file) { return file.GetString().GetUtf8(); }

void GePrint(const String& text) { host_console::WriteLine(text.GetUtf8()); }

// Gives the shortest text that reads back as the same value, whatever the locale: 0.1 stays "0.1".
// to_chars writes no terminating zero, hence the length taken from result.ptr.
std::string ToConsoleText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// The plug-ins' and the renderer's logs mark an error as "ERROR |", the renderer's with the
// level padded ("ERROR   |").
bool IsErrorLine(std::string_view line) {
  // Tries each occurrence, since an early one may not be a mark: in "ERROR: ERROR | x" the one at
  // 0 is followed by a colon, and the one at 7 matches.
  for (std::size_t at = line.find("ERROR"); at != std::string_view::npos; at = line.find("ERROR", at + 1)) {
    // The word must start the line or follow a space, so "NOERROR |" doesn't count.
    if (at > 0 && line[at - 1] != ' ') continue;
    std::size_t next = at + 5;
    while (next < line.size() && line[next] == ' ') ++next;
    // At least one space must stand before the bar. For "ERROR   |" next runs from 5 to 8 and
    // finds it; "ERROR|" stops at 5 and is no match.
    if (next > at + 5 && next < line.size() && line[next] == '|') return true;
  }
  return false;
}

}  // namespace

namespace host_console {

// Replaces each '@' in turn with the next value: "@ of @" with "3" and "8" gives "3 of 8". Once
// the values run out, further '@' stay as they are; surplus values are ignored. Inserted text
// isn't scanned again, so an '@' inside a value survives.
std::string FillPlaceholders(std::string_view format, const std::string* values, std::size_t count) {
  std::string line;
  line.reserve(format.size());
  std::size_t next = 0;
  for (const char c : format) {
    if (c == '@' && next < count)
      line += values[next++];
    else
      line += c;
  }
  return line;
}

void WriteLine(std::string_view line) {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  console.lines.emplace_back(line);
  // Counted whether or not echo is on, so the exit status doesn't depend on printing.
  if (IsErrorLine(line)) ++console.errors;
  if (console.echo) {
    // Written by length because a string_view need not end in a zero.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

// Lines here aren't checked for error marks, so they never raise the error count.
void WriteDiagnostic(std::string_view line) {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  console.diagnostics.emplace_back(line);
  if (console.echo) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
}

void Notice(std::string_view text) {
  Console& console = TheConsole();
  // Nothing is stored, but the lock is still needed to read echo and to keep the text from landing
  // inside another line.
  const std::lock_guard lock(console.mutex);
  if (!console.echo) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace host_console

namespace hosttest {

std::vector<std::string> ConsoleLines() {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  return console.lines;
}

std::vector<std::string> DiagnosticLines() {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  return console.diagnostics;
}

void ClearConsole() {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  console.lines.clear();
  console.diagnostics.clear();
}

}  // namespace hosttest

// An error that is set but has an empty text still writes an empty line.
void maxon::Error::DiagOutput() const {
  if (_set) host_console::WriteDiagnostic(_message.GetUtf8());
}

void maxon::CriticalOutput(const char* text) { host_console::WriteDiagnostic(text ? text : ""); }

namespace hostapp {

std::size_t ConsoleErrorCount() {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  return console.errors;
}

// Affects later output only; lines already stored aren't printed afterwards.
void SetConsoleEcho(bool echo) {
  Console& console = TheConsole();
  const std::lock_guard lock(console.mutex);
  console.echo = echo;
}

}  // namespace hostapp
