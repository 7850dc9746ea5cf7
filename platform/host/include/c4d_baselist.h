// The element model: C4DAtom -> GeListNode -> BaseList2D, with description ids, links and
// alias translators for clones.
#pragma once
#pragma GCC visibility push(default)
#include <atomic>
#include <bitset>
#include <map>
#include <memory>
#include <vector>
#include "c4d_basecontainer.h"
#include "c4d_gedata.h"
#include "c4d_string.h"
#include "c4d_types.h"
#include "maxon/basearray.h"

class AliasTrans;
class BaseDocument;
class BaseList2D;
class DynamicDescription;
class C4DAtom;
class BaseShader;
class Description;
class GeListHead;
class GeListNode;
class HyperFile;
class NodeData;

// Element classes (C4DAtom::GetClassification and instance tests).
enum : Int32 {
  Tbaselist2d = 110050,
  Tbasedocument = 110059,
  Obase = 5155,
  Tbase = 5694,
  Mbase = 5702,
  Xbase = 5707,
  VPbase = 5709,
  Rbase = 110304,
  SHbase = 110060,
};

// Change classes of GetDirty/SetDirty.
enum DIRTYFLAGS : Int32 {
  DIRTYFLAGS_NONE = 0,
  DIRTYFLAGS_MATRIX = 2,
  DIRTYFLAGS_DATA = 4,
  DIRTYFLAGS_SELECT = 8,
  DIRTYFLAGS_CACHE = 16,
  DIRTYFLAGS_CHILDREN = 32,
  DIRTYFLAGS_DESCRIPTION = 64,
  DIRTYFLAGS_VIDEOPOST_DATA = 256,  // video posts: their settings
  DIRTYFLAGS_ALL = -1,
};

// Hierarchical change classes (counters of an element's subtree and of a document).
enum HDIRTYFLAGS : Int32 {
  HDIRTYFLAGS_NONE = 0,
  HDIRTYFLAGS_ANIMATION = 1,
  HDIRTYFLAGS_OBJECT = 2,
  HDIRTYFLAGS_OBJECT_MATRIX = 4,
  HDIRTYFLAGS_OBJECT_HIERARCHY = 8,
  HDIRTYFLAGS_MTRL = 16,
  HDIRTYFLAGS_TAG = 32,
  HDIRTYFLAGS_SHADER = 64,
  HDIRTYFLAGS_RENDERSETTINGS = 128,
  HDIRTYFLAGS_SCENEHOOK = 256,
  HDIRTYFLAGS_ALL = -1,
};

// Flags of GetClone/CopyTo.
enum COPYFLAGS : Int32 {
  COPYFLAGS_NONE = 0,
  COPYFLAGS_NO_HIERARCHY = 4,
  COPYFLAGS_NO_ANIMATION = 8,
  COPYFLAGS_NO_BITS = 16,
  COPYFLAGS_NO_BRANCHES = 128,
  COPYFLAGS_DOCUMENT = 1024,
};

// Element bits (GetBit/SetBit).
enum : Int32 {
  BIT_ACTIVE = 2,
  BIT_VPDISABLED = 4,
  BIT_MATMARK = 4,
  BIT_ENABLEPAINT = 8,
};
// Numbered node bits (GetNBit/ChangeNBit). GENERATOR_INPUT marks an object a generator reads
// as its input (the host's Python generator marks the descendants it reads).
enum : Int32 { NBIT_GENERATOR_INPUT = 63 };

// Flags of parameter access.
enum DESCFLAGS_GET : Int32 { DESCFLAGS_GET_NONE = 0, DESCFLAGS_GET_PARAM_GET = 2 };
enum DESCFLAGS_SET : Int32 { DESCFLAGS_SET_NONE = 0, DESCFLAGS_SET_PARAM_SET = 2, DESCFLAGS_SET_USERINTERACTION = 4, DESCFLAGS_SET_DONTCHECKMINMAX = 128 };
enum DESCFLAGS_DESC : Int32 { DESCFLAGS_DESC_NONE = 0, DESCFLAGS_DESC_LOADED = 2 };
enum DESCFLAGS_ENABLE : Int32 { DESCFLAGS_ENABLE_NONE = 0 };
// States of a parameter in the attribute manager (BaseList2D::SetDescIDState); flags.
enum DESCIDSTATE : Int32 { DESCIDSTATE_NONE = 0, DESCIDSTATE_LOCKED = 1, DESCIDSTATE_HIDDEN = 2 };
inline DESCFLAGS_GET operator|(DESCFLAGS_GET a, DESCFLAGS_GET b) { return DESCFLAGS_GET(Int32(a) | Int32(b)); }
inline DESCFLAGS_SET operator|(DESCFLAGS_SET a, DESCFLAGS_SET b) { return DESCFLAGS_SET(Int32(a) | Int32(b)); }
inline DESCFLAGS_DESC operator|(DESCFLAGS_DESC a, DESCFLAGS_DESC b) { return DESCFLAGS_DESC(Int32(a) | Int32(b)); }

