// Typed parameter values of nodes.
#include "base/core_internal.h"
#include "base/core_state.h"

namespace ox {
namespace {

// Stores and reads typed parameter values. The public setters wrap their argument in a Value and
// pass it through Store to StoreValue, which checks it against the parameter's declared type,
// converts it where possible and reports whether anything was written. The getters go through
// Read, or look the slot up themselves for strings and arrays. Lookup is the shared entry point
// and reports null nodes and unknown names under the name of the calling function.
const char* EntryName(const OtNode* n) { return n->entry->name.c_str(); }

ParamRef Lookup(const OtNode* node, OtString param, const char* what) {
  if (!node) {
    OxMsgError("%s: null node", what);
    return {};
  }
  ParamRef ref = FindParamRef(node, param);
  if (!ref.slot)
    OxMsgWarning("%s: node '%s' (%s) has no parameter '%s'", what, node->name.c_str(), EntryName(node), param.c_str());
  return ref;
}

// Clears the set flag too, so the parameter looks as if it had never been written. User parameters
// have no stored default and go back to ZeroValue.
void ResetToDefault(OtNode*, const ParamRef& ref) {
  if (ref.entry_param) ref.slot->value = ref.entry_param->default_value.Clone();
  else ref.slot->value = ZeroValue(ref.type, ref.array_type);
  ref.slot->set = false;
}

// Nodes and plain pointers may stand in for each other as array elements; other types must match
// exactly.
bool SameElement(uint8_t a, uint8_t b) {
  const auto ptr = [](uint8_t t) { return t == OX_TYPE_NODE || t == OX_TYPE_POINTER; };
  return a == b || (ptr(a) && ptr(b));
}

// Answers whether the parameter was written (set or reset).
bool StoreValue(OtNode* node, OtString param, Value v, const char* what) {
  ParamRef ref = Lookup(node, param, what);
  if (!ref.slot) return false;
  // Parameter 0 of an entry is the name, which the node also keeps in a field of its own.
  const bool is_name = ref.entry_param && ref.entry_param->index == 0;
  if (v.type == OX_TYPE_ARRAY) {
    // Setting a null array means a reset, which still counts as a write.
    if (!v.array) {
      ResetToDefault(node, ref);
      return true;
    }
    // A caller may fetch the array with OxNodeGetArray, fill it and set it again. Both v and the
    // slot would then own it, so v must let go or the array would be freed on return.
    if (ref.slot->value.type == OX_TYPE_ARRAY && ref.slot->value.array == v.array) {
      (void)v.array.release();  // the parameter's own array, filled in place: it keeps it
      ref.slot->set = true;
      return true;
    }
    const uint8_t elem = v.array->type;
    // A parameter that is not an array also accepts an array of its own type, such as FLOAT values
    // for a FLOAT. The slot then holds an array while ref.type stays FLOAT, and Read answers its
    // first element.
    const bool fits = ref.type == OX_TYPE_ARRAY ? SameElement(ref.array_type, elem) : SameElement(ref.type, elem);
    if (!fits) {
      OxMsgWarning("%s: parameter '%s' of node '%s' (%s, %s) does not take an array of %s", what, param.c_str(),
                   node->name.c_str(), EntryName(node), OxParamGetTypeName(ref.type), OxParamGetTypeName(elem));
      return false;
    }
    ref.slot->value = std::move(v);
    ref.slot->set = true;
    return true;
  }
  if (ref.type == OX_TYPE_ARRAY) {
    // A null pointer or null node set on an array parameter resets it, just as a null array does.
    if ((v.type == OX_TYPE_POINTER || v.type == OX_TYPE_NODE) && v.As<void*>() == nullptr) {
      ResetToDefault(node, ref);
      return true;
    }
    // A single value of the element type becomes an array of one element and one key.
    if (v.type == ref.array_type && v.type != OX_TYPE_STRING && OxParamGetTypeSize(v.type) > 0) {
      OtArray* single = OxArrayAllocate(1, 1, v.type);
      if (!single) return false;
      // The size comes from the type, and the allocation holds one such element, so the copy fills
      // the array exactly.
      std::memcpy(single->data.data(), v.raw, OxParamGetTypeSize(v.type));
      ref.slot->value.PutArray(single);
      ref.slot->set = true;
      return true;
    }
    OxMsgWarning("%s: parameter '%s' of node '%s' (%s) is an array", what, param.c_str(), node->name.c_str(), EntryName(node));
    return false;
  }
  if (v.type == OX_TYPE_STRING) {
    if (v.str.IsNull()) {
      ResetToDefault(node, ref);
      return true;
    }
    // An enum can be set by the text of a value; what gets stored is its index, so v changes from
    // a string to an enum here.
    if (ref.type == OX_TYPE_ENUM) {
      const int index = OxParamGetEnumIndex(ref.entry_param, v.str);
      if (index < 0) {
        OxMsgWarning("%s: '%s' is not a value of parameter '%s' of node '%s' (%s)", what, v.str.c_str(), param.c_str(),
                     node->name.c_str(), EntryName(node));
        return false;
      }
      v.Put<int>(OX_TYPE_ENUM, index);
    } else if (ref.type != OX_TYPE_STRING) {
      OxMsgWarning("%s: parameter '%s' of node '%s' (%s) is not a string", what, param.c_str(), node->name.c_str(), EntryName(node));
      return false;
    }
    ref.slot->value = std::move(v);
    ref.slot->set = true;
    // Keeps the name field equal to slot 0, since lookups by name compare the field.
    if (is_name) node->name = ref.slot->value.str;
    // Must come last: the compile reads the code back from the slot, and it may swap the node's
    // entry and its whole params vector, after which ref.slot no longer points to a live slot.
    if (IsOslCode(node, ref.entry_param)) CompileOslCode(node);
    return true;
  }
  Value converted;
  if (!ConvertScalar(v, ref.type, converted)) {
    OxMsgWarning("%s: parameter '%s' of node '%s' (%s) is of type %s", what, param.c_str(), node->name.c_str(),
                 EntryName(node), OxParamGetTypeName(ref.type));
    return false;
  }
  if (ref.type == OX_TYPE_ENUM) {
    const int index = converted.As<int>();
    // With three values, indexes 0 to 2 pass. The check follows the conversion, so it applies to
    // whichever scalar type the caller passed.
    if (ref.entry_param && (index < 0 || index >= OxParamGetNumEnumValues(ref.entry_param))) {
      OxMsgWarning("%s: %d is out of range for parameter '%s' of node '%s'", what, index, param.c_str(), node->name.c_str());
      return false;
    }
  }
  // The converted value is stored, not the one passed in, so the slot keeps the declared type.
  ref.slot->value = std::move(converted);
  ref.slot->set = true;
  return true;
}

// Refused values are not recorded; resets are, because StoreValue answers true for them.
void Store(OtNode* node, OtString param, Value v, const char* what) {
  if (StoreValue(node, param, std::move(v), what)) RecordParameterWrite(node, param);
}

template <class T>
void StoreScalar(OtNode* node, OtString param, uint8_t type, const T& value, const char* what) {
  Value v;
  v.Put<T>(type, value);
  Store(node, param, std::move(v), what);
}

// The value read as `want`; an array answers its element 0.
template <class T>
T Read(const OtNode* node, OtString param, uint8_t want, const char* what) {
  ParamRef ref = Lookup(node, param, what);
  // An unknown parameter reads as a value-initialized T, so the caller cannot tell it from a
  // stored zero except by the warning.
  if (!ref.slot) return T{};
  const Value& v = ref.slot->value;
  Value element;
  const Value* src = &v;
  if (v.type == OX_TYPE_ARRAY) {
    // Empty arrays and string arrays read as T{} without a warning.
    if (!v.array || v.array->elements == 0 || v.array->type == OX_TYPE_STRING) return T{};
    // Put sets the type tag; the bytes of element 0 are then copied over the zero, so the
    // conversion below sees an ordinary scalar.
    element.Put<int>(v.array->type, 0);
    std::memcpy(element.raw, v.array->data.data(), OxParamGetTypeSize(v.array->type));
    src = &element;
  }
  Value out;
  if (!ConvertScalar(*src, want, out)) {
    OxMsgWarning("%s: parameter '%s' of node '%s' (%s) is of type %s", what, param.c_str(), node->name.c_str(),
                 EntryName(node), OxParamGetTypeName(ref.type));
    return T{};
  }
  return out.As<T>();
}

}  // namespace

// The starting value of user parameters, and what they return to on a reset. A matrix starts as
// the identity, and an array starts empty but allocated, with one key.
Value ZeroValue(uint8_t type, uint8_t array_type) {
  Value v;
  if (type == OX_TYPE_MATRIX) v.Put<OtMatrix>(type, OxM4Identity());
  else if (type == OX_TYPE_STRING) v.PutStr(OtString(""));
  else if (type == OX_TYPE_ARRAY) v.PutArray(OxArrayAllocate(0, 1, array_type));
  else v.Put<int>(type, 0);
  return v;
}

}  // namespace ox

