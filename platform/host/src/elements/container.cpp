// BaseContainer: ordered entries, typed access, copies, merges and comparison.
#include "c4d_basecontainer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

#include "c4d_baselist.h"

namespace {

// Containers up to this many entries are searched by a scan, larger ones through their table.
constexpr Int kScanned = 8;
constexpr UInt32 kSecondChunk = 8;
constexpr UInt32 kThirdChunk = 16;
// Every chunk after the third: a change to a value copies at most this many of a shared chunk.
constexpr UInt32 kLaterChunk = 32;
// The most entries a 16-bit table can name (it holds 1 + an index, 0 for a free place).
constexpr size_t kNarrowEntries = 65534;
// A chunk's state: the number of containers holding it, and whether a writable pointer into
// it was handed out (then it has one holder, for good).
constexpr UInt32 kLent = 0x80000000u;
constexpr UInt32 kHolders = ~kLent;

size_t Home(Int32 id, size_t mask) { return (static_cast<UInt32>(id) * 0x9E3779B1u >> 7) & mask; }

// Splitting a shared chunk off a container that other threads may read at the same time
// takes the lock its address falls on (held again when copying a value splits another).
std::recursive_mutex& SplitLock(const void* container) {
  static std::recursive_mutex locks[64];
  return locks[(reinterpret_cast<std::uintptr_t>(container) >> 6) % 64];
}

// Slots held by the chunks before a later chunk k (k >= 1), counted from the first chunk's end.
UInt32 LaterStart(UInt32 k) {
  if (k <= 1) return 0;
  if (k == 2) return kSecondChunk;
  return kSecondChunk + kThirdChunk + kLaterChunk * (k - 3);
}

UInt32 LaterSize(UInt32 k) { return k == 1 ? kSecondChunk : k == 2 ? kThirdChunk : kLaterChunk; }

}  // namespace

// A block of values with a header; the values follow it in the same allocation.
struct BaseContainer::Chunk {
  std::atomic<UInt32> state;
  UInt32 size;

  GeData* Values() { return reinterpret_cast<GeData*>(this + 1); }

  const GeData* Values() const { return reinterpret_cast<const GeData*>(this + 1); }

  // Nil values, or copies of from's.
  static Chunk* Make(UInt32 size, const Chunk* from) {
    void* memory = ::operator new(sizeof(Chunk) + sizeof(GeData) * size);
    auto* chunk = new (memory) Chunk{{1}, size};
    GeData* values = chunk->Values();
    UInt32 made = 0;
    try {
      for (; made < size; ++made) {
        if (from)
          new (values + made) GeData(from->Values()[made]);
        else
          new (values + made) GeData();
      }
    } catch (...) {
      while (made > 0) values[--made].~GeData();
      chunk->~Chunk();
      ::operator delete(memory);
      throw;
    }
    return chunk;
  }

  // Acquire and release: what a holder that lets go read comes before what the last one frees
  // or a sole holder then writes.
  static void Release(Chunk* chunk) noexcept {
    if (!chunk || (chunk->state.fetch_sub(1, std::memory_order_acq_rel) & kHolders) != 1) return;
    GeData* values = chunk->Values();
    for (UInt32 i = 0; i < chunk->size; ++i) values[i].~GeData();
    chunk->~Chunk();
    ::operator delete(chunk);
  }

  // One more holder, unless a writable pointer into it was handed out: false then.
  Bool Share() {
    UInt32 state = this->state.load(std::memory_order_acquire);
    while (!(state & kLent))
      if (this->state.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return true;
    return false;
  }
};

struct BaseContainer::Retired {
  std::vector<Chunk*> chunks;

