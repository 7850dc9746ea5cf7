// HyperFile: the host's typed stream for element data. Every value is written with its kind,
// and a read of another kind fails and sets the error state.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>
#include "c4d_gedata.h"
#include "c4d_math.h"
#include "c4d_string.h"

class BaseContainer;

enum FILEERROR : Int32 { FILEERROR_NONE = 0, FILEERROR_OPEN = -1, FILEERROR_READ = -3, FILEERROR_WRONG_VALUE = -4, FILEERROR_OUTOFMEMORY = -6 };

// Element kinds of WriteArray/ReadArray.
enum HYPERFILEARRAY : Int32 { HYPERFILEARRAY_CHAR = 1, HYPERFILEARRAY_WORD = 2, HYPERFILEARRAY_LONG = 3, HYPERFILEARRAY_LLONG = 4, HYPERFILEARRAY_SREAL = 5, HYPERFILEARRAY_LREAL = 6 };

class HyperFile {
public:
  // An empty in-memory file open for writing.
  HyperFile() = default;
  // A file over the given bytes, open for reading.
  explicit HyperFile(std::vector<unsigned char> bytes) : _bytes(std::move(bytes)) {}
  static HyperFile* Alloc() { return new HyperFile(); }
  static void Free(HyperFile*& hf) { delete hf; hf = nullptr; }

  const std::vector<unsigned char>& GetBytes() const { return _bytes; }
  // Starts reading from the beginning.
  void Rewind() { _pos = 0; _error = FILEERROR_NONE; }
  FILEERROR GetError() const { return _error; }
  Int32 GetFileVersion() const { return 1; }

  Bool WriteChar(Char v);
  Bool WriteBool(Bool v);
  Bool WriteInt16(Int32 v);
  Bool WriteInt32(Int32 v);
  Bool WriteInt64(Int64 v);
  Bool WriteFloat32(Float32 v);
  Bool WriteFloat64(Float64 v);
  Bool WriteFloat(Float v) { return WriteFloat64(v); }
  Bool WriteVector(const Vector& v);
  Bool WriteMatrix(const Matrix& v);
  Bool WriteString(const String& v);
  Bool WriteFilename(const Filename& v);
  Bool WriteTime(const BaseTime& v);
  Bool WriteContainer(const BaseContainer& v);
  Bool WriteGeData(const GeData& v);
  Bool WriteMemory(const void* data, Int size);
  // count elements of a kind, each `stride` bytes apart in data.
  Bool WriteArray(const void* data, HYPERFILEARRAY kind, Int32 stride, Int32 count);

  Bool ReadChar(Char* v);
  Bool ReadBool(Bool* v);
  Bool ReadInt16(Int32* v);
  Bool ReadInt32(Int32* v);
  Bool ReadInt64(Int64* v);
  Bool ReadFloat32(Float32* v);
  Bool ReadFloat64(Float64* v);
  Bool ReadFloat(Float* v) { return ReadFloat64(v); }
  Bool ReadVector(Vector* v);
  Bool ReadMatrix(Matrix* v);
  Bool ReadString(String* v);
  Bool ReadFilename(Filename* v);
  Bool ReadTime(BaseTime* v);
  Bool ReadContainer(BaseContainer* v, Bool flush);
  Bool ReadGeData(GeData* v);
  // A block of host memory (free with DeleteMem).
  Bool ReadMemory(void** data, Int* size);
  Bool ReadArray(void* data, HYPERFILEARRAY kind, Int32 stride, Int32 count);

private:
  Bool Put(unsigned char tag, const void* data, Int size);
  Bool Take(unsigned char tag, void* data, Int size);
  Bool PutTag(unsigned char tag) { return Put(tag, nullptr, 0); }
  Bool TakeTag(unsigned char tag) { return Take(tag, nullptr, 0); }
  Bool Fail(FILEERROR e) { _error = e; return false; }

  std::vector<unsigned char> _bytes;
  size_t _pos = 0;
  FILEERROR _error = FILEERROR_NONE;
  Int32 _nesting = 0;  // values being read inside each other (containers, custom data)
};
#pragma GCC visibility pop
