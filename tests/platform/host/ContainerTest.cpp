// Container semantics: order, repeated ids, typed access, sub-containers, copies, merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "c4d.h"

namespace container_test {  // this file's helpers and tests, apart from its neighbours'

TEST(BaseContainer, KeepsOrderAndRepeatedIds) {
  BaseContainer bc(-1);
  bc.SetString(5, String("five"));
  bc.InsData(0, GeData(String()));  // separators share id 0
  bc.SetInt32(3, 7);
  bc.InsData(0, GeData(String()));
  ASSERT_EQ(bc.GetCount(), 4);
  EXPECT_EQ(bc.GetIndexId(0), 5);
  EXPECT_EQ(bc.GetIndexId(1), 0);
  EXPECT_EQ(bc.GetIndexId(3), 0);
  EXPECT_EQ(bc.GetIndexId(4), -1);
  EXPECT_EQ(bc.GetId(), -1);
  bc.SetInt32(3, 8);  // replaces, keeps the position
  EXPECT_EQ(bc.GetIndexId(2), 3);
  EXPECT_EQ(bc.GetInt32(3), 8);

  const GeData* after = bc.GetDataPointer(5);
  bc.InsDataAfter(9, GeData(1.5), after);
  EXPECT_EQ(bc.GetIndexId(1), 9);
  bc.InsDataAfter(10, GeData(2.5), nullptr);
  EXPECT_EQ(bc.GetIndexId(0), 10);

  bc.FlushAll();
  EXPECT_EQ(bc.GetCount(), 0);
  EXPECT_EQ(bc.FindIndex(5), -1);
}

// Lookups by id answer the first entry of the id wherever entries were inserted, removed or
// copied, in a container of many entries.
TEST(BaseContainer, LookupsFindTheFirstEntryOfAnIdAfterEveryChange) {
  BaseContainer bc;
  for (Int32 id = 200; id > 0; --id) bc.SetInt32(id * 3, id);
  bc.InsData(30, GeData(Int32(-1)));  // a repeated id, after the first
  EXPECT_EQ(bc.GetInt32(30), 10);
  EXPECT_EQ(bc.FindIndex(600), 0);
  EXPECT_EQ(bc.FindIndex(4), -1);
  bc.InsDataAfter(30, GeData(Int32(-2)), nullptr);  // now the first
  EXPECT_EQ(bc.GetInt32(30), -2);
  EXPECT_EQ(bc.FindIndex(600), 1);
  bc.RemoveIndex(0);
  EXPECT_EQ(bc.GetInt32(30), 10);
  EXPECT_EQ(bc.FindIndex(600), 0);
  bc.RemoveData(30);
  EXPECT_EQ(bc.GetInt32(30), -1);  // the repeat is left
  EXPECT_TRUE(bc.RemoveData(30));
  EXPECT_EQ(bc.FindIndex(30), -1);
  EXPECT_EQ(bc.GetInt32(33), 11);
  const BaseContainer copy = bc;
  BaseContainer assigned;
  assigned = copy;
  const BaseContainer* const copies[] = {&copy, &assigned};
  for (const BaseContainer* c : copies) {
    EXPECT_EQ(c->GetInt32(3), 1);
    EXPECT_EQ(c->FindIndex(597), 1);
    EXPECT_EQ(c->FindIndex(30), -1);
  }
}

// A value's address holds while its entry lives: callers keep the pointer a set or a lookup
// gave them while they add entries, and a removed entry's place taken again moves no other.
TEST(BaseContainer, ValuesKeepTheirAddressesWhileEntriesAreAddedAndRemoved) {
  BaseContainer bc;
  GeData* first = bc.SetData(1, GeData(Vector(1, 2, 3)));
  const GeData* text = bc.SetData(2, GeData(String("kept")));
  std::vector<const GeData*> held;
  for (Int32 id = 10; id < 2010; ++id) held.push_back(bc.SetData(id, GeData(Float(id))));
  EXPECT_EQ(bc.GetDataPointer(1), first);
  EXPECT_EQ(bc.GetDataPointer(2), text);
  EXPECT_EQ(first->GetVector(), Vector(1, 2, 3));
  EXPECT_EQ(bc.GetString(2), "kept");
  // A value of the container set as another entry's stays readable while it is copied.
  bc.SetData(5000, *first);
  EXPECT_EQ(bc.GetVector(5000), Vector(1, 2, 3));

  ASSERT_TRUE(bc.RemoveData(500));
  ASSERT_TRUE(bc.RemoveIndex(0));
  const GeData* added = bc.SetData(7000, GeData(Int32(7)));
  bc.InsDataAfter(8000, GeData(Int32(8)), text);
  EXPECT_EQ(bc.GetDataPointer(2), text);
  EXPECT_EQ(bc.GetDataPointer(7000), added);
  for (Int32 id = 10; id < 2010; ++id) {
    if (id == 500) continue;
    ASSERT_EQ(bc.GetDataPointer(id), held[static_cast<size_t>(id - 10)]) << id;
  }
  EXPECT_EQ(bc.GetIndexId(0), 2);
  EXPECT_EQ(bc.GetIndexId(1), 8000);
  EXPECT_EQ(bc.GetIndexId(bc.GetCount() - 1), 7000);
  EXPECT_EQ(bc.FindIndex(500), -1);

  // A copy holds the same entries in the same order, and is equal until one side changes.
  BaseContainer copy = bc;
  EXPECT_EQ(copy, bc);
  EXPECT_EQ(copy.GetCount(), bc.GetCount());
  for (Int i = 0; i < bc.GetCount(); ++i) ASSERT_EQ(copy.GetIndexId(i), bc.GetIndexId(i));
  copy.SetFloat(20, -1.0);
  EXPECT_NE(copy, bc);
  EXPECT_EQ(bc.GetFloat(20), 20.0);
  BaseContainer moved = std::move(copy);
  EXPECT_EQ(moved.GetFloat(20), -1.0);
  EXPECT_EQ(copy.GetCount(), 0);  // NOLINT(bugprone-use-after-move): a moved-from container is empty
  copy.SetInt32(1, 1);
  EXPECT_EQ(copy.GetInt32(1), 1);
}

// A copy shares its source's ids until one side adds or removes an entry; setting a value of
// either side, or adding to it, leaves the other as it was. Readers of a copy on other threads
// see it unchanged while its source changes (a thread checker reports no race).
TEST(BaseContainer, ACopyAndItsSourceChangeApart) {
  BaseContainer source;
  for (Int32 id = 1; id <= 100; ++id) source.SetInt32(id, id);
  BaseContainer copy = source;
  BaseContainer second = source;
  copy.SetInt32(5, -5);
  EXPECT_EQ(source.GetInt32(5), 5);
  copy.SetInt32(200, 200);
  source.RemoveData(7);
  EXPECT_EQ(source.FindIndex(200), -1);
  EXPECT_EQ(source.FindIndex(7), -1);
  EXPECT_EQ(copy.GetInt32(7), 7);
  EXPECT_EQ(copy.GetIndexId(copy.GetCount() - 1), 200);
  EXPECT_EQ(second.GetCount(), 100);
  for (Int32 id = 1; id <= 100; ++id) ASSERT_EQ(second.GetInt32(id), id) << id;
  second.InsDataAfter(300, GeData(Int32(300)), second.GetDataPointer(1));
  EXPECT_EQ(second.GetIndexId(1), 300);
  EXPECT_EQ(source.GetIndexId(1), 2);
  EXPECT_EQ(copy.GetIndexId(1), 2);
  second.FlushAll();
  EXPECT_EQ(second.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 101);

  BaseContainer shared = source;
  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&shared, &wrong] {
      for (int pass = 0; pass < 200; ++pass)
        for (Int32 id = 1; id <= 100; ++id)
          if (id != 7 && (shared.GetInt32(id) != id || shared.GetIndexId(shared.FindIndex(id)) != id)) ++wrong;
    });
  for (Int32 id = 1000; id < 3000; ++id) source.SetInt32(id, id);
  for (Int32 id = 1; id <= 50; ++id) source.RemoveData(id);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(shared.GetCount(), 99);
  EXPECT_EQ(source.FindIndex(8), -1);
  EXPECT_EQ(source.GetInt32(2999), 2999);
}

