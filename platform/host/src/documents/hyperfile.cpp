// HyperFile: a typed in-memory stream; element Write/Read through it.
#include <cstring>
#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_hyperfile.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "elements/kept_values_internal.h"

namespace {
// Keeps typed values as a flat run of tagged records in a byte vector and reads them back in the
// order they were written. Writers append to the end of _bytes; readers check the expected tag at
// _pos and step past the record, so reads have to mirror the writes call for call. Containers and
// GeData values recurse into each other, and custom data types travel in length-prefixed memory
// blocks. C4DAtom::Write and Read build an element from these records. The tag numbers are stored
// in the data, so renumbering them would make existing streams unreadable.
enum Tag : unsigned char {
  T_CHAR = 1, T_BOOL, T_INT16, T_INT32, T_INT64, T_F32, T_F64, T_VECTOR, T_MATRIX, T_STRING, T_FILENAME,
  T_TIME, T_CONTAINER, T_GEDATA, T_MEMORY, T_ARRAY,
};
// Gives the stored bytes per element; an unknown kind yields 0, which WriteArray refuses.
Int ArrayElementSize(HYPERFILEARRAY kind) {
  switch (kind) {
    case HYPERFILEARRAY_CHAR: return 1;
    case HYPERFILEARRAY_WORD: return 2;
    case HYPERFILEARRAY_LONG: return 4;
    case HYPERFILEARRAY_LLONG: return 8;
    case HYPERFILEARRAY_SREAL: return 4;
    case HYPERFILEARRAY_LREAL: return 8;
  }
  return 0;
}
// Whether the bytes are UTF-8 as the host writes its texts: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(const unsigned char* text, size_t size) {
  // Each turn decodes one code point. For E2 82 AC the lead gives length 3 and the bits 2; the two
  // continuation bytes make it 0x82 and then 0x20AC, which lies within 0x800 to 0xFFFF and is
  // accepted.
  for (size_t i = 0; i < size;) {
    const unsigned char lead = text[i];
    size_t length = 0;
    UInt32 low = 0, high = 0;
    if (lead < 0x80) { ++i; continue; }
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, low = 0x80, high = 0x7FF;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = 0x800, high = 0xFFFF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = 0x10000, high = 0x10FFFF;
    else return false;
    // i is below size here, so the subtraction cannot wrap; a sequence cut off by the end of the
    // text is refused before its bytes are touched.
    if (size - i < length) return false;
    // The mask drops the length bits of the lead: for length 3 it is 0xFF >> 4 = 0x0F.
    UInt32 cp = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (text[i + k] & 0x3F);
    }
    // The lead alone does not rule out every bad form: E0 80 80 decodes to 0, below the 0x800 a
    // three-byte form must reach, and F4 90 80 80 decodes to 0x110000.
    if (cp < low || cp > high || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}
}  // namespace

