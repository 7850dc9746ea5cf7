// Dirty tracking: the snapshot taken after each export, the dirty bits computed against
// it, the update bits that the next export acts on, and the rebuild test (the contract is
// in AbstractTranslator.h).
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace {

// Host dirty classes read into the count slots, in slot order; the last slot is the
// hierarchical count of all classes.
constexpr Int32 kCountClasses[6] = {DIRTYFLAGS_DATA,  DIRTYFLAGS_MATRIX,   DIRTYFLAGS_SELECT,
                                    DIRTYFLAGS_CACHE, DIRTYFLAGS_CHILDREN, DIRTYFLAGS_DESCRIPTION};
enum { kSlotData, kSlotMatrix, kSlotSelection, kSlotCache, kSlotChildren, kSlotDescription, kSlotHierarchy };

}  // namespace

BaseDocument* AbstractTranslator::GetJobDocument() const {
  return _context ? _context->GetDocument() : GetActiveDocument();
}

BaseList2D* AbstractTranslator::ResolveElementLink() const {
  if (!_elementLink) return nullptr;
  return _isCacheElement ? _elementLink->ForceGetLink() : _elementLink->GetLink(GetJobDocument());
}

void AbstractTranslator::InvalidateDirtyState() {
  _dirtyFlags = kDirtyNotComputed;
  _rebuildState = -1;
}

void AbstractTranslator::Invalidate() {
  InvalidateDirtyState();
  // Runs for every translator on every scan: the linked list is walked in place, without the
  // copy GetPropagatingLinked makes (resetting state never changes the links).
  for (AbstractTranslator* part : GetLinkedTranslators())
    if (part && part->IsPropagatingLinker(this)) part->Invalidate();
}

void AbstractTranslator::ReadDirtyChecksums() {
  if (_element) {
    for (int slot = 0; slot < 6; ++slot) _currentCounts[slot] = _element->GetDirty(kCountClasses[slot]);
    _currentCounts[kSlotHierarchy] = _element->GetHDirty(HDIRTYFLAGS_ALL);
  }
  _currentTagCount = 0;
  if (BaseTag* tag = GetHostObject(false)) _currentTagCount = tag->GetDirty(DIRTYFLAGS_CACHE);
  _countsRead = true;
}

void AbstractTranslator::StoreDirtySnapshot() {
  _updateFlags = 0;
  if (!_element) return;
  _snapshotMatrix = GetGlobalMatrix();
  _snapshotParent = static_cast<BaseList2D*>(_element->GetUp());
  _snapshotEnabled = IsEnabled();
  ReadDirtyChecksums();
  _snapshotCounts = _currentCounts;
  _snapshotTagCount = _currentTagCount;
  InvalidateDirtyState();
  for (AbstractTranslator* part : GetPropagatingLinked()) {
    part->RefreshElement();
    part->StoreDirtySnapshot();
  }
  _snapshotElement = _element;
}

bool AbstractTranslator::IsDirty() {
  if (!_dirtyTracking) return false;
  if (_context && _context->IsApplyingChanges() && _updateFlags > 0) return true;
  if (_dirtyFlags == kDirtyNotComputed) {
    _dirtyFlags = 0;
    if (_cacheIdentity || _needsRefresh) RefreshElement();
    UpdateDirtyFlags();
    if (_dirtyFlags != 0) _linksValid = false;
  }
  return _dirtyFlags > 0;
}

bool AbstractTranslator::IsDirtyFor(Int32 bits) { return IsDirty() && (_dirtyFlags & bits) != 0; }

bool AbstractTranslator::ProbeDirty() {
  const Int32 saved = _dirtyFlags;
  _dirtyFlags = kDirtyNotComputed;
  const bool dirty = IsDirty();
  _dirtyFlags = saved;
  return dirty;
}

void AbstractTranslator::UpdateDirtyFlags() {
  if (_element != _snapshotElement) {
    if (_cacheIdentity) {
      BaseList2D* generator = ResolveElementLink();
      AbstractTranslator* owner = _context ? _context->FindTranslator(generator) : nullptr;
      if (!owner || owner->NeedsRebuild())
        _dirtyFlags |= kDirtyMatrix;
      else if (owner->IsDirty() && (owner->GetDirtyFlags() & ~(kDirtyParent | kDirtyPart)) == kDirtyData)
        _dirtyFlags |= kDirtyData;
      else
        _dirtyFlags |= kDirtyMatrix;
    } else {
      _dirtyFlags |= kDirtyMatrix;
    }
  }
  if (IsEnabled() == _snapshotEnabled)
    ComputeDirtyFlags();
  else
    _dirtyFlags = kDirtyAll;
  PropagateDirtyFlags();
}

