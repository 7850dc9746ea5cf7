// BaseContainer: ordered entries, typed access, copies, merges and comparison.
#include "c4d_basecontainer.h"

#include <algorithm>

#include "c4d_baselist.h"

namespace {

// Containers up to this many entries are searched by a scan, larger ones through their table.
constexpr Int kScanned = 8;
constexpr UInt32 kSecondChunk = 8;

size_t Home(Int32 id, size_t mask) { return (static_cast<UInt32>(id) * 0x9E3779B1u >> 7) & mask; }

}  // namespace

// A copy carries its source's change count: a sub-container is edited as a copy that is set
// back, and its count must then differ from the one it replaced. Its values sit in one chunk
// of their number, in order, and it shares the source's ids and their table: the indices are the same.
BaseContainer::BaseContainer(const BaseContainer& other) : _id(other._id), _dirty(other._dirty) {
  const size_t count = static_cast<size_t>(other.GetCount());
  if (count == 0) return;
  _index = other._index;
  _index->holders.fetch_add(1, std::memory_order_relaxed);
  _firstChunk = static_cast<UInt32>(count);
  _slots = static_cast<UInt32>(count);
  _chunks.push_back(std::make_unique<GeData[]>(count));
  GeData* values = _chunks.front().get();
  for (size_t i = 0; i < count; ++i) values[i] = other.At(static_cast<Int>(i));
}

BaseContainer::BaseContainer(BaseContainer&& other) noexcept { Swap(other); }

BaseContainer& BaseContainer::operator=(BaseContainer&& other) noexcept {
  if (this != &other) {
    BaseContainer gone(std::move(other));
    Swap(gone);
  }
  return *this;
}

BaseContainer& BaseContainer::operator=(const BaseContainer& other) {
  if (this != &other) {
    BaseContainer copy(other);
    const UInt32 dirty = _dirty;
    Swap(copy);
    _dirty = dirty;
    Touch();
  }
  return *this;
}

BaseContainer::~BaseContainer() { Release(_index); }

void BaseContainer::Release(IdIndex* index) {
  if (index && index->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete index;
}

BaseContainer::IdIndex& BaseContainer::OwnIndex() {
  // Acquire: the reads of a copy that gave the index up come before this container changes it.
  if (_index && _index->holders.load(std::memory_order_acquire) == 1) return *_index;
  auto* own = new IdIndex;
  if (_index) {
    own->ids = _index->ids;
    own->table = _index->table;
    Release(_index);
  }
  _index = own;
  return *own;
}

void BaseContainer::Swap(BaseContainer& other) noexcept {
  std::swap(_id, other._id);
  std::swap(_dirty, other._dirty);
  std::swap(_firstChunk, other._firstChunk);
  std::swap(_slots, other._slots);
  _chunks.swap(other._chunks);
  _order.swap(other._order);
  _free.swap(other._free);
  std::swap(_index, other._index);
}

GeData& BaseContainer::Slot(Int32 slot) const {
  const UInt32 s = static_cast<UInt32>(slot);
  if (s < _firstChunk) return _chunks[0][s];
  const UInt32 rest = s - _firstChunk;
  const UInt32 step = rest / kSecondChunk + 1;
  const unsigned chunk = 31u - static_cast<unsigned>(__builtin_clz(step));
  return _chunks[chunk + 1][rest - kSecondChunk * ((1u << chunk) - 1u)];
}

Int32 BaseContainer::NewSlot() {
  if (!_free.empty()) {
    const Int32 slot = _free.back();
    _free.pop_back();
    return slot;
  }
  if (_chunks.empty()) {
    _firstChunk = kSecondChunk;
    // Room for the first chunk's ids at once: a small container (a parameter's settings) is
    // then three allocations, not one more for each time its ids double.
    OwnIndex().ids.reserve(kSecondChunk);
    _chunks.reserve(4);
    _chunks.push_back(std::make_unique<GeData[]>(kSecondChunk));
  } else if (_slots >= _firstChunk) {
    // Chunk k (from 1) holds kSecondChunk << (k - 1) slots and starts where the ones before end.
    const UInt32 inLater = _slots - _firstChunk;
    const UInt32 later = static_cast<UInt32>(_chunks.size()) - 1;
    if (inLater == kSecondChunk * ((1u << later) - 1u))
      _chunks.push_back(std::make_unique<GeData[]>(static_cast<size_t>(kSecondChunk) << later));
  }
  return static_cast<Int32>(_slots++);
}

void BaseContainer::KeepOrder() {
  if (!_order.empty() || GetCount() == 0) return;
  _order.resize(static_cast<size_t>(GetCount()));
  for (size_t i = 0; i < _order.size(); ++i) _order[i] = static_cast<Int32>(i);
}

GeData* BaseContainer::Append(Int32 id, const GeData& data) {
  const Int32 slot = NewSlot();
  GeData& value = Slot(slot);
  // Assigned before the entry counts: data may be a value of this container, which stays
  // where it is.
  value = data;
  if (!_order.empty() || slot != static_cast<Int32>(GetCount())) {
    KeepOrder();
    _order.push_back(slot);
  }
  OwnIndex().ids.push_back(id);
  IndexAppended();
  return &value;
}

Int BaseContainer::Lookup(Int32 id) const {
  if (!_index) return -1;
  const std::vector<Int32>& ids = _index->ids;
  const std::vector<Int32>& table = _index->table;
  if (table.empty()) {
    const Int count = static_cast<Int>(ids.size());
    for (Int i = 0; i < count; ++i)
      if (ids[static_cast<size_t>(i)] == id) return i;
    return -1;
  }
  const size_t mask = table.size() - 1;
  for (size_t at = Home(id, mask);; at = (at + 1) & mask) {
    const Int32 entry = table[at];
    if (entry == 0) return -1;
    if (ids[static_cast<size_t>(entry - 1)] == id) return entry - 1;
  }
}

Int32 BaseContainer::GetIndexId(Int index) const {
  return index >= 0 && index < GetCount() ? _index->ids[static_cast<size_t>(index)] : -1;
}

GeData* BaseContainer::GetIndexData(Int index) const {
  return index >= 0 && index < GetCount() ? &At(index) : nullptr;
}

Int BaseContainer::FindIndex(Int32 id) const { return Lookup(id); }

void BaseContainer::IndexAppended() {
  const Int count = GetCount();
  if (count <= kScanned) return;
  IdIndex& index = OwnIndex();
  std::vector<Int32>& table = index.table;
  // Filled at most to three quarters, so that a search ends soon at a free place.
  if (table.empty() || static_cast<size_t>(count) * 4 > table.size() * 3) {
    Reindex();
    return;
  }
  const Int32 id = index.ids.back();
  const size_t mask = table.size() - 1;
  for (size_t at = Home(id, mask);; at = (at + 1) & mask) {
    Int32& entry = table[at];
    if (entry == 0) {
      entry = static_cast<Int32>(count);
      return;
    }
    if (index.ids[static_cast<size_t>(entry - 1)] == id) return;  // an earlier entry has the id
  }
}

void BaseContainer::Reindex() {
  if (!_index) return;
  IdIndex& index = OwnIndex();
  const std::vector<Int32>& ids = index.ids;
  std::vector<Int32>& table = index.table;
  table.clear();
  const size_t count = ids.size();
  if (count <= static_cast<size_t>(kScanned)) return;
  size_t size = 16;
  while (size * 3 < count * 4 + 4) size *= 2;
  table.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t i = 0; i < count; ++i) {
    const Int32 id = ids[i];
    for (size_t at = Home(id, mask);; at = (at + 1) & mask) {
      Int32& entry = table[at];
      if (entry == 0) {
        entry = static_cast<Int32>(i + 1);
        break;
      }
      // Of the entries sharing an id the first stays.
      if (ids[static_cast<size_t>(entry - 1)] == id) break;
    }
  }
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
  const Int i = Lookup(id);
  return i < 0 ? nullptr : &At(i);
}

