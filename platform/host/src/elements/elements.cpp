// The element model: atoms, list nodes, list heads, BaseList2D, links, alias translators.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include "animation_internal.h"
#include "c4d_basedocument.h"
#include "c4d_baselist.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_datatypeplugin.h"
#include "c4d_description.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "element_internal.h"
#include "registry_internal.h"
#include "host_testing_app.h"

namespace host_elements {
// Stamps start at 1 and come from one counter for the whole process, so a caller sees a change by
// comparing a stamp it kept with the current one. The atomic add gives each concurrent caller its
// own value.
UInt32 NextDirtyStamp() {
  static std::atomic<UInt32> counter{1};
  return counter.fetch_add(1);
}
}  // namespace host_elements

using host_elements::NextDirtyStamp;

// ---- DescID

const DescLevel& DescID::operator[](Int32 index) const {
  // An index outside the id yields this shared default level, so callers may read id[1] of a
  // one-level id without a depth check.
  static const DescLevel none;
  return index >= 0 && index < GetDepth() ? _levels[static_cast<size_t>(index)] : none;
}

// True when `other` is a prefix of this id. For (1000, 1001) and `other` (1000) it answers true
// with `pos` 1. Equal ids match too, an empty `other` matches with `pos` 0, and `pos` stays
// untouched on a mismatch.
Bool DescID::IsPartOf(const DescID& other, Int32* pos) const {
  if (other.GetDepth() > GetDepth()) return false;
  for (Int32 i = 0; i < other.GetDepth(); ++i)
    if (!(_levels[static_cast<size_t>(i)] == other._levels[static_cast<size_t>(i)])) return false;
  if (pos) *pos = other.GetDepth();
  return true;
}

DescID DescID::operator+(const DescID& other) const {
  DescID r = *this;
  for (const DescLevel& l : other._levels) r.PushId(l);
  return r;
}

// ---- BaseLink, AtomArray, AliasTrans

namespace {
// Links made by BaseLink::Alloc and not yet freed (read by tests).
std::atomic<Int32> g_allocatedLinks{0};
}  // namespace

BaseLink* BaseLink::Alloc() {
  ++g_allocatedLinks;
  return new BaseLink();
}
void BaseLink::Free(BaseLink*& link) {
  if (link) --g_allocatedLinks;
  delete link;
  link = nullptr;
}

namespace hosttest {
Int32 LiveAllocatedLinks() { return g_allocatedLinks.load(); }
}  // namespace hosttest

// The link takes the element's anchor, a cell holding the element's address, and not the address
// itself. The element's destructor nulls that cell and TransferGoal redirects it, so existing
// links follow without anyone keeping a list of them.
void BaseLink::SetLink(BaseList2D* element) { _anchor = element ? element->GetAnchor() : nullptr; }

namespace {

// Elements that undo steps took out of their documents (host_elements::MarkDeletedByUndo).
struct DeletedByUndo {
  std::mutex mutex;
  std::set<const BaseList2D*> elements;
  std::atomic<std::size_t> count{0};  // links resolve without the lock while none is marked
};

DeletedByUndo& UndoDeleted() {
  static DeletedByUndo deleted;
  return deleted;
}

// The list head has to be asked as well: the only top-level node of a list has neither parent nor
// siblings but is still in a list.
bool InNoList(const BaseList2D* element) {
  return !element->GetUp() && !element->GetPred() && !element->GetNext() && !element->GetListHead();
}

// The mark alone does not hide an element. Once an undo puts it back into a list, InNoList fails
// and its links resolve again, though the mark is still in the set.
bool HeldByUndo(const BaseList2D* element) {
  DeletedByUndo& deleted = UndoDeleted();
  if (deleted.count.load(std::memory_order_acquire) == 0) return false;
  const std::lock_guard lock(deleted.mutex);
  return deleted.elements.count(element) != 0 && InNoList(element);
}

}  // namespace

namespace host_elements {

void MarkDeletedByUndo(const BaseList2D* element) {
  DeletedByUndo& deleted = UndoDeleted();
  const std::lock_guard lock(deleted.mutex);
  deleted.elements.insert(element);
  deleted.count.store(deleted.elements.size(), std::memory_order_release);
}

// Every BaseList2D destructor calls this, hence the early exit without the lock. A mark left
// behind would later apply to a new element allocated at the same address.
void ForgetDeletedByUndo(const BaseList2D* element) {
  DeletedByUndo& deleted = UndoDeleted();
  if (deleted.count.load(std::memory_order_acquire) == 0) return;
  const std::lock_guard lock(deleted.mutex);
  deleted.elements.erase(element);
  deleted.count.store(deleted.elements.size(), std::memory_order_release);
}

}  // namespace host_elements

BaseList2D* BaseLink::ForceGetLink() const {
  BaseList2D* element = _anchor ? *_anchor : nullptr;
  // Deleted with an undo step: the undo buffer holds it, no document or link reaches it.
  if (element && HeldByUndo(element)) return nullptr;
  return element;
}

// A null `doc` accepts an element of any document and an `instanceOf` of 0 accepts any type. With
// a `doc` given, an ordinary element that is in no list fails, because GetDocument answers null
// for it.
BaseList2D* BaseLink::GetLink(const BaseDocument* doc, Int32 instanceOf) const {
  BaseList2D* element = ForceGetLink();
  if (!element) return nullptr;
  if (doc && element->GetDocument() != doc) return nullptr;
  if (instanceOf != 0 && !element->IsInstanceOf(instanceOf)) return nullptr;
  return element;
}

