/*
 * Keeps a render job's translators in export order, together with the lookups and connection
 * records around them. AddTranslator follows links depth first and appends each new translator to
 * the list; OrderByDependencies later rearranges that list from the dependency pairs. In batch
 * mode, requests to add, remove, update or pair go to the pending set, and ApplyPendingChanges
 * lowers the flag and runs them through the same methods. _records owns the connection records
 * while the two index maps hold raw pointers to them, so a single record must leave through
 * EraseConnection, which updates all three.
 */
#include "plugin/translators/framework/TranslationGraph.h"

#include <algorithm>
#include <deque>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/logging/Logging.h"

namespace {

void WarnLinkCycle(AbstractTranslator* translator) {
  const String name = translator->TranslatorDebugName();
  RendererLogWarning("link cycle through %s: its links are not followed again", name.GetUtf8().c_str());
}

void EraseRecordFrom(TranslationGraph::ConnectionList& list, const NodeConnection* record) {
  std::erase(list, record);
}

}  // namespace

TranslationGraph::TranslationGraph() : _pending(std::make_unique<PendingChanges>()) {}

TranslationGraph::~TranslationGraph() { Clear(true); }

bool TranslationGraph::Contains(const AbstractTranslator* translator) const {
  return std::find(_translators.begin(), _translators.end(), translator) != _translators.end();
}

// The element map and the notes are emptied before anything is deleted, because both hold raw
// translator pointers and the notes are also marked on the translators themselves.
void TranslationGraph::Clear(bool deleteTranslators) {
  _elements.Clear();
  for (AbstractTranslator* translator : _noted) translator->updateNoted = false;
  _noted.clear();
  if (deleteTranslators) {
    // A destructor may delete further translators (sub-translators) and they take
    // themselves out of the list, so the list is read afresh after each deletion. The
    // list is turned round once so that each translator, in the list's order, leaves it
    // from its end: taking each from its front moved the rest every time, which grew
    // with the square of the scene's translators.
    std::reverse(_translators.begin(), _translators.end());
    while (!_translators.empty()) {
      AbstractTranslator* translator = _translators.back();
      _translators.pop_back();
      if (!translator) continue;
      // With the flag cleared, ForgetTranslator, which the destructor calls, skips its search of
      // the list and the pairs; the pairs are cleared as a whole below.
      translator->SetRegisteredFlag(false);
      delete translator;
    }
  }
  _translators.clear();
  ++_membershipVersion;
  for (AbstractTranslator* translator : _noted) translator->updateNoted = false;
  _noted.clear();
  _pairs.clear();
  _prerequisiteCounts.clear();
  _bySource.clear();
  _byTarget.clear();
  _records.clear();  // records from bare nodes included
  _pending->Clear();
}

void TranslationGraph::AddTranslator(AbstractTranslator* translator) {
  std::set<AbstractTranslator*> onPath, done;
  AddTranslatorWalk(translator, onPath, done);
}

// onPath holds the translators whose links are being followed right now, done those already
// walked. If A links B and B links A, A is registered and put on the path, then B; B's link leads
// back to A, which is registered and on the path, so RegisterLinkedWalk warns and stops.
void TranslationGraph::AddTranslatorWalk(AbstractTranslator* translator, std::set<AbstractTranslator*>& onPath,
                                         std::set<AbstractTranslator*>& done) {
  if (!translator) return;
  if (_batch) {
    // Only this translator is queued. Its links are followed when ApplyPendingChanges adds it
    // outside the batch, but its element is mapped below at once, so lookups find it before then.
    _pending->QueueAdd(translator);
  } else {
    if (translator->IsRegistered()) return;
    Register(translator);
    onPath.insert(translator);
    done.insert(translator);
    // A copy: registering may not change the list, but a linked translator's hooks may.
    const AbstractTranslator::TranslatorList linked = translator->GetLinkedTranslators();
    for (AbstractTranslator* other : linked) {
      if (!other) continue;
      if (other->IsRegistered())
        RegisterLinkedWalk(other, onPath, done);
      else
        AddTranslatorWalk(other, onPath, done);
    }
    onPath.erase(translator);
  }
  // Owned translators kept out of the element map (SetRegistered false) share their owner's
  // element and must not take its place.
  BaseList2D* element = translator->GetElement();
  if (element && translator->IsElementMapped()) {
    if (!_elements.Find(element)) _elements.Add(element, translator);
  }
}

