// Documents: the object tree, materials, render settings, scene hooks, time, settings
// containers, selections and the undo record. The application keeps a list of documents
// with one active document.
#pragma once
#pragma GCC visibility push(default)
#include <map>
#include <memory>
#include <vector>
#include "c4d_baselist.h"
#include "c4d_basetime.h"
#include "maxon/basearray.h"

class BaseDraw;
class BaseMaterial;
class BaseObject;
class BaseSceneHook;
class BaseTag;
class BaseThread;
class RenderData;
class TakeData;

// Kinds of settings containers (GetSettingsInstance).
enum DOCUMENTSETTINGS : Int32 {
  DOCUMENTSETTINGS_GENERAL = 0,
  DOCUMENTSETTINGS_MODELING = 1,
  DOCUMENTSETTINGS_DOCUMENT = 2,
  DOCUMENTSETTINGS_ANIMATIONSYSTEM = 3,
};

// Ids in the general settings (kind 0).
enum : Int32 {
  DOCUMENT_FPS = 1000,      // Int32
  DOCUMENT_TIME = 1001,     // BaseTime
  DOCUMENT_MINTIME = 1002,  // BaseTime
  DOCUMENT_MAXTIME = 1003,
  DOCUMENT_LOOPMINTIME = 1004,
  DOCUMENT_LOOPMAXTIME = 1005,
  DOCUMENT_DOCUNIT = 2117,
};

// Ids in the document settings (kind 2).
enum : Int32 { DOCUMENT_INFO_AUTHOR = 2006, DOCUMENT_LINEARWORKFLOW = 2101, DOCUMENT_COLORMANAGEMENT = 99998880 };

// Selection modes of SetActiveObject/SetActiveMaterial/SetActiveTag.
enum SELECTION : Int32 { SELECTION_NEW = 0, SELECTION_ADD = 1, SELECTION_SUB = 2 };
// Flags of GetActiveObjects.
enum GETACTIVEOBJECTFLAGS : Int32 { GETACTIVEOBJECTFLAGS_NONE = 0, GETACTIVEOBJECTFLAGS_CHILDREN = 1, GETACTIVEOBJECTFLAGS_SELECTIONORDER = 2 };
// Flags of document evaluation.
enum BUILDFLAGS : Int32 { BUILDFLAGS_NONE = 0, BUILDFLAGS_INTERNALRENDERER = 2, BUILDFLAGS_EXTERNALRENDERER = 4, BUILDFLAGS_ISOPARM = 8 };

// Kinds of the document information message (MSG_DOCUMENTINFO) that the host sends to the
// document's scene hooks.
enum : Int32 {
  MSG_DOCUMENTINFO_TYPE_SETACTIVE = 1000,        // the document became the active one
  MSG_DOCUMENTINFO_TYPE_LOAD = 1001,             // the document was loaded
  MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE = 1004,      // before the document is written
  MSG_DOCUMENTINFO_TYPE_SAVE_AFTER = 1005,       // after the document was written
  MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE = 1006,
  MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER = 1007,
  MSG_DOCUMENTINFO_TYPE_OBJECT_INSERT = 1010,    // an object was inserted (element)
  MSG_DOCUMENTINFO_TYPE_TAG_INSERT = 1011,       // a tag was inserted (element)
  MSG_DOCUMENTINFO_TYPE_MATERIAL_INSERT = 1012,  // a material was inserted (element)
  MSG_DOCUMENTINFO_TYPE_UNDO = 1013,             // an undo step was taken back: anything may have changed
  MSG_DOCUMENTINFO_TYPE_REDO = 1014,             // an undone step was made again
};
// The data of MSG_DOCUMENTINFO.
struct DocumentInfoData {
  Int32 type = 0;
  BaseDocument* doc = nullptr;
  Filename filename;
  BaseList2D* bl = nullptr;  // the element of the kinds that carry one; null otherwise
};

// Kinds of undo entries.
enum UNDOTYPE : Int32 {
  UNDOTYPE_NONE = 0,
  UNDOTYPE_CHANGE = 40,
  UNDOTYPE_CHANGE_NOCHILDREN = 41,
  UNDOTYPE_CHANGE_SMALL = 42,
  UNDOTYPE_CHANGE_SELECTION = 43,
  UNDOTYPE_NEWOBJ = 44,
  UNDOTYPE_DELETEOBJ = 45,
  UNDOTYPE_ACTIVATE = 46,
  UNDOTYPE_DEACTIVATE = 47,
  UNDOTYPE_BITS = 48,
};