// Appends the tag and then the payload exactly as it lies in memory, so numbers keep the machine's
// byte order. A size of 0 leaves a bare tag, and data is then not touched.
Bool HyperFile::Put(unsigned char tag, const void* data, Int size) {
  _bytes.push_back(tag);
  if (size > 0) _bytes.insert(_bytes.end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  return true;
}

// Copies the payload out only when the tag matches and all its bytes are there; otherwise neither
// data nor _pos changes. Once _error is set every further call returns false, so a reader can
// chain calls and test the outcome late.
Bool HyperFile::Take(unsigned char tag, void* data, Int size) {
  if (_error != FILEERROR_NONE) return false;
  if (_pos >= _bytes.size()) return Fail(FILEERROR_READ);
  if (_bytes[_pos] != tag) return Fail(FILEERROR_WRONG_VALUE);
  // The 1 is the tag byte: an Int32 record needs 5 bytes from _pos.
  if (_pos + 1 + static_cast<size_t>(size) > _bytes.size()) return Fail(FILEERROR_READ);
  if (size > 0) std::memcpy(data, _bytes.data() + _pos + 1, static_cast<size_t>(size));
  _pos += 1 + static_cast<size_t>(size);
  return true;
}

Bool HyperFile::WriteChar(Char v) { return Put(T_CHAR, &v, 1); }
Bool HyperFile::WriteBool(Bool v) { const unsigned char b = v ? 1 : 0; return Put(T_BOOL, &b, 1); }
// Only two bytes are stored although the parameter is an Int32, so the value must lie within
// -32768 to 32767 to come back unchanged.
Bool HyperFile::WriteInt16(Int32 v) { const std::int16_t s = static_cast<std::int16_t>(v); return Put(T_INT16, &s, 2); }
Bool HyperFile::WriteInt32(Int32 v) { return Put(T_INT32, &v, 4); }
Bool HyperFile::WriteInt64(Int64 v) { return Put(T_INT64, &v, 8); }
Bool HyperFile::WriteFloat32(Float32 v) { return Put(T_F32, &v, 4); }
Bool HyperFile::WriteFloat64(Float64 v) { return Put(T_F64, &v, 8); }
Bool HyperFile::WriteVector(const Vector& v) { const double d[3] = {v.x, v.y, v.z}; return Put(T_VECTOR, d, sizeof d); }
// Twelve doubles in the order off, v1, v2, v3; ReadMatrix hands them to the Matrix constructor in
// that same order, so both must change together.
Bool HyperFile::WriteMatrix(const Matrix& m) {
  const double d[12] = {m.off.x, m.off.y, m.off.z, m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z, m.v3.x, m.v3.y, m.v3.z};
  return Put(T_MATRIX, d, sizeof d);
}
// The record holds the length in bytes, not characters, and then the text without a terminator:
// "abc" takes 1 + 8 + 3 = 12 bytes.
Bool HyperFile::WriteString(const String& v) {
  const std::string& s = v.GetUtf8();
  const Int64 n = static_cast<Int64>(s.size());
  Put(T_STRING, &n, 8);
  _bytes.insert(_bytes.end(), s.begin(), s.end());
  return true;
}
// Two tags in a row: the filename's own, then a complete string record. ReadFilename takes them in
// the same order.
Bool HyperFile::WriteFilename(const Filename& v) { PutTag(T_FILENAME); return WriteString(v.GetString()); }
Bool HyperFile::WriteTime(const BaseTime& v) { const double d[2] = {v.GetNumerator(), v.GetDenominator()}; return Put(T_TIME, d, sizeof d); }

// The header holds the container's id and entry count; each entry is an Int32 record with its id
// followed by a GeData record. A container with one DA_LONG entry takes 9 + 5 + 5 + 5 = 24 bytes,
// an empty one just the 9 of its header.
Bool HyperFile::WriteContainer(const BaseContainer& bc) {
  const Int32 header[2] = {bc.GetId(), static_cast<Int32>(bc.GetCount())};
  Put(T_CONTAINER, header, sizeof header);
  for (Int i = 0; i < bc.GetCount(); ++i) {
    WriteInt32(bc.GetIndexId(i));
    if (!WriteGeData(*bc.GetIndexData(i))) return false;
  }
  return true;
}

// Writes the type number first, because ReadGeData picks the reader for the payload by it. The
// payload is a complete record with its own tag, or nothing for the types that carry no value.
Bool HyperFile::WriteGeData(const GeData& v) {
  const Int32 type = v.GetType();
  Put(T_GEDATA, &type, 4);
  switch (type) {
    case DA_NIL: return true;
    case DA_LONG: return WriteInt32(v.GetInt32());
    case DA_LLONG: return WriteInt64(v.GetInt64());
    case DA_REAL: return WriteFloat64(v.GetFloat());
    case DA_VECTOR: return WriteVector(v.GetVector());
    case DA_MATRIX: return WriteMatrix(v.GetMatrix());
    case DA_STRING: return WriteString(v.GetString());
    case DA_FILENAME: return WriteFilename(v.GetFilename());
    case DA_TIME: return WriteTime(v.GetTime());
    case DA_CONTAINER: return WriteContainer(*v.GetContainer());
    // Links and pointers do not survive a file; they are read back as empty values.
    case DA_ALIASLINK:
    case DA_VOID: return true;
    default: {
      // A custom value goes in a block of its own, its level first: a reader without the
      // type's plug-in keeps the block unread and the rest of the file stays readable.
      if (const std::vector<unsigned char>* kept = host_values::KeptValues::BytesOf(v))
        return WriteMemory(kept->data(), static_cast<Int>(kept->size()));
      const CustomDataTypeHandler* handler = FindCustomDataTypeHandler(type);
      // The handler writes into a separate stream, so the block's length is known before any of it
      // goes into this one, and a handler that fails leaves no half-written block here.
      HyperFile block;
      if (!handler || !block.WriteInt32(handler->GetDiskLevel()) || !handler->Write(v.GetCustomDataType(type), &block))
        return false;
      return WriteMemory(block.GetBytes().data(), static_cast<Int>(block.GetBytes().size()));
    }
  }
}

// A null pointer is accepted only with size 0, which stores an empty block.
Bool HyperFile::WriteMemory(const void* data, Int size) {
  if (size < 0 || (!data && size > 0)) return Fail(FILEERROR_WRONG_VALUE);
  const Int64 n = size;
  Put(T_MEMORY, &n, 8);
  if (size > 0) _bytes.insert(_bytes.end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  return true;
}

// The stride lets one field be picked out of an array of structs; the bytes between elements are
// not stored. Three HYPERFILEARRAY_LREAL values with stride 24 are taken from offsets 0, 24 and 48
// and stored as 24 adjoining bytes. A stride below the element size would make elements overlap
// and is refused.
Bool HyperFile::WriteArray(const void* data, HYPERFILEARRAY kind, Int32 stride, Int32 count) {
  const Int size = ArrayElementSize(kind);
  if (size == 0 || count < 0 || stride < size || (!data && count > 0)) return Fail(FILEERROR_WRONG_VALUE);
  const Int32 header[2] = {kind, count};
  Put(T_ARRAY, header, sizeof header);
  for (Int32 i = 0; i < count; ++i) {
    const auto* element = static_cast<const unsigned char*>(data) + static_cast<size_t>(i) * static_cast<size_t>(stride);
    _bytes.insert(_bytes.end(), element, element + size);
  }
  return true;
}

Bool HyperFile::ReadChar(Char* v) { return Take(T_CHAR, v, 1); }
Bool HyperFile::ReadBool(Bool* v) {
  unsigned char b = 0;
  // Read through a byte so that any nonzero value counts as true; *v keeps its old value when the
  // read fails.
  if (!Take(T_BOOL, &b, 1)) return false;
  *v = b != 0;
  return true;
}
Bool HyperFile::ReadInt16(Int32* v) {
  std::int16_t s = 0;
  if (!Take(T_INT16, &s, 2)) return false;
  *v = s;
  return true;
}
Bool HyperFile::ReadInt32(Int32* v) { return Take(T_INT32, v, 4); }
Bool HyperFile::ReadInt64(Int64* v) { return Take(T_INT64, v, 8); }
Bool HyperFile::ReadFloat32(Float32* v) { return Take(T_F32, v, 4); }
Bool HyperFile::ReadFloat64(Float64* v) { return Take(T_F64, v, 8); }
Bool HyperFile::ReadVector(Vector* v) {
  double d[3];
  if (!Take(T_VECTOR, d, sizeof d)) return false;
  *v = Vector(d[0], d[1], d[2]);
  return true;
}
Bool HyperFile::ReadMatrix(Matrix* m) {
  double d[12];
  if (!Take(T_MATRIX, d, sizeof d)) return false;
  *m = Matrix(Vector(d[0], d[1], d[2]), Vector(d[3], d[4], d[5]), Vector(d[6], d[7], d[8]), Vector(d[9], d[10], d[11]));
  return true;
}
Bool HyperFile::ReadString(String* v) {
  Int64 n = 0;
  if (!Take(T_STRING, &n, 8)) return false;
  // Take has checked only the eight bytes of the length, so the text itself is checked against the
  // end of the stream before it is looked at.
  if (n < 0 || _pos + static_cast<size_t>(n) > _bytes.size()) return Fail(FILEERROR_READ);
  // A damaged file's text that is not UTF-8 is refused here: read in, it would reach every
  // writer of the document, and saving the document again would fail on it.
  if (!IsUtf8(_bytes.data() + _pos, static_cast<size_t>(n))) return Fail(FILEERROR_WRONG_VALUE);
  *v = String(std::string(reinterpret_cast<const char*>(_bytes.data() + _pos), static_cast<size_t>(n)));
  _pos += static_cast<size_t>(n);
  return true;
}
Bool HyperFile::ReadFilename(Filename* v) {
  String s;
  if (!TakeTag(T_FILENAME) || !ReadString(&s)) return false;
  *v = Filename(s);
  return true;
}
Bool HyperFile::ReadTime(BaseTime* v) {
  double d[2];
  if (!Take(T_TIME, d, sizeof d)) return false;
  *v = BaseTime(d[0], d[1]);
  return true;
}

// Builds the container in a local first, so *v stays as it was when an entry fails. With flush the
// result replaces *v, without it the entries are merged into what *v already holds.
Bool HyperFile::ReadContainer(BaseContainer* v, Bool flush) {
  Int32 header[2];
  if (!Take(T_CONTAINER, header, sizeof header)) return false;
  if (header[1] < 0) return Fail(FILEERROR_WRONG_VALUE);
  BaseContainer bc(header[0]);
  // The count comes from the file and reserves nothing: one that is too large ends at the first
  // entry that cannot be read.
  for (Int32 i = 0; i < header[1]; ++i) {
    Int32 id = 0;
    GeData d;
    if (!ReadInt32(&id) || !ReadGeData(&d)) return false;
    bc.InsData(id, d);
  }
  if (flush)
    *v = bc;
  else
    v->MergeContainer(bc);
  return true;
}

// Reads the type number and then the record that WriteGeData pairs with it. Recursion runs through
// ReadContainer, whose entries are GeData again.
Bool HyperFile::ReadGeData(GeData* v) {
  // A damaged or hostile file may nest values without end: deeper than any document goes,
  // the file is refused instead of the reader running out of stack.
  constexpr Int32 kMaxNesting = 256;
  // Counts the level up on entry and down on every way out, including the early returns, so
  // sibling values do not add up. A depth of 256 still passes; 257 is refused.
  struct Nesting {
    Int32& depth;
    explicit Nesting(Int32& d) : depth(++d) {}
    ~Nesting() { --depth; }
  } nesting(_nesting);
  if (_nesting > kMaxNesting) return Fail(FILEERROR_WRONG_VALUE);
  Int32 type = 0;
  if (!Take(T_GEDATA, &type, 4)) return false;
  switch (type) {
    case DA_NIL: case DA_ALIASLINK: case DA_VOID: *v = GeData(); return true;
    case DA_LONG: { Int32 x; if (!ReadInt32(&x)) return false; *v = GeData(x); return true; }
    case DA_LLONG: { Int64 x; if (!ReadInt64(&x)) return false; *v = GeData(x); return true; }
    case DA_REAL: { Float64 x; if (!ReadFloat64(&x)) return false; *v = GeData(x); return true; }
    case DA_VECTOR: { Vector x; if (!ReadVector(&x)) return false; *v = GeData(x); return true; }
    case DA_MATRIX: { Matrix x; if (!ReadMatrix(&x)) return false; *v = GeData(x); return true; }
    case DA_STRING: { String x; if (!ReadString(&x)) return false; *v = GeData(x); return true; }
    case DA_FILENAME: { Filename x; if (!ReadFilename(&x)) return false; *v = GeData(x); return true; }
    case DA_TIME: { BaseTime x; if (!ReadTime(&x)) return false; *v = GeData(x); return true; }
    case DA_CONTAINER: { BaseContainer x; if (!ReadContainer(&x, true)) return false; *v = GeData(x); return true; }
    default: {
      // The handler needs an existing object to read into, so a default value of the type is made
      // first; a nil one is refused further down.
      GeData d(type, DEFAULTVALUE);
      const CustomDataTypeHandler* handler = FindCustomDataTypeHandler(type);
      Int32 level = 0;
      // Looks at the tag without consuming it, because the next record decides between the block
      // form and the older inline form.
      if (_pos < _bytes.size() && _bytes[_pos] == T_MEMORY) {
        Int64 n = 0;
        if (!Take(T_MEMORY, &n, 8)) return false;
        // Comparing with the bytes left, rather than adding n to _pos, keeps a huge length from
        // wrapping around.
        if (n < 0 || static_cast<UInt64>(n) > _bytes.size() - _pos) return Fail(FILEERROR_READ);
        std::vector<unsigned char> block(_bytes.begin() + static_cast<std::ptrdiff_t>(_pos),
                                         _bytes.begin() + static_cast<std::ptrdiff_t>(_pos + static_cast<size_t>(n)));
        // Steps past the whole block before the handler sees it, so the next record is found
        // however much of the block the handler reads.
        _pos += static_cast<size_t>(n);
        // The kept bytes still begin with the level record, which lets WriteGeData put them back
        // as a block without a handler.
        if (!handler && type >= DA_CUSTOMDATATYPE) {
          // No installed plug-in registers the type: its value is kept as it was written.
          host_values::NoteUnknownDataType(type);
          *v = host_values::KeptValues::Make(type, std::move(block));
          return true;
        }
        HyperFile inner(std::move(block));
        // The order matters: the level must be read from the block before it is passed to the
        // handler. A failure inside the block is reported on this stream as well.
        if (!handler || d.IsNil() || !inner.ReadInt32(&level) || !handler->Read(d.GetCustomDataType(type), &inner, level))
          return Fail(FILEERROR_WRONG_VALUE);
        *v = d;
        return true;
      }
      // Files of before the block: the value follows in line, readable only by its type.
      if (!handler || d.IsNil() || !ReadInt32(&level) || !handler->Read(d.GetCustomDataType(type), this, level))
        return Fail(FILEERROR_WRONG_VALUE);
      *v = d;
      return true;
    }
  }
}

// On success the caller owns the block and must free it with DeleteMem, as HyperFileReadImage
// does. On failure neither output is set.
Bool HyperFile::ReadMemory(void** data, Int* size) {
  Int64 n = 0;
  if (!Take(T_MEMORY, &n, 8)) return false;
  if (n < 0 || _pos + static_cast<size_t>(n) > _bytes.size()) return Fail(FILEERROR_READ);
  char* block = NewMemClear<char>(n);
  if (!block) return Fail(FILEERROR_OUTOFMEMORY);
  if (n > 0) std::memcpy(block, _bytes.data() + _pos, static_cast<size_t>(n));
  _pos += static_cast<size_t>(n);
  *data = block;
  *size = n;
  return true;
}

// The caller must ask for exactly the kind and count that were stored; the stride may differ from
// the one used in writing, as the stored elements are packed.
Bool HyperFile::ReadArray(void* data, HYPERFILEARRAY kind, Int32 stride, Int32 count) {
  Int32 header[2];
  if (!Take(T_ARRAY, header, sizeof header)) return false;
  const Int size = ArrayElementSize(kind);
  if (header[0] != kind || header[1] != count || stride < size || (!data && count > 0)) return Fail(FILEERROR_WRONG_VALUE);
  // Checks the length of all elements together, so a stream that is too short leaves the caller's
  // array untouched.
  if (_pos + static_cast<size_t>(size) * static_cast<size_t>(count) > _bytes.size()) return Fail(FILEERROR_READ);
  for (Int32 i = 0; i < count; ++i) {
    std::memcpy(static_cast<unsigned char*>(data) + static_cast<size_t>(i) * static_cast<size_t>(stride), _bytes.data() + _pos, static_cast<size_t>(size));
    _pos += static_cast<size_t>(size);
  }
  return true;
}

// ---- elements through a HyperFile

Bool C4DAtom::Write(HyperFile* hf) const {
  // Writes type, name, container and then the plug-in's own data, the order in which Read expects
  // them. An atom that is no BaseList2D is refused, and one without NodeData ends after its
  // container.
  const auto* element = AsBaseList2D();
  if (!hf || !element) return false;
  hf->WriteInt32(_type);
  hf->WriteString(element->GetName());
  hf->WriteContainer(*element->GetDataInstance());
  const NodeData* nd = element->GetNodeData();
  return nd ? nd->Write(element, hf) : true;
}

Bool C4DAtom::Read(HyperFile* hf, Int32 level) {
  auto* element = AsBaseList2D();
  if (!hf || !element) return false;
  Int32 type = 0;
  String name;
  BaseContainer bc;
  // Everything goes into locals first, so a wrong type or a failed read leaves the element's name
  // and container as they were.
  if (!hf->ReadInt32(&type) || type != _type || !hf->ReadString(&name) || !hf->ReadContainer(&bc, true)) return false;
  element->SetName(name);
  *element->GetDataInstance() = bc;
  // The plug-in reads its own data after the container is in place.
  NodeData* nd = element->GetNodeData();
  const Bool ok = nd ? nd->Read(element, hf, level) : true;
  // Set even when the plug-in's Read failed, because the name and the container have been replaced
  // by then.
  element->SetDirty(DIRTYFLAGS_DATA);
  return ok;
}
