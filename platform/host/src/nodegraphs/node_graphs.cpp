// Node graphs of node materials: typed values, node paths, graph models with nested
// transactions, node templates and the node spaces of materials.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "c4d_basematerial.h"
#include "c4d_nodematerial.h"
#include "c4d_general.h"
#include "datatypes_internal.h"
#include "maxon/graphmodel_helper.h"
#include "elements/element_internal.h"
#include "node_attributes_internal.h"
#include "node_graph_storage.h"
#include "node_templates_internal.h"
#include "port_lists_internal.h"
#include "host_testing_nodes.h"
#include "maxon/graph.h"
#include "maxon/nodesystemmanager.h"
#include "host_testing_nodesystem.h"
#include "maxon/nodeslib.h"
#include "maxon/nodespaces.h"
#include "maxon/nodesystem.h"

namespace maxon {

// ---- data types and values

namespace {

// T appears only as the template parameter, and that is its purpose: each C++ type gets its own
// function static, built from the id of the first call and returned from then on. Without T, every
// type would share the id that was asked for first.
template <class T>
const DataType& TypeNamed(const char* id) {
  static const DataType type{Id(id)};
  return type;
}

using IdDataPairs = std::vector<std::pair<Id, Data>>;

}  // namespace

// Every built-in data type with its id, once: the specialisations of GetDataType and the
// look-up by id (FindDataType) both come from this list.
#define HOST_BUILT_IN_DATA_TYPES(X)                                                                \
  X(bool, "bool")                                                                                  \
  X(Int32, "int32")                                                                                \
  X(Int64, "int64")                                                                                \
  X(Float64, "float64")                                                                            \
  X(Color, "net.maxon.parametrictype.col<3,float64>")                                              \
  X(ColorA, "net.maxon.parametrictype.col<4,float64>")                                             \
  X(Vector, "net.maxon.parametrictype.vec<3,float64>")                                             \
  X(Vector2d, "net.maxon.parametrictype.vec<2,float64>")                                           \
  X(Matrix, "net.maxon.parametrictype.mat<vec<3,float64>>")                                        \
  X(String, "net.maxon.datatype.string")                                                           \
  X(Url, "net.maxon.datatype.url")                                                                 \
  X(TimeValue, "net.maxon.datatype.timevalue")                                                     \
  X(Id, "net.maxon.datatype.id")                                                                   \
  X(AssetIdWithVersion, "net.maxon.parametrictype.tuple<net.maxon.datatype.id,net.maxon.datatype.id>") \
  X(ElementLink, "net.maxon.parametrictype.cowreference<net.maxon.interface.baselink>")            \
  X(NodePath, "net.maxon.graph.nodepath")                                                          \
  X(GraphModelValue, "net.maxon.graph.graphmodelref")                                              \
  X(DataDictionary, "net.maxon.datatype.datadictionary")                                           \
  X(CString, "net.maxon.datatype.cstring")                                                         \
  X(Uuid, "net.maxon.parametrictype.cowreference<net.maxon.interface.uuid>")                       \
  X(std::vector<Id>, "net.maxon.parametrictype.basearray<net.maxon.datatype.id>")                  \
  X(std::vector<String>, "net.maxon.parametrictype.basearray<net.maxon.datatype.string>")          \
  X(std::vector<Data>, "net.maxon.parametrictype.basearray<net.maxon.datatype.data>")              \
  X(IdDataPairs,                                                                                   \
    "net.maxon.parametrictype.basearray<net.maxon.parametrictype.tuple<net.maxon.datatype.id,net.maxon.datatype.data>>")

// Expands to one explicit specialisation per list entry. A C++ type listed twice would define the
// same specialisation twice and not compile, so a type can have one id only.
#define HOST_DEFINE_DATA_TYPE(T, id) \
  template <>                        \
  const DataType& GetDataType<T>() { \
    return TypeNamed<T>(id);         \
  }
HOST_BUILT_IN_DATA_TYPES(HOST_DEFINE_DATA_TYPE)
#undef HOST_DEFINE_DATA_TYPE

void DataDictionary::Set(const Id& key, const Data& value) {
  // Copies the whole map before writing, so a dictionary that shares the old map keeps seeing its
  // old entries. The price is linear in the size: filling a dictionary with n keys copies 0 + 1 +
  // ... + (n - 1) entries on the way.
  auto entries = _entries ? std::make_shared<std::map<Id, Data>>(*_entries) : std::make_shared<std::map<Id, Data>>();
  (*entries)[key] = value;
  _entries = std::move(entries);
}

// The pointer leads into the map held at this moment. Set puts a new map in its place, so take a
// copy of the value before changing the dictionary. Null means the key is absent; a key with an
// empty value still gives a pointer.
const Data* DataDictionary::Find(const Id& key) const {
  if (!_entries) return nullptr;
  const auto it = _entries->find(key);
  return it == _entries->end() ? nullptr : &it->second;
}

// The keys come in the order of Id's operator<, as the map sorts them, and not in the order in
// which they were set.
std::vector<Id> DataDictionary::GetKeys() const {
  std::vector<Id> keys;
  if (_entries)
    for (const auto& entry : *_entries) keys.push_back(entry.first);
  return keys;
}

Int DataDictionary::GetCount() const { return _entries ? static_cast<Int>(_entries->size()) : 0; }

bool operator==(const DataDictionary& a, const DataDictionary& b) {
  // A dictionary without a map and one with an empty map both count 0 and are equal. Past this
  // line both counts are above 0, so both map pointers can be dereferenced.
  if (a.GetCount() == 0 || b.GetCount() == 0) return a.GetCount() == b.GetCount();
  return *a._entries == *b._entries;
}

namespace {

// Struct data types registered at run time, by id.
struct RegisteredDataTypes {
  // Guards both maps. A registration writes them together and its handle erases them together, so
  // a type has its members and its operations at the same time.
  std::mutex mutex;
  // An empty member list is a valid entry: it is what IsMarkerDataType looks for.
  std::map<Id, std::vector<DataTypeMember>> types;
  std::map<Id, DataTypeOperations> operations;
};
// Built on first use, so a registration that runs during the static initialisation of another
// source file finds the registry ready.
RegisteredDataTypes& TheRegisteredDataTypes() {
  static RegisteredDataTypes registered;
  return registered;
}

// Returns a copy, so the lock is released before a caller runs one of the operations. The mutex is
// not recursive: a compare or hash function that looks up a data type would otherwise lock it a
// second time. An unknown id gives operations with nothing set.
DataTypeOperations OperationsOf(const Id& id) {
  RegisteredDataTypes& registered = TheRegisteredDataTypes();
  std::lock_guard lock(registered.mutex);
  const auto it = registered.operations.find(id);
  return it == registered.operations.end() ? DataTypeOperations() : it->second;
}

}  // namespace

// Built-in types are compared first and need no lock; then come the types registered at run time.
// For those the result carries the id alone, and GetDataTypeMembers gives their layout.
Result<DataType> FindDataType(const Id& id) {
#define HOST_DATA_TYPE_OF(T, id) &GetDataType<T>(),
  const DataType* known[] = {HOST_BUILT_IN_DATA_TYPES(HOST_DATA_TYPE_OF)};
#undef HOST_DATA_TYPE_OF
#undef HOST_BUILT_IN_DATA_TYPES
  for (const DataType* type : known)
    if (type->GetId() == id) return *type;
  RegisteredDataTypes& registered = TheRegisteredDataTypes();
  std::lock_guard lock(registered.mutex);
  if (registered.types.count(id)) return DataType(id);
  return Error(String("No data type is registered under ") + id.ToString());
}

// Built-in types are not in the registry, so they give false here, as does an unknown id. Only a
// type registered with no members gives true.
bool IsMarkerDataType(const DataType& type) {
  RegisteredDataTypes& registered = TheRegisteredDataTypes();
  std::lock_guard lock(registered.mutex);
  const auto it = registered.types.find(type.GetId());
  return it != registered.types.end() && it->second.empty();
}

Result<RegistrationHandle> RegisterDataType(const Id& id, std::vector<DataTypeMember> members,
                                            DataTypeOperations operations) {
  if (id.IsEmpty()) return Error(String("Illegal argument: a data type needs an id"));
  // FindDataType locks the registry's mutex itself, so this check has to come before the lock
  // below. It also covers the built-in ids, which therefore cannot be registered again.
  if (FindDataType(id)) return Error(String("Illegal argument: a data type is already registered under ") + id.ToString());
  RegisteredDataTypes& registered = TheRegisteredDataTypes();
  std::lock_guard lock(registered.mutex);
  registered.types[id] = std::move(members);
  registered.operations[id] = std::move(operations);
  // The function given to the handle takes out both entries. It holds the id by value, because the
  // caller's argument need not exist any more when it runs.
  return RegistrationHandle([id] {
    RegisteredDataTypes& types = TheRegisteredDataTypes();
    std::lock_guard release(types.mutex);
    types.types.erase(id);
    types.operations.erase(id);
  });
}

// Answers for types registered at run time only: a built-in id such as "int32" gives the error
// although FindDataType knows it. The members are copied under the lock.
Result<std::vector<DataTypeMember>> GetDataTypeMembers(const Id& id) {
  RegisteredDataTypes& registered = TheRegisteredDataTypes();
  std::lock_guard lock(registered.mutex);
  const auto it = registered.types.find(id);
  if (it == registered.types.end()) return Error(String("No struct data type is registered under ") + id.ToString());
  return it->second;
}

// Compares two struct values of the same registered type through that type's own function.
// Everything else is INCOMPARABLE, also two equal built-in values: Int32 1 against Int32 1 holds
// no StructValue and ends at the first test, without the message that a type lacking a compare
// function prints.
COMPARERESULT CompareData(const Data& a, const Data& b) {
  const auto* first = a.GetTypedPtr<StructValue>();
  const auto* second = b.GetTypedPtr<StructValue>();
  if (!first || !second || !(first->type == second->type)) return COMPARERESULT::INCOMPARABLE;
  const DataTypeOperations operations = OperationsOf(first->type);
  if (!operations.compare) {
    ApplicationOutput("Stop: Compare not defined.");
    return COMPARERESULT::INCOMPARABLE;
  }
  return operations.compare(*first, *second);
}

UInt64 GetDataHashCode(const Data& value) {
  const auto* stored = value.GetTypedPtr<StructValue>();
  const DataTypeOperations operations = stored ? OperationsOf(stored->type) : DataTypeOperations();
  // This test also covers a value that is no struct: stored is null then and the operations are
  // empty, so the function returns before stored is dereferenced. The 0 returned here can
  // therefore stand for "no hash" as well as for a hash of 0.
  if (!operations.hash) {
    ApplicationOutput("Stop: GetHashCode not defined.");
    return 0;
  }
  return operations.hash(*stored);
}

UniqueHash GetDataUniqueHashCode(const Data& value) {
  const auto* stored = value.GetTypedPtr<StructValue>();
  const DataTypeOperations operations = stored ? OperationsOf(stored->type) : DataTypeOperations();
  // As in GetDataHashCode, a value that is no struct has empty operations and leaves here, which
  // keeps the dereference of stored below from meeting a null pointer.
  if (!operations.uniqueHash) {
    ApplicationOutput("Stop: GetUniqueHashCode not defined.");
    return UniqueHash();
  }
  return operations.uniqueHash(*stored);
}

Result<Data> MakeStructData(const Id& type, const DataDictionary& members) {
  // The layout is copied out under the lock and the values are checked after its release, so the
  // registry is not held while Data values are compared and copied.
  std::vector<DataTypeMember> layout;
  {
    RegisteredDataTypes& registered = TheRegisteredDataTypes();
    std::lock_guard lock(registered.mutex);
    const auto it = registered.types.find(type);
    if (it == registered.types.end()) return Error(String("Illegal argument: data type ") + type.ToString() + String(" not registered"));
    layout = it->second;
  }
  StructValue value{type, {}};
  Int given = 0;
  for (const DataTypeMember& member : layout) {
    const Data* data = members.Find(member.name);
    // A member that is not given is left out of the value and is no error.
    if (!data) continue;
    // An unpopulated value is stored whatever the member's type, as it has no type to compare.
    if (data->IsPopulated() && !(data->GetType() == member.type)) return DataTypeError(data->GetType(), member.type);
    value.members.Set(member.name, *data);
    ++given;
  }
  // Finds keys the layout does not know without a second search. With the layout a, b and the
  // members a, c, only a is counted: 1 against a count of 2, so the call fails.
  if (given != members.GetCount()) return Error(String("Illegal argument: a member is not part of ") + type.ToString());
  return Data(value);
}

// A struct value carries its type at run time and answers with that id; the built-in alternatives
// answer through their C++ type. An empty value gives an invalid DataType, which is why callers
// test IsPopulated or IsValid before they compare types.
DataType Data::GetType() const {
  return std::visit(
      [](const auto& value) -> DataType {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) return DataType();
        else if constexpr (std::is_same_v<T, StructValue>) return DataType(value.type);
        else return GetDataType<T>();
      },
      _value);
}

