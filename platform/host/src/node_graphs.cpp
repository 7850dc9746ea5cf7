// Node graphs of node materials: typed values, node paths, graph models with nested
// transactions, node templates and the node spaces of materials.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "c4d_basematerial.h"
#include "host_testing_nodes.h"
#include "maxon/graph.h"

namespace maxon {

// ---- data types and values

namespace {

// The static exists once per T, not once per id, so T is what keeps the types apart: the id of the
// first call for a T stays, and each T must be used with a single id.
template <class T>
const DataType& TypeNamed(const char* id) {
  static const DataType type{Id(id)};
  return type;
}

}  // namespace

template <> const DataType& GetDataType<bool>() { return TypeNamed<bool>("bool"); }
template <> const DataType& GetDataType<Int32>() { return TypeNamed<Int32>("int32"); }
template <> const DataType& GetDataType<Int64>() { return TypeNamed<Int64>("int64"); }
template <> const DataType& GetDataType<Float64>() { return TypeNamed<Float64>("float64"); }
template <> const DataType& GetDataType<Color>() { return TypeNamed<Color>("net.maxon.parametrictype.col<3,float64>"); }
template <> const DataType& GetDataType<ColorA>() { return TypeNamed<ColorA>("net.maxon.parametrictype.col<4,float64>"); }
template <> const DataType& GetDataType<Vector>() { return TypeNamed<Vector>("net.maxon.parametrictype.vec<3,float64>"); }
template <> const DataType& GetDataType<Vector2d>() { return TypeNamed<Vector2d>("net.maxon.parametrictype.vec<2,float64>"); }
template <> const DataType& GetDataType<Matrix>() { return TypeNamed<Matrix>("net.maxon.parametrictype.mat<vec<3,float64>>"); }
template <> const DataType& GetDataType<String>() { return TypeNamed<String>("net.maxon.datatype.string"); }
template <> const DataType& GetDataType<Url>() { return TypeNamed<Url>("net.maxon.datatype.url"); }
template <> const DataType& GetDataType<TimeValue>() { return TypeNamed<TimeValue>("net.maxon.datatype.timevalue"); }
template <> const DataType& GetDataType<Id>() { return TypeNamed<Id>("net.maxon.datatype.id"); }
template <> const DataType& GetDataType<AssetIdWithVersion>() {
  return TypeNamed<AssetIdWithVersion>("net.maxon.parametrictype.tuple<net.maxon.datatype.id,net.maxon.datatype.id>");
}
template <> const DataType& GetDataType<ElementLink>() {
  return TypeNamed<ElementLink>("net.maxon.parametrictype.cowreference<net.maxon.interface.baselink>");
}

// The type follows from whichever alternative _value holds, so every type it can hold, apart from
// the empty state, needs a GetDataType above.
DataType Data::GetType() const {
  return std::visit(
      [](const auto& value) -> DataType {
        using T = std::decay_t<decltype(value)>;
        // if constexpr drops the other branch for the empty state, for which there is no
        // GetDataType.
        if constexpr (std::is_same_v<T, std::monostate>) return DataType();
        else return GetDataType<T>();
      },
      _value);
}

// stored may be invalid, as for an empty value, and is then named "no type". wanted must be valid,
// because its id is read unchecked.
Error DataTypeError(const DataType& stored, const DataType& wanted) {
  return Error(String("Type mismatch: ") + String(stored.IsValid() ? stored.GetId().GetCString() : "no type") +
               String(" where ") + String(wanted.GetId().GetCString()) + String(" is expected"));
}

// ---- node paths

NodePath NodePath::FromCString(const char* text) {
  std::vector<Id> parts;
  if (!text) return NodePath();
  std::string part;
  // The end of the text is handled like a '/', so the last part is added before the loop ends.
  // Empty parts are dropped: "/a//b/" gives a and b, and "/" gives the empty path.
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

// Joins the parts with '/' and puts none in front; the empty path gives an empty string. A part
// whose own text contains '/' would be split when FromCString reads the result.
String NodePath::ToString() const {
  std::string text;
  for (size_t i = 0; i < _parts.size(); ++i) {
    if (i) text += '/';
    text += _parts[i].ToString().GetUtf8();
  }
  return String(text);
}

// Multiplying after each part makes the order count, so a/b and b/a generally differ. The empty
// path gives the start value.
std::uint64_t NodePath::GetHashCode() const {
  std::uint64_t hash = 1469598103934665603ull;
  for (const Id& part : _parts) hash = (hash ^ part.GetHashCode()) * 1099511628211ull;
  return hash;
}

// Compares part by part, and a path sorts before its own extensions: a comes before a/b, which
// comes before b.
bool operator<(const NodePath& a, const NodePath& b) {
  return std::lexicographical_compare(a._parts.begin(), a._parts.end(), b._parts.begin(), b._parts.end(),
                                      [](const Id& x, const Id& y) { return x < y; });
}

// ---- graph models

namespace {

using host_testing::NodeTemplate;
using host_testing::NodeTemplatePort;

// Guards templates only. Graph models have no lock of their own, so a graph must not be changed by
// one thread while another uses it.
std::mutex templatesMutex;
std::map<Id, NodeTemplate> templates;
bool commitsRefused = false;
bool nodeSpacesRefused = false;

Error GraphError(const char* text) { return Error(String(text)); }

// One node, port list or port of a graph. Parent and children are keys into GraphState rather than
// pointers, so a plain copy of the state is a complete snapshot.
struct Element {
  Id id;
  NODE_KIND kind = NODE_KIND::NODE;
  Int64 parent = 0;
  std::vector<Int64> children;
  std::map<Id, Data> attributes;
  // When invalid, the element takes default values of any type.
  DataType fixedType;
  // What EFFECTIVE_VALUE gives while the port has no default value of its own.
  Data templateDefault;
  // The pattern for ports that GraphNode::AddPort creates below this one; null when the template
  // names none.
  std::shared_ptr<NodeTemplatePort> entry;
};

// Key 1 is the root and 0 means no element, so new keys start at 2. nextKey is restored by a
// rollback too, and keys given out in the undone transaction are then used again: a GraphNode made
// in it must not be kept.
struct GraphState {
  std::map<Int64, Element> elements;
  Int64 nextKey = 2;
};

}  // namespace

// The data behind a graph: the current state and one saved state for each open transaction.
// GraphModelRef, GraphNode and GraphTransaction all work on it through the reference they hold.
class GraphModelImpl {
public:
  GraphModelImpl(BaseList2D* owner, const Id& space) : owner(owner), space(space) {
    Element root;
    root.kind = NODE_KIND::NODE;
    state.elements[1] = root;
  }

  const Element* Find(Int64 key) const {
    const auto it = state.elements.find(key);
    return it == state.elements.end() ? nullptr : &it->second;
  }
  // The pointer survives adding elements, since std::map does not move its entries. It ends when
  // the element is removed or a rollback replaces the state.
  Element* Find(Int64 key) {
    const auto it = state.elements.find(key);
    return it == state.elements.end() ? nullptr : &it->second;
  }

  // An open transaction is known by its snapshot. Every public edit asks here first, so each
  // change can be rolled back.
  Result<void> CheckEdit() const {
    if (snapshots.empty()) return GraphError("Illegal state: the graph is modified outside a transaction. ");
    return OK;
  }

  // parent must be an existing key, because operator[] would create a blank element for an unknown
  // one. Children keep the order in which they were added.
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

  void AddPorts(Int64 parent, const std::vector<NodeTemplatePort>& ports, NODE_KIND kind) {
    for (const NodeTemplatePort& port : ports) AddPort(parent, port.id, port, kind);
  }

  // Takes the id apart from port.id, because a port made from an entry pattern gets its own free
  // id. Together with AddPorts it recurses through port.children, so nested ports are built in one
  // call and all get the same kind.
  Int64 AddPort(Int64 parent, const Id& id, const NodeTemplatePort& port, NODE_KIND kind) {
    const Int64 key = AddElement(parent, id, kind);
    Element& element = state.elements[key];
    element.fixedType = port.type;
    element.templateDefault = port.defaultValue;
    element.entry = port.entry;
    AddPorts(key, port.children, kind);
    return key;
  }

  // Removes the children before the element that lists them. The key stays in the parent's
  // children, so the caller must take it out, as GraphNode::Remove does.
  void RemoveTree(Int64 key) {
    Element* element = Find(key);
    if (!element) return;
    for (Int64 child : std::vector<Int64>(element->children)) RemoveTree(child);
    state.elements.erase(key);
  }

  // Gives the wanted id if no sibling has it, otherwise the first free numbered one. With "@" and
  // 1, a second "mat" becomes mat@1 and a third mat@2; with an empty id, "_" and 0 the results are
  // _0, _1 and so on. Numbers of removed children are used again. parent must exist.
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

  // Set to null by ReleaseGraphOwner when the material goes away before the graph.
  BaseList2D* owner;
  Id space;
  GraphState state;
  // The state at the start of each open transaction, outermost first; the size is the nesting
  // depth.
  std::vector<GraphState> snapshots;
  // Kept outside GraphState so that a rollback raises it instead of bringing back an earlier
  // number.
  Int stamp = 0;
};

GraphNode GraphModelRef::GetRoot() const { return _impl ? GraphNode(*this, 1) : GraphNode(); }

// Walks down from the root one part at a time. The empty path gives the root, and a part without a
// match gives an empty node. Port lists count as parts, so an input is reached by a path such as
// mat/</color.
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

// All checks come before the first change, so an error leaves the graph as it was. Without a
// childId the asset id names the node, and a repeated name gets a number: mat, then mat@1.
Result<GraphNode> GraphModelRef::AddChild(const Id& childId, const Id& assetId) const {
  if (!_impl) return GraphError("NullptrError: the graph is empty. ");
  if (auto checked = _impl->CheckEdit(); !checked) return checked.GetError();
  // Copied under the lock, so the ports are built without holding it and a later change of the
  // template does not reach this node.
  NodeTemplate node;
  {
    std::lock_guard lock(templatesMutex);
    const auto it = templates.find(assetId);
    if (it == templates.end()) return Error(String("Unknown node asset: ") + assetId.ToString());
    node = it->second;
  }
  const Id id = _impl->FreeChildId(1, childId.IsEmpty() ? assetId : childId, "@", 1);
  const Int64 key = _impl->AddElement(1, id, NODE_KIND::NODE);
  _impl->state.elements[key].attributes[graph_attributes::ASSET_ID] = Data(AssetIdWithVersion{assetId, Id()});
  // Each node gets an input list "<" and an output list ">", even when the template has no ports;
  // the ports hang below these lists.
  const Int64 inputs = _impl->AddElement(key, Id("<"), NODE_KIND::INPUTS);
  const Int64 outputs = _impl->AddElement(key, Id(">"), NODE_KIND::OUTPUTS);
  _impl->AddPorts(inputs, node.inputs, NODE_KIND::INPORT);
  _impl->AddPorts(outputs, node.outputs, NODE_KIND::OUTPORT);
  ++_impl->stamp;
  return GraphNode(*this, key);
}

Result<GraphTransaction> GraphModelRef::BeginTransaction() const {
  if (!_impl) return GraphError("NullptrError: the graph is empty. ");
  // Copies the whole state, so the cost grows with the graph. The new depth becomes the level: 1
  // for the outermost transaction, 2 for one inside it.
  _impl->snapshots.push_back(_impl->state);
  return GraphTransaction(*this, static_cast<Int>(_impl->snapshots.size()));
}

// Edits and rollbacks raise the stamp; beginning or committing a transaction does not. An empty
// graph gives 0.
Int GraphModelRef::GetModificationStamp() const { return _impl ? _impl->stamp : 0; }

// ---- transactions

GraphTransaction::GraphTransaction(GraphTransaction&& other) noexcept : _graph(std::move(other._graph)), _level(other._level) {
  // An empty _graph marks a transaction as finished, so the destructor of the moved-from object
  // rolls nothing back.
  other._graph = GraphModelRef();
}

GraphTransaction& GraphTransaction::operator=(GraphTransaction&& other) noexcept {
  if (this != &other) {
    // The transaction held so far was not committed and is undone before the other one takes its
    // place. The self-assignment check keeps it from undoing itself.
    Rollback();
    _graph = std::move(other._graph);
    _level = other._level;
    other._graph = GraphModelRef();
  }
  return *this;
}

// Leaving a scope without Commit, for example by an early return on an error, undoes the changes.
// After a Commit _graph is empty and nothing happens.
GraphTransaction::~GraphTransaction() { Rollback(); }

// Only the innermost open transaction can be committed. A refused commit rolls back before it
// returns the error, so the transaction is finished either way.
Result<void> GraphTransaction::Commit() {
  if (!_graph.IsValid()) return GraphError("Illegal state: no open transaction. ");
  GraphModelImpl& impl = *_graph.GetImpl();
  if (static_cast<Int>(impl.snapshots.size()) != _level) {
    Rollback();
    return GraphError("Illegal state: an inner transaction is still open. ");
  }
  if (commitsRefused) {
    Rollback();
    return GraphError("The graph refused the changes. ");
  }
  // Drops the saved state and keeps the current one. Within an outer transaction the changes are
  // still not final, since the outer snapshot remains and its rollback undoes them too.
  impl.snapshots.pop_back();
  _graph = GraphModelRef();
  return OK;
}

void GraphTransaction::Rollback() {
  if (!_graph.IsValid()) return;
  GraphModelImpl& impl = *_graph.GetImpl();
  // Inner transactions still open go with this one.
  while (static_cast<Int>(impl.snapshots.size()) >= _level && !impl.snapshots.empty()) {
    // Goes back one level at a time and ends with the state saved when this transaction began. At
    // level 1 with two snapshots, the start of the inner transaction is restored first, then that
    // of the outer one.
    impl.state = impl.snapshots.back();
    impl.snapshots.pop_back();
  }
  // The content may differ from what a caller last saw, so the stamp rises here as well.
  ++impl.stamp;
  _graph = GraphModelRef();
}

// ---- elements

bool GraphNode::IsValid() const { return _graph.IsValid() && _graph.GetImpl()->Find(_key) != nullptr; }

// Climbs the parent keys to the root and reverses the result, which GetNode can follow down again.
// The root itself adds no part, so its path is empty, as is that of an invalid node.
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

// A child that is not there is no error: the result is then an empty node, which callers must test
// with IsValid. Only a node without a graph gives an error.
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

// Appends to children without clearing it. Unlike FindChild, it reports a removed element as an
// error.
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

// Adds a port below a port list or another port; a node itself takes none, because its ports
// belong to its two lists.
Result<GraphNode> GraphNode::AddPort(const Id& id) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked.GetError();
  Element* element = impl.Find(_key);
  if (!element || element->kind == NODE_KIND::NODE) return GraphError("Illegal state: ports are added to ports and port lists. ");
  // The new port takes its direction from the element above it.
  const NODE_KIND kind = element->kind == NODE_KIND::INPUTS || element->kind == NODE_KIND::INPORT ? NODE_KIND::INPORT
                                                                                                     : NODE_KIND::OUTPORT;
  NodeTemplatePort port;
  // Type, default and nested ports come from the entry pattern if there is one; otherwise the port
  // is a default one.
  if (element->entry) port = *element->entry;
  // Unnamed ports are counted _0, _1 and so on; a name already taken gets @1, @2.
  const Id childId = id.IsEmpty() ? impl.FreeChildId(_key, Id(), "_", 0) : impl.FreeChildId(_key, id, "@", 1);
  const Int64 key = impl.AddPort(_key, childId, port, kind);
  ++impl.stamp;
  return GraphNode(_graph, key);
}

Result<void> GraphNode::Remove() const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  Element* element = impl.Find(_key);
  if (!element || _key == 1) return GraphError("Illegal state: the element cannot be removed. ");
  // Taken out of the parent's list first, because RemoveTree erases the element that holds the
  // parent key.
  auto& siblings = impl.Find(element->parent)->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), _key), siblings.end());
  impl.RemoveTree(_key);
  ++impl.stamp;
  return OK;
}

