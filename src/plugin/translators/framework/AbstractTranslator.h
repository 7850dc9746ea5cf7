// The base of every translator: one per host element that reaches the renderer.
//
// Ownership. A translator holds its host element and its render job's context without
// owning them, and holds (never frees) its primary renderer node, which belongs to the
// job's universe. The job's TranslationGraph owns the registered translators and deletes
// them through the virtual destructor; sub-translators that only one translator links are
// deleted by that translator's ReleaseLinks.
//
// Life in a job: construction (maps the element to the translator in the graph unless
// another translator holds it) → Init (finds or creates the translators of linked
// elements) → registration in the graph → EnsureNode → PrepareMotionKeys → PreExport once
// and Export(step) per motion step → StoreDirtySnapshot → (interactive render: dirty tests,
// updates, rebuilds) → ReleaseLinks → deletion.
//
// Dirty and update contract (interactive render):
// - A new translator has dirty and update flags kDirtyAll and rebuild state -1 (not
//   computed), so the first export exports everything.
// - StoreDirtySnapshot, after each export, clears the update flags, records the element's
//   host change counts, matrix, parent and enabled state, and sets dirty flags and rebuild
//   state to -1, so the next IsDirty / NeedsRebuild computes against that snapshot and
//   caches its answer until the next InvalidateDirtyState.
// - Dirty bits (kDirty* below): data, matrix or structure, selection, cache, moved to
//   another parent (kDirtyParent), a propagating sub-translator changed (kDirtyPart);
//   kDirtyAll everything (the enabled state changed).
// - PropagateUpdateFlags ORs the dirty bits into the update flags, here and in dirty
//   propagating-linked translators; an export pass skips translators whose update flags
//   are not positive.
// - A propagating link (a links b) makes b a part of a: b's changes make a dirty (kDirtyPart),
//   a's updates, invalidations, snapshots and additions pass on to b, and removing a
//   unlinks b.
//
// Threads: a translator belongs to its job's thread and takes no lock; only node-name
// counting (RenderContext::MakeUniqueName) is locked.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"

class BaseDocument;
class BaseLink;
class BaseList2D;
class BaseObject;
class BaseTag;
class C4DOxParam;
class InExcludeData;
class RenderContext;
class TagTranslatorUtil;
class TranslationGraph;
class TranslatorUtil;

// Translator dirty and update bits.
enum : Int32 {
  kDirtyData = 0x1,
  kDirtyMatrix = 0x2,
  kDirtySelection = 0x4,
  kDirtyCache = 0x8,
  kDirtyParent = 0x10,
  kDirtyPart = 0x20,
  kDirtyAll = 0xffffff,
  kDirtyNotComputed = -1,
};

// What the renderer object kind queries answer.
enum : Int32 { kObjectKindOther = 0, kObjectKindGeometry = 1, kObjectKindLight = 2 };

// Where an element lies inside a generator's cache, so that it can be found again after
// the cache is rebuilt.
struct CacheIdentity {
  bool isTag = false;
  Int32 cacheIndex = -1;  // the object's place in its cache parent's cache
  Int32 tagIndex = -1;    // the tag's place among its object's tags

  // Fills the record from an object or a tag on an object.
  void Assign(BaseList2D* element);
};

namespace maxon {
class NodePath;
}

class AbstractTranslator {
public:
  using TranslatorList = std::vector<AbstractTranslator*>;
  using TranslatorOrderedSet = std::set<AbstractTranslator*>;

  // Stores the element and the context, the class name and the defaults; maps the element
  // to this translator in the context's graph unless the element has a translator already.
  AbstractTranslator(const char* className, BaseList2D* element, RenderContext* context);
  AbstractTranslator(const AbstractTranslator&) = delete;
  AbstractTranslator& operator=(const AbstractTranslator&) = delete;