// What an undo entry keeps to take its change back and make it again: the element's values
// or its place in its list (the host's own record).
struct UndoRecord;
// One recorded undo step: the entries added between StartUndo and EndUndo.
struct UndoEntry {
  UNDOTYPE type;
  void* element;
  // For deletions: follows the element, so the step knows whether it is still alive.
  BaseLink deleted;
  std::shared_ptr<UndoRecord> record;
};
struct UndoStep {
  std::vector<UndoEntry> entries;
};

class BaseDocument : public BaseList2D {
public:
  // A new empty document with one render data (active) and its scene hooks.
  static BaseDocument* Alloc();
  static void Free(BaseDocument*& document);

  BaseDocument* GetNext() const { return static_cast<BaseDocument*>(_next); }

  // Objects.
  BaseObject* GetFirstObject() const;
  // Inserts under parent (first child) or after pred; at the top, first, when both are null.
  void InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred, Bool checkNames = false);
  // The first object of that name anywhere in the object tree.
  BaseObject* SearchObject(const String& name) const;
  GeListHead* GetObjectListHead() { return &_objects; }

  // Materials.
  BaseMaterial* GetFirstMaterial() const;
  // Inserts after pred, or first when pred is null.
  void InsertMaterial(BaseMaterial* material, BaseMaterial* pred = nullptr, Bool checkNames = false);
  BaseMaterial* SearchMaterial(const String& name) const;
  GeListHead* GetMaterialListHead() { return &_materials; }

  // Render settings.
  RenderData* GetFirstRenderData() const;
  void InsertRenderData(RenderData* rd, RenderData* parent = nullptr, RenderData* pred = nullptr);
  void InsertRenderDataLast(RenderData* rd);
  RenderData* GetActiveRenderData() const;
  void SetActiveRenderData(RenderData* rd);

  // The tree of layers.
  GeListHead* GetLayerObjectRoot() { return &_layers; }

  // Views: headless there is one, both the active and the render view.
  BaseDraw* GetActiveBaseDraw() const;
  BaseDraw* GetRenderBaseDraw() const;
  // The views of the layout by index: 0 is the one view above; further views exist only
  // when a test made them (hosttest::SetViewCount). Null past the last.
  BaseDraw* GetBaseDraw(Int32 index) const;
  Int32 GetBaseDrawCount() const;
  // The document's takes (made on first use).
  TakeData* GetTakeData() const;

  // The Substance assets (filled and read through the Substance library).
  GeListHead* GetSubstanceListHead() { return &_substances; }

  // Scene hooks by plug-in id.
  BaseSceneHook* FindSceneHook(Int32 id) const;
  BaseSceneHook* GetFirstSceneHook() const;
  void CollectBranches(std::vector<GeListHead*>& out) const override;

  // Selection state (BIT_ACTIVE on the elements).
  BaseObject* GetActiveObject() const;
  void SetActiveObject(BaseObject* op, SELECTION mode = SELECTION_NEW);
  void GetActiveObjects(AtomArray& selection, GETACTIVEOBJECTFLAGS flags) const;
  BaseTag* GetActiveTag() const;
  void SetActiveTag(BaseTag* tag, SELECTION mode = SELECTION_NEW);
  BaseMaterial* GetActiveMaterial() const;
  void SetActiveMaterial(BaseMaterial* material, SELECTION mode = SELECTION_NEW);
  void GetActiveMaterials(AtomArray& selection) const;
  // Everything selected, as the attribute manager shows it: the active objects at any depth in
  // document order, then the active tags in the same order, then the active materials.
  void GetSelection(AtomArray& selection) const;

  // Time (stored in the general settings).
  Int32 GetFps() const;
  void SetFps(Int32 fps);
  BaseTime GetTime() const;
  void SetTime(const BaseTime& t);
  BaseTime GetMinTime() const;
  void SetMinTime(const BaseTime& t);
  BaseTime GetMaxTime() const;
  void SetMaxTime(const BaseTime& t);
  BaseTime GetLoopMinTime() const;
  void SetLoopMinTime(const BaseTime& t);
  BaseTime GetLoopMaxTime() const;
  void SetLoopMaxTime(const BaseTime& t);

  // The folder of the document file (empty when never saved) and its file name.
  Filename GetDocumentPath() const { return _path; }
  void SetDocumentPath(const Filename& path) { _path = path; }
  Filename GetDocumentName() const { return _docName; }
  // The OCIO configuration of the document's colour settings: with `resolved`, the file in
  // force (a relative name taken from the document's folder), else the name as stored.
  Filename GetOcioConfigFile(Bool resolved) const;
  // The OCIO names in force: rendering space, display, view and the view of thumbnails. A
  // name the settings leave empty is the configuration's own (its scene-linear role, its
  // default display and that display's default view); empty when it cannot be read.
  void GetOcioColorSpaceNames(String& renderingSpace, String& display, String& view, String& thumbnailView) const;
  // The names of the OCIO colour spaces of the document's configuration, in its order;
  // empty without OCIO colour management.
  maxon::BaseArray<String> GetColorSpaceNames() const;
  // The number a colour-space parameter (such as 50031) stores for a space name; -1 when the
  // configuration has no such space.
  Int32 GetColorSpaceIdFromName(Int32 parameterId, const String& name) const;
  void SetDocumentName(const Filename& name) { _docName = name; }

  // Settings containers by kind; the instance is created on first use.
  BaseContainer* GetSettingsInstance(Int32 kind);
  BaseContainer GetDocumentData(Int32 kind) const;
  void SetDocumentData(Int32 kind, const BaseContainer& bc);

  // Evaluates the document: expressions (tag and scene-hook Execute) and caches of generators.
  Bool ExecutePasses(BaseThread* thread, Bool animation, Bool expressions, Bool caches, BUILDFLAGS flags);
  Int32 GetExecutePassesCount() const { return _executeCount; }

  // Undo recording. An element recorded for deletion (UNDOTYPE_DELETEOBJ) and then
  // unlinked is owned by the undo step: the document frees it with itself.
  Bool StartUndo();
  Bool AddUndo(UNDOTYPE type, void* element);
  Bool EndUndo();
  const std::vector<UndoStep>& GetUndoSteps() const { return _undoSteps; }
  // Takes the last undo step back, its entries last first: a changed element gets the values
  // it had when the entry was added, a new one leaves its list, a deleted one returns to its
  // place. The step becomes the first to redo, and the scene hooks hear
  // MSG_DOCUMENTINFO_TYPE_UNDO. False when there is no step, or while one is being recorded.
  Bool DoUndo();
  // Makes the last undone step again (MSG_DOCUMENTINFO_TYPE_REDO); false when there is none.
  // A new undo step forgets the undone ones.
  Bool DoRedo();
  const std::vector<UndoStep>& GetRedoSteps() const { return _redoSteps; }

  // Counters of changes below the document by class (HDIRTYFLAGS).
  UInt32 GetHDirty(Int32 mask) const override;
  // Every change counter of the document itself plus its hierarchical counters.
  UInt32 GetDirty(Int32 flags) const override;
  void BumpHDirty(Int32 hdirtyClass);

  ~BaseDocument() override;

