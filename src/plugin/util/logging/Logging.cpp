/*
 * Turns printf-style calls into finished text and hands it to the host console, the renderer
 * core's message channels, or the host's status bar and message boxes. The plain writers open the
 * variable argument list and pass it to a file-local helper, which formats into a fixed stack
 * buffer. The two writers that take a host error format in place, because they add the error's
 * text behind the caller's. No state is kept between calls.
 */
#include "plugin/util/logging/Logging.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "c4d.h"
#include "maxon/result.h"
#include "ox/ox.h"

namespace {

// The text goes in as a value, never as the host's format, so an '@' stays as it is.
void WriteConsoleLine(const char* prefix, const char* text) { ApplicationOutput("@@", prefix, text); }

// The buffer starts as an empty string, so a null format still gives a line that holds just the
// prefix. The caller must call va_end itself and cannot read the argument list again after this
// call.
void FormatAndWrite(const char* prefix, const char* format, va_list arguments) {
  char buffer[kConsoleLineBufferSize];
  buffer[0] = '\0';
  if (format) std::vsnprintf(buffer, sizeof buffer, format, arguments);
  WriteConsoleLine(prefix, buffer);
}

}  // namespace

void LogInfo(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatAndWrite(kLogPrefixInfo, format, arguments);
  va_end(arguments);
}

void LogWarning(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatAndWrite(kLogPrefixWarning, format, arguments);
  va_end(arguments);
}

void LogError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatAndWrite(kLogPrefixError, format, arguments);
  va_end(arguments);
}

void LogErrorResult(const maxon::Error& error, const char* format, ...) {
  char buffer[kConsoleLineBufferSize];
  buffer[0] = '\0';
  va_list arguments;
  va_start(arguments, format);
  if (format) std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // The buffer limit applies to the caller's text alone. The error goes in as a value of its own,
  // so a long message cannot push it out of the line.
  ApplicationOutput("@@: @", kLogPrefixError, buffer, error.ToString().GetUtf8());
}

namespace {

using CoreChannel = void (*)(const char*, ...);

void FormatToRenderer(CoreChannel channel, const char* format, va_list arguments) {
  char buffer[kRendererMessageBufferSize];
  buffer[0] = '\0';
  if (format) std::vsnprintf(buffer, sizeof buffer, format, arguments);
  // With the text passed as the format, a message containing "%s" would make the channel read an
  // argument that was not given.
  channel("[tamrik] %s", buffer);
}

}  // namespace

// A variadic function cannot hand its "..." on to another one, so each writer needs its own
// va_start and va_end around the shared helper.
#define TAMRIK_RENDERER_WRITER(name, channel)         \
  void name(const char* format, ...) {                \
    va_list arguments;                                \
    va_start(arguments, format);                      \
    FormatToRenderer(channel, format, arguments);     \
    va_end(arguments);                                \
  }
TAMRIK_RENDERER_WRITER(RendererLogInfo, OxMsgInfo)
TAMRIK_RENDERER_WRITER(RendererLogDebug, OxMsgDebug)
TAMRIK_RENDERER_WRITER(RendererLogWarning, OxMsgWarning)
TAMRIK_RENDERER_WRITER(RendererLogError, OxMsgError)
#undef TAMRIK_RENDERER_WRITER

void RendererLogHostError(const maxon::Error& error, const char* format, ...) {
  char buffer[kRendererMessageBufferSize];
  buffer[0] = '\0';
  va_list arguments;
  va_start(arguments, format);
  if (format) std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // Joined after formatting, in a string that grows, so the error text is whole here even when the
  // caller's text filled the buffer.
  const std::string joined = std::string(buffer) + ": " + error.ToString().GetUtf8();
  OxMsgError("[tamrik] %s", joined.c_str());
}

namespace {

// Returns a string, so the text outlives the stack buffer and callers can end their argument list
// before the host call.
std::string FormatUserText(const char* format, va_list arguments) {
  char buffer[kUserInterfaceTextBufferSize];
  buffer[0] = '\0';
  if (format) std::vsnprintf(buffer, sizeof buffer, format, arguments);
  return buffer;
}

}  // namespace

void SetStatusText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatUserText(format, arguments);
  va_end(arguments);
  StatusSetText(String(text));
}

void ShowWarningBox(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatUserText(format, arguments);
  va_end(arguments);
  MessageDialog(String(text), GEMB_OK | GEMB_ICONEXCLAMATION);
}

void RunScriptCommand(const String& scriptName) {
  for (BasePlugin* plugin = GetFirstPlugin(); plugin; plugin = plugin->GetNext()) {
    // The type is tested along with the name, so a plug-in of another kind that shares the name is
    // passed over.
    if (plugin->GetPluginType() == PLUGINTYPE_COMMAND && plugin->GetName() == scriptName) {
      CallCommand(plugin->GetID(), 0);
      return;
    }
  }
  ShowWarningBox("The %s.py script is not installed.", scriptName.GetUtf8().c_str());
}
