// Documents and the application's document list.
#include <algorithm>
#include <mutex>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_registry.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_takes.h"
#include "host_testing_registry.h"
#include "elements/element_internal.h"
#include "document_names_internal.h"
#include "scene/document_info_internal.h"
#include "document_internal.h"

// Holds a scene as six element lists, a map of settings containers and a weak reference to the
// active render data, and keeps the application's list of open documents. The constructor makes
// only empty lists and default settings; Alloc adds a render setting and the scene hooks, while
// CopyInto fills a bare document from another one. Selection has no list of its own: it is
// BIT_ACTIVE on the elements, gathered by walking the trees. Changes to hierarchy, selection or
// time stamp a class in the change counters, which GetHDirty sums. Inserted objects and materials
// are announced through SendDocumentInfo once they are in place.
BaseDocument::BaseDocument()
    : BaseList2D(Tbasedocument, Tbasedocument),
      _objects(this, this, HDIRTYFLAGS_OBJECT_HIERARCHY),
      _materials(this, this, HDIRTYFLAGS_MTRL),
      _renderData(this, this, HDIRTYFLAGS_RENDERSETTINGS),
      _sceneHooks(this, this, HDIRTYFLAGS_SCENEHOOK),
      _layers(this, this, HDIRTYFLAGS_OBJECT),
      _substances(this, this, HDIRTYFLAGS_SHADER) {
  BaseContainer& general = _settings[DOCUMENTSETTINGS_GENERAL];
  general.SetInt32(DOCUMENT_FPS, 30);
  general.SetTime(DOCUMENT_TIME, BaseTime());
  general.SetTime(DOCUMENT_MINTIME, BaseTime());
  // 90 frames at 30 per second, so the default range ends at 3 seconds; the denominator matches
  // the frame rate set above.
  general.SetTime(DOCUMENT_MAXTIME, BaseTime(90, 30));
  general.SetTime(DOCUMENT_LOOPMINTIME, BaseTime());
  general.SetTime(DOCUMENT_LOOPMAXTIME, BaseTime(90, 30));
  // A new document measures in the host's default unit, centimetres, as a host's do; a
  // document file that stores a unit of its own replaces it.
  UnitScaleData centimetres;
  centimetres.SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, centimetres));
  _settings[DOCUMENTSETTINGS_DOCUMENT].SetBool(DOCUMENT_LINEARWORKFLOW, true);
}

BaseDocument::~BaseDocument() {
  // The lists are members and would be destroyed only after this body, so they are emptied here
  // while the rest of the document still exists.
  ReleaseNodeData();
  FreeUndoOwnedElements();
  _activeRenderData.reset();
  _sceneHooks.FlushAll();
  _objects.FlushAll();
  _materials.FlushAll();
  _renderData.FlushAll();
  _layers.FlushAll();
  _substances.FlushAll();
}

// Adds what the bare constructor leaves out. MakeEmptyCopy does not come through here, so a copy
// does not start with a default render setting and hooks beside the copied ones.
BaseDocument* BaseDocument::Alloc() {
  auto* doc = new BaseDocument();
  if (RenderData* rd = RenderData::Alloc()) {
    rd->SetName(String("My Render Setting"));
    doc->InsertRenderDataLast(rd);
    // Must follow the insertion: SetActiveRenderData ignores render data whose document is not
    // this one.
    doc->SetActiveRenderData(rd);
  }
  std::vector<BasePlugin*> hooks = FilterPluginList(PLUGINTYPE_SCENEHOOK);
  // Lower priority values come first, and the stable sort keeps equal ones in plugin list order:
  // priorities 5, 0, 5 become 0, first 5, second 5.
  std::stable_sort(hooks.begin(), hooks.end(), [](BasePlugin* a, BasePlugin* b) {
    return a->GetRegistration().priority < b->GetRegistration().priority;
  });
  for (BasePlugin* plugin : hooks) {
    BaseList2D* hook = ElementFactory::Create(plugin->GetID(), false);
    // Only real scene hooks may enter the list, because FindSceneHook casts its nodes without a
    // check. A failed creation gives null, which the delete in the other branch ignores.
    if (dynamic_cast<BaseSceneHook*>(hook))
      doc->_sceneHooks.InsertLast(hook);
    else
      delete hook;
  }
  return doc;
}