// A port of the Uuid type links to a host element: it holds the link values MakeLinkValue
// gives as well as plain Uuids. Any other port holds values of its own type only.
static bool PortHolds(const DataType& portType, const Data& value) {
  const DataType type = value.GetType();
  return type == portType || (portType == GetDataType<Uuid>() && type == GetDataType<ElementLink>());
}

// The stored type may be the invalid one of an empty value, which is written as "no type". The
// wanted type is read without such a test, so callers pass a valid one.
Error DataTypeError(const DataType& stored, const DataType& wanted) {
  return Error(String("Type mismatch: ") + String(stored.IsValid() ? stored.GetId().GetCString() : "no type") +
               String(" where ") + String(wanted.GetId().GetCString()) + String(" is expected"));
}

// ---- node paths

NodePath NodePath::FromCString(const char* text) {
  // Splits at slashes and drops empty parts, so "/a//b/" gives the two parts a and b. The
  // terminating zero is handled like a slash first, which takes in the last part, and ends the
  // loop after that. Null gives the empty path.
  std::vector<Id> parts;
  if (!text) return NodePath();
  std::string part;
  for (const char* c = text;; ++c) {
    if (*c == '/' || *c == '\0') {
      if (!part.empty()) parts.emplace_back(String(part));
      part.clear();
      if (*c == '\0') break;
    } else {
      part += *c;
    }
  }
  return NodePath(std::move(parts));
}

NodePath NodePath::Append(const Id& part) const {
  std::vector<Id> parts = _parts;
  parts.push_back(part);
  return NodePath(std::move(parts));
}

// Joins the parts with slashes and none at the start: a, b gives "a/b". FromCString reads that
// back to the same path as long as no part is empty or contains a slash itself.
String NodePath::ToString() const {
  std::string text;
  for (size_t i = 0; i < _parts.size(); ++i) {
    if (i) text += '/';
    text += _parts[i].ToString().GetUtf8();
  }
  return String(text);
}

// Mixes in the parts one after the other, so their order counts. The multiplication wraps modulo
// 2^64, which is defined for the unsigned type. The empty path gives the start value.
std::uint64_t NodePath::GetHashCode() const {
  std::uint64_t hash = 1469598103934665603ull;
  for (const Id& part : _parts) hash = (hash ^ part.GetHashCode()) * 1099511628211ull;
  return hash;
}

// Judges by the ids alone, without a graph, so the path need not exist. The first part that is a
// port list id decides: node/INPUT_LIST is INPUTS, and node/INPUT_LIST/x and node/INPUT_LIST/x/y
// are both INPORT. The empty path gives NONE, although GraphNode::GetKind gives NODE for the root
// it leads to.
NODE_KIND NodePath::GetKind() const {
  if (_parts.empty()) return NODE_KIND::NONE;
  for (size_t i = 0; i < _parts.size(); ++i) {
    const bool inputs = _parts[i] == INPUT_LIST;
    if (!inputs && !(_parts[i] == OUTPUT_LIST)) continue;
    if (i + 1 == _parts.size()) return inputs ? NODE_KIND::INPUTS : NODE_KIND::OUTPUTS;
    return inputs ? NODE_KIND::INPORT : NODE_KIND::OUTPORT;
  }
  return NODE_KIND::NODE;
}

// Compares part by part, and a path comes before its own extensions: a/b is less than a/b/c, and
// a/c is greater than both.
Int32 NodePath::Compare(const NodePath& other) const {
  const size_t n = std::min(_parts.size(), other._parts.size());
  for (size_t i = 0; i < n; ++i) {
    if (_parts[i] < other._parts[i]) return -1;
    if (other._parts[i] < _parts[i]) return 1;
  }
  if (_parts.size() == other._parts.size()) return 0;
  return _parts.size() < other._parts.size() ? -1 : 1;
}

// ---- graph models

namespace {

using host_testing::NodeTemplate;
using host_testing::NodeTemplatePort;

// Guards the map of templates registered by tests. The built-in templates need no lock, as nothing
// changes them after they are built.
std::mutex templatesMutex;
std::map<Id, NodeTemplate> templates;
// The refusal switches here are set by the host_testing functions near the end and apply to every
// graph or material of the process. A switch stays on until it is set back.
bool commitsRefused = false;
// Removals that succeed before one is refused; -1: none is refused.
std::atomic<int> removalsBeforeRefusal{-1};
bool nodeSpacesRefused = false;
bool graphRequestsRefused = false;
bool transactionsRefused = false;

// Nodes the host itself provides.
const std::map<Id, NodeTemplate>& BuiltInTemplates() {
  static const std::map<Id, NodeTemplate> builtIns = [] {
    std::map<Id, NodeTemplate> nodes;
    NodeTemplate reroute;
    // The invalid DataType leaves the port without a fixed type, so SetValue checks no value
    // against it and the node can sit in a connection of any type.
    reroute.inputs.push_back(NodeTemplatePort{Id("in"), DataType(), Data(), {}, nullptr});
    reroute.outputs.push_back(NodeTemplatePort{Id("out"), DataType(), Data(), {}, nullptr});
    nodes[REROUTE_NODE_ASSET] = reroute;
    return nodes;
  }();
  return builtIns;
}

// Returns a copy made under the lock, because a test may replace or clear the registered templates
// while a node is still being built from this one.
std::optional<NodeTemplate> RegisteredTemplate(const Id& assetId) {
  std::lock_guard lock(templatesMutex);
  const auto it = templates.find(assetId);
  if (it == templates.end()) return std::nullopt;
  return it->second;
}

// The template nodes of assetId are made from: the host's own nodes, then the nodes the
// library knows (those of the plug-ins, built on their first use), and only for ids nobody
// registered there the templates a test registered.
Result<NodeTemplate> FindNodeTemplate(const Id& assetId) {
  if (const auto builtIn = BuiltInTemplates().find(assetId); builtIn != BuiltInTemplates().end()) return builtIn->second;
  Result<LazyNodeTemplate> lazy = LoadTemplate(Id(), assetId);
  if (lazy) return lazy.GetValue().Get();
  if (std::optional<NodeTemplate> registered = RegisteredTemplate(assetId)) return *registered;
  // When no source knows the id, the caller gets the library's error, which says why the load
  // failed.
  return lazy.GetError();
}

Error GraphError(const char* text) { return Error(String(text)); }

constexpr const char* kConnectionClosesLoop = "Illegal state: the connection would close a loop of connections. ";

// One item of a graph: a node, a port list or a port. Parent and children are keys into
// GraphState::elements and not pointers, so a copied GraphState is complete in itself and can
// serve as a snapshot or a clone.
struct Element {
  Id id;
  NODE_KIND kind = NODE_KIND::NODE;
  // 0 stands for no parent, which is the root's value.
  Int64 parent = 0;
  // The order matters. A node other than the root starts with its input list at index 0 and its
  // output list at index 1, and code throughout reads children[0] and children[1] on that ground;
  // child nodes of a group follow after them.
  std::vector<Int64> children;
  // Holds a port's own value too, under DESCRIPTION_DATA_BASE_DEFAULTVALUE. An absent entry means
  // the port has no value of its own.
  std::map<Id, Data> attributes;
  // Invalid for a port that takes any type.
  DataType fixedType;
  // What a port shows as EFFECTIVE_VALUE while it has no value of its own. Setting the port's
  // value leaves this field alone, so removing that value brings the default back.
  Data templateDefault;
  // The pattern for ports that GraphNode::AddPort makes under this element; null when there is
  // none, and added ports are then untyped. It is not stored with documents: LinkPorts fetches it
  // from the template again.
  std::shared_ptr<NodeTemplatePort> entry;
  std::shared_ptr<const NodeSystemClass> nodeSystemClass;  // of a node made from a template
};

// A connection between two ports, by key. ConnectPorts admits one row for each pair of source and
// target; the wires are a bit mask on that row.
struct ConnectionRow {
  Int64 source = 0;
  Int64 target = 0;
  Wires wires = 0;
};

// Everything a transaction can take back. A snapshot is a plain copy of it, so whatever must
// follow an undo belongs here and whatever must survive one, such as the selection and the
// modification stamp, belongs in GraphModelImpl.
struct GraphState {
  std::map<Int64, Element> elements;
  std::vector<ConnectionRow> connections;
  // Starts at 2 because key 1 is the root. The counter is part of the state, so a rollback takes
  // it back along with the elements made since.
  Int64 nextKey = 2;
};

bool IsPortKind(NODE_KIND kind) { return kind == NODE_KIND::INPORT || kind == NODE_KIND::OUTPORT; }

}  // namespace

class ObservableImpl {
public:
  std::mutex mutex;
  std::vector<ObserverFunctionRef> observers;

  // Calls a copy of the list: an observer may add or remove observers.
  void Notify() {
    std::vector<ObserverFunctionRef> current;
    {
      // The lock covers the copying alone. Observers run without it, since one that calls
      // AddObserver or RemoveObserver locks the same mutex. An observer removed during a round may
      // still be called in that round.
      std::lock_guard lock(mutex);
      current = observers;
    }
    for (const ObserverFunctionRef& observer : current)
      if (observer && *observer) (*observer)();
  }
};

// What plug-ins hold to hear of a graph's commits. The graph owns its manager through a shared
// pointer, so the way back is weak: two shared pointers would keep both alive for good.
class NodeSystemManagerImpl {
public:
  explicit NodeSystemManagerImpl(std::weak_ptr<GraphModelImpl> view) : mainView(std::move(view)) {}
  // Runs when the last holder lets go, which can be later than the graph's end if a plug-in keeps
  // a reference.
  ~NodeSystemManagerImpl() {
    if (destroyed) destroyed->Notify();
  }
  std::weak_ptr<GraphModelImpl> mainView;
  // Guards the two observable pointers below, which ManagerObservable fills on demand; each
  // observable guards its own list with a mutex of its own.
  std::mutex mutex;
  // Null until somebody asks for it with create set, so a commit that nobody watches costs one
  // pointer test.
  std::shared_ptr<ObservableImpl> committed;
  std::shared_ptr<ObservableImpl> destroyed;
};

// What stands for a graph node where the host shows elements.
class NodeElement final : public BaseList2D {
public:
  explicit NodeElement(const ::String& name) : BaseList2D(NODE_ELEMENT_TYPE, NODE_ELEMENT_TYPE) { SetName(name); }
};

// One graph. GraphNode and GraphModelRef are light handles, a key with a shared pointer to this
// object, and look their element up here on each call. Edits need an open transaction, work on
// state directly and are logged through Modified; snapshots hold what a rollback puts back.
class GraphModelImpl : public std::enable_shared_from_this<GraphModelImpl> {
public:
  GraphModelImpl(BaseList2D* owner, const Id& space) : owner(owner), space(space) {
    Element root;
    root.kind = NODE_KIND::NODE;
    // The root always has key 1. Unlike other nodes it has no port lists: all its children are
    // nodes.
    state.elements[1] = root;
  }
  // Lets go of the manager before the other members are destroyed, so that its destroyed
  // observers, if this was the last reference, run while the state still exists. The manager's
  // mainView can no longer be locked by then.
  ~GraphModelImpl() { manager.reset(); }

  // Null for a key without an element, which is how a handle to a removed element is recognised.
  // The elements lie in a std::map, so the pointer survives the adding and removing of other
  // elements, but not a rollback or any other replacement of the state.
  const Element* Find(Int64 key) const {
    const auto it = state.elements.find(key);
    return it == state.elements.end() ? nullptr : &it->second;
  }
  Element* Find(Int64 key) {
    const auto it = state.elements.find(key);
    return it == state.elements.end() ? nullptr : &it->second;
  }

  Result<void> CheckEdit() const {
    // Each open transaction holds one snapshot, so an empty stack means that an edit now could not
    // be undone.
    if (snapshots.empty()) return GraphError("Illegal state: the graph is modified outside a transaction. ");
    return OK;
  }

  // Appends to the parent's children, so the order of calls decides the index at which a child can
  // be found. The parent must exist: operator[] would otherwise make an empty element for it.
  // Nothing is logged here; the callers report the finished node or port as one change.
  Int64 AddElement(Int64 parent, const Id& id, NODE_KIND kind) {
    const Int64 key = state.nextKey++;
    Element element;
    element.id = id;
    element.kind = kind;
    element.parent = parent;
    state.elements[key] = element;
    state.elements[parent].children.push_back(key);
    return key;
  }

  // Numbers the ports 0, 1, 2 and so on in template order. Together with AddPort this recurses
  // through nested ports, and each nesting level starts again at 0.
  void AddPorts(Int64 parent, const std::vector<NodeTemplatePort>& ports, NODE_KIND kind) {
    Int64 order = 0;
    for (const NodeTemplatePort& port : ports) {
      const Int64 key = AddPort(parent, port.id, port, kind);
      state.elements[key].attributes[graph_attributes::ORDER_INDEX] = Data(order++);
    }
  }