// Points `dest` at the target's copy if `trans` already knows one, otherwise at the original
// target. An empty link gives an empty `dest`, since Add never registers a null original.
void BaseLink::CopyTo(BaseLink* dest, Int32, AliasTrans* trans) const {
  if (!dest) return;
  BaseList2D* target = ForceGetLink();
  BaseList2D* copy = trans ? trans->Find(target) : nullptr;
  dest->SetLink(copy ? copy : target);
}

AtomArray* AtomArray::Alloc() { return new AtomArray(); }
void AtomArray::Free(AtomArray*& array) { delete array; array = nullptr; }
C4DAtom* AtomArray::GetIndex(Int32 index) const {
  return index >= 0 && index < GetCount() ? _atoms[static_cast<size_t>(index)] : nullptr;
}
// Gives the first position of the atom, or -1 when it is absent.
Int32 AtomArray::Find(C4DAtom* atom) const {
  const auto it = std::find(_atoms.begin(), _atoms.end(), atom);
  return it == _atoms.end() ? -1 : static_cast<Int32>(it - _atoms.begin());
}

AliasTrans* AliasTrans::Alloc() { return new AliasTrans(); }
void AliasTrans::Free(AliasTrans*& trans) { delete trans; trans = nullptr; }
Bool AliasTrans::Init(const BaseDocument*) {
  _copies.clear();
  _order.clear();
  return true;
}
// The first copy registered for an original wins; a second Add for it changes neither the map nor
// `_order`. `_order` keeps the sequence of adding, which Translate walks.
void AliasTrans::Add(const BaseList2D* original, BaseList2D* copy) {
  if (!original || !copy) return;
  if (_copies.emplace(original, copy).second) _order.push_back(copy);
}
BaseList2D* AliasTrans::Find(const BaseList2D* original) const {
  const auto it = _copies.find(original);
  return it == _copies.end() ? nullptr : it->second;
}
// Has to run after all copies are registered. A link to an element that was copied later than the
// link's holder could not be mapped before that.
void AliasTrans::Translate(Bool) {
  for (BaseList2D* copy : _order) copy->TranslateLinks(this);
}

// ---- C4DAtom

C4DAtom::C4DAtom(Int32 type, Int32 classification) : _type(type), _classification(classification) {
  ElementFactory::SetDirtyStamps(this);
}

C4DAtom::~C4DAtom() = default;

// Gives all change classes and the hierarchy stamp one common fresh value, so a new atom starts
// with a stamp no earlier atom was given.
void ElementFactory::SetDirtyStamps(C4DAtom* atom) {
  const UInt32 stamp = NextDirtyStamp();
  for (std::atomic<UInt32>& d : atom->_dirty) d.store(stamp, std::memory_order_relaxed);
  atom->_hdirty.store(stamp, std::memory_order_relaxed);
}

// Tests run from cheap to costly: own type and class, refusal of the other class ids, then
// registered base types and finally the plug-in object. Because of the refusal, neither a
// registration nor a plug-in object can claim a second element class.
Bool C4DAtom::IsInstanceOf(Int32 id) const {
  if (id == _type || id == _classification) return true;
  // The element classes are disjoint: an element is of its own class and of no other.
  if (id == Obase || id == Tbase || id == Mbase || id == Xbase || id == VPbase) return false;
  // The registered base types and the node data's answer, out of line: the class tests above
  // are asked for every element on every change scan and stay a few instructions.
  const auto registered = [this, id]() __attribute__((noinline)) -> Bool {
    if (id == Tbaselist2d && AsBaseList2D()) return true;
    if (const PluginRegistration* reg = host_registry::FindElementType(_type)) {
      if (std::find(reg->baseTypes.begin(), reg->baseTypes.end(), id) != reg->baseTypes.end()) return true;
    }
    const auto* node = AsListNode();
    return node && node->GetNodeData() && node->GetNodeData()->IsInstanceOf(node, id);
  };
  return registered();
}

// The atom handles no message itself: it passes it to the plug-in object, and without one the
// answer is true.
Bool C4DAtom::Message(Int32 type, void* data) {
  auto* node = AsListNode();
  if (node && node->GetNodeData()) return node->GetNodeData()->Message(node, type, data);
  return true;
}

namespace {
// Reaches everything below the node but not the node itself: first its branches, then its
// children, each node before its own descendants. The next sibling is read after the message
// returns, so a handler has to leave its node linked for the walk to go on.
void BroadcastBelow(GeListNode* node, Int32 type, void* data) {
  std::vector<GeListHead*> branches;
  node->CollectBranches(branches);
  for (GeListHead* head : branches) {
    for (GeListNode* n = head->GetFirst(); n; n = n->GetNext()) {
      n->Message(type, data);
      BroadcastBelow(n, type, data);
    }
  }
  for (GeListNode* child = node->GetDown(); child; child = child->GetNext()) {
    child->Message(type, data);
    BroadcastBelow(child, type, data);
  }
}
}  // namespace