  // ---- Virtual operations. ----
  virtual void InvalidateDirtyState();
  // Unhooks the translator from its linkers, linked translators and the graph's element
  // map; the node is left to its universe.
  virtual ~AbstractTranslator();
  virtual bool IsEnabled();
  // The text a STRING parameter gets: file names resolved, search paths expanded, names
  // made safe, by the parameter's GUI kind.
  virtual std::string GetParameterString(const BaseContainer* container, const GeData* value, const C4DOxParam* param,
                                         bool throughElement);
  // Asked of the translators of an object's ancestors by IsEnabled.
  virtual bool ShouldExportChild(BaseList2D* child);
  virtual Int32 GetObjectKind() const { return kObjectKindOther; }
  virtual bool IsBackground() const { return false; }
  virtual void SetElement(BaseList2D* element);
  // Re-resolves the element through its link; true when it changed.
  virtual bool RefreshElement();
  // "<class> of <element name> (<translator> | <element>)".
  virtual String TranslatorDebugName();
  // The element's name as its link resolves it now; "<null>" without one.
  virtual String GetElementName();
  virtual void SetOverrideObject(BaseObject* object) { _overrideObject = object; }
  virtual BaseObject* GetOverrideObject() const { return _overrideObject; }
  virtual void ClearOverrideObject() { _overrideObject = nullptr; }
  virtual bool HasOverrideObject() const { return _overrideObject != nullptr; }
  // Geometry translators answer the polygon object of their cache at that index.
  virtual BaseObject* GetPolygonObject(Int32 index);
  // Translators of the objects of an in/exclude list, with each entry's flags; with
  // hierarchyMask bits in an entry's flags, also every descendant's translator.
  virtual void CollectInExcludeTranslators(const InExcludeData* list, BaseDocument* document,
                                           TranslatorOrderedSet& translators,
                                           std::map<AbstractTranslator*, Int32>& flags, Int32 hierarchyMask,
                                           bool withSubTranslators);
  // Whether the node entry is a shader of one of the classification bits (true when the
  // entry is unknown).
  virtual bool HasShaderClassification(Int32 bits);
  virtual bool IsShapeEntry();
  virtual bool IsVolume() const { return false; }
  virtual bool IsGenerated() const { return false; }
  virtual void CollectNodeIds(std::set<Int32>& ids);
  // Finds or creates the translators of the elements the entry's link parameters name.
  virtual void Init();
  virtual void RemoveLinked(AbstractTranslator* translator);
  virtual void ClearLinked();
  virtual void Relink();
  virtual void RemoveLinker(AbstractTranslator* translator);
  virtual void CollectSubTranslators(TranslatorList& translators);
  virtual void ReleaseLinks(bool disconnectNodes);
  virtual void UnlinkTranslator(AbstractTranslator* translator);
  // Description id of the entry's tag description; -1 when none.
  virtual Int32 GetTagNodeEntryId();
  // The renderer object tag that applies to the element (or the override object).
  virtual BaseTag* GetHostObject(bool useOverride);
  virtual BaseContainer* GetHostObjectData();
  virtual bool IsMotionBlurred();
  virtual bool GetRenderSetting(Int32 id);
  virtual String GetElementPath();
  virtual void AssignNodeName();
  virtual std::string GetNameSuffix() { return std::string(); }
  virtual OtNode* GetNode() const { return _node; }
  virtual OtNode* CreateNode();
  virtual void DisconnectNode();
  virtual void RecreateNode();
  virtual void EnsureNode();
  virtual Matrix GetGlobalMatrix();
  virtual void ExportMatrix(const Matrix& hostMatrix, Int32 key);
  virtual void GetStepMatrix(Int32 key);
  // The universe's shared fall-back shader ("default_shader", or "default_volume_shader"
  // for volumes).
  virtual OtNode* AssignDefaultShader();
  virtual void Invalidate();
  virtual void StoreDirtySnapshot();
  virtual TranslatorUtil* GetTranslatorUtil();
  virtual TagTranslatorUtil* GetTagTranslatorUtil();
  // A host file name resolved for the renderer; folders where a search found it are kept
  // for the options' texture search path.
  virtual Filename ResolveFilename(const Filename& file);
  // Values of an ARRAY parameter at a key: never more than one key's elements.
  virtual void ExportArrayParameter(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                                    bool throughElement, Int32 key, const BaseContainer* container);
  // The ray-visibility mask of a visibility parameter; -1 without one.
  virtual Int32 GetEnumValue(BaseList2D* element, const C4DOxParam* param, const BaseContainer* container);
  virtual void ExportEnumParameter(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 key,
                                   const BaseContainer* container);
  // A parameter of the own element onto the own node at key 0.
  virtual void ExportParameterByName(const char* name, Int32 hostId, bool throughElement);
  // One parameter. The value is read from the container (or the element's settings), or
  // asked of the element when throughElement is set.
  virtual void ExportParameter(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                               bool throughElement, Int32 key, const BaseContainer* container);
  virtual void ExportParameterWithId(OtNode* node, BaseList2D* element, const C4DOxParam* param, bool throughElement,
                                     Int32 key, const BaseContainer* container);
  virtual void ExportParameterByNameTo(OtNode* node, const char* name, BaseList2D* element, Int32 hostId,
                                       bool throughElement, Int32 key, const BaseContainer* container);
  // Every shown parameter of the entry onto the own node.
  virtual void ExportEntryParameters(TranslatorUtil* util, const char* entry, BaseList2D* element, Int32 key);
  // Every shown parameter of the node's entry from a container.
  virtual void ExportEntryParametersTo(TranslatorUtil* util, OtNode* node, const BaseContainer* container, Int32 key);
  virtual void ExportNodeParameters(TranslatorUtil* util, OtNode* node, BaseList2D* element, Int32 key);
  virtual void ExportAllParameters(OtNode* node, BaseList2D* element, Int32 key);
  // An element's user data as constant user parameters of the own node.
  virtual void ExportValueParameter(BaseList2D* element);
  // The user data of the own element.
  virtual void ExportElementValueParameter();
  // The renderer object tag's shown arrays on the own node, zeroed and sized from the tag.
  virtual void ExportObjectTagParameters(uint8_t motionKeys);
  // The object tag's parameters, attribute text, user id and toon id on the own node.
  virtual void ExportUserIds(Int32 key);
  void ExportTagParameters(BaseTag* tag, const BaseContainer* settings, Int32 key);
  // The translator's attribute text on its node, when both exist.
  virtual void ApplyNodeAttributes();
  // The attribute text ApplyNodeAttributes applies (set by the translator that links this
  // one, e.g. the colour space of a texture that carries data).
  void SetAttributeText(const String& text) { _attributeText = text; }
  const String& GetAttributeText() const { return _attributeText; }
  virtual void ReadDirtyChecksums();
  virtual bool NeedsRebuild();
  virtual bool IsNodeEntryChanged();
  virtual bool IsDirty();
  virtual void ComputeDirtyFlags();
  virtual void PropagateDirtyFlags();
  virtual void UpdateDirtyFlags();
  virtual void CheckElementReplaced();
  virtual void OnQueuedForAdd() {}
  virtual void PropagateUpdateFlags();
  virtual void OnQueuedForRemoval();
  virtual void OnAdded();
  virtual void OnRemoved();
  virtual void OnUpdated() {}
  // The renderer node entry of the translator's node; null or empty for none.
  virtual const char* GetNodeEntryName() = 0;
  virtual void PrepareMotionKeys(Int32 keyCount) { (void)keyCount; }
  virtual void PreExport() {}
  virtual void Export(Int32 step) { (void)step; }
  virtual bool NeedsPolling() { return false; }
  virtual void FillMaterialInfo(void* info) { (void)info; }
  virtual void CollectNodes(std::set<OtNode*>* nodes);
  virtual Float GetUnitScale() { return 1.0; }
  virtual bool IsEnvironment() const { return false; }
  // The translator that a node-material translator made for the node at that path of its
  // graph; null here.
  virtual AbstractTranslator* FindGraphNode(const maxon::NodePath& path) { (void)path; return nullptr; }
  virtual Int32 GetProfileConversionMode();

