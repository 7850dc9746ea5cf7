// Custom node types installed at run time, and what their driver methods call back.
#include "base/core_internal.h"
#include "base/core_state.h"

// Registers node types at run time and serves the callbacks their methods make. OxNodeEntryInstall
// copies the method tables into a new entry and passes this list to the type's Parameters method,
// whose OxParamListAdd calls append to that entry. Uninstalling destroys the type's nodes in all
// universes before the type itself goes. The driver functions keep a flag on the node and step
// through a list of outputs.
struct OtParamList {
  OtNodeEntry* entry = nullptr;
};

namespace {

// Ignores a missing list or name, and keeps the first declaration when a name comes twice. The
// value is moved in, so the entry owns the default.
void Add(OtParamList* list, const char* name, uint8_t type, ox::Value value) {
  if (!list || !list->entry || !name || !*name) return;
  if (list->entry->FindParam(OtString(name))) {
    OxMsgWarning("node type %s: parameter %s declared twice", list->entry->name.c_str(), name);
    return;
  }
  auto p = std::make_unique<OtParamEntry>();
  p->name = OtString(name);
  p->type = type;
  p->default_value = std::move(value);
  // The index equals the position in params, which is also the slot number in each node;
  // StoreValue takes index 0 to be the name.
  p->index = int(list->entry->params.size());
  list->entry->params.push_back(std::move(p));
}

// The type tag and T have to describe the same data, since the value is stored under the tag as
// given.
template <class T>
void AddScalar(OtParamList* list, const char* name, uint8_t type, const T& v) {
  ox::Value value;
  value.Put<T>(type, v);
  Add(list, name, type, std::move(value));
}

}  // namespace

bool OxNodeEntryInstall(int type, uint8_t output_type, const char* name, const char* filename,
                        const OtNodeMethods* methods, const char* version) {
  if (!name || !*name || !methods || !methods->common) {
    OxMsgError("OxNodeEntryInstall: a node type needs a name and its methods");
    return false;
  }
  // The type is tested as a bit mask, so a type that combines the driver bit with others also
  // needs driver methods.
  if ((type & OX_NODE_DRIVER) && !methods->driver) {
    OxMsgError("OxNodeEntryInstall: driver type %s has no driver methods", name);
    return false;
  }
  auto entry = std::make_unique<OtNodeEntry>();
  entry->name = OtString(name);
  entry->type = type;
  entry->output_type = output_type;
  entry->filename = filename ? filename : "";
  entry->version = version ? version : "";
  entry->installed = true;
  // The tables are copied, so the caller's structs may go away afterwards; the functions they
  // point to must stay loaded.
  entry->common = *methods->common;
  if (methods->driver) {
    entry->driver = *methods->driver;
    entry->has_driver_methods = true;
  }
  OtNodeEntry* e = ox::InstallEntry(std::move(entry));
  // The entry was moved into the call, so on a name clash there is nothing left to release here.
  if (!e) {
    OxMsgError("OxNodeEntryInstall: a node type named %s exists already", name);
    return false;
  }
  // Runs before Parameters, so plugin_data is already filled in when the type declares its
  // parameters.
  if (e->common.PluginInitialize) e->common.PluginInitialize(&e->plugin_data);
  if (e->common.Parameters) {
    // The list lives on the stack and is valid only during the Parameters call.
    OtParamList list{e};
    e->common.Parameters(&list, e);
  }
  ox::FinishInstall(e);
  return true;
}

// Answers false for unknown names and for entries that were not installed through
// OxNodeEntryInstall.
bool OxNodeEntryUninstall(const char* name) {
  const OtNodeEntry* e = name ? ox::FindEntry(OtString(name)) : nullptr;
  if (!e || !e->installed) return false;
  // Nodes of the type go first, so that their Finish runs while the type is whole.
  for (OtUniverse* u : ox::AllUniverses()) {
    // Nodes are collected under the lock and destroyed after it, because OxNodeDestroy takes the
    // same mutex and erases from the list being walked.
    std::vector<OtNode*> doomed;
    {
      std::lock_guard lock(u->mutex);
      for (auto& n : u->nodes)
        if (n->entry == e) doomed.push_back(n.get());
    }
    for (OtNode* n : doomed) OxNodeDestroy(n);
  }
  // With the nodes gone, no Finish call can still need the plugin data released here.
  if (e->common.PluginCleanup) e->common.PluginCleanup(e->plugin_data);
  return ox::UninstallEntry(name);
}