  // A node from the template of assetId under the node parent.
  Result<Int64> AddNode(Int64 parent, const Id& childId, const Id& assetId) {
    if (auto checked = CheckEdit(); !checked) return checked.GetError();
    const Element* parentElement = Find(parent);
    if (!parentElement || parentElement->kind != NODE_KIND::NODE)
      return GraphError("Illegal state: nodes are added under nodes. ");
    // The template is looked up before anything is added, so an unknown asset id leaves the graph
    // as it was. Finishing the node with its node-system class is left to the callers, which run
    // InstantiateFromTemplate next.
    Result<NodeTemplate> found = FindNodeTemplate(assetId);
    if (!found) return found.GetError();
    const NodeTemplate node = std::move(found).GetValue();
    // Without a child id the node takes the asset id as its name, and FreeChildId adds a number if
    // a sibling has it already.
    const Int64 key = AddNodeElement(parent, childId.IsEmpty() ? assetId : childId);
    state.elements[key].attributes[graph_attributes::ASSET_ID] = Data(AssetIdWithVersion{assetId, Id()});
    state.elements[key].nodeSystemClass = node.nodeSystemClass;
    // Runs after ASSET_ID is set, so a template attribute of that id would take its place.
    for (const auto& [attribute, value] : node.attributes) state.elements[key].attributes[attribute] = value;
    AddPorts(state.elements[key].children[0], node.inputs, NODE_KIND::INPORT);
    AddPorts(state.elements[key].children[1], node.outputs, NODE_KIND::OUTPORT);
    Modified(key, GRAPH_MODIFICATION::ADDED);
    return key;
  }

  // A node element with its two empty port lists.
  Int64 AddNodeElement(Int64 parent, const Id& wanted) {
    // A taken id gets a number: the first "mul" under a parent is mul, the next mul@1, then mul@2.
    const Id id = FreeChildId(parent, wanted, "@", 1);
    const Int64 key = AddElement(parent, id, NODE_KIND::NODE);
    // The input list has to be added first and both lists before any other child, since they are
    // found by the indices 0 and 1 from here on.
    AddElement(key, INPUT_LIST, NODE_KIND::INPUTS);
    AddElement(key, OUTPUT_LIST, NODE_KIND::OUTPUTS);
    return key;
  }

  // The node owning an element (the element itself for a node).
  Int64 OwnerNode(Int64 key) const {
    while (key && Find(key) && Find(key)->kind != NODE_KIND::NODE) key = Find(key)->parent;
    // For a port nested in other ports the climb passes through all of them and the list. The key
    // 0 and the key of a missing element end it and are returned as they are.
    return key;
  }

  // The level (a node whose children are connected) at which a port acts as source or
  // target: a node's outer side lies at its parent, a group's inner side at the group.
  Int64 ConnectionLevel(Int64 port, bool asSource) const {
    // Take a group G at the root with a node N inside. The output of N as source lies at G, and so
    // does G's own output port as target, so the two can be connected. As source, that same port
    // of G lies at the root, where it can feed a neighbour of G.
    const NODE_KIND kind = Find(port)->kind;
    const Int64 owner = OwnerNode(port);
    const bool outerSide = asSource ? kind == NODE_KIND::OUTPORT : kind == NODE_KIND::INPORT;
    return outerSide ? Find(owner)->parent : owner;
  }

  // Whether what flows out of port `from` reaches port `to`: along connections, and through a
  // node without child nodes from each of its input ports to each of its output ports. A
  // group passes nothing from its ports straight across: its connections inside do.
  bool FlowReaches(Int64 from, Int64 to) const {
    // Connections sorted by source, built for this one search, so that following a port does not
    // scan all rows each time.
    std::multimap<Int64, Int64> fed;
    for (const ConnectionRow& row : state.connections) fed.emplace(row.source, row.target);
    // Marks ports when they are queued. Graphs can hold loops, since ConnectPorts accepts them
    // when refuseLoops is off, and the search would not end without this set.
    std::set<Int64> seen{from};
    std::vector<Int64> open{from};
    const auto visit = [&](Int64 key) {
      if (seen.insert(key).second) open.push_back(key);
    };
    while (!open.empty()) {
      const Int64 port = open.back();
      open.pop_back();
      // The start port is tested too, so a port reaches itself.
      if (port == to) return true;
      for (auto [at, end] = fed.equal_range(port); at != end; ++at) visit(at->second);
      const Element* element = Find(port);
      if (!element || element->kind != NODE_KIND::INPORT) continue;
      const Int64 owner = OwnerNode(port);
      // A group passes flow through the connections inside it, which the search follows by their
      // rows. A group whose nodes are all gone counts as a plain node here and passes flow
      // straight across.
      if (HasChildNodes(owner)) continue;
      for (Int64 out : PortsBelow(owner, NODE_KIND::OUTPORT)) visit(out);
    }
    return false;
  }

  // True for the root as soon as it holds a node and for a group with content. Port lists are
  // children as well but do not count.
  bool HasChildNodes(Int64 node) const {
    const Element* element = Find(node);
    if (!element) return false;
    return std::any_of(element->children.begin(), element->children.end(),
                       [this](Int64 child) { return Find(child) && Find(child)->kind == NODE_KIND::NODE; });
  }

  // The ports of a kind of the node, at any depth of its port lists.
  std::vector<Int64> PortsBelow(Int64 node, NODE_KIND kind) const {
    // Child nodes are left out at the start, so the ports of nodes inside a group are not mistaken
    // for the group's own. The search uses a stack, so the result is not in port order.
    std::vector<Int64> ports, open;
    if (const Element* element = Find(node))
      for (Int64 child : element->children)
        if (Find(child) && Find(child)->kind != NODE_KIND::NODE) open.push_back(child);
    while (!open.empty()) {
      const Element* element = Find(open.back());
      const Int64 key = open.back();
      open.pop_back();
      if (!element) continue;
      if (element->kind == kind) ports.push_back(key);
      open.insert(open.end(), element->children.begin(), element->children.end());
    }
    return ports;
  }

  Int64 AddPort(Int64 parent, const Id& id, const NodeTemplatePort& port, NODE_KIND kind) {
    const Int64 key = AddElement(parent, id, kind);
    // The reference stays valid while AddPorts adds the nested ports below, because a std::map
    // does not move its elements.
    Element& element = state.elements[key];
    element.fixedType = port.type;
    element.templateDefault = port.defaultValue;
    element.entry = port.entry;
    AddPorts(key, port.children, kind);
    return key;
  }

  // Takes the element, all below it and every connection that touches them out of the state. It
  // leaves the key in its parent's children, so the caller has to take it out there, and it logs
  // nothing.
  void RemoveTree(Int64 key) {
    Element* element = Find(key);
    if (!element) return;
    for (Int64 child : std::vector<Int64>(element->children)) RemoveTree(child);
    state.elements.erase(key);
    std::erase_if(state.connections, [key](const ConnectionRow& row) { return row.source == key || row.target == key; });
  }

  // Returns the wanted id if no child of the parent has it, and otherwise the first free numbered
  // one. Wanted "in" with "@" and 1 tries in, in@1, in@2; an empty id with "_" and 0 goes straight
  // to _0, then _1. The parent must exist.
  Id FreeChildId(Int64 parent, const Id& wanted, const char* separator, Int first) const {
    auto taken = [&](const Id& id) {
      for (Int64 child : Find(parent)->children)
        if (Find(child)->id == id) return true;
      return false;
    };
    if (!wanted.IsEmpty() && !taken(wanted)) return wanted;
    for (Int n = first;; ++n) {
      const Id candidate(String(wanted.ToString().GetUtf8() + separator + std::to_string(n)));
      if (!taken(candidate)) return candidate;
    }
  }

  static Int64 KeyOf(const GraphNode& node) { return node._key; }

  // Not owned. The material sets it to null through ReleaseGraphOwner when it goes, because a
  // graph may be held longer than its material lives; code that uses it has to test it.
  BaseList2D* owner;
  Id space;
  GraphState state;
  bool instantiating = false;  // a node-system class is finishing a node
  // Lies outside state, so a rollback does not bring back an earlier selection. Keys of removed
  // elements can stay in it, and readers skip them.
  std::vector<Int64> selection;  // the node editor's, oldest first
  // The elements that stand for nodes (GetBaseListForNode), by path text.
  std::map<std::string, std::unique_ptr<BaseList2D>> nodeElements;
  // A stack with one full copy of the state for each open transaction. Its size is the nesting
  // depth, which GraphTransaction compares with its own level.
  std::vector<GraphState> snapshots;
  std::vector<Int> snapshotStamps;  // the modification stamp when each open transaction began
  // Grows by one with each logged change and is not turned back by a rollback, so a reader that
  // remembers a stamp can ask for everything later than it.
  Int stamp = 0;
  struct Modification {
    Int stamp;
    Int64 key;
    GRAPH_MODIFICATION kind;
    UInt32 flags;
  };
  // The log in stamp order. A rollback adds to it and does not shorten it; LoadNodeSpace empties
  // it.
  std::vector<Modification> modifications;
  std::shared_ptr<NodeSystemManagerImpl> manager;
  // Set by SetOriginal. Weak, so that a copy does not keep its source graph alive.
  std::weak_ptr<GraphModelImpl> original;

  // Counts one change of an element; flags 0 takes the flags of the kind.
  void Modified(Int64 key, GRAPH_MODIFICATION kind, UInt32 flags = 0) {
    ++stamp;
    if (flags == 0) {
      switch (kind) {
        case GRAPH_MODIFICATION::ADDED: flags = GraphModelInterface::NODE_ADDED; break;
        case GRAPH_MODIFICATION::REMOVED: flags = GraphModelInterface::NODE_REMOVED; break;
        case GRAPH_MODIFICATION::CHANGED: flags = GraphModelInterface::DIRECT_META_ATTRIBUTE; break;
        case GRAPH_MODIFICATION::CONNECTIONS: {
          // The element's kind decides which end the default flags name: an input port gives
          // INPUT_CONNECTION, anything else OUTPUT_CONNECTION. MoveToGroup relies on this default
          // for its group node, while ConnectPorts passes the flags of each end itself.
          const Element* element = Find(key);
          flags = element && element->kind == NODE_KIND::INPORT ? GraphModelInterface::INPUT_CONNECTION
                                                                : GraphModelInterface::OUTPUT_CONNECTION;
          break;
        }
      }
    }
    modifications.push_back(Modification{stamp, key, kind, flags});
  }
};

// The template's node-system class finishes a node (maxon/nodesystem.h); the arguments are
// the values of the node's template parameters.
static Result<void> InstantiateFromTemplate(const GraphModelRef& graph, Int64 key) {
  GraphModelImpl& impl = *graph.GetImpl();
  const Element* node = impl.Find(key);
  // The instantiating flag stops a recursion: InstantiateImpl may set a template parameter, and
  // SetValue would call this function for the same node again. The flag belongs to the graph, so
  // other nodes' parameters set meanwhile do not instantiate either.
  if (!node || !node->nodeSystemClass || impl.instantiating) return OK;
  // Holds the class while it runs, since the element that refers to it can change or be removed by
  // the call.
  const std::shared_ptr<const NodeSystemClass> system = node->nodeSystemClass;
  Id templateId;
  if (const auto asset = node->attributes.find(graph_attributes::ASSET_ID); asset != node->attributes.end())
    if (const auto* id = asset->second.GetTypedPtr<AssetIdWithVersion>()) templateId = id->id;
  DataDictionary arguments;
  // Looks at the direct ports of the input list only. Ports nested under them are not passed as
  // arguments.
  for (Int64 portKey : impl.Find(node->children[0])->children) {
    const Element& port = *impl.Find(portKey);
    const auto flag = port.attributes.find(graph_attributes::TEMPLATE_PARAMETER);
    const bool* marked = flag != port.attributes.end() ? flag->second.GetTypedPtr<bool>() : nullptr;
    if (!marked || !*marked) continue;
    const auto own = port.attributes.find(DESCRIPTION_DATA_BASE_DEFAULTVALUE);
    // The port's own value comes first and the template's default after it, the same choice
    // EFFECTIVE_VALUE makes.
    arguments.Set(port.id, own != port.attributes.end() ? own->second : port.templateDefault);
  }
  impl.instantiating = true;
  Result<void> done = system->InstantiateImpl(GraphNode(graph, key), templateId, arguments);
  impl.instantiating = false;
  return done;
}

// The values written to the ports of a port list become the template ports' defaults, the
// lists' children matched in order.
static void TakePortDefaults(const GraphModelImpl& impl, Int64 list, std::vector<NodeTemplatePort>& ports) {
  const Element* element = impl.Find(list);
  if (!element) return;
  // Stops at the shorter of the two lists, so ports the finalizer added after those of the
  // template are ignored. Only ports that were given a value change a default.
  for (size_t i = 0; i < ports.size() && i < element->children.size(); ++i) {
    const Element* port = impl.Find(element->children[i]);
    if (const auto own = port->attributes.find(DESCRIPTION_DATA_BASE_DEFAULTVALUE); own != port->attributes.end())
      ports[i].defaultValue = own->second;
    TakePortDefaults(impl, element->children[i], ports[i].children);
  }
}

// Asks the same three sources as FindNodeTemplate, so an id that is known here is one that nodes
// can be made from.
bool IsKnownNodeTemplate(const Id& assetId) {
  return BuiltInTemplates().count(assetId) || LoadTemplate(Id(), assetId) || RegisteredTemplate(assetId);
}

