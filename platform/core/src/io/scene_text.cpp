// Scene-file text shared by the writers.
#include "scene_text.h"

#include <cstring>

#include "base/text_format.h"

namespace ox {
namespace {

// Recurses through nested arrays until it finds a null array or one with pointer elements, which
// makes the whole value unwritable. An unset inner element is accepted, because ArrayText has the
// text "null" for it.
bool WritableArray(const OtArray* a) {
  if (!a || a->type == OX_TYPE_POINTER) return false;
  if (a->type != OX_TYPE_ARRAY) return true;
  for (uint32_t i = 0; i < a->elements * a->keys; ++i)
    if (const OtArray* inner = OxArrayGetArray(a, i); inner && !WritableArray(inner)) return false;
  return true;
}

}  // namespace

std::string ArrayText(const OtArray* a, const NodeRefText& ref) {
  if (!a) return "null";
  std::string s = "ARRAY " + std::to_string(a->elements) + ' ' + std::to_string(a->keys) + ' ' + OxParamGetTypeName(a->type);
  const uint32_t count = a->elements * a->keys;
  for (uint32_t i = 0; i < count; ++i) {
    if (a->type == OX_TYPE_NODE) {
      s += ' ' + ref(OxArrayGetPtr(a, i));
      continue;
    }
    if (a->type == OX_TYPE_ARRAY) {
      s += ' ' + ArrayText(OxArrayGetArray(a, i), ref);
      continue;
    }
    Value e;
    if (a->type == OX_TYPE_STRING) e.PutStr(OxArrayGetStr(a, i));
    else {
      // Put gives the scalar the element's type; the bytes copied from the array then replace the
      // zero.
      e.Put<int>(a->type, 0);
      std::memcpy(e.raw, a->data.data() + size_t(i) * OxParamGetTypeSize(a->type), OxParamGetTypeSize(a->type));
    }
    s += ' ' + FormatScalar(e, nullptr);
  }
  return s;
}

bool SceneWritable(const Value& v) {
  if (v.type == OX_TYPE_POINTER || v.type == OX_TYPE_CLOSURE || v.type == OX_TYPE_NONE) return false;
  // An array value whose array is null counts as unwritable too, as WritableArray refuses null.
  if (v.type == OX_TYPE_ARRAY) return WritableArray(v.array.get());
  return true;
}

std::string DeclarationText(const OtUserParamEntry& decl) {
  std::string text = std::string(decl.category == OX_USERDEF_CONSTANT  ? "constant"
                                 : decl.category == OX_USERDEF_UNIFORM ? "uniform"
                                 : decl.category == OX_USERDEF_VARYING ? "varying"
                                                                       : "indexed") +
                     ' ' + OxParamGetTypeName(decl.type);
  if (decl.type == OX_TYPE_ARRAY) text += std::string(" ") + OxParamGetTypeName(decl.array_type);
  return text;
}

std::string LinkOutputText(const Link& link) {
  const OtNodeEntry* source = link.source->entry;
  std::string output;
  uint8_t type = source->output_type;
  // A negative output_index means the node's main output, which has no name here, so the text
  // stays empty unless a component follows. Component 0 of a main RGB output gives "r"; component
  // 0 of a vector output called "name" gives "name.x".
  if (link.output_index >= 0) {
    output = source->outputs[link.output_index]->name.str();
    type = source->outputs[link.output_index]->type;
  }
  if (link.component >= 0) {
    const bool colour = type == OX_TYPE_RGB || type == OX_TYPE_RGBA;
    output += (output.empty() ? "" : ".") + std::string(1, (colour ? "rgba" : "xyz")[link.component]);
  }
  return output;
}

// Looks at a value that was set on the shape, not at the entry's default. Null elements are left
// out, so a position in the result can differ from the one in the array, while a shader given
// twice appears twice.
std::vector<const OtNode*> ShapeShaders(const OtNode* shape) {
  std::vector<const OtNode*> shaders;
  const ParamRef ref = FindParamRef(shape, OtString("shader"));
  if (!ref.slot || !ref.slot->set) return shaders;
  const Value& v = ref.slot->value;
  if (v.type == OX_TYPE_NODE) {
    if (auto* n = static_cast<const OtNode*>(v.As<void*>())) shaders.push_back(n);
  } else if (v.type == OX_TYPE_ARRAY && v.array && v.array->type == OX_TYPE_NODE) {
    for (uint32_t i = 0; i < v.array->elements * v.array->keys; ++i)
      if (auto* n = static_cast<const OtNode*>(OxArrayGetPtr(v.array.get(), i))) shaders.push_back(n);
  }
  return shaders;
}

}  // namespace ox