namespace {
struct Knots : CustomDataType {
  std::vector<double> values;
  bool operator==(const Knots& o) const { return values == o.values; }
};
constexpr Int32 kKnotsType = 1999001;

// Registered once a process, by whichever test runs first (the tests run in any order).
bool KnotsRegistered() {
  static const bool registered =
      FindCustomDataTypeHandler(kKnotsType) ||
      RegisterCustomDataTypeHandler(kKnotsType, std::make_shared<SimpleCustomDataTypeHandler<Knots>>());
  return registered;
}

// 200 numbers (several chunks of values), a sub-container and custom data.
BaseContainer SharedSource() {
  BaseContainer source(3);
  for (Int32 id = 1; id <= 200; ++id) source.SetFloat(id, id);
  BaseContainer sub;
  sub.SetInt32(1, 1);
  source.SetContainer(300, sub);
  Knots knots;
  knots.values = {1.0};
  source.SetData(301, GeData(kKnotsType, knots));
  return source;
}

const GeData* ReadAt(const BaseContainer& bc, Int32 id) { return bc.GetDataPointer(id); }
}  // namespace

// A copy shares its source's values until one side changes one: that side then holds its own
// copy of the values around it and nothing else, whichever side and kind of value changes, and
// a pointer taken for writing before the copy writes into its own container alone.
TEST(BaseContainer, ACopySharesValuesUntilOneSideChangesThem) {
  ASSERT_TRUE(KnotsRegistered());
  struct Case {
    const char* name;
    bool onCopy;
    // The change, and the value that shows it.
    void (*change)(BaseContainer&);
    Int32 changed;
  };
  const Case cases[] = {
      {"a value of the first chunk", false, [](BaseContainer& bc) { bc.SetFloat(2, -2.0); }, 2},
      {"a value of a later chunk, on the copy", true, [](BaseContainer& bc) { bc.SetFloat(150, -150.0); }, 150},
      {"through a writable pointer", true, [](BaseContainer& bc) { bc.GetDataPointer(100)->SetFloat(-100.0); }, 100},
      {"through a writable index", false, [](BaseContainer& bc) { bc.GetIndexData(99)->SetFloat(-100.0); }, 100},
      {"a sub-container in place", true, [](BaseContainer& bc) { bc.GetContainerInstance(300)->SetInt32(1, -1); }, 300},
      {"a sub-container in place, on the source", false,
       [](BaseContainer& bc) { bc.GetContainerInstance(300)->SetInt32(1, -1); }, 300},
      {"custom data in place", true,
       [](BaseContainer& bc) { static_cast<Knots*>(bc.GetCustomDataType(301, kKnotsType))->values.push_back(2.0); }, 301},
      {"custom data in place, on the source", false,
       [](BaseContainer& bc) { static_cast<Knots*>(bc.GetCustomDataType(301, kKnotsType))->values.clear(); }, 301},
      {"a removed entry", false, [](BaseContainer& bc) { bc.RemoveData(50); }, 50},
      {"an added entry", true, [](BaseContainer& bc) { bc.SetFloat(400, 4.0); }, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseContainer source = SharedSource();
    const BaseContainer before = SharedSource();
    BaseContainer copy = source;
    EXPECT_EQ(copy, source);
    for (Int32 id : {1, 100, 200, 300, 301}) ASSERT_EQ(ReadAt(copy, id), ReadAt(source, id)) << "shared " << id;
    BaseContainer& changed = c.onCopy ? copy : source;
    const BaseContainer& other = c.onCopy ? source : copy;
    c.change(changed);
    EXPECT_EQ(other, before);
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed.GetData(c.changed) == other.GetData(c.changed), false);
    // A value far from the changed one is still shared; values close to it are the changed side's own.
    const Int32 far = c.changed > 100 ? 1 : 200;
    EXPECT_EQ(ReadAt(changed, far), ReadAt(other, far));
    if (changed.FindIndex(c.changed) >= 0 && other.FindIndex(c.changed) >= 0) {
      EXPECT_NE(ReadAt(changed, c.changed), ReadAt(other, c.changed));
    }
  }

  // A pointer taken for writing before a copy writes into its own container only.
  BaseContainer source = SharedSource();
  GeData* held = source.GetDataPointer(10);
  BaseContainer* sub = source.GetContainerInstance(300);
  auto* knots = static_cast<Knots*>(source.GetCustomDataType(301, kKnotsType));
  ASSERT_TRUE(held && sub && knots);
  const BaseContainer copy = source;
  held->SetFloat(-10.0);
  sub->SetInt32(1, -1);
  knots->values.push_back(3.0);
  EXPECT_EQ(copy, SharedSource());
  EXPECT_EQ(source.GetFloat(10), -10.0);
  EXPECT_EQ(source.GetContainer(300).GetInt32(1), -1);
  // A copy of a copy shares with both until it changes.
  BaseContainer third = copy;
  EXPECT_EQ(ReadAt(third, 150), ReadAt(copy, 150));
  third.SetFloat(150, 0.0);
  EXPECT_EQ(copy.GetFloat(150), 150.0);
  EXPECT_EQ(third.GetFloat(149), 149.0);
}

