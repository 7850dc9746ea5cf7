// The changes an interactive render queues between passes: translators to add, remove and
// update, and dependency pairs to add and remove. A translator is in at most one of the
// three translator sets, a pair in at most one of the two pair sets.
#pragma once
#include <cstddef>
#include <set>
#include <utility>

class AbstractTranslator;
class BaseList2D;
struct OtNode;

// An address-ordered set of translators; it owns its members only where Clear says so.
class TranslatorSet {
public:
  using Set = std::set<AbstractTranslator*>;

  void Insert(AbstractTranslator* translator) {
    if (translator) _members.insert(translator);
  }
  void Erase(AbstractTranslator* translator) { _members.erase(translator); }
  bool Contains(AbstractTranslator* translator) const { return _members.count(translator) != 0; }
  Set::const_iterator Begin() const { return _members.begin(); }
  Set::const_iterator End() const { return _members.end(); }
  size_t Size() const { return _members.size(); }
  bool Empty() const { return _members.empty(); }
  // Empties the set, deleting every member first when asked.
  void Clear(bool deleteMembers);
  AbstractTranslator* FindByElement(const BaseList2D* element) const;
  bool ContainsElement(const BaseList2D* element) const { return FindByElement(element) != nullptr; }
  AbstractTranslator* FindByNode(const OtNode* node) const;

private:
  Set _members;
};

class PendingChanges {
public:
  // (prerequisite, dependent), ordered by prerequisite then dependent.
  using Pair = std::pair<AbstractTranslator*, AbstractTranslator*>;

  void QueueAdd(AbstractTranslator* translator);
  // Also drops the queued pairs to add that name the translator.
  void QueueRemove(AbstractTranslator* translator);
  // Nothing for a translator queued for addition; takes it out of the removals.
  void QueueUpdate(AbstractTranslator* translator);
  bool IsQueuedForRemoval(AbstractTranslator* translator) const { return _removed.Contains(translator); }
  // Pairs do not count.
  bool HasQueuedTranslators() const { return !_added.Empty() || !_removed.Empty() || !_updated.Empty(); }
  void QueueAddPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent);
  void QueueRemovePair(AbstractTranslator* prerequisite, AbstractTranslator* dependent);
  // Takes the translator out of the three translator sets (it is being deleted).
  void Forget(AbstractTranslator* translator);
  // Empties all five sets; no translator is deleted.
  void Clear();

  const TranslatorSet& Added() const { return _added; }
  const TranslatorSet& Removed() const { return _removed; }
  const TranslatorSet& Updated() const { return _updated; }
  const std::set<Pair>& PairsToAdd() const { return _pairsToAdd; }
  const std::set<Pair>& PairsToRemove() const { return _pairsToRemove; }

private:
  TranslatorSet _added;
  TranslatorSet _removed;
  TranslatorSet _updated;
  std::set<Pair> _pairsToAdd;
  std::set<Pair> _pairsToRemove;
};
