// Arrays of typed values with motion keys.
#include <memory>
#include <new>
#include <cstring>

#include "core_internal.h"
#include "ox_testing.h"

namespace {

// The size test turns away type codes without a storable value: elements are found at index ×
// size, so a size of 0 would put them all at the same byte.
bool ArrayTypeAllowed(uint8_t type) {
  return type != OX_TYPE_NONE && type != OX_TYPE_CLOSURE && OxParamGetTypeSize(type) > 0;
}

// Types with values that not every bit pattern makes: handles (strings, nodes, pointers,
// inner arrays) and booleans.
bool StartsCleared(uint8_t type) {
  return type == OX_TYPE_STRING || type == OX_TYPE_NODE || type == OX_TYPE_POINTER || type == OX_TYPE_ARRAY ||
         type == OX_TYPE_BOOLEAN;
}

// The inner arrays of an ARRAY array sit in its data as owning pointers.
OtArray* InnerArray(const OtArray* a, std::size_t index) {
  OtArray* inner;
  // The data is a plain byte vector, so the pointer is copied out rather than read through a cast.
  // With 8-byte pointers, index 3 is read from bytes 24 to 31.
  std::memcpy(&inner, a->data.data() + index * sizeof(OtArray*), sizeof(inner));
  return inner;
}
// Whether `target` is `root` or lies anywhere inside it.
bool Holds(const OtArray* root, const OtArray* target) {
  // Slots never set hold null, so the recursion meets null arrays and ends there.
  if (!root) return false;
  if (root == target) return true;
  if (root->type != OX_TYPE_ARRAY) return false;
  for (std::size_t i = 0; i < std::size_t(root->elements) * root->keys; ++i)
    if (Holds(InnerArray(root, i), target)) return true;
  return false;
}
// Overwrites the slot only; an array already held there is neither destroyed nor returned, so the
// caller deals with it first.
void PutInnerArray(OtArray* a, std::size_t index, OtArray* inner) {
  std::memcpy(a->data.data() + index * sizeof(OtArray*), &inner, sizeof(inner));
}

// Widened before the multiplication, which would otherwise wrap at 32 bits: 20,000,000 elements of
// 255 keys are 5,100,000,000 values.
std::size_t ElementCount(const OtArray* a) { return std::size_t(a->elements) * a->keys; }

// Element `index` as a value of the array's own type.
ox::Value ReadElement(const OtArray* a, uint32_t index) {
  // Does not check the index; callers test it with CheckIndex or stay below ElementCount.
  ox::Value v;
  const std::size_t size = OxParamGetTypeSize(a->type);
  const unsigned char* p = a->data.data() + std::size_t(index) * size;
  if (a->type == OX_TYPE_STRING) {
    const char* s;
    std::memcpy(&s, p, sizeof(s));
    // Strings travel in the value's `str`, not in `raw`. Interning a text that is already interned
    // gives the same handle back, and a cleared element gives the null string.
    v.PutStr(OtString(s));
    return v;
  }
  // Put clears the whole of `raw` and sets the type; the element's bytes then replace the leading
  // ones.
  v.Put<int>(a->type, 0);
  std::memcpy(v.raw, p, size);
  return v;
}

// Expects a value already of the array's own type and an index in range, and checks neither;
// SetValue and OxArrayConvert see to both beforehand.
void WriteElement(OtArray* a, uint32_t index, const ox::Value& v) {
  const std::size_t size = OxParamGetTypeSize(a->type);
  unsigned char* p = a->data.data() + std::size_t(index) * size;
  if (a->type == OX_TYPE_STRING) {
    const char* s = v.str.data();
    std::memcpy(p, &s, sizeof(s));
    return;
  }
  std::memcpy(p, v.raw, size);
}

// The index runs flat over the elements of all keys: 10 elements with 2 keys accept 0 to 19 and
// refuse 20. An array with no elements or no keys refuses every index. `what` is the public
// function named in the message.
bool CheckIndex(const OtArray* a, uint32_t index, const char* what) {
  if (!a) {
    OxMsgError("%s: null array", what);
    return false;
  }
  if (index >= ElementCount(a)) {
    OxMsgError("%s: index %u out of range (%u elements x %u keys)", what, index, a->elements, unsigned(a->keys));
    return false;
  }
  return true;
}

// Common path of the typed setters except OxArraySetArray. Every refusal comes before the write,
// so a false answer leaves the element as it was.
bool SetValue(OtArray* a, uint32_t index, const ox::Value& v, const char* what) {
  if (!CheckIndex(a, index, what)) return false;
  // Inner arrays are owned, and a plain write over the pointer would lose the old one;
  // OxArraySetArray handles that ownership.
  if (a->type == OX_TYPE_ARRAY) {
    OxMsgError("%s: an array of ARRAY takes arrays only", what);
    return false;
  }
  // Strings neither convert to other types nor from them, so if either side is a string both must
  // be.
  if (a->type == OX_TYPE_STRING || v.type == OX_TYPE_STRING) {
    if (a->type != v.type) {
      OxMsgError("%s: array of %s does not take a %s", what, OxParamGetTypeName(a->type), OxParamGetTypeName(v.type));
      return false;
    }
    WriteElement(a, index, v);
    return true;
  }
  ox::Value converted;
  if (!ox::ConvertScalar(v, a->type, converted)) {
    OxMsgError("%s: array of %s does not take a %s", what, OxParamGetTypeName(a->type), OxParamGetTypeName(v.type));
    return false;
  }
  WriteElement(a, index, converted);
  return true;
}

// `type` must be the code that matches T, because Put copies the bytes of T unseen. The array may
// have another type: SetValue converts the value to it where ConvertScalar allows.
template <class T>
bool SetScalar(OtArray* a, uint32_t index, uint8_t type, const T& value, const char* what) {
  ox::Value v;
  v.Put<T>(type, value);
  return SetValue(a, index, v, what);
}

// Reads the element in the array's type, then converts it to the type asked for. A failure returns
// T{}, which looks the same as a stored zero; only the message tells them apart. For a matrix that
// is all zeros, not the identity.
template <class T>
T GetScalar(const OtArray* a, uint32_t index, uint8_t type, const char* what) {
  if (!CheckIndex(a, index, what)) return T{};
  const ox::Value v = ReadElement(a, index);
  ox::Value converted;
  if (!ox::ConvertScalar(v, type, converted)) {
    OxMsgError("%s: array of %s read as %s", what, OxParamGetTypeName(a->type), OxParamGetTypeName(type));
    return T{};
  }
  return converted.As<T>();
}

}  // namespace

