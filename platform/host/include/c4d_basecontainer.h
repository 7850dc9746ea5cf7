// BaseContainer: an ordered list of (id, value) entries. Several entries may share an id
// (menu separators use id 0); lookups by id find the first, in constant time.
#pragma once
#pragma GCC visibility push(default)
#include <atomic>
#include <memory>
#include <utility>
#include <vector>
#include "c4d_gedata.h"

class AliasTrans;
namespace host_container {
struct Links;
}

class BaseContainer {
public:
  explicit BaseContainer(Int32 id = 0) : _id(id) {}
  BaseContainer(const BaseContainer& other);
  BaseContainer& operator=(const BaseContainer& other);
  BaseContainer(BaseContainer&& other) noexcept;
  BaseContainer& operator=(BaseContainer&& other) noexcept;
  ~BaseContainer();

  Int32 GetId() const { return _id; }
  void SetId(Int32 id) { _id = id; }
  // Counts changes made through this container (not its sub-containers).
  UInt32 GetDirty() const { return _dirty; }

  // Entries.
  Int GetCount() const { return _index ? static_cast<Int>(_index->ids.size()) : 0; }
  // Id of the entry at an index; -1 past the end.
  Int32 GetIndexId(Int index) const;
  // The getters answering pointers come twice. On a container the caller may change they make
  // the value the container's own first (its copies keep theirs) and keep it apart from later
  // copies; on a const one they read the value where it is, shared with the container's
  // copies: writing through such a pointer changes them all.
  GeData* GetIndexData(Int index) const;
  GeData* GetIndexData(Int index);
  // Index of the first entry with that id; -1 when absent.
  Int FindIndex(Int32 id) const;
  // DA_NIL when absent.
  Int32 GetType(Int32 id) const;
  // For reading: the value may be shared with the container's copies.
  const GeData& GetData(Int32 id) const;
  GeData* GetDataPointer(Int32 id) const;
  GeData* GetDataPointer(Int32 id);

  // Replaces the first entry with that id, or appends one. The pointer answered is for use at
  // once: a copy made later may share the value (the writable GetDataPointer's is kept apart
  // from copies).
  GeData* SetData(Int32 id, const GeData& data);
  // Always appends a new entry (ids may repeat).
  GeData* InsData(Int32 id, const GeData& data);
  // Inserts after the entry holding `after` (at the front when after is null or not found).
  GeData* InsDataAfter(Int32 id, const GeData& data, const GeData* after);
  Bool RemoveData(Int32 id);
  Bool RemoveIndex(Int index);
  void FlushAll();

  Bool GetBool(Int32 id, Bool preset = false) const;
  Int32 GetInt32(Int32 id, Int32 preset = 0) const;
  Int64 GetInt64(Int32 id, Int64 preset = 0) const;
  Float GetFloat(Int32 id, Float preset = 0.0) const;
  Vector GetVector(Int32 id, const Vector& preset = Vector()) const;
  Matrix GetMatrix(Int32 id, const Matrix& preset = Matrix()) const;
  String GetString(Int32 id, const String& preset = String()) const;
  Filename GetFilename(Int32 id, const Filename& preset = Filename()) const;
  BaseTime GetTime(Int32 id, const BaseTime& preset = BaseTime()) const;
  void* GetVoid(Int32 id, void* preset = nullptr) const;
  BaseList2D* GetLink(Int32 id, const BaseDocument* doc, Int32 instanceOf = 0) const;
  BaseLink* GetBaseLink(Int32 id) const;
  BaseLink* GetBaseLink(Int32 id);
  // A copy of the sub-container (an empty one when absent).
  BaseContainer GetContainer(Int32 id) const;
  // The stored sub-container itself, or null.
  BaseContainer* GetContainerInstance(Int32 id) const;
  BaseContainer* GetContainerInstance(Int32 id);
  CustomDataType* GetCustomDataType(Int32 id, Int32 type) const;
  CustomDataType* GetCustomDataType(Int32 id, Int32 type);

  void SetBool(Int32 id, Bool v) { SetData(id, GeData(v)); }
  void SetInt32(Int32 id, Int32 v) { SetData(id, GeData(v)); }
  void SetInt64(Int32 id, Int64 v) { SetData(id, GeData(v)); }
  void SetFloat(Int32 id, Float v) { SetData(id, GeData(v)); }
  void SetVector(Int32 id, const Vector& v) { SetData(id, GeData(v)); }
  void SetMatrix(Int32 id, const Matrix& v) { SetData(id, GeData(v)); }
  void SetString(Int32 id, const String& v) { SetData(id, GeData(v)); }
  void SetFilename(Int32 id, const Filename& v) { SetData(id, GeData(v)); }
  void SetTime(Int32 id, const BaseTime& v) { SetData(id, GeData(v)); }
  void SetVoid(Int32 id, void* v);
  void SetLink(Int32 id, BaseList2D* link) { SetData(id, GeData(link)); }
  void SetContainer(Int32 id, const BaseContainer& v) { SetData(id, GeData(v)); }