// Null is allowed, and the caller's pointer is cleared. A document on the application's list goes
// through KillDocument, which takes it off the list first.
void BaseDocument::Free(BaseDocument*& document) {
  delete document;
  document = nullptr;
}

// ---- lists

BaseObject* BaseDocument::GetFirstObject() const { return static_cast<BaseObject*>(_objects.GetFirst()); }

namespace host_documents {
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element, const Filename& file) {
  host_scene::SendDocumentInfo(doc, kind, element, file);
}
}  // namespace host_documents

namespace hosttest {
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element, const Filename& file) {
  host_documents::SendDocumentInfo(doc, kind, element, file);
}
}  // namespace hosttest

void BaseDocument::InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred, Bool checkNames) {
  if (!op) return;
  // A predecessor wins over a parent: with both given, op becomes the sibling after pred and
  // parent is ignored. With neither, op becomes the first top-level object.
  if (pred)
    op->InsertAfter(pred);
  else if (parent)
    op->InsertUnder(parent);
  else
    _objects.InsertFirst(op);
  // Only an empty name is filled in; a name another object already has is kept, so names need not
  // be unique.
  if (checkNames && op->GetName().IsEmpty()) op->SetName(op->GetTypeName());
  // Sent last, so that receivers find the object in its place and with its name.
  host_documents::SendDocumentInfo(this, MSG_DOCUMENTINFO_TYPE_OBJECT_INSERT, op, Filename());
}

BaseObject* BaseDocument::SearchObject(const String& name) const { return hostapp::FirstNamedInTree(GetFirstObject(), name); }

BaseMaterial* BaseDocument::GetFirstMaterial() const { return static_cast<BaseMaterial*>(_materials.GetFirst()); }

void BaseDocument::InsertMaterial(BaseMaterial* material, BaseMaterial* pred, Bool checkNames) {
  if (!material) return;
  _materials.InsertAfter(material, pred);
  if (checkNames && material->GetName().IsEmpty()) material->SetName(material->GetTypeName());
  host_documents::SendDocumentInfo(this, MSG_DOCUMENTINFO_TYPE_MATERIAL_INSERT, material, Filename());
}

BaseMaterial* BaseDocument::SearchMaterial(const String& name) const {
  for (BaseMaterial* m = GetFirstMaterial(); m; m = m->GetNext())
    if (m->GetName() == name) return m;
  return nullptr;
}

RenderData* BaseDocument::GetFirstRenderData() const { return static_cast<RenderData*>(_renderData.GetFirst()); }

// Position is chosen as in InsertObject, but no name is filled in and no document info is sent.
void BaseDocument::InsertRenderData(RenderData* rd, RenderData* parent, RenderData* pred) {
  if (!rd) return;
  if (pred)
    rd->InsertAfter(pred);
  else if (parent)
    rd->InsertUnder(parent);
  else
    _renderData.InsertFirst(rd);
}

void BaseDocument::InsertRenderDataLast(RenderData* rd) {
  if (rd) _renderData.InsertLast(rd);
}

RenderData* BaseDocument::ActiveRenderDataIfAlive() const {
  // The reference can be dead in two ways: the anchor itself is gone, or someone still holds it
  // but the element pointer inside is null.
  const std::shared_ptr<BaseList2D*> anchor = _activeRenderData.lock();
  return anchor && *anchor ? static_cast<RenderData*>(*anchor) : nullptr;
}

RenderData* BaseDocument::GetActiveRenderData() const {
  // The active render data must still live in this document.
  RenderData* active = ActiveRenderDataIfAlive();
  // Being alive is not enough, since render data can be taken out of the document and still exist.
  // The fallback is the first render data, or null when the list is empty.
  if (active && active->GetDocument() == this) return active;
  return GetFirstRenderData();
}

