/*
 * Looks up the active document's scene hook and switches its tracking off; the stored pointer lets
 * the later message reach that same hook.
 */
#include "plugin/render/SceneHookMessages.h"

bool SendSceneHookMessage(BaseSceneHook*& hook) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return false;
  BaseSceneHook* found = doc->FindSceneHook(kOstrelSceneHookId);
  if (!found) return false;
  hook = found;
  return found->Message(kSceneHookTrackingOff);
}

void EndSceneHookMessage(BaseSceneHook* hook) {
  if (hook) hook->Message(kSceneHookTrackingOn);
}
