#pragma once
// Messages of the core: four levels, each with a log-flag mask. Messages go to the console
// (stderr), the log file and the registered callbacks, each filtered by its own flags.
#pragma GCC visibility push(default)
#include <cstddef>
#include "ox/types.h"

// Log flags: what a message is about, and what an output shows.
constexpr int OX_LOG_INFO = 0x0001;
constexpr int OX_LOG_WARNINGS = 0x0002;
constexpr int OX_LOG_ERRORS = 0x0004;
constexpr int OX_LOG_DEBUG = 0x0008;
constexpr int OX_LOG_STATS = 0x0010;
constexpr int OX_LOG_SCENE = 0x0020;
constexpr int OX_LOG_PLUGINS = 0x0040;
constexpr int OX_LOG_PROGRESS = 0x0080;
constexpr int OX_LOG_NAN = 0x0100;
constexpr int OX_LOG_TIMESTAMP = 0x0200;
constexpr int OX_LOG_BACKTRACE = 0x0400;
constexpr int OX_LOG_MEMORY = 0x0800;
constexpr int OX_LOG_COLOR = 0x1000;
constexpr int OX_LOG_RENDER = 0x2000;  // the render loop: "rendering" at its start, "render done" at its end
constexpr int OX_LOG_ALL = 0x3FFF;

// Severities passed to callbacks.
constexpr int OX_SEVERITY_INFO = 0;
constexpr int OX_SEVERITY_WARNING = 1;
constexpr int OX_SEVERITY_ERROR = 2;
constexpr int OX_SEVERITY_DEBUG = 3;

// printf-style messages (info and debug with mask OX_LOG_INFO / OX_LOG_DEBUG, warnings
// OX_LOG_WARNINGS, errors OX_LOG_ERRORS).
void OxMsgInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OxMsgDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OxMsgWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OxMsgError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Callback of a registered listener: (message mask, severity, text, metadata, user data).
// The text is "HH:MM:SS <LEVEL> | message" (LEVEL empty for info). The metadata map (null
// when the message has none) carries the pointer "universe" for messages of a universe.
// Callbacks run on the thread that reports the message.
using OxMsgCallback = void (*)(int mask, int severity, const char* message, OtParamValueMap* metadata,
                               void* user_data);
// Registers a callback for messages whose mask shares a bit with `mask`; returns its id (> 0).
unsigned OxMsgRegisterCallback(OxMsgCallback callback, int mask, void* user_data);
void OxMsgDeregisterCallback(unsigned callback_id);
void OxMsgSetCallbackMask(unsigned callback_id, int mask);
int OxMsgGetCallbackMask(unsigned callback_id);

// Console flags of a universe (null: every universe and messages without one).
void OxMsgSetConsoleFlags(const OtUniverse* universe, int flags);
int OxMsgGetConsoleFlags(const OtUniverse* universe);
// Log file: a file name (null closes it) and the flags of the lines written to it.
void OxMsgSetLogFileName(const char* path);
void OxMsgSetLogFileFlags(const OtUniverse* universe, int flags);
int OxMsgGetLogFileFlags(const OtUniverse* universe);
// After `count` warnings in a session further warnings are dropped (negative: no limit).
void OxMsgSetMaxWarnings(int count);
// Bytes of memory the process uses.
std::size_t OxMsgUtilGetUsedMemory();
#pragma GCC visibility pop