// Some attributes are worked out here rather than stored. An attribute without a value gives an
// empty Data, not an error.
Result<Data> GraphNode::GetValue(const Id& attribute) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  const Element* element = _graph.GetImpl()->Find(_key);
  if (!element) return GraphError("Illegal state: the element was removed. ");
  // A port's VALUE and EFFECTIVE_VALUE both rest on its stored DEFAULT_VALUE. With a template
  // default of 0.5 and nothing stored, VALUE is empty and EFFECTIVE_VALUE is 0.5; after 0.8 is
  // stored, both are 0.8.
  const auto own = element->attributes.find(graph_attributes::DEFAULT_VALUE);
  const bool isPort = element->kind == NODE_KIND::INPORT || element->kind == NODE_KIND::OUTPORT;
  if (isPort && attribute == graph_attributes::VALUE) return own != element->attributes.end() ? own->second : Data();
  if (isPort && attribute == graph_attributes::EFFECTIVE_VALUE)
    return own != element->attributes.end() ? own->second : element->templateDefault;
  if (isPort && attribute == graph_attributes::FIXED_TYPE)
    return element->fixedType.IsValid() ? Data(element->fixedType.GetId()) : Data();
  // A node without a NAME shows its id instead.
  if (element->kind == NODE_KIND::NODE && attribute == graph_attributes::EFFECTIVE_NAME) {
    const auto name = element->attributes.find(graph_attributes::NAME);
    return name != element->attributes.end() ? name->second : Data(element->id.ToString());
  }
  const auto it = element->attributes.find(attribute);
  return it != element->attributes.end() ? it->second : Data();
}

