// A renderer array's data mapped for writing for as long as the object lives: bulk writes
// without a core call per element.
#pragma once
#include "ox/ox.h"

class MappedOxArray {
public:
  explicit MappedOxArray(OtArray* array) : _array(array), _data(array ? OxArrayMap(array) : nullptr) {}
  ~MappedOxArray() {
    if (_array) OxArrayUnmap(_array);
  }
  MappedOxArray(const MappedOxArray&) = delete;
  MappedOxArray& operator=(const MappedOxArray&) = delete;
  // The data as elements of T; null for no array.
  template <class T>
  T* As() const {
    return static_cast<T*>(_data);
  }

private:
  OtArray* _array;
  void* _data;
};