// Readers of a copy on several threads, reading in place and through writable pointers (which
// make the copy's values its own while the others read), see its values as they were while
// its source sets, adds and removes values (a thread checker reports no race). Each round
// starts the readers together, each at values of other chunks than its neighbours'.
TEST(BaseContainer, ThreadsReadACopyWhileItsSourceIsEdited) {
  ASSERT_TRUE(KnotsRegistered());
  constexpr int kReaders = 4;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    BaseContainer source = SharedSource();
    const Float offset = 1000.0 * round;
    for (Int32 id = 1; id <= 200; ++id) source.SetFloat(id, offset + id);
    BaseContainer copy = source;
    std::atomic<int> wrong{0};
    std::latch start(kReaders + 1);
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t)
      readers.emplace_back([&, t] {
        start.arrive_and_wait();
        for (Int32 k = 0; k < 200; ++k) {
          const Int32 id = 1 + (k + t * 50) % 200;
          const GeData* value = (k + t) % 3 == 0 ? copy.GetDataPointer(id) : ReadAt(copy, id);
          if (!value || value->GetFloat() != offset + id) ++wrong;
          if (k % 50 == t) {
            const BaseContainer* sub = copy.GetContainerInstance(300);
            const auto* knots = static_cast<const Knots*>(copy.GetCustomDataType(301, kKnotsType));
            if (!sub || sub->GetInt32(1) != 1 || !knots || knots->values.size() != 1) ++wrong;
            if (BaseContainer(copy).GetFloat(id) != offset + id) ++wrong;
          }
        }
      });
    start.arrive_and_wait();
    for (Int32 id = 1; id <= 200; ++id) source.SetFloat(id, -id);
    source.GetContainerInstance(300)->SetInt32(1, 5);
    static_cast<Knots*>(source.GetCustomDataType(301, kKnotsType))->values.clear();
    for (Int32 id = 500; id < 600; ++id) source.SetInt32(id, id);
    for (Int32 id = 1; id <= 100; ++id) source.RemoveData(id);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(copy.GetFloat(150), offset + 150);
    EXPECT_EQ(copy.GetContainer(300).GetInt32(1), 1);
    EXPECT_EQ(source.GetFloat(150), -150.0);
  }
}

