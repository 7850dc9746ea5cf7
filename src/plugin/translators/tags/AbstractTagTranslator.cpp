#include "plugin/translators/tags/AbstractTagTranslator.h"
#include "plugin/util/documents/ObjectHierarchy.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/TranslationGraph.h"

AbstractTagTranslator::AbstractTagTranslator(const char* className, BaseList2D* tag, RenderContext* context)
    : AbstractTranslator("AbstractTagTranslator", tag, context), _ownerLink(BaseLink::Alloc()) {
  AddClassName(className);
  if (!tag || !tag->IsInstanceOf(Tbase)) return;
  BaseTag* hostTag = static_cast<BaseTag*>(tag);
  _owner = hostTag->GetObject();
  _ownerLink->SetLink(_owner);
  _tagType = hostTag->GetType();
  // Counted among the tags of the same type only: the owner is searched again by type and
  // position, so a count over all tags would find another tag (or none) after a
  // replacement.
  _tagIndex = SameTypeTagIndex(hostTag);
  _noDocument = hostTag->GetDocument() == nullptr;
}

AbstractTagTranslator::~AbstractTagTranslator() { BaseLink::Free(_ownerLink); }

bool AbstractTagTranslator::RefreshElement() {
  const bool changed = AbstractTranslator::RefreshElement();
  if (HasCachedObject() || (changed && GetElement())) return changed;
  RenderContext* context = GetRenderContext();
  BaseDocument* document = _noDocument ? nullptr : (context ? context->GetDocument() : GetActiveDocument());
  BaseList2D* linked = _noDocument ? _ownerLink->ForceGetLink() : _ownerLink->GetLink(document);
  BaseObject* current = linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
  if (current == _owner) return changed;
  BaseTag* tag = current ? current->GetTag(_tagType, _tagIndex) : nullptr;
  if (tag != GetElement()) {
    TranslationGraph* graph = GetGraph();
    if (IsElementMapped() && graph) graph->RemapElement(GetElement(), tag, this);
    SetElement(tag);
  }
  _owner = current;
  if (current) _ownerLink->SetLink(current);
  return true;
}

void AbstractTagTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  _ownerCacheDirty = HasCachedObject() && GetElement() && _owner ? _owner->GetDirty(DIRTYFLAGS_CACHE) : 0;
}

void AbstractTagTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  // A rebuilt cache of the owner is a change of the tag's data.
  if (!HasCachedObject() || (GetDirtyFlags() & kDirtyData)) return;
  const UInt32 current = _owner ? _owner->GetDirty(DIRTYFLAGS_CACHE) : 0;
  if (current != _ownerCacheDirty) SetDirtyFlags(GetDirtyFlags() | kDirtyData);
}