void OxParamListAddByte(OtParamList* l, const char* n, uint8_t v) { AddScalar(l, n, OX_TYPE_BYTE, v); }
void OxParamListAddInt(OtParamList* l, const char* n, int v) { AddScalar(l, n, OX_TYPE_INT, v); }
void OxParamListAddUInt(OtParamList* l, const char* n, unsigned v) { AddScalar(l, n, OX_TYPE_UINT, v); }
void OxParamListAddBool(OtParamList* l, const char* n, bool v) { AddScalar(l, n, OX_TYPE_BOOLEAN, v); }
void OxParamListAddFlt(OtParamList* l, const char* n, float v) { AddScalar(l, n, OX_TYPE_FLOAT, v); }
void OxParamListAddRGB(OtParamList* l, const char* n, float r, float g, float b) {
  AddScalar(l, n, OX_TYPE_RGB, OtRGB{r, g, b});
}
void OxParamListAddRGBA(OtParamList* l, const char* n, float r, float g, float b, float a) {
  AddScalar(l, n, OX_TYPE_RGBA, OtRGBA{r, g, b, a});
}
void OxParamListAddVec(OtParamList* l, const char* n, float x, float y, float z) {
  AddScalar(l, n, OX_TYPE_VECTOR, OtVector{x, y, z});
}
void OxParamListAddVec2(OtParamList* l, const char* n, float x, float y) {
  AddScalar(l, n, OX_TYPE_VECTOR2, OtVector2{x, y});
}
void OxParamListAddPtr(OtParamList* l, const char* n, void* v) { AddScalar(l, n, OX_TYPE_POINTER, v); }
// A node parameter can have no default other than null.
void OxParamListAddNode(OtParamList* l, const char* n) { AddScalar<void*>(l, n, OX_TYPE_NODE, nullptr); }
void OxParamListAddMatrix(OtParamList* l, const char* n, const OtMatrix& v) { AddScalar(l, n, OX_TYPE_MATRIX, v); }
// A null default is stored as an empty string.
void OxParamListAddStr(OtParamList* l, const char* n, const char* v) {
  ox::Value value;
  value.PutStr(OtString(v ? v : ""));
  Add(l, n, OX_TYPE_STRING, std::move(value));
}
void OxParamListAddArray(OtParamList* l, const char* n, uint8_t element_type, OtArray* v) {
  ox::Value value;
  // Takes over the caller's array. A null one becomes an empty array with one key, so the element
  // type is still recorded.
  value.PutArray(v ? v : OxArrayAllocate(0, 1, element_type));
  if (!value.array) return;
  Add(l, n, OX_TYPE_ARRAY, std::move(value));
  // Add does not know the element type and may have refused the parameter, so the last entry is
  // matched by name before it is completed.
  if (l && l->entry && !l->entry->params.empty() && l->entry->params.back()->name == OtString(n))
    l->entry->params.back()->array_type = element_type;
}
// The default is an index into values, a list that ends with a null pointer: with {"a", "b",
// nullptr} and v = 1 the default is "b".
void OxParamListAddEnum(OtParamList* l, const char* n, int v, const char** values) {
  ox::Value value;
  value.Put<int>(OX_TYPE_ENUM, v);
  Add(l, n, OX_TYPE_ENUM, std::move(value));
  if (l && l->entry && !l->entry->params.empty() && l->entry->params.back()->name == OtString(n))
    for (const char** s = values; s && *s; ++s) l->entry->params.back()->enum_values.push_back(OtString(*s));
}

void OxDriverInitialize(OtNode* node, bool supports_multiple_outputs) {
  if (node) node->driver_multiple_outputs = supports_multiple_outputs;
}
bool OxDriverSupportsMultipleOutputs(const OtNode* node) { return node && node->driver_multiple_outputs; }

// Each of the three results may be null if not wanted. At the end the function answers false and
// leaves them untouched. The data pointer is handed on without copying the pixels.
bool OxOutputIteratorGetNext(OtOutputIterator* it, OtString* name, int* pixel_type, const void** data) {
  if (!it || it->next >= it->outputs.size()) return false;
  const OtOutputIterator::Output& o = it->outputs[it->next++];
  if (name) *name = o.name;
  if (pixel_type) *pixel_type = o.pixel_type;
  if (data) *data = o.data;
  return true;
}
void OxOutputIteratorReset(OtOutputIterator* it) {
  if (it) it->next = 0;
}