void TranslationGraph::RegisterLinked(AbstractTranslator* translator) {
  std::set<AbstractTranslator*> onPath, done;
  RegisterLinkedWalk(translator, onPath, done);
}

// Walks on through registered translators too, since one of them may link a translator that is not
// registered yet. When A links B and C and both link D, D is walked under B and skipped under C.
void TranslationGraph::RegisterLinkedWalk(AbstractTranslator* translator, std::set<AbstractTranslator*>& onPath,
                                          std::set<AbstractTranslator*>& done) {
  if (!translator) return;
  // Tested before done, which also contains every translator on the path: the other way round a
  // cycle would end without its warning.
  if (onPath.count(translator)) {
    WarnLinkCycle(translator);
    return;
  }
  // Everything reachable from a translator walked once already is registered.
  if (!done.insert(translator).second) return;
  onPath.insert(translator);
  const AbstractTranslator::TranslatorList linked = translator->GetLinkedTranslators();
  for (AbstractTranslator* other : linked) {
    if (!other) continue;
    if (!other->IsRegistered())
      AddTranslatorWalk(other, onPath, done);
    else
      RegisterLinkedWalk(other, onPath, done);
  }
  onPath.erase(translator);
}

void TranslationGraph::RemoveTranslator(AbstractTranslator* translator) {
  if (!translator) return;
  if (_batch) {
    _pending->QueueRemove(translator);
  } else {
    auto it = std::find(_translators.begin(), _translators.end(), translator);
    if (it != _translators.end()) {
      _translators.erase(it);
      ++_membershipVersion;
      ForgetNote(translator);
      // Dependents must stop counting a prerequisite that has left the list, or the next ordering
      // would leave them waiting for it.
      RemoveDependencyPairsOf(translator);
      translator->SetRegisteredFlag(false);
    }
  }
  // Done in batch mode too: the translator stays in the list until the changes are applied, but
  // its element no longer leads to it.
  UnmapElement(translator->GetElement(), translator);
}

void TranslationGraph::QueueUpdate(AbstractTranslator* translator) {
  // Outside a batch an update request has no effect.
  if (_batch) _pending->QueueUpdate(translator);
}

AbstractTranslator* TranslationGraph::FindByElement(const BaseList2D* element) const {
  if (!element) return nullptr;
  return _elements.Find(element);
}

AbstractTranslator* TranslationGraph::FindByNode(const OtNode* node) const {
  if (!node) return nullptr;
  // Nodes have no index, so this walks the list; the first match in export order wins.
  for (AbstractTranslator* translator : _translators)
    if (translator && translator->GetNode() == node) return translator;
  return nullptr;
}

bool TranslationGraph::HasElement(const BaseList2D* element) const { return FindByElement(element) != nullptr; }

void TranslationGraph::MapElement(BaseList2D* element, AbstractTranslator* translator) {
  if (element) _elements.Add(element, translator);
}

void TranslationGraph::RemapElement(BaseList2D* oldElement, BaseList2D* newElement, AbstractTranslator* translator) {
  UnmapElement(oldElement, translator);
  if (newElement) _elements.Add(newElement, translator);
}

void TranslationGraph::UnmapElement(const BaseList2D* element, const AbstractTranslator* translator) {
  if (!element) return;
  // The entry may belong to another translator of the same element by now, and that one must keep
  // it.
  if (_elements.Find(element) == translator) _elements.Erase(element);
}

BaseList2D* TranslationGraph::UnmapTranslator(AbstractTranslator* translator) {
  if (!translator) return nullptr;
  BaseList2D* element = translator->GetElement();
  UnmapElement(element, translator);
  return element;
}