  // ---- Identity. ----
  // Appends a constructor level's class name; the last one added is the most derived.
  void AddClassName(const char* name);
  bool IsA(const char* name) const;
  // IsA("AbstractLightTranslator") as a flag: whole-graph walks test it per translator.
  bool IsLightTranslator() const { return _isLightTranslator; }
  const std::string& GetClassName() const { return _mostDerivedClassName; }
  BaseList2D* GetElement() const { return _element; }
  Int32 GetElementType() const { return _elementType; }
  RenderContext* GetRenderContext() const { return _context; }
  TranslationGraph* GetGraph() const;
  // Set on translators whose nodes an instancer shows in copies (lights, light groups).
  void SetInstanced(bool on) { _instanced = on; }
  bool IsInstanced() const { return _instanced; }
  void SetRegistered(bool on);
  bool IsElementMapped() const { return _elementMapped; }
  // First ancestor of that host type, walking from the element's parent and then up the
  // chain of parent translators.
  BaseObject* FindAncestorOfType(Int32 type) const;
  void SetParentTranslator(AbstractTranslator* parent) { _parentTranslator = parent; }
  AbstractTranslator* GetParentTranslator() const { return _parentTranslator; }
  bool IsInstanceSource() const { return _instanceSource; }
  void SetInstanceSource(bool on) { _instanceSource = on; }
  bool HasNodeId(Int32 id);
  // The renderer object tag on the object or its logical ancestors that selects this
  // translator's entry (or every entry).
  BaseTag* FindObjectTag(BaseObject* object);