GeData* BaseContainer::SetData(Int32 id, const GeData& data) {
  Touch();
  if (GeData* existing = GetDataPointer(id)) {
    *existing = data;
    return existing;
  }
  return Append(id, data);
}

GeData* BaseContainer::InsData(Int32 id, const GeData& data) {
  Touch();
  return Append(id, data);
}

GeData* BaseContainer::InsDataAfter(Int32 id, const GeData& data, const GeData* after) {
  Touch();
  size_t at = 0;
  const size_t count = static_cast<size_t>(GetCount());
  for (size_t i = 0; after && i < count; ++i) {
    if (&At(static_cast<Int>(i)) == after) {
      at = i + 1;
      break;
    }
  }
  const Int32 slot = NewSlot();
  GeData& value = Slot(slot);
  value = data;
  KeepOrder();
  _order.insert(_order.begin() + static_cast<std::ptrdiff_t>(at), slot);
  std::vector<Int32>& ids = OwnIndex().ids;
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), id);
  Reindex();
  return &value;
}

Bool BaseContainer::RemoveData(Int32 id) { return RemoveIndex(Lookup(id)); }

Bool BaseContainer::RemoveIndex(Int index) {
  if (index < 0 || index >= GetCount()) return false;
  const Int32 slot = SlotOf(index);
  // The value goes when the entry has gone: what frees it may look at this container.
  GeData gone(std::move(Slot(slot)));
  KeepOrder();
  _order.erase(_order.begin() + index);
  std::vector<Int32>& ids = OwnIndex().ids;
  ids.erase(ids.begin() + index);
  _free.push_back(slot);
  Reindex();
  Touch();
  return true;
}

void BaseContainer::FlushAll() {
  BaseContainer gone;
  gone._id = _id;
  gone._dirty = _dirty;
  Swap(gone);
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
  const Int count = bc.GetCount();
  for (Int i = 0; i < count; ++i) {
    GeData* d = bc.GetIndexData(i);
    // Most values are numbers and texts, which point at no element: a copy of a document
    // walks every value of every element.
    switch (d->GetType()) {
      case DA_NIL:
      case DA_LLONG:
      case DA_VOID:
      case DA_LONG:
      case DA_REAL:
      case DA_TIME:
      case DA_VECTOR:
      case DA_MATRIX:
      case DA_STRING:
      case DA_FILENAME: continue;
      default: break;
    }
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
  const Int count = src.GetCount();
  for (Int i = 0; i < count; ++i) SetData(src.GetIndexId(i), src.At(i));
}

Bool operator==(const BaseContainer& a, const BaseContainer& b) {
  if (a._id != b._id || a.GetCount() != b.GetCount()) return false;
  const Int count = a.GetCount();
  if (a._index != b._index)
    for (Int i = 0; i < count; ++i)
      if (a.GetIndexId(i) != b.GetIndexId(i)) return false;
  for (Int i = 0; i < count; ++i)
    if (a.At(i) != b.At(i)) return false;
  return true;
}
