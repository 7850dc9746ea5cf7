// Nodes: creation, naming, destruction, cloning, user parameters.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>

#include "base/core_internal.h"
#include "base/core_state.h"
#include "ox_testing_nodes.h"

namespace ox {

// Builds, copies, resets and destroys scene nodes and gives them user-declared parameters. A node
// keeps a vector of slots parallel to its entry's parameter list, with slot 0 holding the name.
// Creation and cloning fill a node privately, add it to the universe's list under the universe
// mutex, then run Initialize once the lock is released. Destruction runs Finish first, then
// unlists the node and clears references to it. FindParamRef puts entry and user parameters behind
// one lookup, on which the typed setters and getters rest.
OtNode* CreateNodeIn(OtUniverse* u, const OtNodeEntry* entry, OtString name) {
  auto node = std::make_unique<OtNode>();
  node->universe = u;
  node->entry = entry;
  node->name = name.IsNull() ? OtString("") : name;
  node->params.resize(entry->params.size());
  // Defaults are cloned so that a later write to this node's value, an array for instance, cannot
  // reach the entry's default.
  for (size_t i = 0; i < entry->params.size(); ++i) node->params[i].value = entry->params[i]->default_value.Clone();
  // Overwrites the default just cloned into slot 0, so an entry needs at least one parameter.
  node->params[0].value.PutStr(node->name);
  OtNode* n = node.get();
  {
    // Serial and list position are taken under one lock, so two threads creating nodes cannot get
    // the same serial.
    std::lock_guard lock(u->mutex);
    n->serial = u->next_serial++;
    u->nodes.push_back(std::move(node));
  }
  CallNodeInitialize(n);
  return n;
}

// Entries that are not marked installed have no callback run, and an installed type may leave the
// method null.
void CallNodeInitialize(OtNode* node) {
  if (node && node->entry->installed && node->entry->common.Initialize) node->entry->common.Initialize(node);
}
void CallNodeUpdate(OtNode* node) {
  if (node && node->entry->installed && node->entry->common.Update) node->entry->common.Update(node);
}
void CallNodeFinish(OtNode* node) {
  if (node && node->entry->installed && node->entry->common.Finish) node->entry->common.Finish(node);
}

namespace {

// Drops every reference to `gone` held by the other nodes of its universe.
// Clears a value's references to a node: a node value, or the elements of a node array.
void ForgetNodeIn(Value& value, const OtNode* gone) {
  if (value.type == OX_TYPE_NODE && value.As<void*>() == gone) value.Put<void*>(OX_TYPE_NODE, nullptr);
  OtArray* array = value.array.get();
  // StoreValue accepts an array of pointers for a node array parameter, so both element types are
  // searched.
  if (value.type != OX_TYPE_ARRAY || !array || (array->type != OX_TYPE_NODE && array->type != OX_TYPE_POINTER)) return;
  void* const none = nullptr;
  // Walks the raw bytes one pointer at a time, which covers all keys as well. With 8-byte
  // pointers, 24 bytes of data give offsets 0, 8 and 16.
  for (size_t offset = 0; offset + sizeof(void*) <= array->data.size(); offset += sizeof(void*)) {
    void* element;
    std::memcpy(&element, array->data.data() + offset, sizeof element);
    // The element becomes null instead of being removed, so the other elements keep their indexes.
    if (element == gone) std::memcpy(array->data.data() + offset, &none, sizeof none);
  }
}

// The caller holds the universe mutex, as this walks the node list and edits other nodes.
void ForgetNode(OtUniverse* u, const OtNode* gone) {
  if (u->target_operator == gone) u->target_operator = nullptr;
  for (auto& n : u->nodes) {
    // erase returns the following link, so the iterator is advanced by exactly one of the two
    // branches.
    for (auto it = n->links.begin(); it != n->links.end();)
      it = it->second.source == gone ? n->links.erase(it) : std::next(it);
    for (auto& slot : n->params) ForgetNodeIn(slot.value, gone);
    for (auto& user : n->user_params) ForgetNodeIn(user->slot.value, gone);
  }
}

// Reads "category TYPE" or "category ARRAY ELEMENT", split at white space, as in "constant ARRAY
// STRING". On failure decl may already be partly filled, so the caller must drop it.
bool ParseDeclaration(const char* text, OtUserParamEntry& decl) {
  if (!text) return false;
  std::istringstream in(text);
  std::string category, type, element;
  in >> category >> type >> element;
  std::string rest;
  // A fourth word makes the whole declaration malformed.
  if (in >> rest) return false;
  if (category == "constant") decl.category = OX_USERDEF_CONSTANT;
  else if (category == "uniform") decl.category = OX_USERDEF_UNIFORM;
  else if (category == "varying") decl.category = OX_USERDEF_VARYING;
  else if (category == "indexed") decl.category = OX_USERDEF_INDEXED;
  else return false;
  decl.type = OxParamGetNamedType(type.c_str());
  if (decl.type == OX_TYPE_UNDEFINED || decl.type == OX_TYPE_NONE || decl.type == OX_TYPE_CLOSURE) return false;
  if (decl.type == OX_TYPE_ARRAY) {
    decl.array_type = OxParamGetNamedType(element.c_str());
    // "ARRAY ARRAY": one array (of any type) per element.
    if (decl.array_type == OX_TYPE_UNDEFINED || decl.array_type == OX_TYPE_NONE) return false;
  } else if (!element.empty()) {
    // A third word has a meaning only after ARRAY, so "constant INT FLOAT" is refused.
    return false;
  }
  return true;
}

// Does not look for an existing parameter of that name; callers check first. Each parameter has
// its own allocation, so pointers to its decl stay valid when the vector grows.
UserParam* AddUserParam(OtNode* node, const OtUserParamEntry& decl) {
  auto up = std::make_unique<UserParam>();
  up->decl = decl;
  up->slot.value = ZeroValue(decl.type, decl.array_type);
  UserParam* p = up.get();
  node->user_params.push_back(std::move(up));
  return p;
}

}  // namespace

// Entry parameters are searched before user ones. A null slot means not found or a null node;
// otherwise either entry_param or user_param is filled, which tells the caller where the parameter
// came from.
ParamRef FindParamRef(const OtNode* node, OtString name) {
  ParamRef ref;
  if (!node) return ref;
  // The reference serves setters as well as getters, so constness is dropped here once.
  auto* n = const_cast<OtNode*>(node);
  const auto& params = n->entry->params;
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i]->name == name) {
      ref.slot = &n->params[i];
      ref.type = params[i]->type;
      ref.array_type = params[i]->array_type;
      ref.entry_param = params[i].get();
      return ref;
    }
  }
  for (auto& up : n->user_params) {
    if (up->decl.name == name) {
      ref.slot = &up->slot;
      ref.type = up->decl.type;
      ref.array_type = up->decl.array_type;
      ref.user_param = &up->decl;
      return ref;
    }
  }
  return ref;
}

}  // namespace ox