Result<void> FinalizeNodeTemplate(const DescriptionFinalizer& finalizer, NodeTemplate& node) {
  // A scratch graph without an owner: the template is laid out as a real node so that the
  // finalizer can work on it through the usual GraphNode calls. Of its work, only the port values
  // are carried back into the template.
  auto impl = std::make_shared<GraphModelImpl>(nullptr, Id());
  const GraphModelRef graph(impl);
  Result<GraphTransaction> begun = graph.BeginTransaction();
  if (!begun) return begun.GetError();
  const Int64 key = impl->AddNodeElement(1, Id("node"));
  const Int64 inputs = impl->state.elements[key].children[0];
  const Int64 outputs = impl->state.elements[key].children[1];
  impl->AddPorts(inputs, node.inputs, NODE_KIND::INPORT);
  impl->AddPorts(outputs, node.outputs, NODE_KIND::OUTPORT);
  if (Result<void> done = finalizer(GraphNode(graph, key)); !done) return done;
  // Has to run while the transaction is open. It is not committed, so its destructor rolls the
  // scratch graph back on return, and the node with its values would be gone.
  TakePortDefaults(*impl, inputs, node.inputs);
  TakePortDefaults(*impl, outputs, node.outputs);
  return OK;
}

GraphNode GraphModelRef::GetRoot() const { return _impl ? GraphNode(*this, 1) : GraphNode(); }

// Walks down from the root by child id, through port lists and ports as well as nodes, so it takes
// the paths GraphNode::GetPath gives for elements of every kind. The empty path gives the root,
// and a part that is not found gives an empty node.
GraphNode GraphModelRef::GetNode(const NodePath& path) const {
  if (!_impl) return GraphNode();
  Int64 key = 1;
  for (const Id& part : path.GetParts()) {
    Int64 found = 0;
    for (Int64 child : _impl->Find(key)->children)
      if (_impl->Find(child)->id == part) found = child;
    if (!found) return GraphNode();
    key = found;
  }
  return GraphNode(*this, key);
}

Result<GraphNode> GraphModelRef::AddChild(const Id& childId, const Id& assetId) const {
  if (!_impl) return GraphError("NullptrError: the graph is empty. ");
  Result<Int64> key = _impl->AddNode(1, childId, assetId);
  if (!key) return key.GetError();
  const GraphNode made(*this, key.GetValue());
  // If the node-system class cannot finish the node, the half-made node is taken out again, so the
  // caller's transaction can go on without it. The class's error is what the caller gets.
  if (Result<void> done = InstantiateFromTemplate(*this, key.GetValue()); !done) {
    (void)made.Remove();
    return done.GetError();
  }
  return made;
}

Result<GraphNode> GraphModelRef::MoveToGroup(const GraphNode& parent, const Id& groupId,
                                             const std::vector<GraphNode>& nodes) const {
  if (!_impl) return GraphError("NullptrError: the graph is empty. ");
  GraphModelImpl& impl = *_impl;
  if (auto checked = impl.CheckEdit(); !checked) return checked.GetError();
  if (nodes.empty()) return GraphError("Illegal argument: no nodes to group. ");
  // All checks on the arguments come before the first edit, so a refused call leaves the graph
  // unchanged. The set also serves to tell inside from outside further down.
  std::set<Int64> moved;
  Int64 from = 0;
  for (const GraphNode& node : nodes) {
    const Int64 key = GraphModelImpl::KeyOf(node);
    const Element* element = node.GetGraph() == *this ? impl.Find(key) : nullptr;
    if (!element || element->kind != NODE_KIND::NODE || key == 1)
      return GraphError("Illegal argument: only nodes of the graph can be grouped. ");
    // The value 0 means that no node has been seen yet. It cannot be a real parent here, because
    // the root is refused above and every other node has a parent of 1 or more.
    if (from && element->parent != from) return GraphError("Illegal argument: the nodes to group have different parents. ");
    from = element->parent;
    moved.insert(key);
  }
  Int64 into = from;
  if (!parent.IsEmpty()) {
    const Element* element = parent.GetGraph() == *this ? impl.Find(GraphModelImpl::KeyOf(parent)) : nullptr;
    if (!element || element->kind != NODE_KIND::NODE) return GraphError("Illegal argument: a group is made under a node. ");
    into = GraphModelImpl::KeyOf(parent);
    if (into != from) return GraphError("Illegal argument: the group is made beside the nodes it takes. ");
  }
  // The connections at the nodes' level before the move, and which of their ends lie inside.
  struct Crossing {
    // An index into the connections. It stays good because rows are changed in place and none is
    // added or erased until all crossings are handled.
    size_t row;
    bool sourceInside;
  };
  std::vector<Crossing> crossings;
  for (size_t i = 0; i < impl.state.connections.size(); ++i) {
    const ConnectionRow& row = impl.state.connections[i];
    // Connections at other levels, for example those inside a group that is being moved, keep
    // their ends and need no group port. Testing the source is enough, as ConnectPorts joins only
    // ports of equal level.
    if (impl.ConnectionLevel(row.source, true) != from) continue;
    const bool sourceInside = moved.count(impl.OwnerNode(row.source)) > 0;
    const bool targetInside = moved.count(impl.OwnerNode(row.target)) > 0;
    // A connection with both ends inside moves along untouched, and one with both ends outside is
    // not affected. Only those that cross the new boundary are split.
    if (sourceInside != targetInside) crossings.push_back(Crossing{i, sourceInside});
  }
  const Int64 group = impl.AddNodeElement(into, groupId);
  for (const GraphNode& node : nodes) {
    // The node keeps its key and only its parent changes, so handles, connections and the
    // selection still find it. Its path, however, is a different one afterwards.
    const Int64 key = GraphModelImpl::KeyOf(node);
    auto& siblings = impl.state.elements[from].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
    impl.state.elements[group].children.push_back(key);
    impl.state.elements[key].parent = group;
    impl.Modified(key, GRAPH_MODIFICATION::CHANGED);
  }
  // One group port per port on the far side of the boundary that the connections share.
  std::map<Int64, Int64> groupPorts;
  // Gives the group port for a shared port, making it at the first request. The outer port S
  // feeding A.in and B.in inside gets one group input, named after A.in and of its type; the
  // second call finds it in the map. The port's value is not copied.
  auto portFor = [&](Int64 sharedPort, Int64 namedAfter, bool input) {
    if (const auto it = groupPorts.find(sharedPort); it != groupPorts.end()) return it->second;
    const Int64 list = impl.state.elements[group].children[input ? 0 : 1];
    const Element& named = impl.state.elements[namedAfter];
    NodeTemplatePort port;
    port.type = named.fixedType;
    const Int64 key = impl.AddPort(list, impl.FreeChildId(list, named.id, "@", 1), port,
                                   input ? NODE_KIND::INPORT : NODE_KIND::OUTPORT);
    impl.Modified(key, GRAPH_MODIFICATION::ADDED);
    return groupPorts[sharedPort] = key;
  };
  // New rows are gathered here first. Adding them to the connections directly could move that
  // vector and leave the row reference in the loop dangling.
  std::vector<ConnectionRow> added;
  for (const Crossing& crossing : crossings) {
    ConnectionRow& row = impl.state.connections[crossing.row];
    // A copy of the row as it was, because the row itself is turned into the inner or outer half
    // below while both old ends are still needed.
    const ConnectionRow outside = row;
    if (crossing.sourceInside) {
      const Int64 port = portFor(outside.source, outside.source, false);
      row.target = port;
      added.push_back(ConnectionRow{port, outside.target, outside.wires});
    } else {
      const Int64 port = portFor(outside.source, outside.target, true);
      row.source = port;
      added.push_back(ConnectionRow{outside.source, port, outside.wires});
    }
  }
  // Rows that now say the same thing twice (two targets behind one group port) collapse.
  impl.state.connections.insert(impl.state.connections.end(), added.begin(), added.end());
  // S to A.in and S to B.in become S to P twice, with P to A.in and P to B.in. The set lets the
  // first S to P stay, with its wires, and drops the second.
  std::set<std::pair<Int64, Int64>> seen;
  std::erase_if(impl.state.connections,
                [&](const ConnectionRow& row) { return !seen.insert({row.source, row.target}).second; });
  impl.Modified(group, GRAPH_MODIFICATION::ADDED);
  if (!crossings.empty()) impl.Modified(group, GRAPH_MODIFICATION::CONNECTIONS);
  return GraphNode(*this, group);
}

Result<GraphTransaction> GraphModelRef::BeginTransaction() const {
  if (!_impl) return GraphError("NullptrError: the graph is empty. ");
  if (transactionsRefused) return GraphError("The graph cannot begin a transaction now. ");
  // Copies the complete state, so the cost of a transaction grows with the graph and not with the
  // edits made in it.
  _impl->snapshots.push_back(_impl->state);
  _impl->snapshotStamps.push_back(_impl->stamp);
  // The level is the depth after the push: 1 for an outermost transaction, 2 for one begun inside
  // it. Commit and Rollback use it to tell whether inner ones are still open.
  return GraphTransaction(*this, static_cast<Int>(_impl->snapshots.size()));
}

Int GraphModelRef::GetModificationStamp() const { return _impl ? _impl->stamp : 0; }

Result<bool> GraphModelRef::GetModificationsSince(
    Int stamp, const std::function<bool(const GraphNode&, GRAPH_MODIFICATION)>& receiver) const {
  if (!_impl) return GraphError(kGraphNodeWithoutGraph);
  bool reported = false;
  // A copy: the receiver may edit the graph.
  const std::vector<GraphModelImpl::Modification> modifications = _impl->modifications;
  for (const GraphModelImpl::Modification& modification : modifications) {
    // Changes after the stamp, without the one that has it: asking with 5 starts at 6. A caller
    // that passes its last GetModificationStamp value gets just what is new.
    if (modification.stamp <= stamp) continue;
    reported = true;
    // Without a receiver the call only tells whether anything changed. A removed element is
    // reported as well; its node is then not valid, and only the kind says what happened.
    if (receiver && !receiver(GraphNode(*this, modification.key), modification.kind)) break;
  }
  return reported;
}

// Tells the manager's observers that the graph's changes were committed, on this thread.
static void NotifyCommitted(GraphModelImpl& impl) {
  if (!impl.manager) return;
  // This and the manager pointer below keep both objects alive for the round: an observer may drop
  // the last other reference to the graph or destroy its manager.
  const std::shared_ptr<GraphModelImpl> keep = impl.shared_from_this();
  const std::shared_ptr<NodeSystemManagerImpl> manager = impl.manager;
  std::shared_ptr<ObservableImpl> committed;
  {
    // Released before the observers run, since one of them may ask the manager for an observable
    // and lock this mutex.
    std::lock_guard lock(manager->mutex);
    committed = manager->committed;
  }
  if (committed) committed->Notify();
}

// Reports each element a state put back changes, as the edits that made the difference did: a
// value or attribute changed, an element added or removed, the ends of a connection made or
// taken. Readers of the graph's modifications (a render that follows the graph) otherwise
// heard of the root alone and kept the node's undone value.
static void ReportPutBack(GraphModelImpl& impl, const GraphState& before) {
  // The new state must already be in place: the function reads it as the result and takes the
  // replaced one as an argument.
  const GraphState& after = impl.state;
  for (const auto& [key, element] : after.elements) {
    const auto old = before.elements.find(key);
    if (old == before.elements.end()) {
      impl.Modified(key, GRAPH_MODIFICATION::ADDED);
      continue;
    }
    if (old->second.attributes == element.attributes && old->second.children == element.children) continue;
    // An element without a value compares as an empty Data, so a value set or removed counts as a
    // change of value and not just of an attribute.
    const auto value = [](const Element& e) {
      const auto found = e.attributes.find(DESCRIPTION_DATA_BASE_DEFAULTVALUE);
      return found != e.attributes.end() ? found->second : Data();
    };
    // Separates a changed port value from other changes, because readers choose by the flags: a
    // port whose value differs gets DATA_ATTRIBUTE_MASK, as SetValue would have logged it.
    const bool valueChanged = IsPortKind(element.kind) && !(value(old->second) == value(element));
    impl.Modified(key, GRAPH_MODIFICATION::CHANGED, valueChanged ? GraphModelInterface::DATA_ATTRIBUTE_MASK : GraphModelInterface::NONE);
  }
  for (const auto& [key, element] : before.elements)
    if (!after.elements.count(key)) impl.Modified(key, GRAPH_MODIFICATION::REMOVED);
  // The wires belong to the comparison. A connection whose wires alone differ counts as made in
  // one call below and as taken in the other, so its ends are reported both times.
  const auto same = [](const ConnectionRow& a, const ConnectionRow& b) {
    return a.source == b.source && a.target == b.target && a.wires == b.wires;
  };
  const auto reportMissing = [&](const std::vector<ConnectionRow>& rows, const std::vector<ConnectionRow>& others) {
    for (const ConnectionRow& row : rows) {
      if (std::any_of(others.begin(), others.end(), [&](const ConnectionRow& other) { return same(row, other); })) continue;
      // An end that the new state lacks is skipped here, as its removal has been reported above.
      if (after.elements.count(row.source)) impl.Modified(row.source, GRAPH_MODIFICATION::CONNECTIONS, GraphModelInterface::OUTPUT_CONNECTION);
      if (after.elements.count(row.target)) impl.Modified(row.target, GRAPH_MODIFICATION::CONNECTIONS, GraphModelInterface::INPUT_CONNECTION);
    }
  };
  // Called in both directions: first the connections that only the new state has, then those that
  // only the old one had.
  reportMissing(after.connections, before.connections);
  reportMissing(before.connections, after.connections);
}