// Null clears the choice, after which GetActiveRenderData falls back to the first entry. Render
// data from elsewhere leaves the present choice as it is.
void BaseDocument::SetActiveRenderData(RenderData* rd) {
  if (rd && rd->GetDocument() != this) return;
  _activeRenderData = rd ? rd->GetAnchor() : std::weak_ptr<BaseList2D*>();
  BumpHDirty(HDIRTYFLAGS_RENDERSETTINGS);
}

BaseSceneHook* BaseDocument::FindSceneHook(Int32 id) const {
  for (GeListNode* n = _sceneHooks.GetFirst(); n; n = n->GetNext())
    if (n->GetType() == id) return static_cast<BaseSceneHook*>(n);
  return nullptr;
}

BaseSceneHook* BaseDocument::GetFirstSceneHook() const { return static_cast<BaseSceneHook*>(_sceneHooks.GetFirst()); }

void BaseDocument::CollectBranches(std::vector<GeListHead*>& out) const {
  BaseList2D::CollectBranches(out);
  // Another element list would need its place here as well as in the destructor and in CopyInto.
  // The const_cast is needed because the output takes mutable heads while this method is const.
  for (const GeListHead* h : {&_layers, &_objects, &_materials, &_renderData, &_sceneHooks, &_substances}) out.push_back(const_cast<GeListHead*>(h));
}

// ---- selection

namespace {
void Select(BaseList2D* element, SELECTION mode) {
  if (!element) return;
  // Every mode but SELECTION_SUB sets the bit; clearing the former selection for SELECTION_NEW is
  // the caller's part and has to come first.
  if (mode == SELECTION_SUB)
    element->DelBit(BIT_ACTIVE);
  else
    element->SetBit(BIT_ACTIVE);
}

// Walks siblings in a loop and children by recursion, parents before children. Without children,
// the branch below an active object is skipped: if A and its child B are active, and inactive C
// has an active child D, the result is A, D instead of A, B, D.
void CollectActive(BaseObject* op, AtomArray& out, bool children) {
  for (; op; op = op->GetNext()) {
    const bool active = op->GetBit(BIT_ACTIVE);
    if (active) out.Append(op);
    if (!active || children) CollectActive(op->GetDown(), out, children);
  }
}
}  // namespace

// With several objects selected this gives the first in tree order, not the one selected last.
BaseObject* BaseDocument::GetActiveObject() const {
  AtomArray active;
  CollectActive(GetFirstObject(), active, true);
  return static_cast<BaseObject*>(active.GetIndex(0));
}

void BaseDocument::SetActiveObject(BaseObject* op, SELECTION mode) {
  // Runs before op is looked at, so a null op with SELECTION_NEW deselects all objects.
  if (mode == SELECTION_NEW) hostapp::ForEachInTree(GetFirstObject(), [](BaseObject* o) { o->DelBit(BIT_ACTIVE); });
  Select(op, mode);
  BumpHDirty(HDIRTYFLAGS_OBJECT);
}

void BaseDocument::GetActiveObjects(AtomArray& selection, GETACTIVEOBJECTFLAGS flags) const {
  selection.Flush();
  CollectActive(GetFirstObject(), selection, (flags & GETACTIVEOBJECTFLAGS_CHILDREN) != 0);
}

BaseTag* BaseDocument::GetActiveTag() const {
  BaseTag* found = nullptr;
  hostapp::ForEachInTree(GetFirstObject(), [&](BaseObject* o) {
    // The tree walk cannot be stopped from inside the callback, so the test on found turns the
    // remaining visits into no-ops and keeps the first hit.
    for (BaseTag* t = o->GetFirstTag(); t && !found; t = t->GetNext())
      if (t->GetBit(BIT_ACTIVE)) found = t;
  });
  return found;
}

