/*
 * Looks up the hook in the opening call and reuses that stored pointer in the closing call, so
 * both messages reach the same hook even if the active document changes.
 */
#include "plugin/SceneHookMessages.h"

#include "c4d_basedocument.h"
#include "c4d_scenehook.h"
#include "plugin/util/PluginIds.h"

void SendSceneHookMessage(SceneHookMessageRecord& record) {
  record.hook = nullptr;
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  record.hook = doc->FindSceneHook(kOstrelSceneHookId);
  if (record.hook) record.hook->Message(kSceneHookExportBegins);
}

void EndSceneHookMessage(SceneHookMessageRecord& record) {
  if (record.hook) record.hook->Message(kSceneHookExportEnds);
  record.hook = nullptr;
}