Result<void> GraphNode::SetValue(const Id& attribute, const Data& value) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  Element* element = impl.Find(_key);
  if (!element) return GraphError("Illegal state: the element was removed. ");
  // GetValue works these out, so a stored copy would have no use; DEFAULT_VALUE and NAME are the
  // ones to set.
  if (attribute == graph_attributes::VALUE || attribute == graph_attributes::EFFECTIVE_VALUE ||
      attribute == graph_attributes::FIXED_TYPE || attribute == graph_attributes::EFFECTIVE_NAME)
    return Error(String("The attribute is read-only: ") + attribute.ToString());
  // Types must match exactly, without conversion: an Int32 is refused where Float64 is fixed. An
  // empty value passes, as does any value when no type is fixed.
  if (attribute == graph_attributes::DEFAULT_VALUE && element->fixedType.IsValid() && value.IsPopulated() &&
      !(value.GetType() == element->fixedType))
    return DataTypeError(value.GetType(), element->fixedType);
  element->attributes[attribute] = value;
  ++impl.stamp;
  return OK;
}

// Changes no data and ignores the attribute; it only raises the stamp, so that the graph counts as
// modified. It needs an open transaction like a real edit.
Result<void> GraphNode::TouchValue(const Id&) const {
  if (!_graph.IsValid()) return GraphError(kGraphNodeWithoutGraph);
  GraphModelImpl& impl = *_graph.GetImpl();
  if (auto checked = impl.CheckEdit(); !checked) return checked;
  if (!impl.Find(_key)) return GraphError("Illegal state: the element was removed. ");
  ++impl.stamp;
  return OK;
}