void BaseDocument::SetActiveTag(BaseTag* tag, SELECTION mode) {
  // Clears the tags of all objects, not just those of the tag's own object; the selection of the
  // objects themselves stays.
  if (mode == SELECTION_NEW)
    hostapp::ForEachInTree(GetFirstObject(), [](BaseObject* o) {
      for (BaseTag* t = o->GetFirstTag(); t; t = t->GetNext()) t->DelBit(BIT_ACTIVE);
    });
  Select(tag, mode);
}

BaseMaterial* BaseDocument::GetActiveMaterial() const {
  for (BaseMaterial* m = GetFirstMaterial(); m; m = m->GetNext())
    if (m->GetBit(BIT_ACTIVE)) return m;
  return nullptr;
}

void BaseDocument::SetActiveMaterial(BaseMaterial* material, SELECTION mode) {
  if (mode == SELECTION_NEW)
    for (BaseMaterial* m = GetFirstMaterial(); m; m = m->GetNext()) m->DelBit(BIT_ACTIVE);
  Select(material, mode);
}

void BaseDocument::GetActiveMaterials(AtomArray& selection) const {
  selection.Flush();
  for (BaseMaterial* m = GetFirstMaterial(); m; m = m->GetNext())
    if (m->GetBit(BIT_ACTIVE)) selection.Append(m);
}

void BaseDocument::GetSelection(AtomArray& selection) const {
  // Must come first, because GetActiveObjects flushes the array; the tags and then the materials
  // are appended behind the objects.
  GetActiveObjects(selection, GETACTIVEOBJECTFLAGS_CHILDREN);
  hostapp::ForEachInTree(GetFirstObject(), [&](BaseObject* o) {
    for (BaseTag* t = o->GetFirstTag(); t; t = t->GetNext())
      if (t->GetBit(BIT_ACTIVE)) selection.Append(t);
  });
  for (BaseMaterial* m = GetFirstMaterial(); m; m = m->GetNext())
    if (m->GetBit(BIT_ACTIVE)) selection.Append(m);
}

// ---- time and settings

namespace {
const BaseContainer& EmptyContainer() {
  static const BaseContainer empty;
  return empty;
}
}  // namespace

// Creates an empty container for a kind not yet stored, so the result is never null. Writing
// through the pointer does not mark the document dirty, as SetDocumentData does.
BaseContainer* BaseDocument::GetSettingsInstance(Int32 kind) { return &_settings[kind]; }

BaseContainer BaseDocument::GetDocumentData(Int32 kind) const {
  // Uses find because this method is const and a query should not add a container; an absent kind
  // gives an empty one.
  const auto it = _settings.find(kind);
  return it == _settings.end() ? BaseContainer() : it->second;
}

void BaseDocument::SetDocumentData(Int32 kind, const BaseContainer& bc) {
  // Merges instead of replacing: entries that bc does not have keep their present values.
  _settings[kind].MergeContainer(bc);
  SetDirty(DIRTYFLAGS_DATA);
}

// Both branches are const references, so the getters read without copying the container and
// without creating a missing one.
#define DOC_GENERAL() (_settings.count(DOCUMENTSETTINGS_GENERAL) ? _settings.at(DOCUMENTSETTINGS_GENERAL) : EmptyContainer())