// ---- transactions

GraphTransaction::GraphTransaction(GraphTransaction&& other) noexcept : _graph(std::move(other._graph)), _level(other._level) {
  // Leaves the source without a graph, which turns the Rollback in its destructor into nothing.
  // Otherwise the moved-from object would undo the transaction it handed over.
  other._graph = GraphModelRef();
}

GraphTransaction& GraphTransaction::operator=(GraphTransaction&& other) noexcept {
  if (this != &other) {
    // The transaction held so far is undone before the other one is taken over, just as if it had
    // been destroyed.
    Rollback();
    _graph = std::move(other._graph);
    _level = other._level;
    other._graph = GraphModelRef();
  }
  return *this;
}

// A transaction that is not committed is undone, so a function can leave early with an error and
// the graph returns to where the transaction began.
GraphTransaction::~GraphTransaction() { Rollback(); }

Result<void> GraphTransaction::Commit() {
  // Commit and Rollback both clear the graph reference, so a second Commit fails here and a later
  // Rollback does nothing.
  if (!_graph.IsValid()) return GraphError("Illegal state: no open transaction. ");
  GraphModelImpl& impl = *_graph.GetImpl();
  // With this transaction at level 1 and two snapshots on the stack, an inner one is still open.
  // The whole is then undone instead of keeping a half-finished inner change.
  if (static_cast<Int>(impl.snapshots.size()) != _level) {
    Rollback();
    return GraphError("Illegal state: an inner transaction is still open. ");
  }
  if (commitsRefused) {
    Rollback();
    return GraphError("The graph refused the changes. ");
  }
  // Dropping the snapshot is what keeps the changes. A commit inside another transaction is final
  // only when the outer one commits as well, since the outer snapshot still holds the earlier
  // state.
  impl.snapshots.pop_back();
  const Int begun = impl.snapshotStamps.back();
  impl.snapshotStamps.pop_back();
  // Cleared before the owner is marked and the observers are told, so this object counts as
  // finished if one of them begins and commits a transaction itself.
  _graph = GraphModelRef();
  // Kept changes change the owner's data, as any edit of a node material does.
  if (impl.stamp != begun && impl.owner) impl.owner->SetDirty(DIRTYFLAGS_DATA);
  // An outermost commit tells the manager's observers, on this thread; they may commit again.
  if (impl.snapshots.empty()) NotifyCommitted(impl);
  return OK;
}

void GraphTransaction::Rollback() {
  if (!_graph.IsValid()) return;
  GraphModelImpl& impl = *_graph.GetImpl();
  // Inner transactions still open go with this one.
  while (static_cast<Int>(impl.snapshots.size()) >= _level && !impl.snapshots.empty()) {
    // Goes from the innermost snapshot outwards. With levels 1, 2 and 3 open, a rollback of level
    // 2 puts back snapshot 3, then 2, and leaves level 1 open with the state in which level 2
    // began.
    impl.state = impl.snapshots.back();
    impl.snapshots.pop_back();
    impl.snapshotStamps.pop_back();
  }
  // A rollback is itself a logged change of the root. The stamp moves on, so a reader that saw the
  // undone edits learns that the graph differs again.
  impl.Modified(1, GRAPH_MODIFICATION::CHANGED);
  _graph = GraphModelRef();
}

// ---- elements

bool GraphNode::IsValid() const { return _graph.IsValid() && _graph.GetImpl()->Find(_key) != nullptr; }

// Climbs to the root and turns the ids round. The root's own id is not part of a path, so the root
// has the empty path, and GetNode leads from the result back to this element.
NodePath GraphNode::GetPath() const {
  if (!IsValid()) return NodePath();
  std::vector<Id> parts;
  const GraphModelImpl& impl = *_graph.GetImpl();
  for (Int64 key = _key; key != 1;) {
    const Element* element = impl.Find(key);
    parts.push_back(element->id);
    key = element->parent;
  }
  std::reverse(parts.begin(), parts.end());
  return NodePath(std::move(parts));
}

NODE_KIND GraphNode::GetKind() const { return IsValid() ? _graph.GetImpl()->Find(_key)->kind : NODE_KIND::NONE; }

// There are three outcomes to tell apart: an error for a handle without a graph, an empty node
// when nothing matches or this element was removed, and the child. A successful Result is
// therefore no proof of a found child.
Result<GraphNode> GraphNode::FindChild(const Id& id, NODE_KIND mask) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  const Element* element = _graph.GetImpl()->Find(_key);
  if (!element) return GraphNode();
  for (Int64 child : element->children) {
    const Element* c = _graph.GetImpl()->Find(child);
    if (c->id == id && KindMatches(c->kind, mask)) return GraphNode(_graph, child);
  }
  return GraphNode();
}

// Appends to the vector without emptying it, so a caller can gather the children of several
// elements. Unlike FindChild, a removed element is an error here.
Result<void> GraphNode::GetChildren(std::vector<GraphNode>& children, NODE_KIND mask) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  const Element* element = _graph.GetImpl()->Find(_key);
  if (!element) return GraphError("Illegal state: the element was removed. ");
  for (Int64 child : element->children)
    if (KindMatches(_graph.GetImpl()->Find(child)->kind, mask)) children.emplace_back(_graph, child);
  return OK;
}

GraphNode GraphNode::GetParent() const {
  if (!IsValid() || _key == 1) return GraphNode();
  return GraphNode(_graph, _graph.GetImpl()->Find(_key)->parent);
}

Result<GraphNode> GraphNode::AddPort(const Id& id) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked.GetError();
  Element* element = impl.Find(_key);
  if (!element || element->kind == NODE_KIND::NODE) return GraphError("Illegal state: ports are added to ports and port lists. ");
  // A new port takes the direction of what it is added to, so an input list or input port can hold
  // input ports only.
  const NODE_KIND kind = element->kind == NODE_KIND::INPUTS || element->kind == NODE_KIND::INPORT ? NODE_KIND::INPORT
                                                                                                     : NODE_KIND::OUTPORT;
  NodeTemplatePort port;
  // Copied as a whole, so the new port gets the entry's type, default and nested ports. Without an
  // entry it has no fixed type.
  if (element->entry) port = *element->entry;
  // Without an id the ports are numbered from _0. A given id that is taken gets a suffix: in, then
  // in@1.
  const Id childId = id.IsEmpty() ? impl.FreeChildId(_key, Id(), "_", 0) : impl.FreeChildId(_key, id, "@", 1);
  const Int64 key = impl.AddPort(_key, childId, port, kind);
  impl.Modified(key, GRAPH_MODIFICATION::ADDED);
  return GraphNode(_graph, key);
}

Result<void> GraphNode::Remove() const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  Element* element = impl.Find(_key);
  if (!element || _key == 1) return GraphError("Illegal state: the element cannot be removed. ");
  // Serves RefuseGraphRemovalAfter. Set to 2, the calls see 2 and 1 and succeed, the third sees 0
  // and is refused, which leaves the counter at -1, and later removals succeed again.
  if (const int before = removalsBeforeRefusal.load(); before >= 0) {
    removalsBeforeRefusal.store(before - 1);
    if (before == 0) return GraphError("The element cannot be removed now. ");
  }
  // Must come before RemoveTree, which erases the element that names the parent and does not
  // update the parent's children itself.
  auto& siblings = impl.Find(element->parent)->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), _key), siblings.end());
  impl.RemoveTree(_key);
  // One entry for the top of the removed tree. The elements below it and the far ends of its
  // connections get none, so readers have to take them as gone with it.
  impl.Modified(_key, GRAPH_MODIFICATION::REMOVED);
  return OK;
}

Result<Data> GraphNode::GetValue(const Id& attribute) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  const Element* element = _graph.GetImpl()->Find(_key);
  if (!element) return GraphError("Illegal state: the element was removed. ");
  const auto own = element->attributes.find(DESCRIPTION_DATA_BASE_DEFAULTVALUE);
  const bool isPort = element->kind == NODE_KIND::INPORT || element->kind == NODE_KIND::OUTPORT;
  // VALUE is the port's own value and EFFECTIVE_VALUE falls back to the template. With a template
  // default of 1.0 and nothing set, the first is empty and the second 1.0. Connections play no
  // part in either.
  if (isPort && attribute == graph_attributes::VALUE) return own != element->attributes.end() ? own->second : Data();
  if (isPort && attribute == graph_attributes::EFFECTIVE_VALUE)
    return own != element->attributes.end() ? own->second : element->templateDefault;
  if (isPort && attribute == graph_attributes::FIXED_TYPE)
    return element->fixedType.IsValid() ? Data(element->fixedType.GetId()) : Data();
  // A node without a name shows its id. Other elements take the ordinary look-up below.
  if (element->kind == NODE_KIND::NODE && attribute == graph_attributes::EFFECTIVE_NAME) {
    const auto name = element->attributes.find(graph_attributes::NAME);
    return name != element->attributes.end() ? name->second : Data(element->id.ToString());
  }
  // An attribute that is not set gives an empty value and no error.
  const auto it = element->attributes.find(attribute);
  return it != element->attributes.end() ? it->second : Data();
}

Result<void> GraphNode::SetValue(const Id& attribute, const Data& value) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  Element* element = impl.Find(_key);
  if (!element) return GraphError("Illegal state: the element was removed. ");
  const bool isPort = element->kind == NODE_KIND::INPORT || element->kind == NODE_KIND::OUTPORT;
  // Has to precede the test for read-only attributes, which also names FIXED_TYPE: the type can be
  // set on ports and is refused on all other elements.
  if (attribute == graph_attributes::FIXED_TYPE && isPort) {
    // A port's type, given by the Id of a registered data type.
    const Id* typeId = value.GetTypedPtr<Id>();
    if (!typeId) return DataTypeError(value.GetType(), GetDataType<Id>());
    // Accepts only types that are built in or registered at this moment, so a misspelt id cannot
    // become a port's type.
    Result<DataType> type = FindDataType(*typeId);
    if (!type) return type.GetError();
    element->fixedType = type.GetValue();
    impl.Modified(_key, GRAPH_MODIFICATION::CHANGED);
    return OK;
  }
  if (attribute == graph_attributes::VALUE || attribute == graph_attributes::EFFECTIVE_VALUE ||
      attribute == graph_attributes::FIXED_TYPE || attribute == graph_attributes::EFFECTIVE_NAME)
    return Error(String("The attribute is read-only: ") + attribute.ToString());
  // The type is checked for a port's own value alone, and only when the port has a fixed type and
  // the value is populated. An empty value passes so that it can remove the attribute below.
  if (attribute == DESCRIPTION_DATA_BASE_DEFAULTVALUE && element->fixedType.IsValid() && value.IsPopulated() &&
      !PortHolds(element->fixedType, value))
    return DataTypeError(value.GetType(), element->fixedType);
  // An empty value removes the attribute (a port then falls back to its template's default).
  if (value.IsEmpty()) element->attributes.erase(attribute);
  else element->attributes[attribute] = value;
  impl.Modified(_key, GRAPH_MODIFICATION::CHANGED,
                isPort && attribute == DESCRIPTION_DATA_BASE_DEFAULTVALUE ? GraphModelInterface::DATA_ATTRIBUTE_MASK
                                                                       : GraphModelInterface::NONE);
  // A new value of a template parameter instantiates its node again.
  if (attribute == DESCRIPTION_DATA_BASE_DEFAULTVALUE && element->kind == NODE_KIND::INPORT) {
    // The flag is read after the new value is stored, because InstantiateFromTemplate collects the
    // arguments from the ports themselves.
    const auto flag = element->attributes.find(graph_attributes::TEMPLATE_PARAMETER);
    if (const bool* marked = flag != element->attributes.end() ? flag->second.GetTypedPtr<bool>() : nullptr; marked && *marked)
      return InstantiateFromTemplate(_graph, impl.OwnerNode(_key));
  }
  return OK;
}

// Logs the change SetValue would log for this attribute without altering anything, so readers of
// the modifications take the value up again.
Result<void> GraphNode::TouchValue(const Id& attribute) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  const Element* element = impl.Find(_key);
  if (!element) return GraphError("Illegal state: the element was removed. ");
  impl.Modified(_key, GRAPH_MODIFICATION::CHANGED,
                IsPortKind(element->kind) && attribute == DESCRIPTION_DATA_BASE_DEFAULTVALUE
                    ? GraphModelInterface::DATA_ATTRIBUTE_MASK
                    : GraphModelInterface::NONE);
  return OK;
}

// ---- port lists and connections