// UP starts with the node itself and follows parents only, without crossing from a list to its
// owner. DOWN leaves the node out, while BROADCAST includes it. UP, DOWN and BROADCAST return true
// whatever the receivers answer; ROOT and the default return the receiver's answer.
Bool C4DAtom::MultiMessage(Int32 route, Int32 type, void* data) {
  auto* node = AsListNode();
  switch (route) {
    case MULTIMSG_ROUTE_UP:
      for (GeListNode* n = node; n; n = n->GetUp()) n->Message(type, data);
      return true;
    case MULTIMSG_ROUTE_ROOT: {
      GeListNode* root = node;
      while (root && root->GetUp()) root = root->GetUp();
      // An atom that is no list node has no root, so it receives the message itself.
      return root ? root->Message(type, data) : Message(type, data);
    }
    case MULTIMSG_ROUTE_DOWN:
      if (node) BroadcastBelow(node, type, data);
      return true;
    case MULTIMSG_ROUTE_BROADCAST:
      Message(type, data);
      if (node) BroadcastBelow(node, type, data);
      return true;
    default:
      return Message(type, data);
  }
}

namespace {

// The id below the first level: a sub-parameter of a parameter's value.
DescID SubParameterId(const DescID& id) {
  // For (1000, 1001, 1002) the result is (1001, 1002); a one-level id gives an empty one.
  DescID sub;
  for (Int32 i = 1; i < id.GetDepth(); ++i) sub.PushId(id[i]);
  return sub;
}

// The registered class of a value of a plug-in's data type; null for other values.
CustomDataTypeClass* ValueClass(const GeData& value) {
  return value.GetCustomDataType(value.GetType()) ? FindCustomDataTypePlugin(value.GetType()) : nullptr;
}

}  // namespace

// Sources are asked in a fixed order: the plug-in object, then user data, then built-in
// parameters, then the element's container. The first one that has the value ends the search.
Bool C4DAtom::GetParameter(const DescID& id, GeData& data, DESCFLAGS_GET flags) {
  auto* element = AsBaseList2D();
  if (!element || id.GetDepth() == 0) return false;
  if (NodeData* nd = element->GetNodeData()) {
    // The plug-in object reports that it answered by setting the PARAM_GET bit in this copy of the
    // flags. Its return value is not looked at.
    DESCFLAGS_GET f = flags;
    nd->GetDParameter(element, id, data, f);
    if (f & DESCFLAGS_GET_PARAM_GET) return true;
  }
  // Read through the const container: a value is read where it is, shared with the element's
  // copies (a render's copy of the document reads every parameter).
  const BaseContainer* held = static_cast<const BaseList2D*>(element)->GetDataInstance();
  // User data values sit in a nested container stored under ID_USERDATA, keyed by the id's second
  // level.
  if (id.GetDepth() == 2 && id[0].id == ID_USERDATA) {
    const BaseContainer* values = held->GetContainerInstance(ID_USERDATA);
    const GeData* stored = values ? values->GetDataPointer(id[1].id) : nullptr;
    if (!stored) return false;
    data = *stored;
    return true;
  }
  if (id.GetDepth() == 1) {
    // A whole parameter: read straight into the caller's value.
    const Int32 whole = id[0].id;
    if (element->GetBuiltinParameter(whole, data)) return true;
    const GeData* stored = held->GetDataPointer(whole);
    if (!stored) return false;
    data = *stored;
    return true;
  }
  // For a deeper id the whole first-level value is fetched first, and the part is then taken from
  // it.
  GeData value;
  if (!element->GetBuiltinParameter(id[0].id, value)) {
    const GeData* stored = held->GetDataPointer(id[0].id);
    if (!stored) return false;
    value = *stored;
  }
  if (id.GetDepth() >= 2) {
    // A plug-in value's class has to both return true and set the PARAM_GET bit for the read to
    // count.
    if (CustomDataTypeClass* type = ValueClass(value)) {
      DESCFLAGS_GET f = flags;
      return type->GetDParameter(value.GetCustomDataType(value.GetType()), SubParameterId(id), data, f) &&
             (f & DESCFLAGS_GET_PARAM_GET);
    }
  }
  // The second level counts from VECTOR_X: VECTOR_X + 1 gives component 1, the y value. Anything
  // outside 0 to 2 is refused.
  if (id.GetDepth() >= 2 && value.GetType() == DA_VECTOR) {
    const Int32 component = id[1].id - VECTOR_X;
    if (component < 0 || component > 2) return false;
    data = GeData(value.GetVector()[component]);
    return true;
  }
  data = value;
  return true;
}

namespace {

// An object's "Enabled" switch, which the object hears of when it changes.
bool IsEnabledSwitch(const BaseList2D& element, const DescID& id) {
  return id.GetDepth() == 1 && id[0].id == ID_BASEOBJECT_GENERATOR_FLAG && element.IsInstanceOf(Obase);
}

}  // namespace