  // ---- Registry state (TranslationGraph). ----
  bool IsRegistered() const { return _registered; }
  // Place in the graph's order and whether the graph noted the translator's update flags
  // (kept by TranslationGraph).
  uint64_t graphSequence = 0;
  bool updateNoted = false;
  void SetRegisteredFlag(bool on) { _registered = on; }

  // ---- Naming. ----
  // "/" and the source name, made safe and unique in the job.
  std::string DefaultNodeName();
  String GetSourceName();
  void SetExplicitName(const char* name) { _explicitName = name ? name : ""; }
  const std::string& GetExplicitName() const { return _explicitName; }
  // A name CreateNode gives the next node as it is (RecreateNode keeps the old name); null
  // clears it.
  void SetPresetNodeName(const char* name) {
    _hasPresetNodeName = name != nullptr;
    _presetNodeName = name ? name : "";
  }

  // ---- Parameters. ----
  // Finds the descriptor of the node's entry by renderer name and exports it.
  void ExportNamedParameter(OtNode* node, const char* name, BaseList2D* element, Int32 hostId, bool throughElement,
                            Int32 key, const BaseContainer* container);

  // The string under the id, when not empty, as the own node's attributes.
  void ApplyAttributeString(const BaseContainer* container, Int32 id);
  // Declares a constant user parameter of the data type's renderer type and sets it from the
  // container (empty strings and file names declare nothing).
  void ExportUserParameter(Int32 dataType, const BaseContainer* container, Int32 id, const char* name);

  // ---- Matrices. ----
  // Writes the matrix into the node's "matrix" key and pre-fills the later keys.
  void ExportMatrixKey(const Matrix& hostMatrix, Int32 key);
  const Matrix& GetSnapshotMatrix() const { return _snapshotMatrix; }

  // ---- Links. ----
  void AddLink(AbstractTranslator* other, bool propagate);
  void SetLinkerFlag(AbstractTranslator* linker, bool propagate);
  AbstractTranslator* AcquireLinkedTranslator(BaseList2D* element, bool propagate);
  const TranslatorList& GetLinkedTranslators() const { return _linked; }
  const TranslatorOrderedSet& GetLinkers() const { return _linkers; }
  bool IsPropagatingLinker(AbstractTranslator* linker) const { return _propagatingLinkers.count(linker) != 0; }
  size_t GetPropagatingLinkerCount() const { return _propagatingLinkers.size(); }
  // The linked translators whose link from this one propagates, in list order.
  TranslatorList GetPropagatingLinked() const;
  bool AreLinksValid() const { return _linksValid; }
  void SetLinksValid(bool valid) { _linksValid = valid; }
  // Earlier propagating links an Init may reuse while Relink runs; null otherwise.
  const TranslatorOrderedSet* GetReuseSet() const { return _reuseSet; }

  // ---- Node connections (true when a renderer link was made). ----
  bool LinkElementOutput(BaseList2D* element, const char* output, OtNode* target, const char* input);
  bool LinkTranslatorOutput(AbstractTranslator* source, const char* output, const char* input);
  bool LinkTranslatorOutputTo(AbstractTranslator* source, const char* output, OtNode* target, const char* input);
  bool LinkNodeOutput(OtNode* source, const char* output, OtNode* target, const char* input);
  // Node-pointer parameters; no connection is recorded.
  void SetNodePointerOfElement(BaseList2D* element, OtNode* target, const char* param);
  void SetArrayNodePointerOfElement(BaseList2D* element, OtArray* array, uint32_t index);

  // ---- Update flags. ----
  bool HasUpdateFlags() const { return _updateFlags > 0; }
  Int32 GetUpdateFlags() const { return _updateFlags; }
  // ORs the bits in; 0 clears the flags.
  void AddUpdateFlags(Int32 bits) {
    _updateFlags = bits == 0 ? 0 : (_updateFlags | bits);
    if (_updateFlags > 0) NoteUpdateFlags();
  }
  // Tells the graph that this translator holds update flags.
  void NoteUpdateFlags();