namespace {
// OxTestingFailNextNodes: the entry whose next nodes fail, and how many.
std::mutex g_failingMutex;
std::string g_failingEntry;
int g_failingCount = 0;

// Uses up one failure only when the name matches. With a count of 2, the next two nodes of that
// entry fail and the third is created.
bool TakeFailingNode(OtString entry_name) {
  std::lock_guard lock(g_failingMutex);
  if (g_failingCount <= 0 || g_failingEntry != entry_name.str()) return false;
  --g_failingCount;
  return true;
}
}  // namespace

// Replaces the request before it, including failures not yet used; a count of 0 or less turns the
// failing off.
void OxTestingFailNextNodes(const char* entryName, int count) {
  std::lock_guard lock(g_failingMutex);
  g_failingEntry = entryName ? entryName : "";
  g_failingCount = count;
}

OtNode* OxNode(OtUniverse* universe, OtString entry_name, OtString name, const OtNode* parent) {
  if (TakeFailingNode(entry_name)) {
    OxMsgError("OxNode: could not create a node of '%s'", entry_name.c_str());
    return nullptr;
  }
  const OtNodeEntry* entry = ox::FindEntry(entry_name);
  if (!entry) {
    OxMsgError("OxNode: unknown node entry '%s'", entry_name.c_str());
    return nullptr;
  }
  // Options nodes are refused here, and OxNodeClone and OxNodeDestroy refuse them too, which keeps
  // the one a universe has.
  if (entry->type == OX_NODE_OPTIONS) {
    OxMsgError("OxNode: a universe has exactly one options node");
    return nullptr;
  }
  OtNode* n = ox::CreateNodeIn(ox::Resolve(universe), entry, name);
  n->parent = parent;
  return n;
}

