// The take tree of a document and what a change of the current take does to its elements.
#include "c4d_takes.h"

#include <algorithm>

namespace {

// Whether `take` is `inForce` or lies above it.
bool IsAtOrAbove(const BaseTake* take, const BaseTake* inForce) {
  for (const BaseTake* t = inForce; t; t = t->GetUp())
    if (t == take) return true;
  return false;
}

}  // namespace

BaseTake* BaseTake::Alloc() { return new BaseTake(Otake); }

void BaseTake::Free(BaseTake*& take) {
  if (!take) return;
  take->Remove();
  delete take;
  take = nullptr;
}

C4DAtom* BaseTake::MakeEmptyCopy() const { return new BaseTake(_type); }

Bool BaseOverride::IsOverriddenParam(const DescID& id) const {
  return id.GetDepth() > 0 && _values.FindIndex(id[0].id) >= 0;
}

BaseOverride* BaseTake::FindOverride(TakeData*, BaseList2D* node) const {
  if (!node) return nullptr;
  for (const std::unique_ptr<BaseOverride>& override : _overrides)
    if (override->GetSceneNode() == node) return override.get();
  return nullptr;
}

BaseOverride* BaseTake::GetOverride(Int32 index) const {
  return index >= 0 && index < GetOverrideCount() ? _overrides[static_cast<size_t>(index)].get() : nullptr;
}

BaseOverride* BaseTake::FindOrAddOverrideParam(TakeData* takeData, BaseList2D* node, const DescID& id,
                                               const GeData& overrideValue) {
  if (!node || id.GetDepth() == 0) return nullptr;
  BaseOverride* override = FindOverride(takeData, node);
  if (!override) override = _overrides.emplace_back(std::make_unique<BaseOverride>(node)).get();
  override->GetValuesInstance().SetData(id[0].id, overrideValue);
  // A take in force shows its new value, as the document would have it had the take been
  // chosen after the change.
  if (takeData && IsAtOrAbove(this, takeData->GetCurrentTake())) takeData->SetCurrentTake(takeData->GetCurrentTake());
  return override;
}

TakeData::TakeData() : _main(BaseTake::Alloc()) { _main->SetName(String("Main")); }

TakeData::~TakeData() { BaseTake::Free(_main); }

Bool TakeData::SetCurrentTake(BaseTake* take) {
  if (!take) return false;
  const GeListNode* top = take;
  while (top->GetUp()) top = top->GetUp();
  if (top != _main) return false;
  // Back to the main take: the values it kept go back into their elements.
  for (const std::unique_ptr<BaseOverride>& kept : _main->_overrides) {
    BaseList2D* node = kept->GetSceneNode();
    const BaseContainer& values = kept->GetValues();
    for (Int i = 0; node && i < values.GetCount(); ++i)
      node->SetParameter(DescID(values.GetIndexId(i)), *values.GetIndexData(i), DESCFLAGS_SET_NONE);
  }
  _main->_overrides.clear();
  // Then the takes from the top down to the new one, a lower take's value replacing a higher's;
  // the main take keeps each value the first time a take replaces it.
  std::vector<BaseTake*> chain;
  for (BaseTake* t = take; t && t != _main; t = t->GetUp()) chain.push_back(t);
  std::reverse(chain.begin(), chain.end());
  for (BaseTake* t : chain) {
    for (const std::unique_ptr<BaseOverride>& override : t->_overrides) {
      BaseList2D* node = override->GetSceneNode();
      if (!node) continue;
      const BaseContainer& values = override->GetValues();
      for (Int i = 0; i < values.GetCount(); ++i) {
        const Int32 id = values.GetIndexId(i);
        BaseOverride* kept = _main->FindOverride(this, node);
        if (!kept) kept = _main->_overrides.emplace_back(std::make_unique<BaseOverride>(node)).get();
        if (kept->GetValues().FindIndex(id) < 0) {
          GeData before;
          node->GetParameter(DescID(id), before, DESCFLAGS_GET_NONE);
          kept->GetValuesInstance().SetData(id, before);
        }
        node->SetParameter(DescID(id), *values.GetIndexData(i), DESCFLAGS_SET_NONE);
      }
    }
  }
  _current = take == _main ? nullptr : take;
  return true;
}

BaseTake* TakeData::AddTake(const String& name, BaseTake* parent) {
  BaseTake* take = BaseTake::Alloc();
  take->SetName(name);
  take->InsertUnderLast(parent ? parent : _main);
  return take;
}

namespace {

// Without the take data: the copied elements already show the values (nothing to apply).
void CopyOverrides(const BaseTake* from, BaseTake* to, AliasTrans* trans) {
  for (Int32 i = 0; i < from->GetOverrideCount(); ++i) {
    const BaseOverride* override = from->GetOverride(i);
    BaseList2D* copy = trans && override->GetSceneNode() ? trans->Find(override->GetSceneNode()) : nullptr;
    if (!copy) continue;
    const BaseContainer& values = override->GetValues();
    for (Int k = 0; k < values.GetCount(); ++k)
      to->FindOrAddOverrideParam(nullptr, copy, DescID(values.GetIndexId(k)), *values.GetIndexData(k));
  }
}

void CopyBelow(const BaseTake* from, BaseTake* to, TakeData* takes, AliasTrans* trans, const BaseTake* current,
               BaseTake** currentCopy) {
  for (const BaseTake* child = from->GetDown(); child; child = child->GetNext()) {
    BaseTake* copy = takes->AddTake(child->GetName(), to);
    CopyOverrides(child, copy, trans);
    if (child == current) *currentCopy = copy;
    CopyBelow(child, copy, takes, trans, current, currentCopy);
  }
}

}  // namespace

std::shared_ptr<TakeData> TakeData::CopyFor(AliasTrans* trans) const {
  auto copy = std::make_shared<TakeData>();
  copy->_main->SetName(_main->GetName());
  // The copied elements already show the current take: the copy keeps the main take's values
  // beside them as this tree does, and the same take is current.
  CopyOverrides(_main, copy->_main, trans);
  BaseTake* current = nullptr;
  CopyBelow(_main, copy->_main, copy.get(), trans, _current, &current);
  copy->_current = current;
  return copy;
}