// `store` does the whole write. Only for an object's enabled switch is it wrapped in a read before
// and after, so other parameters do not pay for the comparison.
Bool C4DAtom::SetParameter(const DescID& id, const GeData& data, DESCFLAGS_SET flags) {
  auto* element = AsBaseList2D();
  if (!element || id.GetDepth() == 0) return false;
  const auto store = [&]() -> Bool {
    DESCFLAGS_SET f = flags;
    if (NodeData* nd = element->GetNodeData()) {
      // A refusal by the plug-in object ends the write before anything is stored, stamped or
      // announced.
      if (!nd->SetDParameter(element, id, data, f)) return false;
    }
    // A set PARAM_SET bit means that the plug-in object stored the value itself. Both storing
    // branches are then skipped along with their SetDirty, but the message below is still sent.
    if (!(f & DESCFLAGS_SET_PARAM_SET) && id.GetDepth() == 2 && id[0].id == ID_USERDATA) {
      BaseContainer* settings = element->GetDataInstance();
      // `values` is a copy of the nested container, so the change takes effect only when
      // SetContainer puts it back.
      BaseContainer values = settings->GetContainer(ID_USERDATA);
      values.SetData(id[1].id, data);
      settings->SetContainer(ID_USERDATA, values);
      element->SetDirty(DIRTYFLAGS_DATA);
    } else if (!(f & DESCFLAGS_SET_PARAM_SET)) {
      GeData value = data;
      if (id.GetDepth() >= 2) {
        // A part is written by reading the whole parameter, changing the part and storing the
        // whole again. Setting VECTOR_X + 1 to 5 on (1, 2, 3) stores (1, 5, 3). If the parameter
        // has no readable value yet, the write fails.
        GeData current;
        if (!GetParameter(DescID(id[0]), current, DESCFLAGS_GET_NONE)) return false;
        if (CustomDataTypeClass* type = ValueClass(current)) {
          // A sub-parameter of a plug-in value: the value's class writes it into a copy.
          DESCFLAGS_SET sub = DESCFLAGS_SET_NONE;
          if (!type->SetDParameter(current.GetCustomDataType(current.GetType()), SubParameterId(id), data, sub) ||
              !(sub & DESCFLAGS_SET_PARAM_SET))
            return false;
          value = current;
        } else {
          // A component of a vector parameter.
          if (current.GetType() != DA_VECTOR) return false;
          const Int32 component = id[1].id - VECTOR_X;
          if (component < 0 || component > 2) return false;
          Vector v = current.GetVector();
          v[component] = data.GetFloat();
          value = GeData(v);
        }
      }
      // SetBuiltinParameter answers false for ids it does not keep itself, and those go into the
      // container. It sets no stamp for the name, so the SetDirty below is needed for both cases.
      if (!element->SetBuiltinParameter(id[0].id, value)) element->GetDataInstance()->SetData(id[0].id, value);
      element->SetDirty(DIRTYFLAGS_DATA);
    }
    Bool changed = true;
    // The message carries pointers to the caller's id and to a local, so a receiver may use them
    // only while it handles the message.
    DescriptionPostSetValue post{&id, &changed, flags};
    Message(MSG_DESCRIPTION_POSTSETPARAMETER, &post);
    return true;
  };
  if (!IsEnabledSwitch(*element, id)) return store();
  const auto isOn = [&] {
    GeData value;
    // Counts as on unless the value reads as an integer 0; a missing or differently typed value is
    // on. Writing 1 to a switch that was never set therefore sends no message, while writing 0
    // does.
    return !GetParameter(id, value, DESCFLAGS_GET_NONE) || value.GetType() != DA_LONG || value.GetInt32() != 0;
  };
  const bool wasOn = isOn();
  if (!store()) return false;
  if (isOn() != wasOn) Message(MSG_ENABLED_SWITCH_CHANGED, nullptr);
  return true;
}

// The plug-in object can veto any id. After that, a sub-parameter is decided by the class of its
// plug-in value, and everything else is enabled.
Bool C4DAtom::GetEnabling(const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) {
  auto* node = AsListNode();
  if (node && node->GetNodeData() && !node->GetNodeData()->GetDEnabling(node, id, data, flags, itemdesc)) return false;
  GeData value;
  if (id.GetDepth() >= 2 && GetParameter(DescID(id[0]), value, DESCFLAGS_GET_NONE)) {
    if (CustomDataTypeClass* type = ValueClass(value)) {
      DESCFLAGS_ENABLE f = flags;
      return type->GetEnabling(value.GetCustomDataType(value.GetType()), SubParameterId(id), data, f, itemdesc);
    }
  }
  return true;
}

// Without a `trans` from the caller, a local one collects the copies and the links are translated
// here. A caller that passes its own has to call Translate itself, once everything that belongs
// together is copied.
C4DAtom* C4DAtom::GetClone(Int32 flags, AliasTrans* trans) const {
  AliasTrans local;
  AliasTrans* t = trans ? trans : &local;
  C4DAtom* copy = MakeEmptyCopy();
  if (!copy) return nullptr;
  if (!CopyInto(copy, flags, t)) {
    delete copy;
    return nullptr;
  }
  if (!trans) local.Translate(true);
  return copy;
}

Bool C4DAtom::CopyTo(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  // The types have to match because CopyInto casts `dest` without a check. Copying onto itself is
  // refused because the lists of `dest` are emptied before they are filled, which would destroy
  // the source.
  if (!dest || dest == this || dest->GetType() != GetType()) return false;
  AliasTrans local;
  AliasTrans* t = trans ? trans : &local;
  if (!CopyInto(dest, flags, t)) return false;
  if (!trans) local.Translate(true);
  dest->SetDirty(DIRTYFLAGS_DATA);
  return true;
}