namespace {
// Counts every OtArray object alive, inner arrays and the temporary in OxArrayConvert included. It
// is atomic so that arrays made and destroyed on different threads are counted correctly.
std::atomic<long> g_live_arrays{0};
}  // namespace

OtArray::OtArray() { ++g_live_arrays; }
// An ARRAY array owns its inner arrays, so destroying the outermost one destroys the whole tree;
// slots holding null are harmless to delete.
OtArray::~OtArray() {
  if (type == OX_TYPE_ARRAY)
    for (std::size_t i = 0; i < ElementCount(this); ++i) delete InnerArray(this, i);
  --g_live_arrays;
}

long OxTestingLiveArrayCount() { return g_live_arrays; }

OtArray* OxArrayAllocate(uint32_t elements, uint8_t keys, uint8_t type) {
  if (!ArrayTypeAllowed(type)) {
    OxMsgError("OxArrayAllocate: arrays of type %s (%u) are not supported", OxParamGetTypeName(type), unsigned(type));
    return nullptr;
  }
  // An allocation the machine cannot hold is an error of the caller's request, never an
  // exception out of the core.
  try {
    auto a = std::make_unique<OtArray>();
    a->elements = elements;
    a->keys = keys;
    a->type = type;
    // Values are left for the maker to write, as the renderer's own allocation does; only
    // handles and booleans start cleared, so that an element never set reads as none or
    // false instead of a stray address or an impossible value.
    const std::size_t bytes = std::size_t(elements) * keys * OxParamGetTypeSize(type);
    if (StartsCleared(type)) a->data.assign(bytes, 0);
    else a->data.resize(bytes);
    return a.release();
  } catch (const std::bad_alloc&) {
    OxMsgError("OxArrayAllocate: no memory for %u elements of %u keys of type %s", unsigned(elements), unsigned(keys),
               OxParamGetTypeName(type));
    return nullptr;
  }
}

void OxArrayDestroy(OtArray* array) { delete array; }