void AbstractTranslator::ComputeDirtyFlags() {
  ReadDirtyChecksums();
  static constexpr Int32 kSlotBits[4] = {kDirtyData, kDirtyMatrix, kDirtySelection, kDirtyCache};
  bool anyOfFour = false;
  for (int slot = 0; slot < 4; ++slot) {
    if (_currentCounts[slot] != _snapshotCounts[slot]) {
      _dirtyFlags |= kSlotBits[slot];
      anyOfFour = true;
    }
  }
  if (_currentCounts[kSlotChildren] != _snapshotCounts[kSlotChildren] ||
      _currentCounts[kSlotDescription] != _snapshotCounts[kSlotDescription] ||
      (_currentCounts[kSlotHierarchy] != _snapshotCounts[kSlotHierarchy] && !anyOfFour))
    _dirtyFlags |= kDirtyMatrix;
  if (_currentTagCount != _snapshotTagCount) _dirtyFlags |= kDirtyMatrix;
  if (_element && static_cast<BaseList2D*>(_element->GetUp()) != _snapshotParent) _dirtyFlags |= kDirtyParent;
  TranslationGraph* graph = GetGraph();
  if (graph && _node) {
    // Read in place: the tests below record and erase no connection.
    for (NodeConnection* record : graph->ConnectionsIntoHeld(_node)) {
      AbstractTranslator* source = record->sourceTranslator;
      if (!source) continue;
      if (source->NeedsRebuild())
        _dirtyFlags |= kDirtyMatrix;
      else if (source->IsDirty() && (source->GetDirtyFlags() & kDirtySelection))
        _dirtyFlags |= kDirtyMatrix;
    }
  }
}

void AbstractTranslator::PropagateDirtyFlags() {
  // Runs in every dirty test: the linked list is walked in place, as in Invalidate.
  for (AbstractTranslator* part : GetLinkedTranslators()) {
    if (!part || !part->IsPropagatingLinker(this)) continue;
    const bool rebuild = part->NeedsRebuild();
    if (rebuild || part->IsDirty()) {
      _dirtyFlags |= kDirtyPart;
      if (rebuild) part->PropagateDirtyFlags();
    }
  }
}

void AbstractTranslator::PropagateUpdateFlags() {
  if (_dirtyFlags == 0)
    _updateFlags = 0;
  else
    _updateFlags |= _dirtyFlags;
  if (_updateFlags > 0) NoteUpdateFlags();
  for (AbstractTranslator* part : GetPropagatingLinked())
    if (!part->NeedsRebuild() && part->IsDirty()) part->PropagateUpdateFlags();
  _linksValid = false;
}

bool AbstractTranslator::NeedsRebuild() {
  if (!_rebuildTracking) return false;
  if (_rebuildState != -1) return _rebuildState > 0;
  if (_cacheIdentity || _needsRefresh) RefreshElement();
  _rebuildState = 0;
  CheckElementReplaced();
  return _rebuildState > 0;
}

void AbstractTranslator::CheckElementReplaced() {
  if (!_element) {
    _rebuildState = 1;
  } else if (_cacheIdentity) {
    if (ResolveCachedElement() != _element) _rebuildState = 1;
  } else if (IsElementLost()) {
    _rebuildState = 1;
  }
}

bool AbstractTranslator::IsNodeEntryChanged() {
  const OtNodeEntry* entry = _node ? OxNodeGetNodeEntry(_node) : nullptr;
  const std::string current = entry ? OxNodeEntryGetName(entry).c_str() : "";
  const char* wanted = GetNodeEntryName();
  return current != (wanted ? wanted : "");
}

bool AbstractTranslator::RefreshElement() {
  if (!_element) return false;
  BaseList2D* current = _cacheIdentity ? ResolveCachedElement() : ResolveElementLink();
  if (current == _element) return false;
  TranslationGraph* graph = GetGraph();
  const bool takenByOther = _needsRefresh && current && _context && _context->FindTranslator(current) &&
                            _context->FindTranslator(current) != this;
  if (!current || current->GetType() != _elementType || takenByOther) {
    if (_elementMapped && graph) graph->RemapElement(_element, nullptr, this);
    _element = nullptr;
    _rebuildState = -1;
    return true;
  }
  if (_elementMapped && graph) graph->RemapElement(_element, current, this);
  SetElement(current);
  return true;
}

