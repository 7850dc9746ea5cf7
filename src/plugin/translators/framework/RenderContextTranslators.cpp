// The render context's work on its translation graph (declared with the context in
// display/RenderContext.h, which sits below the translators).
#include "plugin/display/RenderContext.h"

#include <vector>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/PendingChanges.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/files/PluginFolders.h"

AbstractTranslator* RenderContext::FindTranslator(const BaseList2D* element) const {
  return _translationGraph ? _translationGraph->FindByElement(element) : nullptr;
}

AbstractTranslator* RenderContext::FindGeometryTranslator(const OtNode* node) const {
  return _translationGraph ? _translationGraph->FindByNode(node) : nullptr;
}

bool RenderContext::IsCameraVisibleInIpr() const {
  // Final and test renders reach the renderer once per eye from the host: only the
  // interactive render and the scene export render both eyes themselves.
  if (_renderKind != kIpr && _renderKind != kSceneExport) return false;
  BaseList2D* camera = _cameraTranslator ? _cameraTranslator->GetElement() : nullptr;
  if (!camera || !camera->IsInstanceOf(Obase)) return false;
  return IsStereoCamera(GetDocument(), static_cast<BaseObject*>(camera));
}

void RenderContext::UpdateDirtyTranslators() {
  if (_sceneEvaluated) return;
  if (BaseDocument* doc = GetDocument()) doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_EXTERNALRENDERER);
  if (_translationGraph) {
    PendingChanges& pending = _translationGraph->GetPendingChanges();
    for (size_t i = 0; i < _translationGraph->Size(); ++i) {
      AbstractTranslator* translator = _translationGraph->At(i);
      if (!(translator->HasCachedObject() || translator->NeedsRefresh())) continue;
      if (!translator->RefreshElement() || !pending.IsQueuedForRemoval(translator)) continue;
      translator->Invalidate();
      if (!translator->NeedsRebuild()) _translationGraph->AddTranslator(translator);
    }
    const std::vector<AbstractTranslator*> added(pending.Added().Begin(), pending.Added().End());
    for (AbstractTranslator* translator : added)
      if (translator->HasCachedObject() || translator->NeedsRefresh()) translator->RefreshElement();
  }
  _sceneEvaluated = true;
}