// ---- owners and links

BaseList2D* GetGraphOwner(const GraphModelRef& graph) { return graph.IsValid() ? graph.GetImpl()->owner : nullptr; }

Id GetGraphNodeSpace(const GraphModelRef& graph) { return graph.IsValid() ? graph.GetImpl()->space : Id(); }

// Stores the element's anchor instead of the element pointer, so ResolveLinkValue looks the
// element up anew each time. A null element gives a link that resolves to null.
Result<Data> MakeLinkValue(const BaseList2D* owner, const Id&, BaseList2D* element) {
  if (!owner) return GraphError("NullptrError: a link value needs the graph's owner. ");
  return Data(ElementLink{element ? element->GetAnchor() : nullptr});
}

// An error means no owner or a value that is not a link. A link that leads nowhere succeeds with
// null, so callers must check both.
Result<BaseList2D*> ResolveLinkValue(const BaseList2D* owner, const Id&, const Data& value) {
  if (!owner) return GraphError("NullptrError: a link value needs the graph's owner. ");
  const ElementLink* link = value.GetTypedPtr<ElementLink>();
  if (!link) return DataTypeError(value.GetType(), GetDataType<ElementLink>());
  BaseList2D* element = link->anchor ? *link->anchor : nullptr;
  // Elements of another document count as not found.
  if (element && element->GetDocument() != owner->GetDocument()) return static_cast<BaseList2D*>(nullptr);
  return element;
}