void TranslationGraph::AddDependencyPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent) {
  if (_batch) {
    _pending->QueueAddPair(prerequisite, dependent);
    return;
  }
  // The count must equal the number of pairs naming the dependent, so a pair that is already
  // present adds nothing.
  if (_pairs.insert(Pair(prerequisite, dependent)).second) _prerequisiteCounts[dependent] += 1;
}

void TranslationGraph::RemoveDependencyPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent) {
  if (_batch) {
    _pending->QueueRemovePair(prerequisite, dependent);
    return;
  }
  if (_pairs.erase(Pair(prerequisite, dependent))) _prerequisiteCounts[dependent] -= 1;
}

void TranslationGraph::RemoveDependencyPairsOf(AbstractTranslator* translator) {
  // Collected first, because erasing a pair would invalidate the iterator of the loop that finds
  // it. This works on the pairs directly, in batch mode as well.
  std::vector<Pair> collected;
  for (const Pair& pair : _pairs)
    if (pair.first == translator || pair.second == translator) collected.push_back(pair);
  for (const Pair& pair : collected) {
    _prerequisiteCounts[pair.second] -= 1;
    _pairs.erase(pair);
  }
}

bool TranslationGraph::HasDependencyPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent) const {
  return _pairs.count(Pair(prerequisite, dependent)) != 0;
}

// Takes translators without open prerequisites first and releases their dependents as each one is
// placed. With the list C, B, A and the pairs (A, B) and (B, C), only A starts ready; placing it
// brings B's count to 0, and B then releases C, giving A, B, C.
void TranslationGraph::OrderByDependencies() {
  if (_translators.empty() || _pairs.empty()) return;
  // A copy, since the counts are used up here while the stored ones must keep matching the pairs.
  std::map<AbstractTranslator*, Int32> counts = _prerequisiteCounts;
  std::deque<AbstractTranslator*> ready;
  for (AbstractTranslator* translator : _translators)
    if (counts[translator] == 0) ready.push_back(translator);
  const TranslatorList previous = std::move(_translators);
  _translators.clear();
  std::set<AbstractTranslator*> taken;
  while (!ready.empty()) {
    AbstractTranslator* taken_front = ready.front();
    ready.pop_front();
    _translators.push_back(taken_front);
    taken.insert(taken_front);
    // Pairs are ordered by prerequisite first: only this translator's range is walked.
    for (auto it = _pairs.lower_bound(Pair(taken_front, nullptr)); it != _pairs.end() && it->first == taken_front;
         ++it) {
      if (!it->second) continue;
      if (--counts[it->second] == 0) ready.push_back(it->second);
    }
  }
  // A cycle, or a prerequisite that is not registered, leaves translators waiting: they
  // keep their earlier order at the end instead of falling out of the job.
  size_t left = 0;
  for (AbstractTranslator* translator : previous) {
    if (taken.count(translator)) continue;
    _translators.push_back(translator);
    ++left;
  }
  // CollectUpdated sorts by these numbers, so they must follow the new order. Counting on from the
  // last number keeps later registrations behind every translator in the list.
  for (AbstractTranslator* translator : _translators) translator->graphSequence = _nextSequence++;
  if (left > 0)
    RendererLogWarning("%zu translators wait for prerequisites that never come first (a dependency cycle or an "
                       "unregistered prerequisite); they are exported last",
                       left);
}

NodeConnection* TranslationGraph::AdoptRecord(RecordPtr record) {
  // Read before the move. The record stays at this address however the map grows, so the index
  // maps can hold the pointer.
  NodeConnection* raw = record.get();
  _records.emplace(raw, std::move(record));
  return raw;
}

