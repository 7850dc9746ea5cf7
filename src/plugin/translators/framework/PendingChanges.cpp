/*
 * Keeps the queued changes consistent while they wait, mostly by letting the latest request win.
 * Queueing a translator or pair into one set erases it from the opposing sets, so an addition
 * after a removal cancels the deletion. The exception is an update, which leaves a queued addition
 * as it is. The two Find methods walk the whole set.
 */
#include "plugin/translators/framework/PendingChanges.h"

#include <vector>

#include "plugin/translators/framework/AbstractTranslator.h"

void TranslatorSet::Clear(bool deleteMembers) {
  // Swapped out first, so a destructor that erases itself from this set cannot disturb the loop.
  Set members;
  members.swap(_members);
  if (deleteMembers)
    for (AbstractTranslator* translator : members) delete translator;
}

AbstractTranslator* TranslatorSet::FindByElement(const BaseList2D* element) const {
  for (AbstractTranslator* translator : _members)
    if (translator && translator->GetElement() == element) return translator;
  return nullptr;
}

AbstractTranslator* TranslatorSet::FindByNode(const OtNode* node) const {
  for (AbstractTranslator* translator : _members)
    if (translator && translator->GetNode() == node) return translator;
  return nullptr;
}

void PendingChanges::QueueAdd(AbstractTranslator* translator) {
  if (!translator) return;
  _added.Insert(translator);
  _removed.Erase(translator);
  _updated.Erase(translator);
}

void PendingChanges::QueueRemove(AbstractTranslator* translator) {
  if (!translator) return;
  _removed.Insert(translator);
  _added.Erase(translator);
  _updated.Erase(translator);
  // Additions of pairs are applied after removed translators have been deleted, so a pair left
  // here would hold a dangling pointer.
  std::erase_if(_pairsToAdd, [&](const Pair& pair) { return pair.first == translator || pair.second == translator; });
}

void PendingChanges::QueueUpdate(AbstractTranslator* translator) {
  if (!translator || _added.Contains(translator)) return;
  _removed.Erase(translator);
  _updated.Insert(translator);
}

void PendingChanges::QueueAddPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent) {
  const Pair pair(prerequisite, dependent);
  _pairsToAdd.insert(pair);
  _pairsToRemove.erase(pair);
}

void PendingChanges::QueueRemovePair(AbstractTranslator* prerequisite, AbstractTranslator* dependent) {
  const Pair pair(prerequisite, dependent);
  _pairsToRemove.insert(pair);
  _pairsToAdd.erase(pair);
}

void PendingChanges::Forget(AbstractTranslator* translator) {
  _added.Erase(translator);
  _removed.Erase(translator);
  _updated.Erase(translator);
}

void PendingChanges::Clear() {
  _added.Clear(false);
  _removed.Clear(false);
  _updated.Clear(false);
  _pairsToAdd.clear();
  _pairsToRemove.clear();
}