using ox::StoreScalar;

// The scalar setters differ only in the type tag they attach. The parameter may be declared with
// another type, in which case ConvertScalar decides whether the value can be taken.
void OxNodeSetByte(OtNode* n, OtString p, uint8_t v) { StoreScalar(n, p, OX_TYPE_BYTE, v, "OxNodeSetByte"); }
void OxNodeSetInt(OtNode* n, OtString p, int v) { StoreScalar(n, p, OX_TYPE_INT, v, "OxNodeSetInt"); }
void OxNodeSetUInt(OtNode* n, OtString p, unsigned v) { StoreScalar(n, p, OX_TYPE_UINT, v, "OxNodeSetUInt"); }
void OxNodeSetBool(OtNode* n, OtString p, bool v) { StoreScalar(n, p, OX_TYPE_BOOLEAN, v, "OxNodeSetBool"); }
void OxNodeSetFlt(OtNode* n, OtString p, float v) { StoreScalar(n, p, OX_TYPE_FLOAT, v, "OxNodeSetFlt"); }
void OxNodeSetRGB(OtNode* n, OtString p, float r, float g, float b) {
  StoreScalar(n, p, OX_TYPE_RGB, OtRGB{r, g, b}, "OxNodeSetRGB");
}
void OxNodeSetRGBA(OtNode* n, OtString p, float r, float g, float b, float a) {
  StoreScalar(n, p, OX_TYPE_RGBA, OtRGBA{r, g, b, a}, "OxNodeSetRGBA");
}
void OxNodeSetVec(OtNode* n, OtString p, float x, float y, float z) {
  StoreScalar(n, p, OX_TYPE_VECTOR, OtVector{x, y, z}, "OxNodeSetVec");
}
void OxNodeSetVec2(OtNode* n, OtString p, float x, float y) {
  StoreScalar(n, p, OX_TYPE_VECTOR2, OtVector2{x, y}, "OxNodeSetVec2");
}
void OxNodeSetPtr(OtNode* n, OtString p, void* v) { StoreScalar(n, p, OX_TYPE_POINTER, v, "OxNodeSetPtr"); }
void OxNodeSetMatrix(OtNode* n, OtString p, const OtMatrix& v) { StoreScalar(n, p, OX_TYPE_MATRIX, v, "OxNodeSetMatrix"); }
// Serves string and enum parameters; a null string resets the parameter.
void OxNodeSetStr(OtNode* n, OtString p, OtString v) {
  ox::Value value;
  value.PutStr(v);
  ox::Store(n, p, std::move(value), "OxNodeSetStr");
}
// A refused array is freed along with the Value, so the caller must not use the pointer after a
// failed set.
void OxNodeSetArray(OtNode* n, OtString p, OtArray* array) {
  ox::Value value;
  value.PutArray(array);  // owned from here on, whatever happens
  ox::Store(n, p, std::move(value), "OxNodeSetArray");
}