protected:
  BaseDocument();
  C4DAtom* MakeEmptyCopy() const override;
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;

  GeListHead _objects;
  GeListHead _materials;
  GeListHead _renderData;
  GeListHead _sceneHooks;
  GeListHead _layers;
  GeListHead _substances;
  mutable std::shared_ptr<BaseDraw> _view;
  std::vector<std::shared_ptr<BaseDraw>> _extraViews;
  friend struct DocumentViewAccess;
  mutable std::shared_ptr<TakeData> _takes;
  // Expires with the render data, so a freed one is never read.
  std::weak_ptr<BaseList2D*> _activeRenderData;
  RenderData* ActiveRenderDataIfAlive() const;
  void FreeUndoOwnedElements();
  Filename _path;
  Filename _docName;
  std::map<Int32, BaseContainer> _settings;
  std::map<Int32, UInt32> _hdirtyByClass;
  std::vector<UndoStep> _undoSteps;
  std::vector<UndoStep> _redoSteps;
  Int32 _undoDepth = 0;
  Int32 _executeCount = 0;

  friend class ElementFactory;
};

// What LoadDocument reads of a file.
enum : Int32 { SCENEFILTER_NONE = 0, SCENEFILTER_OBJECTS = 1, SCENEFILTER_MATERIALS = 2 };
// Loads a document file (the host's JSON document format) into a new document that the
// caller frees; null when it cannot be read. The stand-in reads the whole file whatever the
// filter asks.
BaseDocument* LoadDocument(const Filename& file, Int32 filter, BaseThread* thread);

// The application's documents.
BaseDocument* GetActiveDocument();
void SetActiveDocument(BaseDocument* doc);
// Hands a document to the application (it becomes the last in the list).
void InsertBaseDocument(BaseDocument* doc);
// Removes a document from the application and frees it.
void KillDocument(BaseDocument*& doc);
BaseDocument* GetFirstDocument();
#pragma GCC visibility pop
