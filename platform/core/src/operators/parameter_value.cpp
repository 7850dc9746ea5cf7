/*
 * Turns a parsed literal into a typed Value that can be stored in a parameter slot. AssignedValue
 * chooses between a plain parameter, one array element and a whole array, and Scalar converts each
 * single value, with Whole and Numbers checking ranges and counts. Array results are built new by
 * Resized or OxArrayAllocate and filled by PutElement. A failure sets the error and leaves the
 * output value as it was.
 */
#include "parameter_value.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ox::operators {
namespace {

// The bounds are tested in negated form so that a NaN, which fails both comparisons, is refused
// too. For a byte, 255 passes while 256 and 1.5 do not.
bool Whole(double number, double low, double high, std::string& error) {
  if (!(number >= low && number <= high) || number != std::floor(number)) {
    error = "expects a whole number from " + std::to_string(static_cast<long long>(low)) + " to " +
            std::to_string(static_cast<long long>(high));
    return false;
  }
  return true;
}

// With broadcast a lone 0.5 for three places becomes 0.5, 0.5, 0.5; two numbers for three places
// are refused either way.
bool Numbers(const Literal& value, size_t count, bool broadcast, std::vector<float>& out, std::string& error) {
  std::vector<double> numbers;
  if (!FlattenNumbers(value, numbers) || !(numbers.size() == count || (broadcast && numbers.size() == 1))) {
    error = "expects " + std::to_string(count) + " numbers";
    return false;
  }
  out.clear();
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<float>(numbers[numbers.size() == 1 ? 0 : i]));
  return true;
}

// One value of a scalar type.
bool Scalar(const Literal& value, uint8_t type, const OtParamEntry* enum_param, OtUniverse* scene, Value& out,
            std::string& error) {
  std::vector<float> f;
  switch (type) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_BOOLEAN:
    case OX_TYPE_FLOAT: {
      std::vector<double> n;
      if (!FlattenNumbers(value, n) || n.size() != 1) {
        error = "expects a number";
        return false;
      }
      // The range checks come before the casts because converting an out-of-range double to an
      // integer type is undefined in C++.
      if (type == OX_TYPE_BYTE && !Whole(n[0], 0, 255, error)) return false;
      if (type == OX_TYPE_INT && !Whole(n[0], -2147483648.0, 2147483647.0, error)) return false;
      if (type == OX_TYPE_UINT && !Whole(n[0], 0, 4294967295.0, error)) return false;
      if (type == OX_TYPE_BYTE) out.Put<uint8_t>(type, static_cast<uint8_t>(n[0]));
      else if (type == OX_TYPE_INT) out.Put<int>(type, static_cast<int>(n[0]));
      else if (type == OX_TYPE_UINT) out.Put<unsigned>(type, static_cast<unsigned>(n[0]));
      else if (type == OX_TYPE_BOOLEAN) out.Put<bool>(type, n[0] != 0.0);
      else out.Put<float>(type, static_cast<float>(n[0]));
      return true;
    }
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR:
      if (!Numbers(value, 3, true, f, error)) return false;
      out.Put<OtVector>(type, OtVector{f[0], f[1], f[2]});
      return true;
    case OX_TYPE_RGBA: {
      std::vector<double> n;
      const bool numbers = FlattenNumbers(value, n);
      // Numbers is not used here because its broadcast would spread into alpha: one number 0.5
      // becomes 0.5, 0.5, 0.5, 1.
      if (numbers && n.size() == 3) n.push_back(1.0);  // an opaque colour
      else if (numbers && n.size() == 1) n = {n[0], n[0], n[0], 1.0};
      if (!numbers || n.size() != 4) {
        error = "expects 3 or 4 numbers";
        return false;
      }
      out.Put<OtRGBA>(type, OtRGBA{float(n[0]), float(n[1]), float(n[2]), float(n[3])});
      return true;
    }
    case OX_TYPE_VECTOR2:
      if (!Numbers(value, 2, true, f, error)) return false;
      out.Put<OtVector2>(type, OtVector2{f[0], f[1]});
      return true;
    case OX_TYPE_MATRIX: {
      if (!Numbers(value, 16, false, f, error)) return false;
      OtMatrix m;
      std::memcpy(m.data, f.data(), sizeof(m.data));
      out.Put<OtMatrix>(type, m);
      return true;
    }
    case OX_TYPE_STRING:
      if (value.kind != Literal::Kind::Text) {
        error = "expects text";
        return false;
      }
      out.PutStr(OtString(value.text));
      return true;
    case OX_TYPE_ENUM: {
      // Text needs the enumeration's own entry to be looked up, and array elements arrive without
      // one, so they are refused below. A number must be whole; the 1e6 bound only keeps the cast
      // in range, and the parameter's own count decides.
      int index = -1;
      if (value.kind == Literal::Kind::Text) index = enum_param ? OxParamGetEnumIndex(enum_param, OtString(value.text)) : -1;
      else if (value.kind == Literal::Kind::Number && value.number == std::floor(value.number) && value.number >= 0 &&
               value.number < 1e6)
        index = static_cast<int>(value.number);
      if (index < 0 || !enum_param || index >= OxParamGetNumEnumValues(enum_param)) {
        error = "is not one of the parameter's values";
        return false;
      }
      out.Put<int>(type, index);
      return true;
    }
    case OX_TYPE_NODE:
    case OX_TYPE_POINTER: {
      if (value.kind != Literal::Kind::Text) {
        error = "expects a node name";
        return false;
      }
      OtNode* node = nullptr;
      // Empty text and "null" clear the reference; other text must name an existing node.
      if (!value.text.empty() && value.text != "null") {
        node = OxNodeLookUpByName(scene, OtString(value.text));
        if (!node) {
          error = "names no node ('" + value.text + "')";
          return false;
        }
      }
      out.Put<void*>(type, node);
      return true;
    }
    default: error = "is of a type operators do not assign"; return false;
  }
}

