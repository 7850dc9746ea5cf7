// The bracket with which the interactive render suspends the scene hook's change tracking
// around its own evaluation of the scene.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginSharedIds.h"

inline constexpr Int32 kSceneHookTrackingOff = 99880000;
inline constexpr Int32 kSceneHookTrackingOn = 99880001;

// Finds the active document's scene hook, stores it into hook and stops its change
// tracking; the hook's answer. False without an active document or scene hook (hook is then
// left unchanged).
bool SendSceneHookMessage(BaseSceneHook*& hook);
// Lets the hook record changes again; nothing for a null hook.
void EndSceneHookMessage(BaseSceneHook* hook);

// Both messages around a scope (an interactive export or update).
class SceneHookMessageScope {
public:
  SceneHookMessageScope() { SendSceneHookMessage(_hook); }
  ~SceneHookMessageScope() { EndSceneHookMessage(_hook); }
  SceneHookMessageScope(const SceneHookMessageScope&) = delete;
  SceneHookMessageScope& operator=(const SceneHookMessageScope&) = delete;

private:
  BaseSceneHook* _hook = nullptr;
};
