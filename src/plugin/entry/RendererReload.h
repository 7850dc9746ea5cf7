// The receiving side of the renderer reload request (plug-in message 1033674), sent after
// the renderer plug-in search path changed.
#pragma once

// Reloads the renderer plug-ins and rebuilds the AOV registry when the plug-in
// search path changed and no renderer session is active. While a session is active the
// reload waits: every session end repeats the request until it happens. True when the
// renderer plug-ins were reloaded.
bool HandleRendererReloadRequest();