GraphNode GraphNode::GetPortList(PORT_DIR direction) const {
  // Errors of the search become an empty node. The root has no port lists and gives an empty node
  // too.
  const Result<GraphNode> list = FindChild(direction == PORT_DIR::INPUT ? INPUT_LIST : OUTPUT_LIST,
                                           direction == PORT_DIR::INPUT ? NODE_KIND::INPUTS : NODE_KIND::OUTPUTS);
  return list ? list.GetValue() : GraphNode();
}

// Starts with the element itself: a node asked for its NODE ancestor returns itself, and a port
// returns the node that owns it. If nothing up to and including the root matches, the result is an
// empty node.
Result<GraphNode> GraphNode::GetAncestor(NODE_KIND mask) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  const GraphModelImpl& impl = *_graph.GetImpl();
  for (Int64 key = _key; key != 0;) {
    const Element* element = impl.Find(key);
    if (!element) return GraphError("Illegal state: the element was removed. ");
    if (KindMatches(element->kind, mask)) return GraphNode(_graph, key);
    key = key == 1 ? 0 : element->parent;
  }
  return GraphNode();
}

// A connection from the port source to the port target; a stored graph's may close a loop.
Result<void> ConnectPorts(const GraphNode& sourcePort, const GraphNode& targetPort, Wires wires, bool refuseLoops) {
  if (!sourcePort.GetGraph().IsValid() || !targetPort.GetGraph().IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *sourcePort.GetGraph().GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  const Int64 from = GraphModelImpl::KeyOf(sourcePort), to = GraphModelImpl::KeyOf(targetPort);
  const Element* source = impl.Find(from);
  // A target in another graph is treated as missing, because its key would name an unrelated
  // element here.
  const Element* sink = targetPort.GetGraph() == sourcePort.GetGraph() ? impl.Find(to) : nullptr;
  // Equal levels mean that both ends lie in the same group or at the root. A node inside a group
  // can therefore reach a node outside only by way of the group's ports.
  if (!source || !sink || !IsPortKind(source->kind) || !IsPortKind(sink->kind) || from == to ||
      impl.ConnectionLevel(from, true) != impl.ConnectionLevel(to, false))
    return GraphError("Illegal state: the ports cannot be connected. ");
  // Connecting the same two ports again succeeds without a log entry and leaves the wires of the
  // existing row unchanged. Other connections of the target stay, so a port can have several.
  for (const ConnectionRow& row : impl.state.connections)
    if (row.source == from && row.target == to) return OK;
  // As the host's graph: no connection may feed a port what flows out of it.
  if (refuseLoops && impl.FlowReaches(to, from)) return GraphError(kConnectionClosesLoop);
  impl.state.connections.push_back(ConnectionRow{from, to, wires});
  // Both ends are logged, so a reader that watches only one of the two nodes hears of the
  // connection.
  impl.Modified(from, GRAPH_MODIFICATION::CONNECTIONS, GraphModelInterface::OUTPUT_CONNECTION);
  impl.Modified(to, GRAPH_MODIFICATION::CONNECTIONS, GraphModelInterface::INPUT_CONNECTION);
  return OK;
}

Result<void> GraphNode::Connect(const GraphNode& target, Wires wires, bool reverse) const {
  // With reverse set the roles are swapped and the call is made on the other port, so checks and
  // log entries are the same in both cases.
  if (reverse) return target.Connect(*this, wires, false);
  return ConnectPorts(*this, target, wires, true);
}

Result<void> GraphNode::RemoveConnections(PORT_DIR direction, Wires wires) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  const Element* element = impl.Find(_key);
  if (!element || !IsPortKind(element->kind)) return GraphError("Illegal state: connections belong to ports. ");
  const Int64 key = _key;
  std::vector<Int64> farEnds;
  const auto removed = std::erase_if(impl.state.connections, [&](const ConnectionRow& row) {
    // One shared wire is enough to remove the whole row: wires 3 with the mask 1 go entirely and
    // are not cut down to 2.
    const bool match = (direction == PORT_DIR::INPUT ? row.target : row.source) == key && (row.wires & wires) != 0;
    if (match) farEnds.push_back(direction == PORT_DIR::INPUT ? row.source : row.target);
    return match;
  });
  const UInt32 here = direction == PORT_DIR::INPUT ? GraphModelInterface::INPUT_CONNECTION : GraphModelInterface::OUTPUT_CONNECTION;
  const UInt32 there = direction == PORT_DIR::INPUT ? GraphModelInterface::OUTPUT_CONNECTION : GraphModelInterface::INPUT_CONNECTION;
  // This port gets one entry however many rows went, and none when nothing matched. Each far end
  // gets an entry for its own lost row.
  if (removed) impl.Modified(_key, GRAPH_MODIFICATION::CONNECTIONS, here);
  for (Int64 far : farEnds) impl.Modified(far, GRAPH_MODIFICATION::CONNECTIONS, there);
  return OK;
}

Result<void> GraphNode::GetConnections(PORT_DIR direction, std::vector<GraphConnection>& connections, Wires mask) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  const GraphModelImpl& impl = *_graph.GetImpl();
  const Element* element = impl.Find(_key);
  if (!element || !IsPortKind(element->kind)) return GraphError("Illegal state: connections belong to ports. ");
  for (const ConnectionRow& row : impl.state.connections) {
    if ((direction == PORT_DIR::INPUT ? row.target : row.source) != _key || (row.wires & mask) == 0) continue;
    // Gives the far port and only those wires that the caller's mask lets through. The results are
    // appended to what the vector already holds.
    connections.push_back(GraphConnection{GraphNode(_graph, direction == PORT_DIR::INPUT ? row.source : row.target),
                                          row.wires & mask});
  }
  return OK;
}