bool AbstractTranslator::IsElementLost() {
  // Asked by the rebuild and the enabled tests of one visit; the document holds still during a
  // scan. When the link names another element, that one is taken here (RefreshElement) and the
  // answer kept is that of the element now held.
  const uint64_t scan = _context ? _context->GetChangeScan() : 0;
  if (scan != 0 && _lostScan == scan && _lostElement == _element) return _lostInScan;
  const bool lost = IsElementLostNow();
  if (scan != 0) {
    _lostScan = scan;
    _lostElement = _element;
    _lostInScan = lost;
  }
  return lost;
}

bool AbstractTranslator::IsElementLostNow() {
  if (!_elementLink) return true;
  // The link is resolved once: in the job's document is the element resolved anywhere whose
  // document is the job's (any, without a job document).
  BaseList2D* anywhere = _elementLink->ForceGetLink();
  if (!anywhere) return true;
  const BaseDocument* job = GetJobDocument();
  if (const BaseDocument* home = anywhere->GetDocument(); job && home != job) {
    if (home) return true;
    return anywhere != _element;
  }
  if (anywhere != _element) RefreshElement();
  return false;
}

BaseList2D* AbstractTranslator::ResolveCachedElement() {
  if (!_cacheIdentity) return nullptr;
  // Asked by each dirty and rebuild test of a visit; the document holds still during a scan.
  const uint64_t scan = _context ? _context->GetChangeScan() : 0;
  if (scan != 0 && _resolvedScan == scan) return _resolvedInScan;
  BaseList2D* resolved = ResolveCachedElementNow();
  if (scan != 0) {
    _resolvedScan = scan;
    _resolvedInScan = resolved;
  }
  return resolved;
}

BaseList2D* AbstractTranslator::ResolveCachedElementNow() {
  BaseList2D* generator = ResolveElementLink();
  AbstractTranslator* owner = _context ? _context->FindTranslator(generator) : nullptr;
  if (!owner) return nullptr;
  BaseObject* object = owner->GetPolygonObject(_cacheIdentity->cacheIndex);
  if (!object) return nullptr;
  BaseList2D* candidate = object;
  if (_cacheIdentity->isTag) {
    BaseTag* tag = object->GetFirstTag();
    for (Int32 i = 0; tag && i < _cacheIdentity->tagIndex; ++i) tag = tag->GetNext();
    if (!tag || _cacheIdentity->tagIndex < 0) return nullptr;
    candidate = tag;
  }
  return candidate->GetType() == _elementType ? candidate : nullptr;
}

bool AbstractTranslator::IsElementReplaced() {
  if (!_element) return true;
  if (_cacheIdentity) return ResolveCachedElement() != _element;
  return IsElementLost();
}

void AbstractTranslator::CollectAncestors(std::vector<BaseObject*>& ancestors) const {
  if (!_element || !_element->IsInstanceOf(Obase)) return;
  for (BaseObject* parent = GetParentObject(static_cast<BaseObject*>(_element)); parent;
       parent = GetParentObject(parent))
    ancestors.push_back(parent);
}

bool AbstractTranslator::IsEnabled() {
  // Resolving the link may drop the element, so it is tested again.
  if (!_element || IsElementReplaced() || !_element) return false;
  if (!_element->IsInstanceOf(Obase)) return true;
  if (!_context) return true;
  for (GeListNode* up = _element->GetUp(); up; up = up->GetUp()) {
    AbstractTranslator* owner = _context->FindTranslator(static_cast<BaseList2D*>(up));
    if (owner && !owner->ShouldExportChild(_element)) return false;
  }
  return true;
}

void AbstractTranslator::OnQueuedForRemoval() {
  if (_queuingRemoval) return;  // a propagating link cycle leads back here
  _queuingRemoval = true;
  for (AbstractTranslator* part : GetPropagatingLinked()) UnlinkTranslator(part);
  if (TranslationGraph* graph = GetGraph()) graph->UnmapTranslator(this);
  _queuingRemoval = false;
}

void AbstractTranslator::OnAdded() {
  for (AbstractTranslator* part : GetPropagatingLinked()) part->OnAdded();
}

void AbstractTranslator::OnRemoved() { DisconnectNode(); }
