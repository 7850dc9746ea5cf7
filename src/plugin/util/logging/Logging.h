// The system's console and renderer-channel writers.
//
// Console lines carry the prefixes "[tamrik] ", "[tamrik] WARNING | " and
// "[tamrik] ERROR | " and are formatted printf-style into an 8096-byte buffer (longer
// texts are cut). Every writer may be called from any thread.
//
// Which channel a line takes:
// - A line whose channel the design names keeps that channel, whatever the rule below would
//   choose: a debug shader that cannot be loaded, an overlay token that names nothing, the
//   motion keys an export caps, an alpha shader of another kind, a third-party translator of
//   the wrong kind, an input connection or a reference's output that cannot be read are
//   console lines though a render meets them; a key array of the wrong size and an operator
//   that cannot be imported are renderer-channel lines though no render may run.
// For every other line:
// - The renderer channel (RendererLog*) for what happens to a render being set up or running:
//   a translator declining an element or a value, a node the export cannot make, a key, a
//   texture or a shader the render goes on without. Those lines land in the render's log
//   beside the core's own, under the render's log mask and verbosity, and in the log file a
//   user sends with a render; a line that would repeat for every element is a debug line.
// - The console (Log*) for what the user did outside a render: a command, an editor, an import
//   or export the user started, start-up and registration, preferences and files. Reading a
//   renderer file back into the document (an imager preset, an operator graph) is such an
//   import, though the readers live beside the translators that write those nodes.
// A render makes its translators before its session begins: their renderer-channel lines are
// held until then (HeldRendererLines) and land in the render's log all the same.
// A line goes through one channel, never both. Its text says what the code does with the
// element ("... is used as ...", "... is skipped"), not only what is unsupported.
#pragma once

namespace maxon {
class Error;
}
class String;

#define TAMRIK_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))

inline constexpr const char* kLogPrefixInfo = "[tamrik] ";
inline constexpr const char* kLogPrefixWarning = "[tamrik] WARNING | ";
inline constexpr const char* kLogPrefixError = "[tamrik] ERROR | ";

// Size of the console writers' format buffer, terminator included.
inline constexpr int kConsoleLineBufferSize = 8096;

// One console line each; a null format is taken as "".
void LogInfo(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
void LogWarning(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
void LogError(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
// An error line "<text>: <the host error's text>".
void LogErrorResult(const maxon::Error& error, const char* format, ...) TAMRIK_PRINTF_FORMAT(2, 3);

// Size of the renderer-channel writers' format buffer, terminator included.
inline constexpr int kRendererMessageBufferSize = 1024;

// The text through the renderer core's message channels, as "[tamrik] <text>"; the core
// adds its own decoration and hands the message to its log file and callbacks. The text
// is never read as a format a second time.
void RendererLogInfo(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
void RendererLogDebug(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
void RendererLogWarning(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
void RendererLogError(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
// RendererLogError of "<text>: <the host error's text>".
void RendererLogHostError(const maxon::Error& error, const char* format, ...) TAMRIK_PRINTF_FORMAT(2, 3);

// Size of the status-text and warning-box format buffer, terminator included.
inline constexpr int kUserInterfaceTextBufferSize = 1024;

// Main thread only.
// Shows the text in the host's status bar.
void SetStatusText(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
// A modal host message box with an OK button and the exclamation icon.
void ShowWarningBox(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
// Runs the first command plug-in with that name; warns when there is none.
void RunScriptCommand(const String& scriptName);