namespace {

// The sum of the counts of several classes, apart from the one-class question so that the
// latter stays a few instructions (change tests ask it for every element on every scan).
[[gnu::noinline]] UInt32 SumOfDirtyClasses(const C4DAtom& atom, const std::atomic<UInt32>* counts, Int32 flags) {
  // Slot i belongs to flag 2 << i, so flags 6 adds slots 0 and 1. The sum means nothing as a
  // number: callers compare it with an earlier sum, and a new stamp in a chosen slot alters it.
  UInt32 sum = 0;
  for (int i = 0; i < 6; ++i)
    if (flags & (2 << i)) sum += counts[i].load(std::memory_order_relaxed);
  // Video posts answer flag 256 with the count of their settings' changes.
  if (flags != DIRTYFLAGS_ALL && (flags & DIRTYFLAGS_VIDEOPOST_DATA) && atom.IsInstanceOf(VPbase))
    sum += counts[1].load(std::memory_order_relaxed);
  return sum;
}

}  // namespace

// A single flag is found by flags & (flags - 1) being 0, and its slot is the number of trailing
// zero bits minus one: flag 4 has two, so slot 1 is read. Combined or other flags go to
// SumOfDirtyClasses.
UInt32 C4DAtom::GetDirty(Int32 flags) const {
  // One class at a time is the usual question (change tests read each class apart).
  if (flags >= DIRTYFLAGS_MATRIX && flags <= DIRTYFLAGS_DESCRIPTION && (flags & (flags - 1)) == 0)
    return _dirty[__builtin_ctz(static_cast<unsigned>(flags)) - 1].load(std::memory_order_relaxed);
  return SumOfDirtyClasses(*this, _dirty, flags);
}

// Each named class gets its own fresh stamp. OnDirty runs once afterwards, and not at all when the
// flags name none of the six classes.
void C4DAtom::SetDirty(Int32 flags) {
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    if (flags & (2 << i)) {
      _dirty[i].store(NextDirtyStamp(), std::memory_order_relaxed);
      any = true;
    }
  }
  if (any) OnDirty(flags);
}

// There is one hierarchy stamp for all classes, so the flags make no difference.
UInt32 C4DAtom::GetHDirty(Int32) const { return _hdirty.load(std::memory_order_relaxed); }

void C4DAtom::OnDirty(Int32) { TouchHDirty(); }
void C4DAtom::TouchHDirty() { _hdirty.store(NextDirtyStamp(), std::memory_order_relaxed); }

// ---- GeListNode

GeListNode::~GeListNode() {
  // For a BaseList2D both calls find nothing left, as its own destructor has already made them;
  // each is harmless to repeat.
  ReleaseNodeData();
  FreeChildren();
}

// Each child is unlinked by hand before its deletion, so the parent's list stays valid while
// destructors run. Nothing is stamped or notified here; that is up to the caller.
void GeListNode::FreeChildren() {
  while (GeListNode* child = _down) {
    _down = child->_next;
    child->_up = child->_next = child->_prev = nullptr;
    delete child;
  }
  _downLast = nullptr;
}

// A node is linked either under a parent or directly in a head, never both, and this updates
// whichever holds the list's last pointer. Remove has to call it before it clears `_up` and
// `_head`. A null tail means the list became empty.
void GeListNode::SetTailOfList(GeListNode* tail) {
  if (_up)
    _up->_downLast = tail;
  else if (_head)
    _head->_last = tail;
}

void GeListNode::ReleaseNodeData() {
  if (!_nodeData) return;
  NodeData* nd = _nodeData;
  // Free runs while the node still points to its plug-in object, so that code can use the node as
  // usual. The pointer is cleared before the object is deleted.
  nd->Free(this);
  _nodeData = nullptr;
  DeleteObj(nd);
}

void GeListNode::CollectBranches(std::vector<GeListHead*>&) const {}

void GeListNode::InsertUnder(GeListNode* parent) {
  if (!parent || parent == this) return;
  // Taking the node out of its former list comes first, because Remove clears the links that are
  // set next.
  Remove();
  _up = parent;
  _next = parent->_down;
  if (_next) _next->_prev = this;
  parent->_down = this;
  if (!_next) parent->_downLast = this;
  StructureChanged(nullptr, nullptr);
}

void GeListNode::InsertUnderLast(GeListNode* parent) {
  if (!parent || parent == this) return;
  GeListNode* last = parent->GetDownLast();
  if (!last) {
    InsertUnder(parent);
    return;
  }
  // If the node is already the last child, InsertAfter gets the node itself and returns, so
  // nothing moves and nothing is stamped.
  InsertAfter(last);
}

void GeListNode::InsertAfter(GeListNode* pred) {
  if (!pred || pred == this) return;
  Remove();
  _up = pred->_up;
  _head = pred->_head;
  _prev = pred;
  // Read only after Remove: if this node already followed `pred`, Remove has just changed
  // `pred->_next` to the node behind it.
  _next = pred->_next;
  if (_next) _next->_prev = this;
  pred->_next = this;
  if (!_next) SetTailOfList(this);
  StructureChanged(nullptr, nullptr);
}

void GeListNode::InsertBefore(GeListNode* next) {
  if (!next || next == this) return;
  Remove();
  _up = next->_up;
  _head = next->_head;
  _next = next;
  _prev = next->_prev;
  // Without a predecessor the node becomes the first of its list, so the parent or the head has to
  // point to it. The tail never changes, as `next` still follows.
  if (_prev) {
    _prev->_next = this;
  } else if (_up) {
    _up->_down = this;
  } else if (_head) {
    _head->_first = this;
  }
  next->_prev = this;
  StructureChanged(nullptr, nullptr);
}