  // Lets go of the chunks no other container holds any more. Only a change of the container
  // calls it: a reader on another thread may still read a given-up chunk while its container
  // splits off another, but not while the container changes.
  void Purge() noexcept {
    std::erase_if(chunks, [](Chunk* chunk) {
      if ((chunk->state.load(std::memory_order_acquire) & kHolders) != 1) return false;
      Chunk::Release(chunk);
      return true;
    });
  }
};

// A copy carries its source's change count: a sub-container is edited as a copy that is set
// back, and its count must then differ from the one it replaced. It shares the source's ids,
// their table and every chunk of values no writable pointer reaches; those it copies.
BaseContainer::BaseContainer(const BaseContainer& other) : _id(other._id), _dirty(other._dirty) {
  if (other.GetCount() == 0) return;
  _index = other._index;
  _index->holders.fetch_add(1, std::memory_order_relaxed);
  _firstChunk = other._firstChunk;
  _slots = other._slots;
  _order = other._order;
  _free = other._free;
  const size_t chunks = other._chunks.size();
  _chunks.reserve(chunks);
  for (size_t c = 0; c < chunks; ++c) {
    Chunk* chunk = __atomic_load_n(&other._chunks[c], __ATOMIC_ACQUIRE);
    _chunks.push_back(chunk->Share() ? chunk : Chunk::Make(chunk->size, chunk));
  }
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

BaseContainer::~BaseContainer() {
  ReleaseChunks();
  Release(_index);
}

void BaseContainer::ReleaseChunks() noexcept {
  for (Chunk* chunk : _chunks) Chunk::Release(chunk);
  _chunks.clear();
  if (_retired) {
    for (Chunk* chunk : _retired->chunks) Chunk::Release(chunk);
    delete _retired;
    _retired = nullptr;
  }
}

void BaseContainer::Release(IdIndex* index) {
  if (index && index->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete index;
}

BaseContainer::IdIndex& BaseContainer::OwnIndex() {
  // Acquire: the reads of a copy that gave the index up come before this container changes it.
  if (_index && _index->holders.load(std::memory_order_acquire) == 1) return *_index;
  auto* own = new IdIndex;
  if (_index) {
    // With room for what comes next: a container that shares its ids splits them off to
    // change one, mostly to append (a node set up on the defaults it shares), and an exact
    // copy would be copied once more at that first append.
    own->ids.reserve(_index->ids.size() + kSecondChunk);
    own->ids.assign(_index->ids.begin(), _index->ids.end());
    own->table = _index->table;
    own->wide = _index->wide;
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
  std::swap(_retired, other._retired);
  std::swap(_index, other._index);
}

std::pair<UInt32, UInt32> BaseContainer::Place(Int32 slot) const {
  const UInt32 s = static_cast<UInt32>(slot);
  if (s < _firstChunk) return {0, s};
  const UInt32 rest = s - _firstChunk;
  if (rest < kSecondChunk) return {1, rest};
  if (rest < kSecondChunk + kThirdChunk) return {2, rest - kSecondChunk};
  const UInt32 later = rest - kSecondChunk - kThirdChunk;
  return {3 + later / kLaterChunk, later % kLaterChunk};
}

const GeData& BaseContainer::Slot(Int32 slot) const {
  const auto [c, at] = Place(slot);
  return __atomic_load_n(&_chunks[c], __ATOMIC_ACQUIRE)->Values()[at];
}

GeData& BaseContainer::OwnSlot(Int32 slot, Bool lend) {
  const auto [c, at] = Place(slot);
  for (;;) {
    Chunk* chunk = __atomic_load_n(&_chunks[c], __ATOMIC_ACQUIRE);
    UInt32 state = chunk->state.load(std::memory_order_acquire);
    if ((state & kHolders) == 1) {
      if (!lend || (state & kLent)) return chunk->Values()[at];
      // Lent only while this container alone holds it: a copy made at the same time shares it
      // first or finds it lent.
      if (chunk->state.compare_exchange_weak(state, state | kLent, std::memory_order_acq_rel, std::memory_order_acquire))
        return chunk->Values()[at];
      continue;
    }
    // Shared: this container takes a copy of the chunk. Readers of the container on other
    // threads (a render reads the copy of a document through writable pointers too) may do
    // the same at once, hence the lock; what they still read of the chunk it gave up stays as
    // it was until the container goes.
    const std::lock_guard lock(SplitLock(this));
    if (__atomic_load_n(&_chunks[c], __ATOMIC_ACQUIRE) != chunk) continue;
    Chunk* own = Chunk::Make(chunk->size, chunk);
    if (lend) own->state.store(1 | kLent, std::memory_order_relaxed);
    if (!_retired) _retired = new Retired;
    _retired->chunks.push_back(chunk);
    __atomic_store_n(&_chunks[c], own, __ATOMIC_RELEASE);
    return own->Values()[at];
  }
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
    _chunks.push_back(Chunk::Make(kSecondChunk, nullptr));
  } else {
    const UInt32 later = static_cast<UInt32>(_chunks.size()) - 1;
    if (_slots == _firstChunk + LaterStart(later) + (later ? LaterSize(later) : 0))
      _chunks.push_back(Chunk::Make(LaterSize(later + 1), nullptr));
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
  GeData& value = OwnSlot(slot, false);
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

namespace {

template <typename Entry>
Int Probe(const std::vector<Entry>& table, const std::vector<Int32>& ids, Int32 id) {
  const size_t mask = table.size() - 1;
  for (size_t at = Home(id, mask);; at = (at + 1) & mask) {
    const Int32 entry = static_cast<Int32>(table[at]);
    if (entry == 0) return -1;
    if (ids[static_cast<size_t>(entry - 1)] == id) return entry - 1;
  }
}

// Enters the entry at index (0-based) unless an earlier entry has its id.
template <typename Entry>
void Enter(std::vector<Entry>& table, const std::vector<Int32>& ids, size_t index) {
  const Int32 id = ids[index];
  const size_t mask = table.size() - 1;
  for (size_t at = Home(id, mask);; at = (at + 1) & mask) {
    Entry& entry = table[at];
    if (entry == 0) {
      entry = static_cast<Entry>(index + 1);
      return;
    }
    // Of the entries sharing an id the first stays.
    if (ids[static_cast<size_t>(entry) - 1] == id) return;
  }
}

}  // namespace

Int BaseContainer::Lookup(Int32 id) const {
  if (!_index) return -1;
  const std::vector<Int32>& ids = _index->ids;
  if (!_index->table.empty()) return Probe(_index->table, ids, id);
  if (!_index->wide.empty()) return Probe(_index->wide, ids, id);
  const Int count = static_cast<Int>(ids.size());
  for (Int i = 0; i < count; ++i)
    if (ids[static_cast<size_t>(i)] == id) return i;
  return -1;
}

Int32 BaseContainer::GetIndexId(Int index) const {
  return index >= 0 && index < GetCount() ? _index->ids[static_cast<size_t>(index)] : -1;
}

GeData* BaseContainer::GetIndexData(Int index) const {
  return index >= 0 && index < GetCount() ? const_cast<GeData*>(&At(index)) : nullptr;
}

GeData* BaseContainer::GetIndexData(Int index) {
  return index >= 0 && index < GetCount() ? &OwnAt(index, true) : nullptr;
}

Int BaseContainer::FindIndex(Int32 id) const { return Lookup(id); }

void BaseContainer::IndexAppended() {
  const size_t count = static_cast<size_t>(GetCount());
  if (count <= static_cast<size_t>(kScanned)) return;
  IdIndex& index = OwnIndex();
  const size_t size = std::max(index.table.size(), index.wide.size());
  // Filled at most to three quarters, so that a search ends soon at a free place.
  if (size == 0 || count * 4 > size * 3 || (!index.table.empty() && count > kNarrowEntries)) {
    Reindex();
    return;
  }
  if (!index.table.empty())
    Enter(index.table, index.ids, count - 1);
  else
    Enter(index.wide, index.ids, count - 1);
}

void BaseContainer::Reindex() {
  if (!_index) return;
  IdIndex& index = OwnIndex();
  index.table.clear();
  index.wide.clear();
  const size_t count = index.ids.size();
  if (count <= static_cast<size_t>(kScanned)) return;
  size_t size = 16;
  while (size * 3 < count * 4 + 4) size *= 2;
  if (count <= kNarrowEntries) {
    index.table.assign(size, 0);
    for (size_t i = 0; i < count; ++i) Enter(index.table, index.ids, i);
  } else {
    index.wide.assign(size, 0);
    for (size_t i = 0; i < count; ++i) Enter(index.wide, index.ids, i);
  }
}

Int32 BaseContainer::GetType(Int32 id) const {
  const Int i = Lookup(id);
  return i < 0 ? DA_NIL : At(i).GetType();
}

const GeData& BaseContainer::GetData(Int32 id) const {
  static const GeData nil;
  const Int i = Lookup(id);
  return i < 0 ? nil : At(i);
}

GeData* BaseContainer::GetDataPointer(Int32 id) const {
  const Int i = Lookup(id);
  return i < 0 ? nullptr : const_cast<GeData*>(&At(i));
}

GeData* BaseContainer::GetDataPointer(Int32 id) {
  const Int i = Lookup(id);
  return i < 0 ? nullptr : &OwnAt(i, true);
}

// A change lets go of given-up chunks no other container holds after it has read data, which
// may lie in one.
GeData* BaseContainer::SetData(Int32 id, const GeData& data) {
  Touch();
  GeData* value = nullptr;
  if (const Int i = Lookup(id); i >= 0) {
    value = &OwnAt(i, false);
    *value = data;
  } else {
    value = Append(id, data);
  }
  if (_retired) _retired->Purge();
  return value;
}

GeData* BaseContainer::InsData(Int32 id, const GeData& data) {
  Touch();
  GeData* value = Append(id, data);
  if (_retired) _retired->Purge();
  return value;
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
  GeData& value = OwnSlot(slot, false);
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
  GeData gone(std::move(OwnSlot(slot, false)));
  KeepOrder();
  _order.erase(_order.begin() + index);
  std::vector<Int32>& ids = OwnIndex().ids;
  ids.erase(ids.begin() + index);
  _free.push_back(slot);
  Reindex();
  Touch();
  if (_retired) _retired->Purge();
  return true;
}

void BaseContainer::FlushAll() {
  BaseContainer gone;
  gone._id = _id;
  gone._dirty = _dirty;
  Swap(gone);
  Touch();
}

namespace {
// The typed getters read the value where it is: they answer copies.
Bool IsNumber(const GeData* d) {
  return d && (d->GetType() == DA_LONG || d->GetType() == DA_LLONG || d->GetType() == DA_REAL);
}
}  // namespace

#define TAMRIK_READ(id) \
  const Int found = Lookup(id); \
  const GeData* d = found < 0 ? nullptr : &At(found)

Bool BaseContainer::GetBool(Int32 id, Bool preset) const {
  TAMRIK_READ(id);
  return IsNumber(d) ? d->GetBool() : preset;
}
Int32 BaseContainer::GetInt32(Int32 id, Int32 preset) const {
  TAMRIK_READ(id);
  return IsNumber(d) ? d->GetInt32() : preset;
}
Int64 BaseContainer::GetInt64(Int32 id, Int64 preset) const {
  TAMRIK_READ(id);
  return IsNumber(d) ? d->GetInt64() : preset;
}
Float BaseContainer::GetFloat(Int32 id, Float preset) const {
  TAMRIK_READ(id);
  return IsNumber(d) ? d->GetFloat() : preset;
}
Vector BaseContainer::GetVector(Int32 id, const Vector& preset) const {
  TAMRIK_READ(id);
  return d && d->GetType() == DA_VECTOR ? d->GetVector() : preset;
}
Matrix BaseContainer::GetMatrix(Int32 id, const Matrix& preset) const {
  TAMRIK_READ(id);
  return d && d->GetType() == DA_MATRIX ? d->GetMatrix() : preset;
}
String BaseContainer::GetString(Int32 id, const String& preset) const {
  TAMRIK_READ(id);
  if (d && d->GetType() == DA_STRING) return d->GetString();
  if (d && d->GetType() == DA_FILENAME) return d->GetFilename().GetString();
  return preset;
}
Filename BaseContainer::GetFilename(Int32 id, const Filename& preset) const {
  TAMRIK_READ(id);
  if (d && d->GetType() == DA_FILENAME) return d->GetFilename();
  if (d && d->GetType() == DA_STRING) return Filename(d->GetString());
  return preset;
}
BaseTime BaseContainer::GetTime(Int32 id, const BaseTime& preset) const {
  TAMRIK_READ(id);
  return d && d->GetType() == DA_TIME ? d->GetTime() : preset;
}
void* BaseContainer::GetVoid(Int32 id, void* preset) const {
  TAMRIK_READ(id);
  return d && d->GetType() == DA_VOID ? d->GetVoid() : preset;
}
BaseList2D* BaseContainer::GetLink(Int32 id, const BaseDocument* doc, Int32 instanceOf) const {
  TAMRIK_READ(id);
  return d ? d->GetLink(doc, instanceOf) : nullptr;
}
BaseContainer BaseContainer::GetContainer(Int32 id) const {
  TAMRIK_READ(id);
  const BaseContainer* bc = d ? d->GetContainer() : nullptr;
  return bc ? *bc : BaseContainer();
}
#undef TAMRIK_READ

BaseLink* BaseContainer::GetBaseLink(Int32 id) const {
  const Int i = Lookup(id);
  return i >= 0 ? At(i).GetBaseLink() : nullptr;
}
BaseContainer* BaseContainer::GetContainerInstance(Int32 id) const {
  const Int i = Lookup(id);
  return i >= 0 ? At(i).GetContainer() : nullptr;
}
CustomDataType* BaseContainer::GetCustomDataType(Int32 id, Int32 type) const {
  const Int i = Lookup(id);
  return i >= 0 ? At(i).GetCustomDataType(type) : nullptr;
}

// On a container the caller may change, a pointer it may write through is into a value of
// the container's own (a shared chunk is copied only when the value is of the kind asked for).
BaseLink* BaseContainer::GetBaseLink(Int32 id) {
  const Int i = Lookup(id);
  return i >= 0 && At(i).GetBaseLink() ? OwnAt(i, true).GetBaseLink() : nullptr;
}
BaseContainer* BaseContainer::GetContainerInstance(Int32 id) {
  const Int i = Lookup(id);
  return i >= 0 && At(i).GetContainer() ? OwnAt(i, true).GetContainer() : nullptr;
}
CustomDataType* BaseContainer::GetCustomDataType(Int32 id, Int32 type) {
  const Int i = Lookup(id);
  return i >= 0 && At(i).GetCustomDataType(type) ? OwnAt(i, true).GetCustomDataType(type) : nullptr;
}

void BaseContainer::SetVoid(Int32 id, void* v) {
  GeData d;
  d.SetVoid(v);
  SetData(id, d);
}

// Links of a copy of a document are pointed at the copied elements. Most values point at no
// element (a copy walks every value of every element), and only a value whose translation
// changes it is written: the rest stay shared with the document.
struct host_container::Links {
  static Bool Plain(Int32 type) {
    switch (type) {
      case DA_NIL:
      case DA_LLONG:
      case DA_VOID:
      case DA_LONG:
      case DA_REAL:
      case DA_TIME:
      case DA_VECTOR:
      case DA_MATRIX:
      case DA_STRING:
      case DA_FILENAME: return true;
      default: return false;
    }
  }

  static Bool Change(const BaseContainer& bc, AliasTrans* trans) {
    const Int count = bc.GetCount();
    for (Int i = 0; i < count; ++i)
      if (Change(bc.At(i), trans)) return true;
    return false;
  }

  static Bool Change(const GeData& d, AliasTrans* trans) {
    if (Plain(d.GetType())) return false;
    if (const BaseLink* link = d.GetBaseLink()) {
      BaseList2D* linked = link->ForceGetLink();
      BaseList2D* copy = trans->Find(linked);
      return copy && copy != linked;
    }
    if (const BaseContainer* sub = d.GetContainer()) return Change(*sub, trans);
    const CustomDataType* custom = d.GetCustomDataType(d.GetType());
    const CustomDataTypeHandler* handler = custom ? FindCustomDataTypeHandler(d.GetType()) : nullptr;
    if (!handler) return false;
    // Translated on a copy: only the handler knows whether its payload holds links.
    CustomDataType* trial = handler->Alloc();
    if (!trial) return false;
    Bool changed = false;
    if (handler->Copy(custom, trial)) {
      handler->TranslateLinks(trial, trans);
      changed = handler->Compare(custom, trial) != 0;
    }
    handler->Free(trial);
    return changed;
  }

  static void Translate(BaseContainer& bc, AliasTrans* trans) {
    const Int count = bc.GetCount();
    for (Int i = 0; i < count; ++i) {
      if (!Change(bc.At(i), trans)) continue;
      GeData& d = bc.OwnAt(i, false);
      if (BaseLink* link = d.GetBaseLink()) {
        if (BaseList2D* copy = trans->Find(link->ForceGetLink())) link->SetLink(copy);
      } else if (BaseContainer* sub = d.GetContainer()) {
        Translate(*sub, trans);
      } else if (CustomDataType* custom = d.GetCustomDataType(d.GetType())) {
        if (const CustomDataTypeHandler* handler = FindCustomDataTypeHandler(d.GetType())) handler->TranslateLinks(custom, trans);
      }
    }
  }
};

namespace host_container {
void TranslateContainerLinks(BaseContainer& bc, AliasTrans* trans) {
  if (trans) Links::Translate(bc, trans);
}
}  // namespace host_container

Bool BaseContainer::CopyTo(BaseContainer* dest, Int32 /*flags*/, AliasTrans* trans) const {
  if (!dest) return false;
  if (dest == this) return true;
  *dest = *this;
  if (trans) host_container::Links::Translate(*dest, trans);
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