void OxNodeDestroy(OtNode* node) {
  if (!node) return;
  OtUniverse* u = node->universe;
  if (node == u->options) {
    OxMsgError("OxNodeDestroy: the options node cannot be destroyed");
    return;
  }
  // Finish must see a whole node, so it runs while the node is still listed and other nodes may
  // still refer to it. It runs before the mutex is taken, leaving the callback free to call
  // functions that lock it.
  ox::CallNodeFinish(node);
  std::lock_guard lock(u->mutex);
  auto it = std::find_if(u->nodes.begin(), u->nodes.end(), [&](auto& n) { return n.get() == node; });
  if (it == u->nodes.end()) return;
  // Takes ownership before the erase, so the node outlives ForgetNode. It is declared after the
  // lock and is therefore freed just before the mutex is released.
  std::unique_ptr<OtNode> gone = std::move(*it);
  u->nodes.erase(it);
  ox::ForgetNode(u, node);
}

// Returns the node to its defaults without calling Initialize or Finish. User parameters are
// removed, not zeroed, so pointers to their declarations end here.
void OxNodeReset(OtNode* node) {
  if (!node) return;
  const OtNodeEntry* entry = node->entry;
  // Starts at 1 so that the node keeps its name.
  for (size_t i = 1; i < entry->params.size(); ++i) {
    node->params[i].value = entry->params[i]->default_value.Clone();
    node->params[i].set = false;
  }
  node->user_params.clear();
  node->links.clear();
}

OtNode* OxNodeClone(const OtNode* node, OtString new_name, const OtNode* parent) {
  if (!node) return nullptr;
  if (node->entry->type == OX_NODE_OPTIONS) {
    OxMsgError("OxNodeClone: the options node cannot be cloned");
    return nullptr;
  }
  auto copy = std::make_unique<OtNode>();
  copy->universe = node->universe;
  copy->entry = node->entry;
  // A null name gives an empty one; the source's name is not inherited.
  copy->name = new_name.IsNull() ? OtString("") : new_name;
  copy->parent = parent ? parent : node->parent;
  copy->disabled = node->disabled;
  copy->params.resize(node->params.size());
  for (size_t i = 0; i < node->params.size(); ++i) {
    // Values and their set flags travel together, so a clone still tells an explicit value from a
    // default.
    copy->params[i].value = node->params[i].value.Clone();
    copy->params[i].set = node->params[i].set;
  }
  // The loop above copied the source's name into slot 0, which has to match the clone's own name
  // again.
  copy->params[0].value.PutStr(copy->name);
  for (auto& up : node->user_params) {
    auto c = std::make_unique<ox::UserParam>();
    c->decl = up->decl;
    c->slot.value = up->slot.value.Clone();
    c->slot.set = up->slot.set;
    copy->user_params.push_back(std::move(c));
  }
  // The clone's inputs link to the same source nodes; links that lead out of the original are not
  // duplicated.
  copy->links = node->links;
  OtNode* n = copy.get();
  {
    std::lock_guard lock(n->universe->mutex);
    n->serial = n->universe->next_serial++;
    n->universe->nodes.push_back(std::move(copy));
  }
  // The clone gets an Initialize call of its own, and local_data is not carried over from the
  // source.
  ox::CallNodeInitialize(n);
  return n;
}

// Returns the first match in list order. A null parent accepts nodes of any parent, and an empty
// name finds nothing even though nodes may be unnamed.
OtNode* OxNodeLookUpByName(const OtUniverse* universe, OtString name, const OtNode* parent) {
  if (name.empty()) return nullptr;
  OtUniverse* u = ox::Resolve(universe);
  std::lock_guard lock(u->mutex);
  for (auto& n : u->nodes)
    if (n->name == name && (!parent || n->parent == parent)) return n.get();
  return nullptr;
}