void GeListNode::Remove() {
  // Kept because the links are cleared before StructureChanged runs, which could not otherwise
  // tell which list lost the node. The node's own children stay attached to it.
  GeListNode* formerParent = _up;
  GeListHead* formerHead = _head;
  if (!_up && !_head && !_prev && !_next) return;
  if (_prev) {
    _prev->_next = _next;
  } else if (_up) {
    _up->_down = _next;
  } else if (_head) {
    _head->_first = _next;
  }
  if (_next)
    _next->_prev = _prev;
  else
    SetTailOfList(_prev);
  _up = _next = _prev = nullptr;
  _head = nullptr;
  StructureChanged(formerParent, formerHead);
}

// After a removal the former parent or head is passed in; after an insertion both are null and the
// present position is used. A parent gets its children class stamped, a head gets Changed.
void GeListNode::StructureChanged(GeListNode* formerParent, GeListHead* formerHead) {
  auto notify = [](GeListNode* parent, GeListHead* head) {
    if (parent) {
      parent->SetDirty(DIRTYFLAGS_CHILDREN);
      return;
    }
    if (head) head->Changed();
  };
  if (formerParent || formerHead) {
    notify(formerParent, formerHead);
  } else {
    GeListNode* top = this;
    while (top->_up) top = top->_up;
    notify(_up, top->_head);
    // For a nested insertion the head above is told as well, since Changed also bumps the
    // document's count for the head's class.
    if (_up && top->_head) top->_head->Changed();
  }
}

GeListHead* GeListNode::GetListHead() const {
  // Only top-level nodes hold `_head`, so the climb to the topmost parent is needed first.
  const GeListNode* top = this;
  while (top->_up) top = top->_up;
  return top->_head;
}

BaseDocument* GeListNode::GetDocument() const {
  if (_classification == Tbasedocument) return static_cast<BaseDocument*>(const_cast<GeListNode*>(this));
  GeListHead* head = GetListHead();
  if (!head) return nullptr;
  // A head without a document of its own, such as the shader list InsertShader makes, leads on to
  // its owner. A shader of a material is thus in the document the material is in. An element in no
  // list has no document.
  if (head->GetOwnerDocument()) return head->GetOwnerDocument();
  return head->GetOwner() ? head->GetOwner()->GetDocument() : nullptr;
}

BaseList2D* GeListNode::GetMain() const {
  GeListHead* head = GetListHead();
  return head ? head->GetOwner() : nullptr;
}

void GeListNode::OnDirty(Int32 flags) {
  C4DAtom::OnDirty(flags);
  PropagateHDirty();
}

// Stamps all parents, then the element that owns the list, then repeats from that owner. A change
// in a nested shader so reaches its parent shaders, the element holding them and everything above
// it. The test against `this` keeps a node from recursing into itself.
void GeListNode::PropagateHDirty() {
  for (GeListNode* n = _up; n; n = n->_up) n->TouchHDirty();
  GeListHead* head = GetListHead();
  BaseList2D* owner = head ? head->GetOwner() : nullptr;
  if (owner && owner != this) {
    owner->TouchHDirty();
    owner->PropagateHDirty();
  }
}

// ---- GeListHead

GeListHead::GeListHead(BaseList2D* owner, BaseDocument* document, Int32 hdirtyClass)
    : _owner(owner), _document(document), _hdirtyClass(hdirtyClass) {}

GeListHead::~GeListHead() { FlushAll(); }

void GeListHead::InsertFirst(GeListNode* node) {
  if (!node) return;
  node->Remove();
  node->_head = this;
  node->_next = _first;
  if (_first) _first->_prev = node;
  _first = node;
  // An empty list gets the node as its tail too; otherwise the tail stays.
  if (!_last) _last = node;
  node->StructureChanged(nullptr, nullptr);
}

void GeListHead::InsertLast(GeListNode* node) {
  if (!node) return;
  GeListNode* last = GetLast();
  // A node that is already last is left alone.
  if (last && last != node)
    node->InsertAfter(last);
  else if (!last)
    InsertFirst(node);
}

void GeListHead::InsertAfter(GeListNode* node, GeListNode* pred) {
  // `pred` counts only if it is a top-level node of this very list. A null, nested or foreign one
  // makes the node the first instead.
  if (pred && pred->GetListHead() == this && !pred->_up)
    node->InsertAfter(pred);
  else
    InsertFirst(node);
}

// The head owns its nodes and deletes them here. Each one is unlinked first and Changed is not
// called, so flushing leaves the stamps as they were.
void GeListHead::FlushAll() {
  while (GeListNode* n = _first) {
    _first = n->_next;
    if (_first) _first->_prev = nullptr;
    n->_head = nullptr;
    n->_next = n->_prev = nullptr;
    delete n;
  }
  _last = nullptr;
}

void GeListHead::Changed() {
  if (_document) _document->BumpHDirty(_hdirtyClass);
  if (_owner) {
    _owner->TouchHDirty();
    _owner->PropagateHDirty();
  }
}

// ---- BaseList2D

BaseList2D::BaseList2D(Int32 type, Int32 classification)
    : GeListNode(type, classification), _anchor(std::make_shared<BaseList2D*>(this)) {}