// The copy shares no storage with the source and starts with a map count of 0. A null array gives
// null, which also keeps unset inner slots unset.
OtArray* OxArrayCopy(const OtArray* array) {
  if (!array) return nullptr;
  auto a = std::make_unique<OtArray>();
  a->elements = array->elements;
  a->keys = array->keys;
  if (array->type != OX_TYPE_ARRAY) {
    a->type = array->type;
    a->data = array->data;
    return a.release();
  }
  // Inner arrays are copied one by one; the copy owns its own.
  a->data.assign(array->data.size(), 0);
  // Set only after the data holds cleared slots: once the type is ARRAY, the destructor reads a
  // pointer from every slot, so an early exit while copying must find null or a finished copy
  // there.
  a->type = OX_TYPE_ARRAY;
  for (std::size_t i = 0; i < ElementCount(array); ++i) PutInnerArray(a.get(), i, OxArrayCopy(InnerArray(array, i)));
  return a.release();
}

// Converts into a temporary first, so one element that does not convert leaves the array wholly
// unchanged. Strings and arrays of arrays are refused, except when the type asked for is the one
// the array already has.
bool OxArrayConvert(OtArray* array, uint8_t type) {
  if (!array) return false;
  if (array->type == type) return true;
  if (!ArrayTypeAllowed(type) || type == OX_TYPE_STRING || array->type == OX_TYPE_STRING || type == OX_TYPE_ARRAY ||
      array->type == OX_TYPE_ARRAY)
    return false;
  OtArray converted;
  converted.elements = array->elements;
  converted.keys = array->keys;
  converted.type = type;
  converted.data.resize(ElementCount(array) * OxParamGetTypeSize(type));  // every element is written below
  for (uint32_t i = 0; i < ElementCount(array); ++i) {
    ox::Value out;
    if (!ox::ConvertScalar(ReadElement(array, i), type, out)) return false;
    WriteElement(&converted, i, out);
  }
  array->type = type;
  // The storage is replaced, so a pointer mapped before the conversion no longer points at the
  // array's data. The temporary is never of type ARRAY, so its destructor does not look into the
  // data moved away.
  array->data = std::move(converted.data);
  return true;
}

uint32_t OxArrayGetNumElements(const OtArray* array) { return array ? array->elements : 0; }
uint8_t OxArrayGetNumKeys(const OtArray* array) { return array ? array->keys : 0; }
// For a null array the answer is NONE, a type OxArrayAllocate never gives out.
uint8_t OxArrayGetType(const OtArray* array) { return array ? array->type : OX_TYPE_NONE; }
std::size_t OxArrayGetDataSize(const OtArray* array) { return array ? array->data.size() : 0; }

// Hands out the array's own storage, not a copy: writes take effect at once, without the type
// conversion or index checks of the setters.
void* OxArrayMap(OtArray* array) {
  if (!array) return nullptr;
  ++array->maps;
  return array->data.data();
}
const void* OxArrayMapConst(const OtArray* array) {
  if (!array) return nullptr;
  ++array->maps;
  return array->data.data();
}
void OxArrayUnmap(const OtArray* array) {
  // An unmap with no map outstanding leaves the count at 0.
  if (array && array->maps > 0) --array->maps;
}

bool OxArraySetByte(OtArray* a, uint32_t i, uint8_t v) { return SetScalar(a, i, OX_TYPE_BYTE, v, "OxArraySetByte"); }
bool OxArraySetInt(OtArray* a, uint32_t i, int v) { return SetScalar(a, i, OX_TYPE_INT, v, "OxArraySetInt"); }
bool OxArraySetUInt(OtArray* a, uint32_t i, unsigned v) { return SetScalar(a, i, OX_TYPE_UINT, v, "OxArraySetUInt"); }
bool OxArraySetBool(OtArray* a, uint32_t i, bool v) { return SetScalar(a, i, OX_TYPE_BOOLEAN, v, "OxArraySetBool"); }
bool OxArraySetFlt(OtArray* a, uint32_t i, float v) { return SetScalar(a, i, OX_TYPE_FLOAT, v, "OxArraySetFlt"); }
bool OxArraySetRGB(OtArray* a, uint32_t i, OtRGB v) { return SetScalar(a, i, OX_TYPE_RGB, v, "OxArraySetRGB"); }
bool OxArraySetRGBA(OtArray* a, uint32_t i, OtRGBA v) { return SetScalar(a, i, OX_TYPE_RGBA, v, "OxArraySetRGBA"); }
bool OxArraySetVec(OtArray* a, uint32_t i, OtVector v) { return SetScalar(a, i, OX_TYPE_VECTOR, v, "OxArraySetVec"); }
bool OxArraySetVec2(OtArray* a, uint32_t i, OtVector2 v) { return SetScalar(a, i, OX_TYPE_VECTOR2, v, "OxArraySetVec2"); }
bool OxArraySetMtx(OtArray* a, uint32_t i, const OtMatrix& v) { return SetScalar(a, i, OX_TYPE_MATRIX, v, "OxArraySetMtx"); }
bool OxArraySetPtr(OtArray* a, uint32_t i, void* v) { return SetScalar(a, i, OX_TYPE_POINTER, v, "OxArraySetPtr"); }
// On success the array owns `v` and destroys the one it held before; on failure `v` stays with the
// caller. A null `v` empties the slot.
bool OxArraySetArray(OtArray* a, uint32_t i, OtArray* v) {
  if (!CheckIndex(a, i, "OxArraySetArray")) return false;
  if (a->type != OX_TYPE_ARRAY) {
    OxMsgError("OxArraySetArray: array of %s does not take an ARRAY", OxParamGetTypeName(a->type));
    return false;
  }
  // If `v` is this array or contains it, storing it would close a cycle, and Holds, OxArrayCopy
  // and the destructor would recurse without end.
  if (Holds(v, a)) {
    OxMsgError("OxArraySetArray: an array cannot hold itself");
    return false;
  }
  OtArray* old = InnerArray(a, i);
  // Storing the array already in the slot must stop here, or the delete below would destroy the
  // array about to be stored.
  if (old == v) return true;
  delete old;
  PutInnerArray(a, i, v);
  return true;
}
bool OxArraySetStr(OtArray* a, uint32_t i, OtString v) {
  ox::Value value;
  value.PutStr(v);
  return SetValue(a, i, value, "OxArraySetStr");
}