Int32 BaseDocument::GetFps() const { return DOC_GENERAL().GetInt32(DOCUMENT_FPS, 30); }
void BaseDocument::SetFps(Int32 fps) {
  // The rate serves as the denominator of frame times, so zero and negative values are ignored.
  // Stored times are not converted: an end at 3 seconds is frame 90 at 30 fps and frame 75 at 25.
  if (fps <= 0) return;
  _settings[DOCUMENTSETTINGS_GENERAL].SetInt32(DOCUMENT_FPS, fps);
  SetDirty(DIRTYFLAGS_DATA);
}
BaseTime BaseDocument::GetTime() const { return DOC_GENERAL().GetTime(DOCUMENT_TIME); }
// Stamps the animation class instead of setting DIRTYFLAGS_DATA, so moving through time does not
// count as a settings change. The time is not clamped to the minimum and maximum.
void BaseDocument::SetTime(const BaseTime& t) {
  _settings[DOCUMENTSETTINGS_GENERAL].SetTime(DOCUMENT_TIME, t);
  BumpHDirty(HDIRTYFLAGS_ANIMATION);
}
BaseTime BaseDocument::GetMinTime() const { return DOC_GENERAL().GetTime(DOCUMENT_MINTIME); }
void BaseDocument::SetMinTime(const BaseTime& t) { _settings[DOCUMENTSETTINGS_GENERAL].SetTime(DOCUMENT_MINTIME, t); SetDirty(DIRTYFLAGS_DATA); }
BaseTime BaseDocument::GetMaxTime() const { return DOC_GENERAL().GetTime(DOCUMENT_MAXTIME); }
void BaseDocument::SetMaxTime(const BaseTime& t) { _settings[DOCUMENTSETTINGS_GENERAL].SetTime(DOCUMENT_MAXTIME, t); SetDirty(DIRTYFLAGS_DATA); }
BaseTime BaseDocument::GetLoopMinTime() const { return DOC_GENERAL().GetTime(DOCUMENT_LOOPMINTIME); }
void BaseDocument::SetLoopMinTime(const BaseTime& t) { _settings[DOCUMENTSETTINGS_GENERAL].SetTime(DOCUMENT_LOOPMINTIME, t); SetDirty(DIRTYFLAGS_DATA); }
BaseTime BaseDocument::GetLoopMaxTime() const { return DOC_GENERAL().GetTime(DOCUMENT_LOOPMAXTIME); }
void BaseDocument::SetLoopMaxTime(const BaseTime& t) { _settings[DOCUMENTSETTINGS_GENERAL].SetTime(DOCUMENT_LOOPMAXTIME, t); SetDirty(DIRTYFLAGS_DATA); }

#undef DOC_GENERAL

// ---- change counters

UInt32 BaseDocument::GetHDirty(Int32 mask) const {
  UInt32 sum = 0;
  // The sum is only good for comparing with an earlier one under the same mask. With stamps 4 and
  // 7 it is 11; when the first class is stamped anew with 8, it becomes 15.
  for (const auto& [cls, stamp] : _hdirtyByClass)
    if (cls & mask) sum += stamp;
  return sum;
}

UInt32 BaseDocument::GetDirty(Int32 flags) const {
  UInt32 own = C4DAtom::GetDirty(flags);
  // Only the exact value DIRTYFLAGS_ALL takes in the hierarchy classes; a narrower mask reports
  // the document's own counters alone.
  return flags == DIRTYFLAGS_ALL ? own + GetHDirty(HDIRTYFLAGS_ALL) : own;
}

void BaseDocument::BumpHDirty(Int32 hdirtyClass) {
  _hdirtyByClass[hdirtyClass] = host_elements::NextDirtyStamp();
  TouchHDirty();
}

// ---- clone

C4DAtom* BaseDocument::MakeEmptyCopy() const { return new BaseDocument(); }