DynamicDescription* BaseList2D::GetDynamicDescription() {
  // Created on first request, so merely asking gives the element a description, which CopyInto
  // then copies.
  if (!_userData) _userData = std::make_unique<DynamicDescription>();
  return _userData.get();
}

// Makes all links to this element lead to `dest`. Links share the anchor cell, so redirecting the
// cell moves them all at once. After A to B and then B to C, links once made to A lead to C,
// because B hands on the anchors it adopted.
void BaseList2D::TransferGoal(BaseList2D* dest, Bool undolink) {
  (void)undolink;
  if (!dest || dest == this) return;
  *_anchor = dest;
  // `dest` has to remember the cell, since its destructor nulls adopted anchors along with its
  // own.
  dest->_adoptedAnchors.push_back(_anchor);
  for (auto& adopted : _adoptedAnchors) {
    *adopted = dest;
    dest->_adoptedAnchors.push_back(adopted);
  }
  // Without this, the destructor of this element would null cells that now belong to `dest`.
  _adoptedAnchors.clear();
  // A new cell, so links made to this element from now on reach it and not `dest`.
  _anchor = std::make_shared<BaseList2D*>(this);
}

// Links are emptied before the plug-in object is freed, so code run from there no longer finds
// this element through them. Plug-in object and children go here, not in the base destructor,
// while the element's own members still exist.
BaseList2D::~BaseList2D() {
  host_elements::ForgetDeletedByUndo(this);
  host_animation::ReleaseTracks(this);
  *_anchor = nullptr;
  for (auto& adopted : _adoptedAnchors) *adopted = nullptr;
  ReleaseNodeData();
  FreeChildren();
  _shaders.reset();
}

BaseList2D* BaseList2D::Alloc(Int32 type) { return ElementFactory::Create(type, false); }

void BaseList2D::Free(BaseList2D*& element) {
  if (!element) return;
  // The destructor does not unlink the element, so it has to leave its list first; this also
  // notifies the former parent or head.
  element->Remove();
  delete element;
  element = nullptr;
}

void BaseList2D::SetName(const String& name) {
  if (_name == name) return;
  _name = name;
  SetDirty(DIRTYFLAGS_DATA);
}

String BaseList2D::GetTypeName() const {
  const PluginRegistration* reg = host_registry::FindElementType(_type);
  return reg ? reg->name : String();
}

// With `add` the entries are merged into the present settings; without it they replace the whole
// container.
void BaseList2D::SetData(const BaseContainer& bc, Bool add) {
  if (add)
    _data.MergeContainer(bc);
  else
    _data = bc;
  SetDirty(DIRTYFLAGS_DATA);
}

// Valid bits are 0 to 127. Others read as false and are ignored when set.
Bool BaseList2D::GetNBit(Int32 bit) const { return bit >= 0 && bit < 128 && _nbits.test(static_cast<size_t>(bit)); }
void BaseList2D::ChangeNBit(Int32 bit, Bool set) {
  if (bit >= 0 && bit < 128) _nbits.set(static_cast<size_t>(bit), set);
}

BaseShader* BaseList2D::GetFirstShader() const { return _shaders ? static_cast<BaseShader*>(_shaders->GetFirst()) : nullptr; }

void BaseList2D::InsertShader(BaseShader* shader, BaseShader* pred) {
  if (!shader) return;
  // The head is made with the first shader and has no document of its own; GetDocument finds it
  // through the owner.
  if (!_shaders) _shaders = std::make_unique<GeListHead>(this, nullptr, HDIRTYFLAGS_SHADER);
  _shaders->InsertAfter(shader, pred);
}

// The bytes are copied with their explicit size, so they may contain zeros. A second call with the
// same `appId` replaces the entry.
void BaseList2D::AddUniqueID(Int32 appId, const char* bytes, Int size) {
  if (!bytes || size < 0) return;
  _uniqueIds[appId] = std::string(bytes, static_cast<size_t>(size));
}

Bool BaseList2D::FindUniqueID(Int32 appId, const char*& bytes, Int& size) const {
  const auto it = _uniqueIds.find(appId);
  if (it == _uniqueIds.end()) return false;
  // Points into the element's own storage: it holds until the entry is replaced or the element is
  // freed, and the caller must not free it.
  bytes = it->second.data();
  size = static_cast<Int>(it->second.size());
  return true;
}

void BaseList2D::CollectBranches(std::vector<GeListHead*>& out) const {
  if (_shaders) out.push_back(_shaders.get());
  maxon::BaseArray<BranchInfo> branches;
  GetBranchInfo(branches);
  for (const BranchInfo& branch : branches)
    if (branch.head) out.push_back(branch.head);
}