// Second-level ids of vector parameters.
enum : Int32 { VECTOR_X = 1000, VECTOR_Y = 1001, VECTOR_Z = 1002 };

// Messages the host sends to elements (C4DAtom::Message reaches NodeData::Message).
enum : Int32 {
  MSG_UPDATE = 1,
  MSG_DATA_UPDATE = 2,  // the element's data was changed from outside its own calls
  MSG_CHANGE = 5,
  MSG_RETRIEVEPRIVATEDATA = 9,
  MSG_DESCRIPTION_COMMAND = 18,
  MSG_DESCRIPTION_POSTSETPARAMETER = 19,
  MSG_REFRESH_DERIVED = 31,  // the element brings what it derives from its data up to date; no data
  MSG_MULTI_RENDERNOTIFICATION = 1001071,
  MSG_DOCUMENTINFO = 1001078,
  MSG_ENABLED_SWITCH_CHANGED = 200000125,  // an object's "Enabled" switch (906) took another value; no data
  MSG_MARK_MATERIALS = 0x40000004,  // null data: each element marks the materials it uses, as before a render
};

// Parameter ids every element or object answers through GetParameter/SetParameter.
enum : Int32 {
  ID_BASELIST_NAME = 900,
  ID_BASEOBJECT_VISIBILITY_EDITOR = 901,
  ID_BASEOBJECT_VISIBILITY_RENDER = 902,
  ID_BASEOBJECT_REL_POSITION = 903,
  ID_BASEOBJECT_REL_ROTATION = 904,
  ID_BASEOBJECT_REL_SCALE = 905,
};

// Routes of MultiMessage.
enum MULTIMSG_ROUTE : Int32 {
  MULTIMSG_ROUTE_NONE = 0,
  MULTIMSG_ROUTE_UP = 1,
  MULTIMSG_ROUTE_ROOT = 2,
  MULTIMSG_ROUTE_DOWN = 3,
  MULTIMSG_ROUTE_BROADCAST = 4,
};

// One level of a description id: parameter id, data type and creator.
struct DescLevel {
  Int32 id = 0;
  Int32 dtype = 0;
  Int32 creator = 0;
  DescLevel() = default;
  DescLevel(Int32 id_) : id(id_) {}
  DescLevel(Int32 id_, Int32 dtype_, Int32 creator_) : id(id_), dtype(dtype_), creator(creator_) {}
  // Levels compare by id only.
  friend Bool operator==(const DescLevel& a, const DescLevel& b) { return a.id == b.id; }
};

// A path of description levels naming a parameter (or a part of one).
class DescID {
public:
  DescID() = default;
  DescID(Int32 id) : _levels{DescLevel(id)} {}
  DescID(const DescLevel& l1) : _levels{l1} {}
  DescID(const DescLevel& l1, const DescLevel& l2) : _levels{l1, l2} {}
  DescID(const DescLevel& l1, const DescLevel& l2, const DescLevel& l3) : _levels{l1, l2, l3} {}

  Int32 GetDepth() const { return static_cast<Int32>(_levels.size()); }
  const DescLevel& operator[](Int32 index) const;
  void PushId(const DescLevel& level) { _levels.push_back(level); }
  void PopId() { if (!_levels.empty()) _levels.pop_back(); }
  // True when this id starts with all levels of other; *pos gets the number of shared levels.
  Bool IsPartOf(const DescID& other, Int32* pos) const;
  DescID operator+(const DescID& other) const;
  friend Bool operator==(const DescID& a, const DescID& b) { return a._levels == b._levels; }
  friend Bool operator!=(const DescID& a, const DescID& b) { return !(a == b); }

private:
  std::vector<DescLevel> _levels;
};

// Data of MSG_DESCRIPTION_POSTSETPARAMETER (sent after SetParameter stored a value).
struct DescriptionPostSetValue {
  const DescID* descid = nullptr;
  Bool* changed = nullptr;
  DESCFLAGS_SET flags = DESCFLAGS_SET_NONE;
};
// Data of MSG_DESCRIPTION_COMMAND (a button of the element's description was pressed).
struct DescriptionCommand {
  DescID _descId;
};

// A weak reference to an element; resolves to null once the element is gone.
class BaseLink {
public:
  BaseLink() = default;
  static BaseLink* Alloc();
  static void Free(BaseLink*& link);

