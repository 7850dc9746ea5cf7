// maxon::BaseArray<T>: a growable array of three words (data, count, capacity).
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>
#include <new>
#include <utility>
#include "maxon/result.h"

namespace maxon {

// Keeps elements in one raw heap block where slots below _count hold live objects and slots from
// there up to _capacity are unconstructed memory. Adding, resizing and copying go through Reserve
// for room, then build elements in place with placement new; removal runs destructors by hand.
// Reserve reports a failed allocation as false, which its callers turn into an error Result.
template <typename T>
class BaseArray {
public:
  BaseArray() = default;
  BaseArray(const BaseArray&) = delete;
  BaseArray& operator=(const BaseArray&) = delete;
  BaseArray(BaseArray&& o) noexcept : _data(o._data), _count(o._count), _capacity(o._capacity) { o._data = nullptr; o._count = o._capacity = 0; }
  // Swapping hands the old elements to o, so they live until o is destroyed or changed.
  BaseArray& operator=(BaseArray&& o) noexcept {
    std::swap(_data, o._data);
    std::swap(_count, o._count);
    std::swap(_capacity, o._capacity);
    return *this;
  }
  ~BaseArray() { Reset(); }

  Int GetCount() const { return _count; }
  bool IsEmpty() const { return _count == 0; }
  T& operator[](Int i) { return _data[i]; }
  const T& operator[](Int i) const { return _data[i]; }
  T* begin() { return _data; }
  T* end() { return _data + _count; }
  const T* begin() const { return _data; }
  const T* end() const { return _data + _count; }

  Result<T*> Append(const T& value) { return Emplace(value); }
  Result<T*> Append(T&& value) { return Emplace(std::move(value)); }
  // Removes count elements at index (false when out of range).
  bool Erase(Int index, Int count = 1) {
    if (index < 0 || count < 0 || index + count > _count) return false;
    // Closes the gap front to back: erasing 2 at index 1 of 5 moves slots 3 and 4 into 1 and 2,
    // then the moved-from slots 3 and 4 are destroyed.
    for (Int i = index; i + count < _count; ++i) _data[i] = std::move(_data[i + count]);
    for (Int i = _count - count; i < _count; ++i) _data[i].~T();
    _count -= count;
    return true;
  }
  // Grows with default values or shrinks.
  Result<void> Resize(Int count) {
    if (count < 0) return Error(String("negative array size"));
    if (!Reserve(count)) return Error(String("out of memory"));
    while (_count < count) new (_data + _count++) T();
    while (_count > count) _data[--_count].~T();
    return OK;
  }
  Result<void> CopyFrom(const BaseArray& other) {
    // Flush keeps the block, so a large enough capacity is reused.
    Flush();
    if (!Reserve(other._count)) return Error(String("out of memory"));
    for (const T& v : other) new (_data + _count++) T(v);
    return OK;
  }
  void Flush() { while (_count > 0) _data[--_count].~T(); }
  void Reset() {
    Flush();
    ::operator delete(_data);
    _data = nullptr;
    _capacity = 0;
  }

private:
  template <typename V>
  Result<T*> Emplace(V&& value) {
    // Capacity goes 0, 8, 16 when only appending; after Resize(5) on a new array it is 5, then 10.
    if (_count == _capacity && !Reserve(_capacity ? _capacity * 2 : 8)) return Error(String("out of memory"));
    T* slot = new (_data + _count) T(std::forward<V>(value));
    ++_count;
    return slot;
  }
  bool Reserve(Int capacity) {
    if (capacity <= _capacity) return true;
    T* fresh = static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(capacity), std::nothrow));
    if (!fresh) return false;
    // Relocation makes earlier element pointers, including those returned by Append, invalid.
    for (Int i = 0; i < _count; ++i) {
      new (fresh + i) T(std::move(_data[i]));
      _data[i].~T();
    }
    ::operator delete(_data);
    _data = fresh;
    _capacity = capacity;
    return true;
  }

  T* _data = nullptr;
  Int _count = 0;
  Int _capacity = 0;
};

}  // namespace maxon
#pragma GCC visibility pop