uint8_t OxArrayGetByte(const OtArray* a, uint32_t i) { return GetScalar<uint8_t>(a, i, OX_TYPE_BYTE, "OxArrayGetByte"); }
int OxArrayGetInt(const OtArray* a, uint32_t i) { return GetScalar<int>(a, i, OX_TYPE_INT, "OxArrayGetInt"); }
unsigned OxArrayGetUInt(const OtArray* a, uint32_t i) { return GetScalar<unsigned>(a, i, OX_TYPE_UINT, "OxArrayGetUInt"); }
bool OxArrayGetBool(const OtArray* a, uint32_t i) { return GetScalar<bool>(a, i, OX_TYPE_BOOLEAN, "OxArrayGetBool"); }
float OxArrayGetFlt(const OtArray* a, uint32_t i) { return GetScalar<float>(a, i, OX_TYPE_FLOAT, "OxArrayGetFlt"); }
OtRGB OxArrayGetRGB(const OtArray* a, uint32_t i) { return GetScalar<OtRGB>(a, i, OX_TYPE_RGB, "OxArrayGetRGB"); }
OtRGBA OxArrayGetRGBA(const OtArray* a, uint32_t i) { return GetScalar<OtRGBA>(a, i, OX_TYPE_RGBA, "OxArrayGetRGBA"); }
OtVector OxArrayGetVec(const OtArray* a, uint32_t i) { return GetScalar<OtVector>(a, i, OX_TYPE_VECTOR, "OxArrayGetVec"); }
OtVector2 OxArrayGetVec2(const OtArray* a, uint32_t i) { return GetScalar<OtVector2>(a, i, OX_TYPE_VECTOR2, "OxArrayGetVec2"); }
OtMatrix OxArrayGetMtx(const OtArray* a, uint32_t i) { return GetScalar<OtMatrix>(a, i, OX_TYPE_MATRIX, "OxArrayGetMtx"); }
void* OxArrayGetPtr(const OtArray* a, uint32_t i) { return GetScalar<void*>(a, i, OX_TYPE_POINTER, "OxArrayGetPtr"); }
// The result still belongs to the outer array and must not be destroyed by the caller. Null means
// either an error, which is reported, or a slot never set.
OtArray* OxArrayGetArray(const OtArray* a, uint32_t i) {
  if (!CheckIndex(a, i, "OxArrayGetArray")) return nullptr;
  if (a->type != OX_TYPE_ARRAY) {
    OxMsgError("OxArrayGetArray: array of %s read as ARRAY", OxParamGetTypeName(a->type));
    return nullptr;
  }
  return InnerArray(a, i);
}
// Does not go through GetScalar, which takes its result from `raw`, where strings are not kept.
OtString OxArrayGetStr(const OtArray* a, uint32_t i) {
  if (!CheckIndex(a, i, "OxArrayGetStr")) return OtString();
  if (a->type != OX_TYPE_STRING) {
    OxMsgError("OxArrayGetStr: array of %s read as STRING", OxParamGetTypeName(a->type));
    return OtString();
  }
  return ReadElement(a, i).str;
}