  void SetLink(BaseList2D* element);
  // The element when alive and (with doc) part of that document; instanceOf filters by type.
  BaseList2D* GetLink(const BaseDocument* doc, Int32 instanceOf = 0) const;
  // The element when alive, wherever it lives.
  BaseList2D* ForceGetLink() const;
  void CopyTo(BaseLink* dest, Int32 flags = 0, AliasTrans* trans = nullptr) const;
  friend Bool operator==(const BaseLink& a, const BaseLink& b) { return a.ForceGetLink() == b.ForceGetLink(); }

private:
  std::shared_ptr<BaseList2D*> _anchor;
};

// A list of elements (selections, drag data).
class AtomArray {
public:
  static AtomArray* Alloc();
  static void Free(AtomArray*& array);
  Int32 GetCount() const { return static_cast<Int32>(_atoms.size()); }
  C4DAtom* GetIndex(Int32 index) const;
  void Append(C4DAtom* atom) { _atoms.push_back(atom); }
  void Flush() { _atoms.clear(); }
  Int32 Find(C4DAtom* atom) const;

private:
  std::vector<C4DAtom*> _atoms;
};

// Maps original elements to their copies while a group of elements is cloned, so that links
// between them can be pointed at the copies.
class AliasTrans {
public:
  static AliasTrans* Alloc();
  static void Free(AliasTrans*& trans);
  Bool Init(const BaseDocument* doc);
  void Add(const BaseList2D* original, BaseList2D* copy);
  // The copy of an element, or null.
  BaseList2D* Find(const BaseList2D* original) const;
  // Points every link inside the copies at the copied elements.
  void Translate(Bool connectOldLinks);

private:
  std::map<const BaseList2D*, BaseList2D*> _copies;
  std::vector<BaseList2D*> _order;
};

class C4DAtom {
public:
  virtual ~C4DAtom();
  C4DAtom(const C4DAtom&) = delete;
  C4DAtom& operator=(const C4DAtom&) = delete;

  // The element's type id (for example 5159 for a cube object).
  Int32 GetType() const { return _type; }
  // The element's class (5155 objects, 5694 tags, 5702 materials, 5707 shaders, 5709 video posts, ...).
  Int32 GetClassification() const { return _classification; }
  // True for the element's own type, its class and every base type it derives from.
  Bool IsInstanceOf(Int32 id) const;

  // Sends a message to the element (its plug-in's Message). Answers the plug-in's result.
  virtual Bool Message(Int32 type, void* data = nullptr);
  // Sends a message along a route (MULTIMSG_ROUTE_BROADCAST: the element and all below it).
  Bool MultiMessage(Int32 route, Int32 type, void* data);

  // Parameters by description id: the plug-in's GetDParameter/SetDParameter first, else the
  // element's container (vector components through VECTOR_X/Y/Z as second level).
  Bool GetParameter(const DescID& id, GeData& data, DESCFLAGS_GET flags = DESCFLAGS_GET_NONE);
  Bool SetParameter(const DescID& id, const GeData& data, DESCFLAGS_SET flags = DESCFLAGS_SET_NONE);
  // Whether a parameter is enabled in the interface (the plug-in's GetDEnabling).
  Bool GetEnabling(const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc);
  // Fills the description with the element's parameters (see c4d_description.h).
  Bool GetDescription(Description* description, DESCFLAGS_DESC flags) const;

  C4DAtom* GetClone(Int32 flags = COPYFLAGS_NONE, AliasTrans* trans = nullptr) const;
  Bool CopyTo(C4DAtom* dest, Int32 flags = COPYFLAGS_NONE, AliasTrans* trans = nullptr) const;

  // Writes/reads the element (container, then the plug-in's own data).
  Bool Write(HyperFile* hf) const;
  Bool Read(HyperFile* hf, Int32 level);

  // Change counters: the sum of the counters of the classes in flags.
  virtual UInt32 GetDirty(Int32 flags) const;
  void SetDirty(Int32 flags);
  // Counter of changes to this element and everything below it.
  virtual UInt32 GetHDirty(Int32 flags) const;

protected:
  C4DAtom(Int32 type, Int32 classification);
  // The element as a list node and as a named element: asked by every parameter access and
  // type test, so answered by the class itself rather than through the type tables.
  virtual GeListNode* AsListNode() { return nullptr; }
  const GeListNode* AsListNode() const { return const_cast<C4DAtom*>(this)->AsListNode(); }
  virtual BaseList2D* AsBaseList2D() { return nullptr; }
  const BaseList2D* AsBaseList2D() const { return const_cast<C4DAtom*>(this)->AsBaseList2D(); }
  virtual C4DAtom* MakeEmptyCopy() const = 0;
  virtual Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const = 0;
  // Called after a change of the given classes; propagates to owners and the document.
  virtual void OnDirty(Int32 flags);
  void TouchHDirty();

