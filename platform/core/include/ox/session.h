#pragma once
// The core session: begin and end, the application identifier, renderer plug-ins,
// statistics and profile files, usage analytics and error reporting.
#pragma GCC visibility push(default)
#include "ox/types.h"

constexpr int OX_SESSION_BATCH = 0;
constexpr int OX_SESSION_INTERACTIVE = 1;

// The application identifier handed over before OxBegin.
void OxSetAppString(const char* app);
// Begins the core. A second begin while active is a warning and changes nothing.
void OxBegin(int mode = OX_SESSION_BATCH);
// Ends the core: destroys every universe, removes the installed node types.
void OxEnd();
bool OxOstrelIsActive();
int OxGetSessionMode();

// Loads the renderer plug-ins of a folder (or of a ';'-separated list of folders): every
// library is recorded as loaded. Metadata files (.mtd) beside them are not read here: the
// caller loads them with OxMetaDataLoadFile.
void OxLoadPlugins(const char* path);

// Statistics and profile files (recorded; null switches them off).
void OxStatsSetFileName(const char* path);
void OxStatsSetMode(int mode);
void OxProfileSetFileName(const char* path);

// Profiling scopes: a counter read before and after a piece of work; it moves only while a
// profile file is set. OxProfileUpdate records the scope (name, node, elapsed counter).
uint64_t OxProfileCounter();
void OxProfileUpdate(uint64_t before, uint64_t after, const char* scope_name, const OtNode* node);

// Usage analytics and error reporting (recorded; nothing leaves the machine).
void OxQMRSendPayload(OtString name, const OtParamValueMap* values, int flags);
void OxQMRAddProductMetadata(OtString key, OtString value);
void OxQMRDisplayDialogWindow(int mode);
void OxQMRDisableDialogWindow();
void OxErrorReportingSetEnabled(bool enabled);

// Version of the running core and its copyright notices (`full` non-zero: every notice).
const char* OxGetVersion();
const char* OxGetCopyrightNotices(int full);
#pragma GCC visibility pop