TEST(BaseContainer, TypedAccessDefaultsAndTypes) {
  BaseContainer bc;
  bc.SetBool(1, true);
  bc.SetFloat(2, 0.25);
  bc.SetVector(3, Vector(1, 2, 3));
  bc.SetTime(4, BaseTime(1, 25));
  bc.SetFilename(5, Filename("/a/b.png"));
  bc.SetString(6, String("s"));
  EXPECT_TRUE(bc.GetBool(1));
  EXPECT_EQ(bc.GetType(1), DA_LONG);
  EXPECT_EQ(bc.GetInt32(2), 0);  // numbers convert
  EXPECT_DOUBLE_EQ(bc.GetFloat(2), 0.25);
  EXPECT_EQ(bc.GetVector(3), Vector(1, 2, 3));
  EXPECT_EQ(bc.GetTime(4), BaseTime(1, 25));
  EXPECT_EQ(bc.GetFilename(5).GetString(), String("/a/b.png"));
  EXPECT_EQ(bc.GetType(6), DA_STRING);
  EXPECT_EQ(bc.GetInt32(12312344, -1), -1);  // absent: the default
  EXPECT_EQ(bc.GetVector(6, Vector(9)), Vector(9));  // wrong kind: the default
  EXPECT_EQ(bc.GetType(99), DA_NIL);
  EXPECT_TRUE(bc.RemoveData(6));
  EXPECT_FALSE(bc.RemoveData(6));
}

