// Maps of named values.
#include <map>

#include "core_internal.h"

// Stores typed values under names and hands them back through one setter and one getter for each
// type. The setters go through a shared insertion that ignores a null map or an empty name, except
// strings, which repeat that check and use their own storage call. The getters share one lookup
// and then compare the stored type before reading. The caller owns a map from creation or copying
// until it destroys it, and nothing here locks, so threads sharing a map must coordinate
// themselves.
struct OtParamValueMap {
  std::map<OtString, ox::Value> values;
};

namespace {
// Setting a name again replaces its entry, and the new type may differ from the old one.
template <class T>
void Put(OtParamValueMap* map, OtString name, uint8_t type, const T& v) {
  if (!map || name.empty()) return;
  map->values[name].Put<T>(type, v);
}
const ox::Value* Find(const OtParamValueMap* map, OtString name) {
  if (!map) return nullptr;
  auto it = map->values.find(name);
  return it == map->values.end() ? nullptr : &it->second;
}
}  // namespace

OtParamValueMap* OxParamValueMap() { return new OtParamValueMap; }
OtParamValueMap* OxParamValueMapCopy(const OtParamValueMap* map) {
  auto* copy = new OtParamValueMap;
  // Each value is cloned rather than assigned. A null source gives an empty map, not null, so the
  // result must still be destroyed.
  if (map)
    for (auto& [k, v] : map->values) copy->values[k] = v.Clone();
  return copy;
}
void OxParamValueMapDestroy(OtParamValueMap* map) { delete map; }
void OxParamValueMapSetInt(OtParamValueMap* m, OtString n, int v) { Put(m, n, OX_TYPE_INT, v); }
void OxParamValueMapSetBool(OtParamValueMap* m, OtString n, bool v) { Put(m, n, OX_TYPE_BOOLEAN, v); }
void OxParamValueMapSetFlt(OtParamValueMap* m, OtString n, float v) { Put(m, n, OX_TYPE_FLOAT, v); }
void OxParamValueMapSetPtr(OtParamValueMap* m, OtString n, void* v) { Put(m, n, OX_TYPE_POINTER, v); }
void OxParamValueMapSetStr(OtParamValueMap* m, OtString n, OtString v) {
  if (!m || n.empty()) return;
  m->values[n].PutStr(v);
}

bool OxParamValueMapGetInt(const OtParamValueMap* m, OtString n, int* out) {
  const ox::Value* v = Find(m, n);
  if (!v || v->type != OX_TYPE_INT) return false;
  // The output is written only on success, so a caller's default survives a missing name or
  // another type. Passing null just tests for the value.
  if (out) *out = v->As<int>();
  return true;
}
bool OxParamValueMapGetBool(const OtParamValueMap* m, OtString n, bool* out) {
  const ox::Value* v = Find(m, n);
  if (!v || v->type != OX_TYPE_BOOLEAN) return false;
  if (out) *out = v->As<bool>();
  return true;
}
bool OxParamValueMapGetFlt(const OtParamValueMap* m, OtString n, float* out) {
  const ox::Value* v = Find(m, n);
  if (!v || (v->type != OX_TYPE_FLOAT && v->type != OX_TYPE_INT)) return false;
  // An integer also reads as a float, so a stored 3 gives 3.0f; the integer getter does not accept
  // floats in return.
  if (out) *out = v->type == OX_TYPE_FLOAT ? v->As<float>() : float(v->As<int>());
  return true;
}
bool OxParamValueMapGetStr(const OtParamValueMap* m, OtString n, OtString* out) {
  const ox::Value* v = Find(m, n);
  if (!v || v->type != OX_TYPE_STRING) return false;
  if (out) *out = v->str;
  return true;
}
bool OxParamValueMapGetPtr(const OtParamValueMap* m, OtString n, void** out) {
  const ox::Value* v = Find(m, n);
  if (!v || v->type != OX_TYPE_POINTER) return false;
  if (out) *out = v->As<void*>();
  return true;
}