Result<void> GraphModelHelper::GetSelectedNodes(const GraphModelRef& graph, NODE_KIND mask,
                                                const std::function<bool(const GraphNode&)>& receiver) {
  if (!graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  // Goes through a copy, as the receiver may select or deselect nodes while it is called. Keys of
  // elements removed since they were selected are skipped below.
  for (Int64 key : std::vector<Int64>(graph.GetImpl()->selection)) {
    const GraphNode element(graph, key);
    if (!element.IsValid() || !KindMatches(element.GetKind(), mask)) continue;
    if (!receiver(element)) break;
  }
  return OK;
}

Result<void> GraphModelHelper::SelectNode(const GraphNode& node) {
  if (node.IsEmpty()) return GraphError(kGraphNodeWithoutGraph);
  if (!node.IsValid()) return GraphError("Illegal state: the element was removed from its graph. ");
  std::vector<Int64>& selection = node.GetGraph().GetImpl()->selection;
  const Int64 key = GraphModelImpl::KeyOf(node);
  // A node selected again moves to the end, since the order tells which came last: selecting 3 in
  // 3, 5, 7 gives 5, 7, 3. No transaction is needed, because the selection is not part of the
  // state.
  selection.erase(std::remove(selection.begin(), selection.end(), key), selection.end());
  selection.push_back(key);
  return OK;
}

Result<void> GraphModelHelper::DeselectAll(const GraphModelRef& graph, NODE_KIND mask) {
  if (!graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  std::vector<Int64>& selection = graph.GetImpl()->selection;
  selection.erase(std::remove_if(selection.begin(), selection.end(),
                                 [&](Int64 key) {
                                   const GraphNode element(graph, key);
                                   // Keys of removed elements go as well, whatever the mask, so
                                   // they do not pile up in the list.
                                   return !element.IsValid() || KindMatches(element.GetKind(), mask);
                                 }),
                  selection.end());
  return OK;
}

// Keeps the two kinds of unusable handle apart: null has no element to name, while a removed one
// has lost its element. The root gives "<>", as its path is empty.
String NodeToString(const GraphNode& node) {
  if (node.IsEmpty()) return String("null");
  if (!node.IsValid()) return String("<removed>");
  return String("<") + node.GetPath().ToString() + String(">");
}

// ---- owners and links

BaseList2D* GetGraphOwner(const GraphModelRef& graph) { return graph.IsValid() ? graph.GetImpl()->owner : nullptr; }

Id GetGraphNodeSpace(const GraphModelRef& graph) { return graph.IsValid() ? graph.GetImpl()->space : Id(); }

// A null element is allowed and gives a link that leads nowhere, which ResolveLinkValue turns back
// into null. The node space is taken but not used.
Result<Data> MakeLinkValue(const BaseList2D* owner, const Id&, BaseList2D* element) {
  if (!owner) return GraphError("NullptrError: a link value needs the graph's owner. ");
  return Data(ElementLink{element ? element->GetAnchor() : nullptr});
}

Result<BaseList2D*> ResolveLinkValue(const BaseList2D* owner, const Id&, const Data& value) {
  if (!owner) return GraphError("NullptrError: a link value needs the graph's owner. ");
  const ElementLink* link = value.GetTypedPtr<ElementLink>();
  if (!link) return DataTypeError(value.GetType(), GetDataType<ElementLink>());
  BaseList2D* element = link->anchor ? *link->anchor : nullptr;
  // An element in a document other than the owner's counts as not found: the result is null and
  // not an error, the same as for a link without a target.
  if (element && element->GetDocument() != owner->GetDocument()) return static_cast<BaseList2D*>(nullptr);
  return element;
}

// Lets materials create and release their graphs.
std::shared_ptr<GraphModelImpl> MakeGraphModel(BaseList2D* owner, const Id& space) {
  return std::make_shared<GraphModelImpl>(owner, space);
}
// For graphs that others may still hold after their material is gone or has dropped them. From
// then on GetGraphOwner gives null and a commit marks nothing dirty.
void ReleaseGraphOwner(const std::shared_ptr<GraphModelImpl>& graph) { graph->owner = nullptr; }

// ---- node system managers

namespace {
bool modificationListingRefused = false;
std::mutex undoModesMutex;
// One entry for each transaction begun through the function with settings, in order, until
// TakeTransactionUndoModes fetches them.
std::vector<Int64> undoModes;
}  // namespace

Result<void> Observable::AddObserver(const ObserverFunctionRef& observer) const {
  if (!_impl) return GraphError("NullptrError: the observable is empty. ");
  if (!observer) return GraphError("NullptrError: no observer function. ");
  std::lock_guard lock(_impl->mutex);
  // The list is not checked for doubles, so an observer added twice is called twice.
  _impl->observers.push_back(observer);
  return OK;
}

Result<void> Observable::RemoveObserver(const ObserverFunctionRef& observer) const {
  if (!_impl) return GraphError("NullptrError: the observable is empty. ");
  std::lock_guard lock(_impl->mutex);
  // Erases every equal entry, so one call undoes several additions of the same observer. One that
  // was not added is no error.
  std::erase(_impl->observers, observer);
  return OK;
}

Int Observable::GetObserverCount() const {
  if (!_impl) return 0;
  std::lock_guard lock(_impl->mutex);
  return static_cast<Int>(_impl->observers.size());
}

// Gives an empty reference once the graph is gone, since the manager may outlive it.
GraphModelRef NodeSystemManagerRef::GetMainView() const {
  return _impl ? GraphModelRef(_impl->mainView.lock()) : GraphModelRef();
}

namespace {
// The pointer to member picks one of the manager's two observables, so both go through the same
// lock and the same creation on demand. Without create, one that does not exist yet comes back as
// an empty Observable, whose AddObserver then gives an error.
Result<Observable> ManagerObservable(NodeSystemManagerImpl* manager, std::shared_ptr<ObservableImpl> NodeSystemManagerImpl::*which,
                                     bool create) {
  if (!manager) return GraphError("NullptrError: the node system manager is empty. ");
  std::lock_guard lock(manager->mutex);
  if (!(manager->*which) && create) manager->*which = std::make_shared<ObservableImpl>();
  return Observable(manager->*which);
}
}  // namespace

Result<Observable> NodeSystemManagerRef::ObservableTransactionCommitted(bool create) const {
  return ManagerObservable(_impl.get(), &NodeSystemManagerImpl::committed, create);
}

Result<Observable> NodeSystemManagerRef::ObserverDestroyed(bool create) const {
  return ManagerObservable(_impl.get(), &NodeSystemManagerImpl::destroyed, create);
}

Result<NodeSystemManagerRef> GetManager(const GraphModelRef& graph) {
  if (!graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *graph.GetImpl();
  // Made at the first request and kept by the graph, so later callers share it and their observers
  // sit in the same lists.
  if (!impl.manager) impl.manager = std::make_shared<NodeSystemManagerImpl>(graph.GetImpl());
  return NodeSystemManagerRef(impl.manager);
}

Result<bool> GetModificationsSince(const GraphModelRef& view, Int stamp, const ModificationReceiver& receiver, bool) {
  if (!view.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  if (modificationListingRefused) return GraphError("The graph cannot list its modifications now. ");
  bool reported = false;
  // A copy: the receiver may edit the graph.
  const std::vector<GraphModelImpl::Modification> modifications = view.GetImpl()->modifications;
  for (const GraphModelImpl::Modification& modification : modifications) {
    if (modification.stamp <= stamp) continue;
    reported = true;
    // Without a receiver the loop runs on and the result only says whether there was a change. The
    // receiver's error ends the call and is passed on; its false ends the listing, but the result
    // is still true.
    if (!receiver) continue;
    Result<bool> goOn = receiver(GraphNode(view, modification.key), static_cast<GraphModelInterface::MODIFIED>(modification.flags));
    if (!goOn) return goOn.GetError();
    if (!goOn.GetValue()) break;
  }
  return reported;
}

Result<GraphTransaction> BeginTransaction(const GraphModelRef& graph, const DataDictionary& settings) {
  Result<GraphTransaction> begun = graph.BeginTransaction();
  if (!begun) return begun;
  const Data* mode = settings.Find(NODES_UNDOMODE);
  const Int64* value = mode ? mode->GetTypedPtr<Int64>() : nullptr;
  std::lock_guard lock(undoModesMutex);
  // Written after the transaction has begun, so a refused one leaves no entry. A missing mode and
  // one that is not an Int64 are both recorded as -1.
  undoModes.push_back(value ? *value : -1);
  return begun;
}

Result<GraphModelRef> CloneGraph(const GraphModelRef& source) {
  if (!source.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  auto copy = std::make_shared<GraphModelImpl>(source.GetImpl()->owner, source.GetImpl()->space);
  // Elements keep their keys in the copy, so the same key names the same element in both until
  // they are edited. Open transactions, the log, the selection and the manager stay behind. The
  // owner is shared, so a commit on the copy marks it dirty too.
  copy->state = source.GetImpl()->state;
  return GraphModelRef(std::move(copy));
}

Result<void> SetOriginal(const GraphModelRef& copy, const GraphModelRef& source) {
  if (!copy.IsValid() || !source.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  copy.GetImpl()->original = source.GetImpl();
  return OK;
}

GraphModelRef GetOriginal(const GraphModelRef& copy) {
  return copy.IsValid() ? GraphModelRef(copy.GetImpl()->original.lock()) : GraphModelRef();
}

}  // namespace maxon

// ---- node spaces of materials

struct BaseMaterial::NodeSpaces {
  std::map<maxon::Id, maxon::GraphModelRef> graphs;
};



BaseMaterial::BaseMaterial(Int32 type) : BaseList2D(type, Mbase) {}

BaseMaterial::~BaseMaterial() {
  // Runs in this destructor's body because the members, the node spaces among them, still exist at
  // this point.
  ReleaseNodeData();  // while the material is whole
  if (_nodeSpaces)
    for (auto& [space, graph] : _nodeSpaces->graphs) maxon::ReleaseGraphOwner(graph.GetImpl());
}

void ElementFactory::CopyNodeSpaces(const BaseMaterial& source, BaseMaterial& copy) {
  if (!source._nodeSpaces) return;
  if (!copy._nodeSpaces) copy._nodeSpaces = std::make_unique<BaseMaterial::NodeSpaces>();
  for (const auto& [space, graph] : source._nodeSpaces->graphs) {
    // The copy gets graphs of its own, owned by it, with the same state and keys. Links inside
    // still lead to the elements the source's links lead to; TranslateLinks redirects them.
    auto clone = maxon::MakeGraphModel(&copy, space);
    clone->state = graph.GetImpl()->state;
    copy._nodeSpaces->graphs[space] = maxon::GraphModelRef(std::move(clone));
  }
}

void ElementFactory::RestoreNodeSpaces(const BaseMaterial& source, BaseMaterial& material) {
  // Each graph keeps its identity (plug-ins hold references to it): its state is set in place
  // and reported as a change of its root, as a commit of the graph's own undo would.
  std::map<maxon::Id, maxon::GraphModelRef> kept;
  // All present graphs move to kept and return one by one. What remains there at the end are
  // graphs the source does not have, and they are given up.
  if (material._nodeSpaces) kept.swap(material._nodeSpaces->graphs);
  if (!material._nodeSpaces) material._nodeSpaces = std::make_unique<BaseMaterial::NodeSpaces>();
  if (source._nodeSpaces)
    for (const auto& [space, graph] : source._nodeSpaces->graphs) {
      const auto found = kept.find(space);
      maxon::GraphModelRef restored = found != kept.end() ? found->second : maxon::GraphModelRef(maxon::MakeGraphModel(&material, space));
      if (found != kept.end()) kept.erase(found);
      maxon::GraphModelImpl& impl = *restored.GetImpl();
      // The replaced state is needed for the comparison. The new one has to be in place before
      // ReportPutBack runs, as that and Modified read the graph's current state.
      const maxon::GraphState before = std::move(impl.state);
      impl.state = graph.GetImpl()->state;
      maxon::ReportPutBack(impl, before);
      impl.Modified(1, maxon::GRAPH_MODIFICATION::CHANGED);
      // The graph is back in the material before the observers are told, so one that asks the
      // material for its graph finds it.
      material._nodeSpaces->graphs[space] = restored;
      maxon::NotifyCommitted(impl);
    }
  // A graph made after the values were taken goes, as it came, with the step.
  for (auto& [space, graph] : kept) maxon::ReleaseGraphOwner(graph.GetImpl());
}

void BaseMaterial::TranslateLinks(AliasTrans* trans) {
  BaseList2D::TranslateLinks(trans);
  if (!trans || !_nodeSpaces) return;
  for (auto& [space, graph] : _nodeSpaces->graphs)
    for (auto& [key, element] : graph.GetImpl()->state.elements)
      for (auto& [attribute, value] : element.attributes) {
        const auto* link = value.GetTypedPtr<maxon::ElementLink>();
        // Null when the linked element was not copied along; such a link keeps its old target. The
        // value is changed in place without a transaction or a log entry.
        BaseList2D* copy = link && link->anchor ? trans->Find(*link->anchor) : nullptr;
        if (copy) value = maxon::Data(maxon::ElementLink{copy->GetAnchor()});
      }
}

maxon::Result<void> BaseMaterial::AddNodeSpace(const maxon::Id& space) {
  if (maxon::nodeSpacesRefused) return maxon::Error(maxon::String("The node space could not be added: ") + space.ToString());
  if (!_nodeSpaces) _nodeSpaces = std::make_unique<NodeSpaces>();
  if (!_nodeSpaces->graphs.count(space)) {
    const maxon::GraphModelRef graph(maxon::MakeGraphModel(this, space));
    // The graph is entered before it is filled, so the function of the node space can already
    // reach it through the material.
    _nodeSpaces->graphs[space] = graph;
    // The registered node space fills the new graph (its end node), as one change.
    if (const auto nodeSpace = maxon::MaterialNodeSpaces::Find(space); nodeSpace && nodeSpace->createMaterialGraph) {
      // The inner function limits the life of the transaction: on an error its destructor has
      // rolled the graph back before the code below drops the graph.
      maxon::Result<void> filled = [&]() -> maxon::Result<void> {
        maxon::Result<maxon::GraphTransaction> begun = graph.BeginTransaction();
        if (!begun) return begun.GetError();
        maxon::GraphTransaction start = std::move(begun).GetValue();
        if (maxon::Result<void> made = nodeSpace->createMaterialGraph(graph); !made) return made;
        return start.Commit();
      }();
      if (!filled) {  // no half-made graph stays behind
        maxon::ReleaseGraphOwner(graph.GetImpl());
        _nodeSpaces->graphs.erase(space);
        return filled.GetError();
      }
    }
  }
  // Reached for a node space that is already there too: its graph stays untouched, and the call
  // still makes the material node based.
  SetNodeBased(true);
  return maxon::OK;
}

Bool BaseMaterial::HasNodeSpace(const maxon::Id& space) const { return _nodeSpaces && _nodeSpaces->graphs.count(space); }

maxon::Result<maxon::GraphModelRef> BaseMaterial::GetGraph(const maxon::Id& space) const {
  if (maxon::graphRequestsRefused) return maxon::Error(maxon::String("The graph of the material cannot be read now. "));
  if (!HasNodeSpace(space)) return maxon::Error(maxon::String("The material has no graph of the node space ") + space.ToString());
  return _nodeSpaces->graphs.at(space);
}

// The path lies in a dictionary attribute of the root. A missing attribute, a missing entry and an
// entry of another type all give the empty path; an error means that the graph could not be read.
maxon::Result<maxon::NodePath> BaseMaterial::GetSoloNodePath(const maxon::Id& space) const {
  maxon::Result<maxon::GraphModelRef> graph = GetGraph(space);
  if (!graph) return graph.GetError();
  maxon::Result<maxon::Data> context = graph.GetValue().GetRoot().GetValue(maxon::graph_attributes::NODESPACE_CONTEXT);
  if (!context) return context.GetError();
  const auto* dictionary = context.GetValue().GetTypedPtr<maxon::DataDictionary>();
  const maxon::Data* solo = dictionary ? dictionary->Find(maxon::graph_attributes::SOLO_NODE_PATH) : nullptr;
  const auto* path = solo ? solo->GetTypedPtr<maxon::NodePath>() : nullptr;
  return path ? *path : maxon::NodePath();
}

maxon::Result<BaseList2D*> GetBaseListForNode(BaseMaterial* material, const maxon::Id& space,
                                              const maxon::NodePath& path) {
  if (!material) return maxon::Error(maxon::String("No material"));
  maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(space);
  if (!graph) return graph.GetError();
  const maxon::GraphNode node = graph.GetValue().GetNode(path);
  if (!node.IsValid() || node.GetKind() != maxon::NODE_KIND::NODE)
    return maxon::Error(maxon::String("No node at ") + path.ToString());
  // The first request for a path makes an empty slot, which is filled below; later requests find
  // the same element. The graph model owns it, so the caller gets a pointer it must not delete.
  std::unique_ptr<BaseList2D>& element = graph.GetValue().GetImpl()->nodeElements[path.ToString().GetUtf8()];
  if (!element) {
    element = std::make_unique<maxon::NodeElement>(String(node.GetId().ToString().GetUtf8().c_str()));
    host_nodegraphs::AttachNodeAttributes(*element, graph.GetValue().GetImpl(), path);
  }
  return element.get();
}

// ---- test controls

namespace host_testing {

void RegisterNodeTemplate(const maxon::Id& assetId, NodeTemplate node) {
  std::lock_guard lock(maxon::templatesMutex);
  maxon::templates[assetId] = std::move(node);
}

void ClearNodeTemplates() {
  std::lock_guard lock(maxon::templatesMutex);
  maxon::templates.clear();
}

void RemoveNodeTemplate(const maxon::Id& assetId) {
  std::lock_guard lock(maxon::templatesMutex);
  maxon::templates.erase(assetId);
}

void RefuseGraphCommits(bool refuse) { maxon::commitsRefused = refuse; }
void RefuseGraphRemovalAfter(int removals) { maxon::removalsBeforeRefusal.store(removals); }
void RefuseGraphRequests(bool refuse) { maxon::graphRequestsRefused = refuse; }
void RefuseGraphTransactions(bool refuse) { maxon::transactionsRefused = refuse; }

maxon::Result<maxon::GraphNode> AddGroupNode(const maxon::GraphNode& parent, const maxon::Id& id,
                                             const std::vector<maxon::Id>& inputs,
                                             const std::vector<maxon::Id>& outputs) {
  return host_node_graphs::AddGroupNode(parent, id, inputs, outputs);
}

maxon::Result<maxon::GraphNode> AddChildNode(const maxon::GraphNode& parent, const maxon::Id& childId,
                                             const maxon::Id& assetId) {
  return host_node_graphs::AddChildNode(parent, childId, assetId);
}

// Puts a connection in without the search for loops, as a stored graph may contain one. All other
// checks hold, so an open transaction is still needed.
maxon::Result<void> ConnectAsStored(const maxon::GraphNode& source, const maxon::GraphNode& target) {
  return maxon::ConnectPorts(source, target, maxon::WIRES_NORMAL, false);
}

// Changes the row directly, without a transaction and without a log entry. It returns false if the
// two ports are not connected or belong to different graphs.
bool SetWireFlagged(const maxon::GraphNode& source, const maxon::GraphNode& target, bool flagged) {
  if (!source.IsValid() || !(source.GetGraph() == target.GetGraph())) return false;
  bool found = false;
  for (maxon::ConnectionRow& row : source.GetGraph().GetImpl()->state.connections) {
    if (row.source != maxon::GraphModelImpl::KeyOf(source) || row.target != maxon::GraphModelImpl::KeyOf(target)) continue;
    row.wires = flagged ? (row.wires | (maxon::Wires(1) << 40)) : (row.wires & ~maxon::WIRES_FLAGGED_BYTE);
    found = true;
  }
  return found;
}
void RefuseNodeSpaces(bool refuse) { maxon::nodeSpacesRefused = refuse; }

void SelectNodes(const maxon::GraphModelRef& graph, const std::vector<maxon::GraphNode>& nodes) {
  host_node_graphs::SetSelectedNodes(graph, nodes);
}

void DestroyNodeSystemManager(const maxon::GraphModelRef& graph) {
  if (!graph.IsValid()) return;
  maxon::GraphModelImpl& impl = *graph.GetImpl();
  // The manager is moved out before it is released, so an observer that calls GetManager during
  // its end gets a new one and not the one being destroyed.
  std::shared_ptr<maxon::NodeSystemManagerImpl> manager = std::move(impl.manager);
  manager.reset();  // its destroyed observers run now unless someone still holds it
}

void RefuseModificationListing(bool refuse) { maxon::modificationListingRefused = refuse; }

// Returns the recorded modes and leaves the list empty, so each call covers the transactions begun
// since the last one.
std::vector<Int64> TakeTransactionUndoModes() {
  std::lock_guard lock(maxon::undoModesMutex);
  return std::exchange(maxon::undoModes, {});
}

}  // namespace host_testing

// ---- node graphs in element documents (node_graph_storage.h)

std::vector<maxon::GraphModelRef> ElementFactory::NodeGraphsOf(const BaseMaterial& material) {
  // The graphs come in the order of their node space ids, which makes the order of stored graphs
  // repeatable.
  std::vector<maxon::GraphModelRef> graphs;
  if (material._nodeSpaces)
    for (const auto& [space, graph] : material._nodeSpaces->graphs) graphs.push_back(graph);
  return graphs;
}

namespace host_node_graphs {

maxon::Result<maxon::GraphNode> AddGroupNode(const maxon::GraphNode& parent, const maxon::Id& id,
                                             const std::vector<maxon::Id>& inputs,
                                             const std::vector<maxon::Id>& outputs) {
  if (!parent.IsValid() || parent.GetKind() != maxon::NODE_KIND::NODE)
    return maxon::Error(maxon::String("Illegal state: groups are added under nodes. "));
  maxon::GraphModelImpl& impl = *parent.GetGraph().GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked.GetError();
  const Int64 key = impl.AddNodeElement(maxon::GraphModelImpl::KeyOf(parent), id);
  const Int64 lists[2] = {impl.state.elements[key].children[0], impl.state.elements[key].children[1]};
  for (int side = 0; side < 2; ++side) {
    std::vector<maxon::NodeTemplatePort> ports;
    // The ports have no type, default or entry, so they accept any value. The node gets no asset
    // id either, and so is not looked up in the templates when it is loaded.
    for (const maxon::Id& port : side == 0 ? inputs : outputs) ports.push_back(maxon::NodeTemplatePort{port, {}, {}, {}, nullptr});
    impl.AddPorts(lists[side], ports, side == 0 ? maxon::NODE_KIND::INPORT : maxon::NODE_KIND::OUTPORT);
  }
  impl.Modified(key, maxon::GRAPH_MODIFICATION::ADDED);
  return maxon::GraphNode(parent.GetGraph(), key);
}

maxon::Result<maxon::GraphNode> AddChildNode(const maxon::GraphNode& parent, const maxon::Id& childId,
                                             const maxon::Id& assetId) {
  if (!parent.IsValid()) return maxon::Error(maxon::String(maxon::kGraphNodeWithoutGraph));
  maxon::GraphModelImpl& impl = *parent.GetGraph().GetImpl();
  // AddNode checks that the parent is a node and that a transaction is open. What sets this apart
  // from GraphModelRef::AddChild is the parent, which can be a group as well as the root.
  maxon::Result<Int64> key = impl.AddNode(maxon::GraphModelImpl::KeyOf(parent), childId, assetId);
  if (!key) return key.GetError();
  const maxon::GraphNode made(parent.GetGraph(), key.GetValue());
  if (maxon::Result<void> done = maxon::InstantiateFromTemplate(parent.GetGraph(), key.GetValue()); !done) {
    (void)made.Remove();
    return done.GetError();
  }
  return made;
}

namespace {

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

bool IsStoredKind(Int32 kind) {
  using maxon::NODE_KIND;
  // The number is compared before it is cast anywhere, so later code that switches on the kind
  // meets known values only.
  for (NODE_KIND k : {NODE_KIND::NODE, NODE_KIND::INPUTS, NODE_KIND::OUTPUTS, NODE_KIND::INPORT, NODE_KIND::OUTPORT})
    if (kind == static_cast<Int32>(k)) return true;
  return false;
}

// The kinds an element's children may have: a node holds its two port lists first and then
// nodes, a list or a port holds ports of its direction.
bool FitsUnder(maxon::NODE_KIND parent, maxon::NODE_KIND child, size_t place, bool root) {
  using maxon::NODE_KIND;
  switch (parent) {
    case NODE_KIND::NODE:
      // The root has no port lists, so its first child may already be a node. For any other node
      // the places 0 and 1 are reserved.
      if (!root && place == 0) return child == NODE_KIND::INPUTS;
      if (!root && place == 1) return child == NODE_KIND::OUTPUTS;
      return child == NODE_KIND::NODE;
    case NODE_KIND::INPUTS:
    case NODE_KIND::INPORT: return child == NODE_KIND::INPORT;
    case NODE_KIND::OUTPUTS:
    case NODE_KIND::OUTPORT: return child == NODE_KIND::OUTPORT;
    default: return false;
  }
}

bool CheckTree(const StoredGraph& graph, std::string* error) {
  std::map<Int64, const StoredElement*> byKey;
  for (const StoredElement& element : graph.elements) {
    const std::string key = std::to_string(element.key);
    // A key at or above nextKey would be handed out again by AddElement, and the new element would
    // overwrite the stored one. Key 0 stands for no parent and cannot name an element.
    if (element.key <= 0 || element.key >= graph.nextKey) return Fail(error, "graph element key " + key + " out of range");
    if (!IsStoredKind(element.kind)) return Fail(error, "graph element " + key + " of unknown kind " + std::to_string(element.kind));
    if (!byKey.emplace(element.key, &element).second) return Fail(error, "graph element key " + key + " twice");
  }
  const auto root = byKey.find(1);
  if (root == byKey.end() || root->second->kind != static_cast<Int32>(maxon::NODE_KIND::NODE) || root->second->parent != 0)
    return Fail(error, "graph without its root node");
  // A walk from the root over the children. Each child must exist, name this element as its parent
  // and be met for the first time, which rules out loops and elements with two parents.
  std::set<Int64> reached{1};
  std::vector<Int64> open{1};
  while (!open.empty()) {
    const StoredElement& element = *byKey.at(open.back());
    open.pop_back();
    const auto kind = static_cast<maxon::NODE_KIND>(element.kind);
    // Both lists must be there, because loading and later edits read children[0] and children[1]
    // of a node without asking.
    if (kind == maxon::NODE_KIND::NODE && element.key != 1 && element.children.size() < 2)
      return Fail(error, "graph node " + std::to_string(element.key) + " without its port lists");
    for (size_t place = 0; place < element.children.size(); ++place) {
      const Int64 childKey = element.children[place];
      const auto child = byKey.find(childKey);
      if (child == byKey.end() || child->second->parent != element.key || !reached.insert(childKey).second)
        return Fail(error, "graph element " + std::to_string(childKey) + " is not a child of " + std::to_string(element.key));
      if (!FitsUnder(kind, static_cast<maxon::NODE_KIND>(child->second->kind), place, element.key == 1))
        return Fail(error, "graph element " + std::to_string(childKey) + " of a kind its parent cannot hold");
      open.push_back(childKey);
    }
  }
  // The keys are unique and each reached one was found in the map, so equal counts mean that all
  // were reached. With 5 elements and 4 reached, one hangs outside the tree.
  if (reached.size() != graph.elements.size()) return Fail(error, "graph elements outside the tree of the root");
  // Only the existence and the kind of the ends are tested. Levels and loops are not, so stored
  // connections come back as they were saved.
  for (const StoredConnection& connection : graph.connections)
    for (Int64 end : {connection.source, connection.target}) {
      const auto element = byKey.find(end);
      if (element == byKey.end() || !maxon::IsPortKind(static_cast<maxon::NODE_KIND>(element->second->kind)))
        return Fail(error, "graph connection to " + std::to_string(end) + ", which is not a port");
    }
  return true;
}

// The template of a node asset as nodes are made from it; none when this process lacks it.
std::optional<maxon::NodeTemplate> TemplateOf(const maxon::Id& assetId) {
  maxon::Result<maxon::NodeTemplate> found = maxon::FindNodeTemplate(assetId);
  if (!found) return std::nullopt;
  return std::move(found).GetValue();
}

// Gives the ports below list the entries of the template's ports of the same ids.
void LinkPorts(maxon::GraphState& state, Int64 list, const std::vector<maxon::NodeTemplatePort>& ports) {
  // Ports are matched by id and not by position, so a stored order that differs from the
  // template's does no harm. A port whose id the template does not list gets no entry.
  for (Int64 key : state.elements[list].children) {
    maxon::Element& port = state.elements[key];
    for (const maxon::NodeTemplatePort& stored : ports) {
      if (!(stored.id == port.id)) continue;
      port.entry = stored.entry;
      LinkPorts(state, key, stored.children);
      break;
    }
  }
}

}  // namespace

std::vector<StoredGraph> SaveNodeSpaces(const BaseMaterial& material) {
  std::vector<StoredGraph> stored;
  for (const maxon::GraphModelRef& graph : ElementFactory::NodeGraphsOf(material)) {
    const maxon::GraphModelImpl& impl = *graph.GetImpl();
    StoredGraph out;
    out.space = impl.space;
    // Stored so that the loaded graph goes on counting where this one stopped and does not reuse
    // the keys of elements removed before.
    out.nextKey = impl.state.nextKey;
    for (const auto& [key, element] : impl.state.elements) {
      StoredElement e;
      e.key = key;
      e.id = element.id;
      e.kind = static_cast<Int32>(element.kind);
      e.parent = element.parent;
      e.children = element.children;
      // Own port values are among the attributes, while the template default is stored apart. A
      // loaded port thus still knows whether its value was set or comes from the template.
      e.attributes.assign(element.attributes.begin(), element.attributes.end());
      e.fixedType = element.fixedType.GetId();
      e.templateDefault = element.templateDefault;
      out.elements.push_back(std::move(e));
    }
    for (const maxon::ConnectionRow& row : impl.state.connections) out.connections.push_back({row.source, row.target, row.wires});
    stored.push_back(std::move(out));
  }
  return stored;
}

bool LoadNodeSpace(BaseMaterial& material, const StoredGraph& graph, std::string* error) {
  if (!CheckTree(graph, error)) return false;
  // The whole state is built here first and put into the material at the end, so a failure up to
  // then leaves the material's graph as it was.
  maxon::GraphState state;
  state.nextKey = graph.nextKey;
  for (const StoredElement& e : graph.elements) {
    maxon::Element& element = state.elements[e.key];
    element.id = e.id;
    element.kind = static_cast<maxon::NODE_KIND>(e.kind);
    element.parent = e.parent;
    element.children = e.children;
    element.attributes.insert(e.attributes.begin(), e.attributes.end());
    element.fixedType = e.fixedType.IsEmpty() ? maxon::DataType() : maxon::DataType(e.fixedType);
    element.templateDefault = e.templateDefault;
  }
  for (const StoredConnection& c : graph.connections) state.connections.push_back(maxon::ConnectionRow{c.source, c.target, c.wires});
  // Nodes of templates this process knows get their ports' entries and their class again; the
  // others keep their stored ports.
  for (auto& [key, element] : state.elements) {
    // The root is made from no template and has no port lists to link.
    if (key == 1 || element.kind != maxon::NODE_KIND::NODE) continue;
    const auto asset = element.attributes.find(maxon::graph_attributes::ASSET_ID);
    const auto* assetId = asset != element.attributes.end() ? asset->second.GetTypedPtr<maxon::AssetIdWithVersion>() : nullptr;
    if (!assetId) continue;
    const std::optional<maxon::NodeTemplate> made = TemplateOf(assetId->id);
    if (!made) continue;
    element.nodeSystemClass = made->nodeSystemClass;
    // CheckTree has made sure that every node but the root has its two lists at these places.
    LinkPorts(state, element.children[0], made->inputs);
    LinkPorts(state, element.children[1], made->outputs);
  }
  // For a new node space this also runs the function that fills a fresh graph; its content is
  // replaced below. A graph that exists already is kept as an object, so references held elsewhere
  // see the loaded state.
  if (maxon::Result<void> added = material.AddNodeSpace(graph.space); !added)
    return Fail(error, "node space " + graph.space.ToString().GetUtf8() + ": " + added.GetError().GetMessage().GetUtf8());
  maxon::Result<maxon::GraphModelRef> target = material.GetGraph(graph.space);
  if (!target) return Fail(error, "node space " + graph.space.ToString().GetUtf8() + ": " + target.GetError().GetMessage().GetUtf8());
  maxon::GraphModelImpl& impl = *target.GetValue().GetImpl();
  impl.state = std::move(state);
  // The log and the selection name keys of the replaced state, and the same keys can stand for
  // other elements now.
  impl.modifications.clear();
  impl.selection.clear();
  return true;
}

void SetSelectedNodes(const maxon::GraphModelRef& graph, const std::vector<maxon::GraphNode>& nodes) {
  if (!graph.IsValid()) return;
  std::vector<Int64>& selection = graph.GetImpl()->selection;
  selection.clear();
  // Nodes of other graphs are passed over, since their keys would select unrelated elements here.
  for (const maxon::GraphNode& node : nodes)
    if (node.GetGraph() == graph) selection.push_back(maxon::GraphModelImpl::KeyOf(node));
}

}  // namespace host_node_graphs