TEST(BaseContainer, SubContainersCopiesAndMerge) {
  BaseContainer bc;
  BaseContainer sub(1029988);
  sub.SetInt32(1000, 1);
  bc.SetContainer(700, sub);
  EXPECT_EQ(bc.GetType(700), DA_CONTAINER);
  BaseContainer* instance = bc.GetContainerInstance(700);
  ASSERT_NE(instance, nullptr);
  instance->SetInt32(1001, 2);  // edits in place
  EXPECT_EQ(bc.GetContainer(700).GetInt32(1001), 2);
  BaseContainer copy = bc.GetContainer(700);
  copy.SetInt32(1001, 3);  // a copy is independent
  EXPECT_EQ(bc.GetContainerInstance(700)->GetInt32(1001), 2);
  EXPECT_EQ(bc.GetContainerInstance(1), nullptr);
  EXPECT_EQ(bc.GetContainer(1).GetCount(), 0);

  BaseContainer dest;
  dest.SetInt32(55, 5);
  bc.CopyTo(&dest);
  EXPECT_EQ(dest, bc);
  EXPECT_FALSE(dest.GetDataPointer(55));

  BaseContainer target;
  target.SetInt32(1, 10);
  target.SetInt32(2, 20);
  BaseContainer src;
  src.SetInt32(2, 21);
  src.SetInt32(3, 30);
  target.MergeContainer(src);
  EXPECT_EQ(target.GetInt32(1), 10);
  EXPECT_EQ(target.GetInt32(2), 21);
  EXPECT_EQ(target.GetInt32(3), 30);
  EXPECT_NE(target, src);

  const UInt32 before = target.GetDirty();
  target.SetBool(4, true);
  EXPECT_GT(target.GetDirty(), before);

  // A sub-container edited as a copy and set back counts the edit.
  BaseContainer owner;
  for (Int32 value : {1, 2}) {
    const UInt32 earlier = owner.GetContainerInstance(7) ? owner.GetContainerInstance(7)->GetDirty() : 0;
    BaseContainer sub = owner.GetContainer(7);
    sub.SetInt32(1, value);
    owner.SetContainer(7, sub);
    EXPECT_NE(owner.GetContainerInstance(7)->GetDirty(), earlier) << value;
  }
}

TEST(GeData, CustomDataRegisteredById) {
  ASSERT_TRUE(KnotsRegistered());
  Knots k;
  k.values = {0.0, 1.0};
  GeData d(kKnotsType, k);
  EXPECT_EQ(d.GetType(), kKnotsType);
  BaseContainer bc;
  bc.SetData(1, d);
  GeData copy = bc.GetData(1);
  auto* stored = copy.GetCustomDataType<Knots>(kKnotsType);
  ASSERT_NE(stored, nullptr);
  stored->values.push_back(2.0);  // the copy owns its payload
  EXPECT_EQ(bc.GetCustomDataType(1, kKnotsType) ? static_cast<Knots*>(bc.GetCustomDataType(1, kKnotsType))->values.size() : 0u, 2u);
  EXPECT_NE(copy, bc.GetData(1));
  EXPECT_EQ(GeData(kKnotsType, DEFAULTVALUE).GetCustomDataType<Knots>(kKnotsType)->values.size(), 0u);
  EXPECT_TRUE(GeData(1234567, DEFAULTVALUE).IsNil());  // unknown type
}

// Assignment over every kind of held value: the plain kinds are assigned in place, the owning
// ones (containers, links) through a copy, and a value read from inside what it held survives.
TEST(GeData, AssignmentReplacesWhatWasHeld) {
  BaseContainer inner;
  inner.SetInt32(1, 7);
  BaseObject* target = BaseObject::Alloc(Onull);
  Matrix turned;
  turned.off = Vector(4, 5, 6);
  const std::vector<GeData> kinds = {GeData(),           GeData(Int32(3)),         GeData(2.5),        GeData(Vector(1, 2, 3)),
                                     GeData(String("a")), GeData(inner),            GeData(target),     GeData(turned),
                                     GeData(Int64(1) << 40), GeData(Filename("a/b.png")), GeData(BaseTime(3, 30))};
  for (size_t from = 0; from < kinds.size(); ++from) {
    for (size_t to = 0; to < kinds.size(); ++to) {
      SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
      GeData held = kinds[to];
      held = kinds[from];
      EXPECT_EQ(held, kinds[from]);
      EXPECT_EQ(held.GetType(), kinds[from].GetType());
    }
  }
  GeData owner(inner);
  owner = *owner.GetContainer()->GetDataPointer(1);
  EXPECT_EQ(owner.GetType(), DA_LONG);
  EXPECT_EQ(owner.GetInt32(), 7);
  BaseObject::Free(target);
}

