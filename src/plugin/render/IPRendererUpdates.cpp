// Scene updates of the interactive renderer: the change queue in the translation graph's
// pending record, the classification into full and imager-only updates, and the restart that
// re-exports only the queued translators into the same universe.
#include <vector>

#include "plugin/render/SceneHookMessages.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/PendingChanges.h"
#include "plugin/util/ids/RenderHintNames.h"

namespace {

// Update bits that only the imagers need.
constexpr Int32 kImagerBit = 128;
// Still an imager-only change, but it lifts the result of ClassifyPendingChanges from 2 to 1.
constexpr Int32 kImagerRestartBit = 256;

// The flags are compared as a whole: 128 alone counts, 129 does not, because another bit asks for
// more than the imagers. An OstrelImagerTranslator counts whatever its flags are.
bool IsImagerOnly(AbstractTranslator* translator) {
  const Int32 flags = translator->GetUpdateFlags();
  return flags == kImagerBit || flags == kImagerRestartBit || translator->IsA("OstrelImagerTranslator");
}

// True for an empty set, so queues without entries do not force a full render.
bool AllImagerOnly(const TranslatorSet& set) {
  for (auto it = set.Begin(); it != set.End(); ++it)
    if (!IsImagerOnly(*it)) return false;
  return true;
}

}  // namespace

void IPRenderer::QueueTranslatorAddition(AbstractTranslator* translator) {
  if (!translator) return;
  translator->OnQueuedForAdd();
  _graph.GetPendingChanges().QueueAdd(translator);
}

// Returns the queued translator, or null without an element or context.
AbstractTranslator* IPRenderer::QueueElementAddition(BaseList2D* element) {
  if (!element || !_context) return nullptr;
  AbstractTranslator* translator = CreateTranslator(element, _context.get(), true);
  QueueTranslatorAddition(translator);
  return translator;
}

void IPRenderer::QueueTranslatorRemoval(AbstractTranslator* translator) {
  if (!translator) return;
  translator->OnQueuedForRemoval();
  _graph.GetPendingChanges().QueueRemove(translator);
}

// An element without a translator needs no check here, as a null translator is ignored.
void IPRenderer::QueueElementRemoval(BaseList2D* element) { QueueTranslatorRemoval(_graph.FindByElement(element)); }

void IPRenderer::QueueTranslatorUpdate(AbstractTranslator* translator, Int32 bits) {
  if (!translator) return;
  if (!translator->IsDirtyFor(bits)) {
    // kDirtyNotComputed is a marker and not a set of bits, so it is replaced; real flags are
    // merged, 1 with 128 giving 129. A translator already dirty for these bits skips this but is
    // still propagated and queued.
    const Int32 flags = translator->GetDirtyFlags();
    translator->SetDirtyFlags(flags == kDirtyNotComputed ? bits : (flags | bits));
  }
  translator->PropagateUpdateFlags();
  _graph.GetPendingChanges().QueueUpdate(translator);
}

void IPRenderer::QueueObjectUpdate(BaseList2D* element, Int32 bits) {
  QueueTranslatorUpdate(_graph.FindByElement(element), bits);
}

bool IPRenderer::HasPendingChanges() { return _graph.GetPendingChanges().HasQueuedTranslators(); }

// A bitmap's texture asks by the restart request, an image node's colour space by the texture
// change; either makes the running universe's textures stale.
bool IPRenderer::NeedsFullRestart() {
  return _context && (_context->IsRestartRequested() || _context->HasTimeDependentShaders());
}

// Returns 0 for a full update, 1 when imagers are added, removed or carry the restart bit, and 2
// when only imager settings changed. Nothing queued also gives 0. One updated translator with
// flags 128 gives 2, with flags 256 it gives 1.
Int32 IPRenderer::ClassifyPendingChanges() {
  const PendingChanges& pending = _graph.GetPendingChanges();
  if (!AllImagerOnly(pending.Added()) || !AllImagerOnly(pending.Removed()) || !AllImagerOnly(pending.Updated()))
    return 0;
  if (!pending.Added().Empty() || !pending.Removed().Empty()) return 1;
  for (auto it = pending.Updated().Begin(); it != pending.Updated().End(); ++it)
    if ((*it)->GetUpdateFlags() & kImagerRestartBit) return 1;
  return pending.Updated().Empty() ? 0 : 2;
}

// Changes made while paused stay queued until a later call finds the renderer running.
void IPRenderer::RestartIfChanged() {
  if (!IsPaused() && HasPendingChanges()) RestartWithChanges();
}

void IPRenderer::RestartWithChanges() {
  std::lock_guard lock(_renderLock);
  // Without a render there is no universe to update; the next start exports everything.
  if (!IsActive() || !_context || !_context->GetUniverse()) return;
  // Both values are read before InterruptRender and updateScene, which can change the render state
  // and the queue they describe.
  const Int32 kind = ClassifyPendingChanges();
  const bool rendering = _rendering;
  if (kind == 2) {
    _imagerOnlyUpdates = true;
    // Imager settings changed during a render give an imager update of that render; with no render
    // running, or during post-processing, only post-processing is run.
    _updateKind = rendering && _updateKind != kPostProcessingUpdate ? kImagerUpdate : kPostProcessingUpdate;
  } else if (kind == 1 && !rendering) {
    // The same added or restarted imager needs a full update while a render is running, which the
    // last branch handles.
    _imagerOnlyUpdates = true;
    _updateKind = kPostProcessingUpdate;
  } else {
    _imagerOnlyUpdates = false;
    _updateKind = kFullRender;
  }
  OxRenderSetHintBool(_context->GetRenderSession(), RenderHintNames::kImagerOnlyUpdates, _imagerOnlyUpdates);
  // The render must be interrupted before updateScene changes the universe it reads.
  InterruptRender();
  updateScene();
  if (_context->GetWidth() != 0 && _context->GetHeight() != 0) SetRenderHints();
}

// The order matters: the context is refreshed first, updated translators are relinked while the
// context is marked as applying changes, then the graph takes over the queue, and the export comes
// last to see the result. The caller must have a context.
void IPRenderer::updateScene() {
  ProfileScope scope("void IPRenderer::updateScene()");
  SceneHookMessageScope hookMessage;
  SetStatusText("Updating scene...");
  _context->SetSceneUpdate(true);
  _context->SetStopped(false);
  UpdateContext();
  UpdateBucketMarkFlag();
  _context->SetApplyingChanges(true);
  _context->SetSceneEvaluated(false);
  RelinkUpdatedTranslators();
  _context->SetApplyingChanges(false);
  _graph.ApplyPendingChanges();
  exportScene();
}

void IPRenderer::RelinkUpdatedTranslators() {
  const TranslatorSet& updated = _graph.GetPendingChanges().Updated();
  // Walks a copy, so the loop does not depend on the pending set staying unchanged while
  // translators refresh and relink.
  const std::vector<AbstractTranslator*> translators(updated.Begin(), updated.End());
  for (AbstractTranslator* translator : translators) {
    if (!translator->GetElement()) continue;
    // The element is refreshed before Relink, so that the links are made from the current object.
    if (translator->HasCachedObject()) translator->RefreshElement();
    translator->Relink();
  }
}