// The element's own branches come first, then those of the plug-in object, whose return value does
// not affect the result.
Bool BaseList2D::GetBranchInfo(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const {
  if (!AppendOwnBranches(info, flags)) return false;
  if (const NodeData* data = GetNodeData()) data->GetBranchInfo(this, info, flags);
  return true;
}

Bool BaseList2D::AppendOwnBranches(maxon::BaseArray<BranchInfo>&, GETBRANCHINFO) const { return true; }

Bool BaseList2D::AppendBranch(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags, const BranchInfo& branch) {
  // Leaving out an empty branch counts as success; false is left for a failed append.
  if ((flags & GETBRANCHINFO_ONLYWITHCHILDREN) && (!branch.head || !branch.head->GetFirst())) return true;
  return static_cast<bool>(info.Append(branch));
}

void BaseList2D::TranslateLinks(AliasTrans* trans) { host_container::TranslateContainerLinks(_data, trans); }

Bool BaseList2D::GetBuiltinParameter(Int32 id, GeData& data) const {
  // The name is kept in a member and not in the container, so it is answered here.
  if (id != ID_BASELIST_NAME) return false;
  data = GeData(_name);
  return true;
}

Bool BaseList2D::SetBuiltinParameter(Int32 id, const GeData& data) {
  if (id != ID_BASELIST_NAME) return false;
  _name = data.GetString();
  return true;
}

C4DAtom* BaseList2D::MakeEmptyCopy() const { return ElementFactory::Create(_type, true); }

namespace {
// Copies every node of one list into another (dest list emptied first).
Bool CopyList(const GeListHead* from, GeListHead* to, Int32 flags, AliasTrans* trans) {
  // Emptied first, so the result mirrors the source instead of adding to it. If a clone fails, the
  // copies made so far stay in the list.
  to->FlushAll();
  for (GeListNode* n = from->GetFirst(); n; n = n->GetNext()) {
    // COPYFLAGS_NO_HIERARCHY concerns the children of the element being copied. Elements in a
    // branch, such as nested shaders, still bring theirs along.
    C4DAtom* copy = n->GetClone(flags & ~COPYFLAGS_NO_HIERARCHY, trans);
    if (!copy) return false;
    to->InsertLast(static_cast<GeListNode*>(copy));
  }
  return true;
}
}  // namespace

namespace host_elements {
Bool CopyListInto(const GeListHead* from, GeListHead* to, Int32 flags, AliasTrans* trans) { return CopyList(from, to, flags, trans); }
}  // namespace host_elements

// An id has at most one entry, and DESCIDSTATE_NONE is expressed by having none. A changed state
// is appended anew, so the id moves to the end of the order StatedDescIDs reports.
void BaseList2D::SetDescIDState(const DescID& id, DESCIDSTATE state) {
  if (GetDescIDState(id) == state) return;
  const auto found = std::find_if(_descIdStates.begin(), _descIdStates.end(), [&](const auto& s) { return s.first == id; });
  if (found != _descIdStates.end()) _descIdStates.erase(found);
  if (state != DESCIDSTATE_NONE) _descIdStates.emplace_back(id, state);
  // The attribute manager shows the parameter anew.
  SetDirty(DIRTYFLAGS_DESCRIPTION);
}

DESCIDSTATE BaseList2D::GetDescIDState(const DescID& id) const {
  for (const auto& [stated, state] : _descIdStates)
    if (stated == id) return state;
  return DESCIDSTATE_NONE;
}

std::vector<DescID> ElementFactory::StatedDescIDs(const BaseList2D& element) {
  std::vector<DescID> ids;
  for (const auto& [id, state] : element._descIdStates) ids.push_back(id);
  return ids;
}

Bool BaseList2D::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  auto* dest = static_cast<BaseList2D*>(destAtom);
  // Registered before anything below is copied, so nested copies can already find this one through
  // `trans`.
  if (trans) trans->Add(this, dest);
  dest->_name = _name;
  // Links in the copied settings may still refer to originals; TranslateLinks maps them once the
  // outermost copy is complete.
  dest->_data = _data;
  if (!(flags & COPYFLAGS_NO_BITS)) {
    dest->_bits = _bits;
    dest->_nbits = _nbits;
  }
  dest->_uniqueIds = _uniqueIds;
  host_animation::CopyTracks(this, dest);
  dest->_userData = _userData ? std::make_unique<DynamicDescription>(*_userData) : nullptr;
  dest->_descIdStates = _descIdStates;
  if (flags & COPYFLAGS_NO_BRANCHES) {
    // The shaders are a branch: they stay as they are.
  } else if (_shaders) {
    if (!dest->_shaders) dest->_shaders = std::make_unique<GeListHead>(dest, nullptr, HDIRTYFLAGS_SHADER);
    if (!CopyList(_shaders.get(), dest->_shaders.get(), flags, trans)) return false;
  } else if (dest->_shaders) {
    // The source has no shaders, so those `dest` held are removed to match it.
    dest->_shaders->FlushAll();
  }
  // The plug-in object copies its data only when both sides have one; its failure fails the whole
  // copy.
  if (!(flags & host_elements::kCopyOwnValuesOnly) && _nodeData && dest->_nodeData &&
      !_nodeData->CopyTo(dest->_nodeData, this, dest, flags, trans))
    return false;
  if (!(flags & COPYFLAGS_NO_HIERARCHY)) {
    dest->FreeChildren();
    for (GeListNode* child = _down; child; child = child->GetNext()) {
      auto* c = static_cast<const BaseList2D*>(child);
      // Children are copied directly with the same `trans`, so links between parent, children and
      // siblings are resolved in one final pass.
      C4DAtom* copy = c->MakeEmptyCopy();
      if (!copy) return false;
      if (!c->CopyInto(copy, flags, trans)) {
        delete copy;
        return false;
      }
      // Appending at the end keeps the children in the source's order.
      static_cast<GeListNode*>(copy)->InsertUnderLast(dest);
    }
  }
  return true;
}