TEST(HyperFile, RoundTripsValuesAndRejectsWrongKinds) {
  HyperFile hf;
  BaseContainer bc(7);
  bc.SetString(1, String("x"));
  BaseContainer sub;
  sub.SetVector(2, Vector(1, 2, 3));
  bc.SetContainer(3, sub);
  const float floats[3] = {1.f, 2.f, 3.f};
  hf.WriteInt32(42);
  hf.WriteContainer(bc);
  hf.WriteArray(floats, HYPERFILEARRAY_SREAL, sizeof(float), 3);
  hf.Rewind();
  Int32 i = 0;
  BaseContainer read;
  float back[3] = {};
  ASSERT_TRUE(hf.ReadInt32(&i));
  EXPECT_EQ(i, 42);
  ASSERT_TRUE(hf.ReadContainer(&read, true));
  EXPECT_EQ(read, bc);
  ASSERT_TRUE(hf.ReadArray(back, HYPERFILEARRAY_SREAL, sizeof(float), 3));
  EXPECT_EQ(back[2], 3.f);
  Int32 beyond = 0;
  EXPECT_FALSE(hf.ReadInt32(&beyond));
  EXPECT_EQ(hf.GetError(), FILEERROR_READ);

  hf.Rewind();
  Float f = 0;
  EXPECT_FALSE(hf.ReadFloat(&f));  // an Int32 is stored there
  EXPECT_EQ(hf.GetError(), FILEERROR_WRONG_VALUE);
}

TEST(HyperFile, ContainersNestedWithoutEndAreRefused) {
  // Containers as deep as a document builds them read back.
  BaseContainer deep;
  for (int i = 0; i < 100; ++i) {
    BaseContainer outer;
    outer.SetContainer(1, deep);
    deep = outer;
  }
  HyperFile ok;
  ok.WriteContainer(deep);
  ok.Rewind();
  BaseContainer read;
  ASSERT_TRUE(ok.ReadContainer(&read, true));
  EXPECT_EQ(read, deep);

  // A damaged file nesting 200000 containers inside each other: refused, no stack overflow.
  std::vector<unsigned char> bytes;
  {
    HyperFile one;
    BaseContainer inner;
    BaseContainer outer;
    outer.SetContainer(1, inner);
    one.WriteContainer(outer);
    // The bytes of a one-entry container up to its sub-container's own header.
    HyperFile tail;
    tail.WriteContainer(inner);
    const auto& all = one.GetBytes();
    const size_t prefix = all.size() - tail.GetBytes().size();
    for (int i = 0; i < 200000; ++i) bytes.insert(bytes.end(), all.begin(), all.begin() + static_cast<long>(prefix));
  }
  HyperFile hostile(bytes);
  EXPECT_FALSE(hostile.ReadContainer(&read, true));
  EXPECT_EQ(hostile.GetError(), FILEERROR_WRONG_VALUE);
}

// A file holding a value of a type no installed plug-in registers (a registered type's bytes,
// renamed to another id): the value is kept as it was, the entries after it read, nobody gets
// its payload as an object of the type, and the container is written back byte for byte.
TEST(HyperFile, KeepsValuesOfUnregisteredTypesAsWritten) {
  // Registered once a process, here or by the GeData test above.
  ASSERT_TRUE(FindCustomDataTypeHandler(kKnotsType) ||
              RegisterCustomDataTypeHandler(kKnotsType, std::make_shared<SimpleCustomDataTypeHandler<Knots>>()));
  constexpr Int32 kUnknownType = 1999077;
  BaseContainer bc;
  bc.SetData(1, GeData(kKnotsType, Knots()));
  bc.SetInt32(2, 5);
  HyperFile written;
  ASSERT_TRUE(written.WriteContainer(bc));
  std::vector<unsigned char> bytes = written.GetBytes();
  const auto* known = reinterpret_cast<const unsigned char*>(&kKnotsType);
  const auto at = std::search(bytes.begin(), bytes.end(), known, known + sizeof(Int32));
  ASSERT_NE(at, bytes.end());
  std::memcpy(&*at, &kUnknownType, sizeof(Int32));

  HyperFile in(bytes);
  BaseContainer read;
  ASSERT_TRUE(in.ReadContainer(&read, true));
  EXPECT_EQ(read.GetType(1), kUnknownType);
  EXPECT_EQ(read.GetInt32(2), 5);
  EXPECT_EQ(read.GetData(1).GetCustomDataType(kUnknownType), nullptr);
  const BaseContainer copy = read;
  EXPECT_EQ(copy, read);
  HyperFile again;
  ASSERT_TRUE(again.WriteContainer(copy));
  EXPECT_EQ(again.GetBytes(), bytes);
}

}  // namespace container_test