  // ---- Dirty tracking. ----
  bool IsDirtyFor(Int32 bits);
  bool ProbeDirty();
  Int32 GetDirtyFlags() const { return _dirtyFlags; }
  void SetDirtyFlags(Int32 flags) { _dirtyFlags = flags; }
  Int32 GetRebuildState() const { return _rebuildState; }
  bool IsCacheElement() const { return _isCacheElement; }
  bool NeedsRefresh() const { return _needsRefresh; }
  bool HasCachedObject() const { return _cacheIdentity != nullptr; }
  const CacheIdentity* GetCacheIdentity() const { return _cacheIdentity.get(); }
  bool IsElementLost();
  BaseList2D* ResolveCachedElement();
  bool IsElementReplaced();
  void CollectAncestors(std::vector<BaseObject*>& ancestors) const;
  void SetDirtyTracking(bool on) { _dirtyTracking = on; }
  // The readiness flag: without it IsDirty answers false.
  bool IsDirtyTracking() const { return _dirtyTracking; }
  void SetRebuildTracking(bool on) { _rebuildTracking = on; }

protected:
  // Parameter export steps.
  Vector ToRenderingColor(const Vector& color, const C4DOxParam* param);
  bool ReadColor(OtNode* node, BaseList2D* element, const C4DOxParam* param, const GeData& value, ColorA& color,
                 bool& managed);
  BaseList2D* LinkedElement(BaseList2D* element, const BaseContainer* container, Int32 id, bool throughElement);
  void ExportElementLink(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                         bool throughElement, const BaseContainer* container);
  void ExportShaderLinkRecord(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                              const BaseContainer* container);
  void ExportNodeList(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                      const BaseContainer* container);
  bool WriteArrayElement(OtArray* array, uint32_t index, BaseList2D* element, const C4DOxParam* param,
                         Int32 elementType, const GeData& value);
  Float ScaledFloat(const C4DOxParam* param, Float value) const;

  // The element link resolved as the element now: without document for a cache element,
  // else in the job's document.
  BaseList2D* ResolveElementLink() const;
  BaseDocument* GetJobDocument() const;

  // Host change counts: data, matrix, selection, cache, children, description, hierarchy.
  using Counts = std::array<UInt32, 7>;

  // The fields every visit of the interactive render's change scan reads (its rebuild and
  // dirty tests, the refresh, the links to the parts) lie together at the front, so that a
  // visit touches few cache lines of each of the thousands of translators; the rest follow.
  BaseList2D* _element = nullptr;
  BaseLink* _elementLink = nullptr;  // owned
  RenderContext* _context = nullptr;
  OtNode* _node = nullptr;
  std::unique_ptr<CacheIdentity> _cacheIdentity;
  BaseList2D* _snapshotElement = nullptr;
  BaseList2D* _snapshotParent = nullptr;
  BaseObject* _overrideObject = nullptr;
  AbstractTranslator* _parentTranslator = nullptr;
  Int32 _elementType = 0;
  Int32 _dirtyFlags = kDirtyAll;
  Int32 _rebuildState = -1;
  Int32 _updateFlags = kDirtyAll;
  Counts _snapshotCounts{};
  Counts _currentCounts{};
  UInt32 _snapshotTagCount = 0;
  UInt32 _currentTagCount = 0;
  bool _dirtyTracking = true;
  bool _rebuildTracking = true;
  bool _needsRefresh = false;
  bool _isCacheElement = false;
  bool _countsRead = false;
  bool _snapshotEnabled = true;
  bool _linksValid = true;
  bool _isLightTranslator = false;
  TranslatorList _linked;
  std::map<AbstractTranslator*, bool> _propagatingLinkers;  // only true entries
  // The cache element as resolved in the change scan numbered _resolvedScan (see RenderContext).
  uint64_t _resolvedScan = 0;
  BaseList2D* _resolvedInScan = nullptr;
  // Whether the element held then was lost, as found in the change scan numbered _lostScan:
  // the rebuild test and the enabled test of one visit each ask.
  uint64_t _lostScan = 0;
  const BaseList2D* _lostElement = nullptr;
  bool _lostInScan = false;
  Matrix _snapshotMatrix;

  // Read outside the change scan: names, the other side of the links, registry state.
  std::string _explicitName;
  TranslatorOrderedSet _linkers;
  bool _registered = false;
  bool _elementMapped = true;
  bool _hasPresetNodeName = false;
  bool _instanceSource = false;
  // Guards against link cycles: set while ReleaseLinks / OnQueuedForRemoval run here.
  bool _releasingLinks = false;
  bool _queuingRemoval = false;
  String _attributeText;
  std::string _presetNodeName;
  const TranslatorOrderedSet* _reuseSet = nullptr;
  std::vector<std::string> _classNames;
  std::string _mostDerivedClassName;

private:
  BaseList2D* ResolveCachedElementNow();
  bool IsElementLostNow();
  bool _instanced = false;
  void StoreElement(BaseList2D* element);
};

// The element's path: its ancestors' names and its own, joined with "/".
String ElementPath(const BaseList2D* element);