void TranslationGraph::RecordConnection(AbstractTranslator* source, const char* output, OtNode* target,
                                        const char* input, bool live) {
  if (!source || !target) return;
  // An input has one record at most. The returned owner is discarded, which deletes the old
  // record.
  if (NodeConnection* old = FindConnection(target, input)) EraseConnection(old);
  auto record = std::make_unique<NodeConnection>();
  record->sourceTranslator = source;
  record->sourceNode = source->GetNode();
  record->output = output ? output : "";
  record->target = target;
  record->input = input ? input : "";
  record->live = live;
  NodeConnection* raw = AdoptRecord(std::move(record));
  _bySource[source].push_back(raw);
  _byTarget[target].push_back(raw);
}

void TranslationGraph::RecordNodeConnection(OtNode* source, const char* output, OtNode* target, const char* input,
                                            bool live) {
  if (!source || !target) return;
  if (NodeConnection* existing = FindConnection(target, input)) {
    // The record now comes from a bare node: it leaves its former source's list.
    if (existing->sourceTranslator) {
      // The former source must still be set here, as it is the key to the list the record leaves.
      auto it = _bySource.find(existing->sourceTranslator);
      if (it != _bySource.end()) EraseRecordFrom(it->second, existing);
    }
    existing->sourceNode = source;
    existing->sourceTranslator = nullptr;
    return;
  }
  auto record = std::make_unique<NodeConnection>();
  record->sourceNode = source;
  record->output = output ? output : "";
  record->target = target;
  record->input = input ? input : "";
  record->live = live;
  // A bare source has no entry in _bySource, so this record is reached through its target.
  _byTarget[target].push_back(AdoptRecord(std::move(record)));
}

NodeConnection* TranslationGraph::FindConnection(const OtNode* target, const char* input) const {
  if (!target) return nullptr;
  auto it = _byTarget.find(target);
  if (it == _byTarget.end()) return nullptr;
  // A null name finds the records stored with an empty input name.
  const char* name = input ? input : "";
  for (NodeConnection* record : it->second)
    if (record->input == name) return record;
  return nullptr;
}

// The record must still be alive, since its own fields lead to the two lists it is taken from. A
// caller that ignores the result deletes it.
TranslationGraph::RecordPtr TranslationGraph::EraseConnection(NodeConnection* record) {
  if (!record) return nullptr;
  if (record->sourceTranslator) {
    auto it = _bySource.find(record->sourceTranslator);
    if (it != _bySource.end()) EraseRecordFrom(it->second, record);
  }
  auto target = _byTarget.find(record->target);
  if (target != _byTarget.end()) EraseRecordFrom(target->second, record);
  auto owned = _records.find(record);
  if (owned == _records.end()) return nullptr;
  RecordPtr taken = std::move(owned->second);
  _records.erase(owned);
  return taken;
}

TranslationGraph::RecordPtr TranslationGraph::DropConnection(const OtNode* target, const char* input,
                                                             bool deleteRecord) {
  RecordPtr record = EraseConnection(FindConnection(target, input));
  if (deleteRecord) record.reset();
  return record;
}

TranslationGraph::ConnectionList TranslationGraph::ConnectionsFrom(const AbstractTranslator* source) const {
  auto it = _bySource.find(source);
  return it == _bySource.end() ? ConnectionList() : it->second;
}

TranslationGraph::ConnectionList TranslationGraph::ConnectionsInto(const OtNode* target) const {
  auto it = _byTarget.find(target);
  return it == _byTarget.end() ? ConnectionList() : it->second;
}

const TranslationGraph::ConnectionList& TranslationGraph::ConnectionsIntoHeld(const OtNode* target) const {
  // The function returns a reference, so the empty result has to outlive the call.
  static const ConnectionList kNone;
  auto it = _byTarget.find(target);
  return it == _byTarget.end() ? kNone : it->second;
}