// The type named here is the one wanted by the caller, not the declared one; a value that cannot
// be converted gives a warning and a zero result.
uint8_t OxNodeGetByte(const OtNode* n, OtString p) { return ox::Read<uint8_t>(n, p, OX_TYPE_BYTE, "OxNodeGetByte"); }
int OxNodeGetInt(const OtNode* n, OtString p) { return ox::Read<int>(n, p, OX_TYPE_INT, "OxNodeGetInt"); }
unsigned OxNodeGetUInt(const OtNode* n, OtString p) { return ox::Read<unsigned>(n, p, OX_TYPE_UINT, "OxNodeGetUInt"); }
bool OxNodeGetBool(const OtNode* n, OtString p) { return ox::Read<bool>(n, p, OX_TYPE_BOOLEAN, "OxNodeGetBool"); }
float OxNodeGetFlt(const OtNode* n, OtString p) { return ox::Read<float>(n, p, OX_TYPE_FLOAT, "OxNodeGetFlt"); }
OtRGB OxNodeGetRGB(const OtNode* n, OtString p) { return ox::Read<OtRGB>(n, p, OX_TYPE_RGB, "OxNodeGetRGB"); }
OtRGBA OxNodeGetRGBA(const OtNode* n, OtString p) { return ox::Read<OtRGBA>(n, p, OX_TYPE_RGBA, "OxNodeGetRGBA"); }
OtVector OxNodeGetVec(const OtNode* n, OtString p) { return ox::Read<OtVector>(n, p, OX_TYPE_VECTOR, "OxNodeGetVec"); }
OtVector2 OxNodeGetVec2(const OtNode* n, OtString p) { return ox::Read<OtVector2>(n, p, OX_TYPE_VECTOR2, "OxNodeGetVec2"); }
void* OxNodeGetPtr(const OtNode* n, OtString p) { return ox::Read<void*>(n, p, OX_TYPE_POINTER, "OxNodeGetPtr"); }
OtMatrix OxNodeGetMatrix(const OtNode* n, OtString p) {
  return ox::Read<OtMatrix>(n, p, OX_TYPE_MATRIX, "OxNodeGetMatrix");
}
// An enum answers the text of its value and a string array its first element. Numbers are not
// turned into text: they give a warning and a null string.
OtString OxNodeGetStr(const OtNode* n, OtString p) {
  ox::ParamRef ref = ox::Lookup(n, p, "OxNodeGetStr");
  if (!ref.slot) return OtString();
  const ox::Value& v = ref.slot->value;
  if (v.type == OX_TYPE_STRING) return v.str;
  if (v.type == OX_TYPE_ENUM) return OxParamGetEnumValue(ref.entry_param, v.As<int>());
  if (v.type == OX_TYPE_ARRAY && v.array && v.array->type == OX_TYPE_STRING && v.array->elements > 0)
    return OxArrayGetStr(v.array.get(), 0);
  OxMsgWarning("OxNodeGetStr: parameter '%s' of node '%s' is of type %s", p.c_str(), n->name.c_str(),
               OxParamGetTypeName(ref.type));
  return OtString();
}
// Returns the live array, which the node still owns, so the caller must not free it, and the next
// set or reset may. A value that is not an array gives null without a warning.
OtArray* OxNodeGetArray(const OtNode* n, OtString p) {
  ox::ParamRef ref = ox::Lookup(n, p, "OxNodeGetArray");
  if (!ref.slot || ref.slot->value.type != OX_TYPE_ARRAY) return nullptr;
  return ref.slot->value.array.get();
}