  Int32 _type;
  Int32 _classification;
  // Render threads read the counters while the main thread changes elements, as in a host.
  std::atomic<UInt32> _dirty[7];  // matrix, data, select, cache, children, description, (spare)
  std::atomic<UInt32> _hdirty;

  friend class BaseDocument;
  friend class GeListNode;
  friend class ElementFactory;
};

// A node of a doubly linked tree. Nodes at the top of a list belong to a GeListHead.
class GeListNode : public C4DAtom {
public:
  ~GeListNode() override;

  GeListNode* GetNext() const { return _next; }
  GeListNode* GetPred() const { return _prev; }
  GeListNode* GetUp() const { return _up; }
  GeListNode* GetDown() const { return _down; }
  GeListNode* GetDownLast() const { return _downLast; }
  // Inserts this (unlinked) node as first child, last child, after or before another node.
  void InsertUnder(GeListNode* parent);
  void InsertUnderLast(GeListNode* parent);
  void InsertAfter(GeListNode* pred);
  void InsertBefore(GeListNode* next);
  // Unlinks this node (with its children); the caller owns it afterwards.
  void Remove();

  GeListHead* GetListHead() const;
  // The document the node lives in, or null (unlinked nodes, cache elements).
  BaseDocument* GetDocument() const;
  // The element that owns this node's list (the object of a tag, the owner of a shader).
  BaseList2D* GetMain() const;
  NodeData* GetNodeData() const { return _nodeData; }
  template <typename T>
  T* GetNodeData() const { return static_cast<T*>(_nodeData); }
  // Lists hanging off this element (tags, shaders, video posts, ...).
  virtual void CollectBranches(std::vector<GeListHead*>& out) const;

protected:
  GeListNode(Int32 type, Int32 classification) : C4DAtom(type, classification) {}
  GeListNode* AsListNode() override { return this; }
  void OnDirty(Int32 flags) override;
  // Marks the hierarchical counters of this node, its parents and the owner of its list.
  void PropagateHDirty();
  // Called after this node was linked into or unlinked from a structure.
  void StructureChanged(GeListNode* formerParent, GeListHead* formerHead);
  // Ends the plug-in object (its Free, then its destruction). Safe to call twice.
  void ReleaseNodeData();
  // Frees all children.
  void FreeChildren();
  // Makes `tail` the last node of the list this node stands in (its parent's children or
  // its head's nodes), as appends find it without a walk.
  void SetTailOfList(GeListNode* tail);

  GeListNode* _up = nullptr;
  GeListNode* _down = nullptr;
  GeListNode* _downLast = nullptr;
  GeListNode* _next = nullptr;
  GeListNode* _prev = nullptr;
  GeListHead* _head = nullptr;  // only for top-level nodes of a list
  NodeData* _nodeData = nullptr;

  friend class GeListHead;
  friend class C4DAtom;
  friend class ElementFactory;
};

// The start of a list of nodes. Owns the nodes in it.
class GeListHead {
public:
  GeListHead(BaseList2D* owner, BaseDocument* document, Int32 hdirtyClass);
  ~GeListHead();
  GeListHead(const GeListHead&) = delete;
  GeListHead& operator=(const GeListHead&) = delete;

  GeListNode* GetFirst() const { return _first; }
  GeListNode* GetLast() const { return _last; }
  void InsertFirst(GeListNode* node);
  void InsertLast(GeListNode* node);
  // Inserts after pred (first when pred is null).
  void InsertAfter(GeListNode* node, GeListNode* pred);
  // Frees every node of the list.
  void FlushAll();
  BaseList2D* GetOwner() const { return _owner; }
  BaseDocument* GetOwnerDocument() const { return _document; }
  Int32 GetHDirtyClass() const { return _hdirtyClass; }
  void Changed();

private:
  GeListNode* _first = nullptr;
  GeListNode* _last = nullptr;
  BaseList2D* _owner;
  BaseDocument* _document;
  Int32 _hdirtyClass;

  friend class GeListNode;
};

// One branch of an element as the host lists it: the head of its list, its name and its id
// (the type of the elements it holds).
struct BranchInfo {
  GeListHead* head = nullptr;
  String name;
  Int32 id = 0;
};
// Which branches GetBranchInfo lists: every one, or only those that hold elements.
enum GETBRANCHINFO : Int32 { GETBRANCHINFO_NONE = 0, GETBRANCHINFO_ONLYWITHCHILDREN = 2 };

