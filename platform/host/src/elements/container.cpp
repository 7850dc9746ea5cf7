// BaseContainer: ordered entries, typed access, copies, merges and comparison.
#include "c4d_basecontainer.h"

#include <algorithm>

#include "c4d_baselist.h"

namespace {

bool IdBelow(const std::pair<Int32, Int>& entry, Int32 id) { return entry.first < id; }

}  // namespace

// A copy carries its source's change count: a sub-container is edited as a copy that is set
// back, and its count must then differ from the one it replaced.
BaseContainer::BaseContainer(const BaseContainer& other)
    : _id(other._id), _dirty(other._dirty), _firstIndex(other._firstIndex) {
  _entries.reserve(other._entries.size());
  for (const auto& e : other._entries) _entries.push_back(std::make_unique<Entry>(*e));
}

BaseContainer& BaseContainer::operator=(const BaseContainer& other) {
  if (this != &other) {
    BaseContainer copy(other);
    _id = copy._id;
    _entries = std::move(copy._entries);
    _firstIndex = std::move(copy._firstIndex);
    Touch();
  }
  return *this;
}

BaseContainer::~BaseContainer() = default;

Int32 BaseContainer::GetIndexId(Int index) const {
  return index >= 0 && index < GetCount() ? _entries[static_cast<size_t>(index)]->id : -1;
}

GeData* BaseContainer::GetIndexData(Int index) const {
  return index >= 0 && index < GetCount() ? &_entries[static_cast<size_t>(index)]->data : nullptr;
}

Int BaseContainer::FindIndex(Int32 id) const {
  const auto it = std::lower_bound(_firstIndex.begin(), _firstIndex.end(), id, IdBelow);
  return it != _firstIndex.end() && it->first == id ? it->second : -1;
}

void BaseContainer::IndexAppended() {
  const Int32 id = _entries.back()->id;
  const auto it = std::lower_bound(_firstIndex.begin(), _firstIndex.end(), id, IdBelow);
  if (it == _firstIndex.end() || it->first != id) _firstIndex.insert(it, {id, GetCount() - 1});
}