OtString OxNodeGetName(const OtNode* node) { return node ? node->name : OtString(); }
const OtNodeEntry* OxNodeGetNodeEntry(const OtNode* node) { return node ? node->entry : nullptr; }
OtUniverse* OxNodeGetUniverse(const OtNode* node) { return node ? node->universe : nullptr; }
OtNode* OxNodeGetParent(const OtNode* node) { return node ? const_cast<OtNode*>(node->parent) : nullptr; }
bool OxNodeIs(const OtNode* node, OtString entry_name) { return node && node->entry->name == entry_name; }
void OxNodeSetDisabled(OtNode* node, bool disabled) {
  if (node) node->disabled = disabled;
}
bool OxNodeIsDisabled(const OtNode* node) { return node && node->disabled; }
// Only the pointer is stored; neither replacing it nor destroying the node frees what it points
// to.
void OxNodeSetLocalData(OtNode* node, void* data) {
  if (node) node->local_data = data;
}
void* OxNodeGetLocalData(const OtNode* node) { return node ? node->local_data : nullptr; }

// Returns false and adds nothing when the declaration is malformed or the name is taken by an
// entry or user parameter.
bool OxNodeDeclare(OtNode* node, OtString name, const char* declaration) {
  if (!node || name.empty()) return false;
  OtUserParamEntry decl;
  decl.name = name;
  if (!ox::ParseDeclaration(declaration, decl)) {
    OxMsgError("OxNodeDeclare: node '%s': malformed declaration '%s' of '%s'", node->name.c_str(),
               declaration ? declaration : "(null)", name.c_str());
    return false;
  }
  if (ox::FindParamRef(node, name).slot) {
    OxMsgWarning("OxNodeDeclare: node '%s' already has a parameter '%s'", node->name.c_str(), name.c_str());
    return false;
  }
  ox::AddUserParam(node, decl);
  // An indexed parameter brings along an array of unsigned indexes: declaring "uv" as indexed also
  // adds "uvidxs". If that name exists already, the existing parameter is left as it is.
  if (decl.category == OX_USERDEF_INDEXED) {
    OtUserParamEntry idxs;
    idxs.name = OtString(name.str() + "idxs");
    idxs.category = OX_USERDEF_CONSTANT;
    idxs.type = OX_TYPE_ARRAY;
    idxs.array_type = OX_TYPE_UINT;
    if (!ox::FindParamRef(node, idxs.name).slot) ox::AddUserParam(node, idxs)->companion = true;
  }
  return true;
}

// Looks at user parameters alone. The result belongs to the node and lasts until the node is reset
// or destroyed.
const OtUserParamEntry* OxNodeLookUpUserParameter(const OtNode* node, OtString name) {
  if (!node) return nullptr;
  for (auto& up : node->user_params)
    if (up->decl.name == name) return &up->decl;
  return nullptr;
}
OtString OxUserParamGetName(const OtUserParamEntry* p) { return p ? p->name : OtString(); }
uint8_t OxUserParamGetType(const OtUserParamEntry* p) { return p ? p->type : OX_TYPE_NONE; }
uint8_t OxUserParamGetArrayType(const OtUserParamEntry* p) { return p ? p->array_type : OX_TYPE_NONE; }
uint8_t OxUserParamGetCategory(const OtUserParamEntry* p) { return p ? p->category : OX_USERDEF_CONSTANT; }

// A snapshot of declaration pointers: parameters declared later do not appear, and a reset of the
// node leaves the pointers dangling.
struct OtUserParamIterator {
  std::vector<const OtUserParamEntry*> params;
  size_t next = 0;
};
// A null node gives an empty iterator, not null, and the caller must release it with
// OxUserParamIteratorDestroy.
OtUserParamIterator* OxNodeGetUserParamIterator(const OtNode* node) {
  auto* it = new OtUserParamIterator;
  if (node)
    for (auto& up : node->user_params) it->params.push_back(&up->decl);
  return it;
}
// Answers null at the end without moving on, so further calls are harmless.
const OtUserParamEntry* OxUserParamIteratorGetNext(OtUserParamIterator* it) {
  return it && it->next < it->params.size() ? it->params[it->next++] : nullptr;
}
bool OxUserParamIteratorFinished(const OtUserParamIterator* it) { return !it || it->next >= it->params.size(); }
void OxUserParamIteratorDestroy(OtUserParamIterator* it) { delete it; }