// Lets materials create and release their graphs.
std::shared_ptr<GraphModelImpl> MakeGraphModel(BaseList2D* owner, const Id& space) {
  return std::make_shared<GraphModelImpl>(owner, space);
}
// A graph can outlive its material through references held elsewhere. Clearing the owner makes
// GetGraphOwner return null for it instead of a pointer to a destroyed object.
void ReleaseGraphOwner(const std::shared_ptr<GraphModelImpl>& graph) { graph->owner = nullptr; }

}  // namespace maxon

// ---- node spaces of materials

struct BaseMaterial::NodeSpaces {
  // At most one graph for each node space id.
  std::map<maxon::Id, maxon::GraphModelRef> graphs;
};



BaseMaterial::BaseMaterial(Int32 type) : BaseList2D(type, Mbase) {}

BaseMaterial::~BaseMaterial() {
  if (_nodeSpaces)
    for (auto& [space, graph] : _nodeSpaces->graphs) maxon::ReleaseGraphOwner(graph.GetImpl());
}

maxon::Result<void> BaseMaterial::AddNodeSpace(const maxon::Id& space) {
  // Tested before anything is created, so a refusal leaves the material unchanged.
  if (maxon::nodeSpacesRefused) return maxon::Error(maxon::String("The node space could not be added: ") + space.ToString());
  if (!_nodeSpaces) _nodeSpaces = std::make_unique<NodeSpaces>();
  // Adding a space again keeps its graph and all nodes in it.
  if (!_nodeSpaces->graphs.count(space)) _nodeSpaces->graphs[space] = maxon::GraphModelRef(maxon::MakeGraphModel(this, space));
  SetNodeBased(true);
  return maxon::OK;
}

