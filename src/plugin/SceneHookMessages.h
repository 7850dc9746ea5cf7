// The messages that frame an interactive export for the plug-in's scene hook: the opening
// message before the IPR exports or updates the scene, the closing one after. The record keeps
// the hook that got the opening message; SceneHookMessageScope sends both around a scope.
#pragma once
#include "c4d_types.h"

class BaseSceneHook;

inline constexpr Int32 kSceneHookExportBegins = 99880000;
inline constexpr Int32 kSceneHookExportEnds = 99880001;

struct SceneHookMessageRecord {
  BaseSceneHook* hook = nullptr;
};

// Finds the scene hook of the active document and sends it the opening message.
void SendSceneHookMessage(SceneHookMessageRecord& record);
// Sends the closing message to the hook of the record (nothing without one) and forgets it.
void EndSceneHookMessage(SceneHookMessageRecord& record);

class SceneHookMessageScope {
public:
  SceneHookMessageScope() { SendSceneHookMessage(_record); }
  ~SceneHookMessageScope() { EndSceneHookMessage(_record); }
  SceneHookMessageScope(const SceneHookMessageScope&) = delete;
  SceneHookMessageScope& operator=(const SceneHookMessageScope&) = delete;

private:
  SceneHookMessageRecord _record;
};