// Writes the element on every motion key (values are stored key after key).
void PutElement(OtArray* array, uint32_t index, const Value& element) {
  const size_t size = OxParamGetTypeSize(array->type);
  for (uint32_t key = 0; key < array->keys; ++key) {
    // With 4 elements and 2 keys, index 1 is written at 1 and 5. The index must be below the
    // element count.
    const uint32_t at = key * array->elements + index;
    if (array->type == OX_TYPE_STRING) OxArraySetStr(array, at, element.str);
    else if (array->type == OX_TYPE_NODE || array->type == OX_TYPE_POINTER) OxArraySetPtr(array, at, element.As<void*>());
    else std::memcpy(array->data.data() + size_t(at) * size, element.raw, size);
  }
}

// A copy of `source` with `elements` elements (new ones zero).
OtArray* Resized(const OtArray* source, uint8_t type, uint32_t elements) {
  const uint8_t keys = source && source->keys ? source->keys : 1;
  OtArray* array = OxArrayAllocate(elements, keys, type);
  if (!array) return nullptr;
  // One size serves both arrays, so the source must already hold elements of this type; the caller
  // passes null otherwise.
  const size_t size = OxParamGetTypeSize(type);
  std::memset(array->data.data(), 0, array->data.size());
  if (!source) return array;
  const uint32_t kept = std::min(elements, source->elements);
  for (uint32_t key = 0; key < keys; ++key)
    for (uint32_t i = 0; i < kept; ++i) {
      if (type == OX_TYPE_STRING) {
        OxArraySetStr(array, key * elements + i, OxArrayGetStr(source, key * source->elements + i));
      } else {
        // The two sides step by their own lengths: growing 2 elements to 3 over 2 keys moves the
        // first value of the second key from place 2 to 3.
        std::memcpy(array->data.data() + (size_t(key) * elements + i) * size,
                    source->data.data() + (size_t(key) * source->elements + i) * size, size);
      }
    }
  return array;
}

}  // namespace

bool AssignedValue(const Assignment& assignment, const ParamRef& ref, OtUniverse* scene, Value& out,
                   std::string& error) {
  const Literal& value = assignment.value;
  if (ref.type != OX_TYPE_ARRAY) {
    // A negative index stands for the whole parameter, and index 0 is accepted as the same thing
    // on a parameter that is no array.
    if (assignment.index > 0) {
      error = "is no array";
      return false;
    }
    return Scalar(value, ref.type, ref.entry_param, scene, out, error);
  }
  const uint8_t type = ref.array_type;
  if (assignment.index >= 0) {
    // One element: the rest of the array stays, on every motion key.
    constexpr int kMaxElements = 1 << 20;
    if (assignment.index >= kMaxElements) {
      error = "element index is too large";
      return false;
    }
    Value element;
    if (!Scalar(value, type, nullptr, scene, element, error)) return false;
    const OtArray* current = ref.slot->value.array.get();
    // An array of 3 assigned at index 5 grows to 6 with places 3 and 4 zero; at index 1 it stays
    // at 3.
    const uint32_t elements = std::max<uint32_t>(current ? current->elements : 0, uint32_t(assignment.index) + 1);
    OtArray* array = Resized(current && current->type == type ? current : nullptr, type, elements);
    if (!array) {
      error = "cannot be allocated";
      return false;
    }
    PutElement(array, uint32_t(assignment.index), element);
    out.PutArray(array);
    return true;
  }
  // A list whose items each fit the element type is the array's elements; anything else is
  // its one element (a matrix written as "[[...]]", a colour as "(r, g, b)").
  std::vector<Value> elements;
  // Kept apart from error, so that a failed attempt item by item leaves no message behind when the
  // whole value fits.
  std::string item_error;
  // An empty list counts as fitting and asks for an array of no elements. Four rows of four
  // numbers for a matrix array fail at the first row, and the whole list is then tried as one
  // matrix.
  bool items_fit = value.kind == Literal::Kind::List;
  for (size_t i = 0; items_fit && i < value.items.size(); ++i) {
    Value element;
    items_fit = Scalar(value.items[i], type, nullptr, scene, element, item_error);
    elements.push_back(std::move(element));
  }
  if (!items_fit) {
    elements.clear();
    Value element;
    if (!Scalar(value, type, nullptr, scene, element, error)) return false;
    elements.push_back(std::move(element));
  }
  // A whole assignment leaves one motion key, unlike an element assignment, which copies the keys
  // of an array of the same type.
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(elements.size()), 1, type);
  if (!array) {
    error = "cannot be allocated";
    return false;
  }
  for (size_t i = 0; i < elements.size(); ++i) PutElement(array, static_cast<uint32_t>(i), elements[i]);
  out.PutArray(array);
  return true;
}

}  // namespace ox::operators