void BaseContainer::Reindex() {
  _firstIndex.clear();
  for (Int i = 0; i < GetCount(); ++i) _firstIndex.emplace_back(_entries[static_cast<size_t>(i)]->id, i);
  // Stable: of the entries sharing an id the first stays.
  std::stable_sort(_firstIndex.begin(), _firstIndex.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  _firstIndex.erase(std::unique(_firstIndex.begin(), _firstIndex.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    _firstIndex.end());
}

Int32 BaseContainer::GetType(Int32 id) const {
  const GeData* d = GetDataPointer(id);
  return d ? d->GetType() : DA_NIL;
}

const GeData& BaseContainer::GetData(Int32 id) const {
  static const GeData nil;
  const GeData* d = GetDataPointer(id);
  return d ? *d : nil;
}

GeData* BaseContainer::GetDataPointer(Int32 id) const {
  const Int i = FindIndex(id);
  return i < 0 ? nullptr : &_entries[static_cast<size_t>(i)]->data;
}

GeData* BaseContainer::SetData(Int32 id, const GeData& data) {
  Touch();
  if (GeData* existing = GetDataPointer(id)) {
    *existing = data;
    return existing;
  }
  _entries.push_back(std::make_unique<Entry>(Entry{id, data}));
  IndexAppended();
  return &_entries.back()->data;
}

GeData* BaseContainer::InsData(Int32 id, const GeData& data) {
  Touch();
  _entries.push_back(std::make_unique<Entry>(Entry{id, data}));
  IndexAppended();
  return &_entries.back()->data;
}

GeData* BaseContainer::InsDataAfter(Int32 id, const GeData& data, const GeData* after) {
  Touch();
  size_t at = 0;
  for (size_t i = 0; after && i < _entries.size(); ++i) {
    if (&_entries[i]->data == after) {
      at = i + 1;
      break;
    }
  }
  auto it = _entries.insert(_entries.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<Entry>(Entry{id, data}));
  GeData* inserted = &(*it)->data;
  Reindex();
  return inserted;
}

Bool BaseContainer::RemoveData(Int32 id) { return RemoveIndex(FindIndex(id)); }

Bool BaseContainer::RemoveIndex(Int index) {
  if (index < 0 || index >= GetCount()) return false;
  _entries.erase(_entries.begin() + index);
  Reindex();
  Touch();
  return true;
}

void BaseContainer::FlushAll() {
  _entries.clear();
  _firstIndex.clear();
  Touch();
}

Bool BaseContainer::GetBool(Int32 id, Bool preset) const {
  const GeData* d = GetDataPointer(id);
  return d && (d->GetType() == DA_LONG || d->GetType() == DA_LLONG || d->GetType() == DA_REAL) ? d->GetBool() : preset;
}
Int32 BaseContainer::GetInt32(Int32 id, Int32 preset) const {
  const GeData* d = GetDataPointer(id);
  return d && (d->GetType() == DA_LONG || d->GetType() == DA_LLONG || d->GetType() == DA_REAL) ? d->GetInt32() : preset;
}
Int64 BaseContainer::GetInt64(Int32 id, Int64 preset) const {
  const GeData* d = GetDataPointer(id);
  return d && (d->GetType() == DA_LONG || d->GetType() == DA_LLONG || d->GetType() == DA_REAL) ? d->GetInt64() : preset;
}
Float BaseContainer::GetFloat(Int32 id, Float preset) const {
  const GeData* d = GetDataPointer(id);
  return d && (d->GetType() == DA_LONG || d->GetType() == DA_LLONG || d->GetType() == DA_REAL) ? d->GetFloat() : preset;
}
Vector BaseContainer::GetVector(Int32 id, const Vector& preset) const {
  const GeData* d = GetDataPointer(id);
  return d && d->GetType() == DA_VECTOR ? d->GetVector() : preset;
}
Matrix BaseContainer::GetMatrix(Int32 id, const Matrix& preset) const {
  const GeData* d = GetDataPointer(id);
  return d && d->GetType() == DA_MATRIX ? d->GetMatrix() : preset;
}
String BaseContainer::GetString(Int32 id, const String& preset) const {
  const GeData* d = GetDataPointer(id);
  if (d && d->GetType() == DA_STRING) return d->GetString();
  if (d && d->GetType() == DA_FILENAME) return d->GetFilename().GetString();
  return preset;
}
Filename BaseContainer::GetFilename(Int32 id, const Filename& preset) const {
  const GeData* d = GetDataPointer(id);
  if (d && d->GetType() == DA_FILENAME) return d->GetFilename();
  if (d && d->GetType() == DA_STRING) return Filename(d->GetString());
  return preset;
}
BaseTime BaseContainer::GetTime(Int32 id, const BaseTime& preset) const {
  const GeData* d = GetDataPointer(id);
  return d && d->GetType() == DA_TIME ? d->GetTime() : preset;
}
void* BaseContainer::GetVoid(Int32 id, void* preset) const {
  const GeData* d = GetDataPointer(id);
  return d && d->GetType() == DA_VOID ? d->GetVoid() : preset;
}
BaseList2D* BaseContainer::GetLink(Int32 id, const BaseDocument* doc, Int32 instanceOf) const {
  const GeData* d = GetDataPointer(id);
  return d ? d->GetLink(doc, instanceOf) : nullptr;
}
BaseLink* BaseContainer::GetBaseLink(Int32 id) const {
  const GeData* d = GetDataPointer(id);
  return d ? d->GetBaseLink() : nullptr;
}
BaseContainer BaseContainer::GetContainer(Int32 id) const {
  const BaseContainer* bc = GetContainerInstance(id);
  return bc ? *bc : BaseContainer();
}
BaseContainer* BaseContainer::GetContainerInstance(Int32 id) const {
  const GeData* d = GetDataPointer(id);
  return d ? d->GetContainer() : nullptr;
}
CustomDataType* BaseContainer::GetCustomDataType(Int32 id, Int32 type) const {
  const GeData* d = GetDataPointer(id);
  return d ? d->GetCustomDataType(type) : nullptr;
}

void BaseContainer::SetVoid(Int32 id, void* v) {
  GeData d;
  d.SetVoid(v);
  SetData(id, d);
}

namespace {
void TranslateLinks(BaseContainer& bc, AliasTrans* trans) {
  for (Int i = 0; i < bc.GetCount(); ++i) {
    GeData* d = bc.GetIndexData(i);
    if (BaseLink* link = d->GetBaseLink()) {
      if (BaseList2D* copy = trans->Find(link->ForceGetLink())) link->SetLink(copy);
    } else if (BaseContainer* sub = d->GetContainer()) {
      TranslateLinks(*sub, trans);
    } else if (CustomDataType* custom = d->GetCustomDataType(d->GetType())) {
      if (const CustomDataTypeHandler* handler = FindCustomDataTypeHandler(d->GetType())) handler->TranslateLinks(custom, trans);
    }
  }
}
}  // namespace

namespace host_container {
void TranslateContainerLinks(BaseContainer& bc, AliasTrans* trans) {
  if (trans) TranslateLinks(bc, trans);
}
}  // namespace host_container

Bool BaseContainer::CopyTo(BaseContainer* dest, Int32 /*flags*/, AliasTrans* trans) const {
  if (!dest) return false;
  if (dest == this) return true;
  *dest = *this;
  if (trans) TranslateLinks(*dest, trans);
  return true;
}


void BaseContainer::MergeContainer(const BaseContainer& src) {
  if (&src == this) return;
  for (const auto& e : src._entries) SetData(e->id, e->data);
}

Bool operator==(const BaseContainer& a, const BaseContainer& b) {
  if (a._id != b._id || a._entries.size() != b._entries.size()) return false;
  for (size_t i = 0; i < a._entries.size(); ++i)
    if (a._entries[i]->id != b._entries[i]->id || a._entries[i]->data != b._entries[i]->data) return false;
  return true;
}