Bool BaseMaterial::HasNodeSpace(const maxon::Id& space) const { return _nodeSpaces && _nodeSpaces->graphs.count(space); }

// The reference shares the graph with the material, so edits through it change the material's own
// graph.
maxon::Result<maxon::GraphModelRef> BaseMaterial::GetGraph(const maxon::Id& space) const {
  if (!HasNodeSpace(space)) return maxon::Error(maxon::String("The material has no graph of the node space ") + space.ToString());
  return _nodeSpaces->graphs.at(space);
}

// ---- test controls

namespace host_testing {

// Replaces a template of the same id. Nodes already added keep their ports, because AddChild works
// on a copy.
void RegisterNodeTemplate(const maxon::Id& assetId, NodeTemplate node) {
  std::lock_guard lock(maxon::templatesMutex);
  maxon::templates[assetId] = std::move(node);
}

void ClearNodeTemplates() {
  std::lock_guard lock(maxon::templatesMutex);
  maxon::templates.clear();
}

// Holds for every graph until it is set back: each Commit then rolls back its transaction and
// returns an error.
void RefuseGraphCommits(bool refuse) { maxon::commitsRefused = refuse; }
void RefuseNodeSpaces(bool refuse) { maxon::nodeSpacesRefused = refuse; }

}  // namespace host_testing