void TranslationGraph::ApplyPendingChanges() {
  const bool batch = _batch;
  // With the flag still set, the calls below would queue their changes again instead of making
  // them.
  _batch = false;
  const std::set<Pair> pairsToRemove = _pending->PairsToRemove();
  const std::set<Pair> pairsToAdd = _pending->PairsToAdd();
  for (const Pair& pair : pairsToRemove) RemoveDependencyPair(pair.first, pair.second);
  // A copy, because each deletion makes the destructor take the translator out of the pending
  // sets. OnRemoved runs while the translator is still registered.
  const std::vector<AbstractTranslator*> removed(_pending->Removed().Begin(), _pending->Removed().End());
  for (AbstractTranslator* translator : removed) {
    translator->OnRemoved();
    RemoveTranslator(translator);
    delete translator;
  }
  // Read only after the removals, so a translator that a destructor deleted along the way has
  // already been forgotten. The same holds for the updates below.
  const std::vector<AbstractTranslator*> added(_pending->Added().Begin(), _pending->Added().End());
  for (AbstractTranslator* translator : added) {
    translator->OnAdded();
    AddTranslator(translator);
  }
  const std::vector<AbstractTranslator*> updated(_pending->Updated().Begin(), _pending->Updated().End());
  for (AbstractTranslator* translator : updated) translator->OnUpdated();
  // Pairs come last, when the added translators are registered and the ordering can place them.
  for (const Pair& pair : pairsToAdd) AddDependencyPair(pair.first, pair.second);
  if (!pairsToRemove.empty() || !pairsToAdd.empty()) OrderByDependencies();
  _pending->Clear();
  _batch = batch;
}

// Never queues, whatever the batch mode: its caller is a translator being destroyed, which cannot
// wait. The caller clears the registered flag.
void TranslationGraph::EraseFromList(AbstractTranslator* translator) {
  auto it = std::find(_translators.begin(), _translators.end(), translator);
  if (it == _translators.end()) return;
  _translators.erase(it);
  ++_membershipVersion;
  ForgetNote(translator);
  RemoveDependencyPairsOf(translator);
}

void TranslationGraph::ForgetTranslator(AbstractTranslator* translator) {
  if (!translator) return;
  if (translator->IsRegistered()) {
    EraseFromList(translator);
    translator->SetRegisteredFlag(false);
  }
  UnmapElement(translator->GetElement(), translator);
  auto source = _bySource.find(translator);
  if (source != _bySource.end()) {
    // A copy, since EraseConnection shortens the list in the map while this loop runs.
    const ConnectionList records = source->second;
    for (NodeConnection* record : records) EraseConnection(record);
    _bySource.erase(translator);
  }
  // Pending sets never hold a deleted translator.
  _pending->Forget(translator);
}

void TranslationGraph::Register(AbstractTranslator* translator) {
  _translators.push_back(translator);
  ++_membershipVersion;
  translator->graphSequence = _nextSequence++;
  translator->SetRegisteredFlag(true);
  // Flags may have been set before registration, and CollectUpdated sees noted translators only.
  if (translator->HasUpdateFlags()) NoteUpdateFlags(translator);
}

void TranslationGraph::NoteUpdateFlags(AbstractTranslator* translator) {
  // updateNoted is true exactly while the translator is in _noted, which spares a search for
  // duplicates on every flag change.
  if (!translator || translator->updateNoted) return;
  translator->updateNoted = true;
  _noted.push_back(translator);
}

// Has to run before a translator goes away, as CollectUpdated reads every entry of _noted.
void TranslationGraph::ForgetNote(AbstractTranslator* translator) {
  if (!translator->updateNoted) return;
  translator->updateNoted = false;
  std::erase(_noted, translator);
}

// If translators numbered 7, 2 and 5 are noted and 5 has lost its flags, the result is 2, 7. The
// mark on 5 is cleared so that a later flag can note it again.
void TranslationGraph::CollectUpdated(std::vector<AbstractTranslator*>& out) {
  out.clear();
  for (AbstractTranslator* translator : _noted) {
    if (translator->HasUpdateFlags() && translator->IsRegistered())
      out.push_back(translator);
    else
      translator->updateNoted = false;
  }
  std::sort(out.begin(), out.end(),
            [](const AbstractTranslator* a, const AbstractTranslator* b) { return a->graphSequence < b->graphSequence; });
  // Those still flagged stay noted and keep their mark, so the next call returns them again until
  // their flags are gone.
  _noted = out;
}