Bool BaseDocument::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  auto* dest = static_cast<BaseDocument*>(destAtom);
  // The base class is told to leave the hierarchy out because the lists are copied one by one
  // below, with the caller's own flags.
  if (!BaseList2D::CopyInto(dest, flags | COPYFLAGS_NO_HIERARCHY, trans)) return false;
  // Stops at the first list that fails, which leaves dest partly filled; the caller has to discard
  // it.
  if (!host_elements::CopyListInto(&_objects, &dest->_objects, flags, trans) ||
      !host_elements::CopyListInto(&_materials, &dest->_materials, flags, trans) ||
      !host_elements::CopyListInto(&_renderData, &dest->_renderData, flags, trans) ||
      !host_elements::CopyListInto(&_sceneHooks, &dest->_sceneHooks, flags, trans) ||
      !host_elements::CopyListInto(&_layers, &dest->_layers, flags, trans) ||
      !host_elements::CopyListInto(&_substances, &dest->_substances, flags, trans))
    return false;
  dest->_settings = _settings;
  // The copy has the same takes, the same one current, overriding the copied elements.
  if (_takes) dest->_takes = _takes->CopyFor(trans);
  dest->_path = _path;
  dest->_docName = _docName;
  // Asks for the explicit choice, not GetActiveRenderData's fallback. The copy is found through
  // trans; without it the new document has no choice of its own and uses its first render data.
  RenderData* active = ActiveRenderDataIfAlive();
  BaseList2D* copy = active && trans ? trans->Find(active) : nullptr;
  dest->_activeRenderData = copy ? copy->GetAnchor() : std::weak_ptr<BaseList2D*>();
  // The copy's view looks through the copy of the scene camera.
  if (_view) {
    // Without trans, or when the camera was not copied along, the new document's view is left
    // alone instead of pointing into the source.
    BaseObject* camera = _view->GetSceneCamera(this);
    BaseList2D* cameraCopy = camera && trans ? trans->Find(camera) : nullptr;
    if (cameraCopy) dest->GetActiveBaseDraw()->SetSceneCamera(static_cast<BaseObject*>(cameraCopy));
  }
  return true;
}

// ---- the application's documents

namespace {
// Owns its documents and deletes those left at program exit. The active pointer is either null or
// one of docs, and no document may be listed twice, or it would be deleted twice.
struct DocumentList {
  std::vector<BaseDocument*> docs;
  BaseDocument* active = nullptr;
  ~DocumentList() {
    for (BaseDocument* d : docs) delete d;
  }
};
DocumentList& Documents() {
  static DocumentList list;
  return list;
}
}  // namespace

BaseDocument* GetActiveDocument() {
  DocumentList& list = Documents();
  // The active document is chosen on demand: the first one listed, or a new one if there is none,
  // so callers do not get null. This choice is not announced, unlike one made by
  // SetActiveDocument.
  if (!list.active) {
    if (list.docs.empty()) list.docs.push_back(BaseDocument::Alloc());
    list.active = list.docs.front();
  }
  return list.active;
}

void SetActiveDocument(BaseDocument* doc) {
  DocumentList& list = Documents();
  // A document has to be inserted before it can be made active. Choosing the one already active
  // returns here too, so no second message goes out.
  if (!doc || std::find(list.docs.begin(), list.docs.end(), doc) == list.docs.end() || list.active == doc) return;
  list.active = doc;
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SETACTIVE, nullptr, Filename());
}

// The list takes ownership. The document is not made active here, though GetActiveDocument picks
// it if nothing is active and it is the first.
void InsertBaseDocument(BaseDocument* doc) {
  DocumentList& list = Documents();
  if (doc && std::find(list.docs.begin(), list.docs.end(), doc) == list.docs.end()) list.docs.push_back(doc);
}

void KillDocument(BaseDocument*& doc) {
  DocumentList& list = Documents();
  const auto it = std::find(list.docs.begin(), list.docs.end(), doc);
  if (it != list.docs.end()) list.docs.erase(it);
  // Done before the document is freed, so that anything its destructor calls does not get it back
  // as the active one. With A, B and C open and B active, killing B makes A active.
  if (list.active == doc) list.active = list.docs.empty() ? nullptr : list.docs.front();
  // Also reached for a document that was never listed, which is simply freed.
  BaseDocument::Free(doc);
}

BaseDocument* GetFirstDocument() {
  DocumentList& list = Documents();
  // Does not create a document when there is none, unlike GetActiveDocument.
  return list.docs.empty() ? nullptr : list.docs.front();
}

namespace host_documents {
// Frees every document of the application (a fresh start for tests).
void Reset() {
  DocumentList& list = Documents();
  for (BaseDocument* d : list.docs) delete d;
  list.docs.clear();
  // Leaves the list usable: the next GetActiveDocument allocates a new document.
  list.active = nullptr;
}
}  // namespace host_documents

void HostTestResetDocuments() { host_documents::Reset(); }