class BaseList2D : public GeListNode {
public:
  ~BaseList2D() override;

  // Allocates an element of any registered type (null when the type is unknown).
  static BaseList2D* Alloc(Int32 type);
  static void Free(BaseList2D*& element);

  BaseList2D* GetNext() const { return static_cast<BaseList2D*>(_next); }
  BaseList2D* GetPred() const { return static_cast<BaseList2D*>(_prev); }

  String GetName() const { return _name; }
  void SetName(const String& name);
  // The registered name of the element's type.
  String GetTypeName() const;

  BaseContainer* GetDataInstance() { return &_data; }
  const BaseContainer* GetDataInstance() const { return &_data; }
  BaseContainer GetData() const { return _data; }
  void SetData(const BaseContainer& bc, Bool add = true);

  Bool GetBit(Int32 mask) const { return (_bits & mask) != 0; }
  void SetBit(Int32 mask) { _bits |= mask; }
  void DelBit(Int32 mask) { _bits &= ~mask; }
  void ToggleBit(Int32 mask) { _bits ^= mask; }
  Int32 GetAllBits() const { return _bits; }
  void SetAllBits(Int32 bits) { _bits = bits; }
  // Numbered node bits (NBIT_*).
  Bool GetNBit(Int32 bit) const;
  void ChangeNBit(Int32 bit, Bool set);

  // The attribute manager's state of one of the element's parameters: a hidden parameter is
  // not shown, a locked one not edited. Copied with the element; none at first.
  void SetDescIDState(const DescID& id, DESCIDSTATE state);
  DESCIDSTATE GetDescIDState(const DescID& id) const;

  // The shaders owned by this element.
  BaseShader* GetFirstShader() const;
  void InsertShader(BaseShader* shader, BaseShader* pred = nullptr);
  GeListHead* GetShaderListHead() { return _shaders.get(); }

  // The element's user data entries (created on first use); their values are in the
  // settings' sub-container ID_USERDATA.
  DynamicDescription* GetDynamicDescription();

  // Unique ids per application: raw bytes.
  void AddUniqueID(Int32 appId, const char* bytes, Int size);
  Bool FindUniqueID(Int32 appId, const char*& bytes, Int& size) const;

  // The element's anchor for links (shared by every BaseLink that points here).
  const std::shared_ptr<BaseList2D*>& GetAnchor() const { return _anchor; }
  // Hands every link that points here to dest (the host does so when an element is
  // replaced by another, as undo does); this element keeps no links.
  void TransferGoal(BaseList2D* dest, Bool undolink);
  // Appends a record for each named branch of the element: those the host keeps (a scene
  // hook's, a node master's network) and then those its plug-in reports (NodeData::
  // GetBranchInfo). False when the array cannot grow.
  Bool GetBranchInfo(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags = GETBRANCHINFO_NONE) const;
  // Every list hanging off the element, the named branches included: what the host's walks
  // over a document (broadcast messages) descend into.
  void CollectBranches(std::vector<GeListHead*>& out) const override;

protected:
  BaseList2D(Int32 type, Int32 classification);
  BaseList2D* AsBaseList2D() override { return this; }
  C4DAtom* MakeEmptyCopy() const override;
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  // Parameters the element keeps outside its container (name; object position, ...).
  virtual Bool GetBuiltinParameter(Int32 id, GeData& data) const;
  virtual Bool SetBuiltinParameter(Int32 id, const GeData& data);
  // Points the links the element keeps at the copies made in the same clone.
  virtual void TranslateLinks(AliasTrans* trans);
  // The named branches the host keeps for the element itself (none by default).
  virtual Bool AppendOwnBranches(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const;
  // Appends a branch unless flags ask for branches with elements only and it has none.
  static Bool AppendBranch(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags, const BranchInfo& branch);

  String _name;
  BaseContainer _data;
  Int32 _bits = 0;
  std::bitset<128> _nbits;
  std::unique_ptr<GeListHead> _shaders;
  std::map<Int32, std::string> _uniqueIds;
  std::unique_ptr<DynamicDescription> _userData;
  std::vector<std::pair<DescID, DESCIDSTATE>> _descIdStates;  // parameters with a state other than none
  std::shared_ptr<BaseList2D*> _anchor;
  // Anchors of other elements whose links were handed to this one (cleared with it).
  std::vector<std::shared_ptr<BaseList2D*>> _adoptedAnchors;

  friend class ElementFactory;
  friend class AliasTrans;
  friend class C4DAtom;
};
#pragma GCC visibility pop