  // Copies id and entries into dest (replacing its entries); links are translated when an
  // alias translator is given.
  Bool CopyTo(BaseContainer* dest, Int32 flags = 0, AliasTrans* trans = nullptr) const;
  // Sets every entry of src in this container (SetData per entry; sub-containers replaced).
  void MergeContainer(const BaseContainer& src);

  // Equal ids and equal entries in the same order.
  friend Bool operator==(const BaseContainer& a, const BaseContainer& b);
  friend Bool operator!=(const BaseContainer& a, const BaseContainer& b) { return !(a == b); }

private:
  // Points the links of a copy of a document at the copied elements.
  friend struct host_container::Links;
  void Touch() { ++_dirty; }
  // The values live in chunks that never move while their entries live: a value's address
  // stays valid whatever is added. A container and its copies share chunks until one side
  // changes a value in one, which is then copied for that side alone; a chunk from which a
  // writable pointer was handed out is the container's own from then on, and a copy takes a
  // copy of it (so such a pointer never writes into both). Defined in container.cpp.
  struct Chunk;
  struct Retired;
  // The value in a slot, for reading only.
  const GeData& Slot(Int32 slot) const;
  // The value in a slot in a chunk of this container's own, kept so for writable pointers
  // when lend is set (the shared chunk is copied first; safe beside readers on other threads).
  GeData& OwnSlot(Int32 slot, Bool lend);
  // The chunk holding a slot and the slot's place in it.
  std::pair<UInt32, UInt32> Place(Int32 slot) const;
  Int32 SlotOf(Int index) const { return _order.empty() ? static_cast<Int32>(index) : _order[static_cast<size_t>(index)]; }
  const GeData& At(Int index) const { return Slot(SlotOf(index)); }
  GeData& OwnAt(Int index, Bool lend) { return OwnSlot(SlotOf(index), lend); }
  Int32 NewSlot();
  // Gives up the order's shortcut (index = slot) before entries move between indices.
  void KeepOrder();
  GeData* Append(Int32 id, const GeData& data);
  // Records the entry just appended in the index when its id is new.
  void IndexAppended();
  void Reindex();
  // Index of the first entry with that id, or -1.
  Int Lookup(Int32 id) const;
  void Swap(BaseContainer& other) noexcept;
  void ReleaseChunks() noexcept;

  Int32 _id = 0;
  UInt32 _dirty = 0;
  // Slots of the first chunk (set when it is made); the next two hold 8 and 16, every later
  // one 32, so that a change copies little of a shared chunk.
  UInt32 _firstChunk = 0;
  UInt32 _slots = 0;
  // Read and swapped atomically: a reader on another thread may split off a shared chunk.
  std::vector<Chunk*> _chunks;
  // The slot of each entry, in order; empty while every entry sits in the slot of its index.
  std::vector<Int32> _order;
  // Slots of removed entries, used again first.
  std::vector<Int32> _free;
  // Shared chunks this container gave up while references into them may still be read; held
  // until the container goes or is emptied.
  Retired* _retired = nullptr;
  // The ids of the entries and their table, shared by a container and its copies until one of
  // them adds or removes an entry (setting a value changes neither): a copy of a document then
  // copies no ids. Never changed while it is shared, so that readers of a copy on other
  // threads see no change; null while the container has no entries.
  struct IdIndex {
    std::atomic<UInt32> holders{1};
    // The id of each entry, in order.
    std::vector<Int32> ids;
    // Open addressing by id: 1 + the index of the first entry with that id, 0 for a free
    // place; empty for a few entries, which a scan finds as fast. Kept in step with every
    // change of the entries (lookups never write, so readers on several threads stay safe).
    // In 16 bits while the entries fit, else in wide.
    std::vector<std::uint16_t> table;
    std::vector<Int32> wide;
  };
  // The index, made this container's own (a copy of it when it is shared) before a change.
  IdIndex& OwnIndex();
  static void Release(IdIndex* index);
  IdIndex* _index = nullptr;
};
// Declared outside the class too: a friend declaration alone leaves it hidden in the library.
Bool operator==(const BaseContainer& a, const BaseContainer& b);
#pragma GCC visibility pop
