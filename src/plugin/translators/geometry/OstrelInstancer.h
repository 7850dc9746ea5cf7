// The writer of one renderer "instancer" node, owned by instancer, particle and instance
// translators. An owner names one prototype host object per instance; every distinct
// prototype is cloned once (the clone carries the owner's texture, AOV and mask tags), the
// clone's hierarchy is translated by ordinary translators linked to the owner, and every
// translated node is recorded with its placement relative to the prototype. Export writes
// "nodes" (the recorded nodes), "node_idxs" (which node each entry shows, from two records
// on), "instance_matrix" (one matrix per entry and motion key) and "instance_<name>" user
// data from the owner's per-key properties, and hides the recorded nodes themselves.
//
// Calling order: CreateNode when the owner's node is ensured; Reset and CollectInstanceNodes
// when the instances must be gathered (first time, update bit 0x4000), else
// RelinkTranslators; SetMotionKeyCount; Export per motion key (0 first); ComputeDirtyFlags
// from the owner's dirty test. Everything runs on the exporting thread.
//
// Owned: the clones (freed by Reset and the destructor). The node is the universe's; it is
// destroyed by DestroyNode, Reset(true), and the destructor during an interactive re-export.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/RayVisibility.h"

class AbstractGeometryTranslator;
class AbstractTranslator;
class BaseList2D;
class BaseMaterial;
class BaseObject;
class BaseTag;
class InstancePropertyArray;
class OstrelInstanceProperties;
class RenderContext;

// One instanced renderer node.
struct InstanceNodeRecord {
  AbstractTranslator* translator = nullptr;
  bool isLight = false;
  Matrix matrix;  // placement relative to the prototype
  UInt32 index = 0;
  UChar visibility = RayVisibility::kAll;
  Float32 intensity = 1.0f;

  void SetTranslator(AbstractTranslator* t);
};

// Entry k of the node: the node of record `record` placed by instance `instance`.
struct InstanceEntry {
  UInt32 instance = 0;
  UInt32 record = 0;
};

// Per instance: the number of leading motion keys before it exists (negative: it exists in
// no key) and the first key after it stopped existing (the key count when it lives on).
using InstanceLifetimes = std::vector<std::pair<Int32, Int32>>;

class OstrelInstancer {
public:
  // Update bit of the owner: gather the instances again.
  static constexpr Int32 kRebuildInstances = 0x4000;

  explicit OstrelInstancer(AbstractGeometryTranslator* owner);
  virtual ~OstrelInstancer();
  OstrelInstancer(const OstrelInstancer&) = delete;
  OstrelInstancer& operator=(const OstrelInstancer&) = delete;

  OtNode* GetNode() const { return _node; }
  Int32 GetInstanceCount() const { return _instanceCount; }
  BaseList2D* GetOwnerElement() const;
  void CreateNode();
  void DestroyNode();
  void SetMotionKeyCount(Int32 count) { _motionKeyCount = count; }

  // prototypes: instanceCount objects (null entries allowed), the caller's.
  void CollectInstanceNodes(Int32 instanceCount, BaseObject* const* prototypes);
  void RelinkTranslators();
  void Reset(bool destroyNode);
  // ORs 0x4000 (gather again: a prototype's translator needs a rebuild, or it changed and
  // so did what its copy holds), the matrix bit (a prototype only moved) or 0x4008 (tags
  // changed) into the owner's dirty word.
  void ComputeDirtyFlags(Int32& dirtyWord, Int32 instanceCount);
  void CollectNodeIds(std::set<Int32>& ids);
  void CollectNodes(std::set<OtNode*>* nodes);

  void Export(Int32 step, OstrelInstanceProperties& properties);
  // Collapses the entries of instances that do not live through the shutter; the number of
  // entries touched.
  Int32 ApplyLifetimeKeys(const InstanceLifetimes& keys);

  // ---- Read by tests and owners. ----
  const std::vector<InstanceNodeRecord>& GetRecords() const { return _records; }
  const std::vector<InstanceEntry>& GetEntries() const { return _entries; }
  const std::vector<BaseObject*>& GetCloneObjects() const { return _cloneObjects; }
  BaseObject* GetClone(BaseObject* prototype) const;
  const std::vector<AbstractTranslator*>& GetPrototypeTranslators() const { return _prototypeTranslators; }
  const std::vector<AbstractTranslator*>& GetGeometryTranslators() const { return _geometryTranslators; }
  const std::vector<AbstractTranslator*>& GetLightTranslators() const { return _lightTranslators; }

private:
  using RecordList = std::vector<InstanceNodeRecord>;

  void AcquirePrototypeTranslators(BaseObject* object);
  BaseObject* ClonePrototype(BaseObject* prototype, const std::vector<BaseTag*>& textureTags,
                             const std::vector<BaseTag*>& aovTags, const std::string& baseName);
  void CollectCloneRecords(BaseObject* root, BaseObject* object, RecordList& out);
  void CollectNodeRecords(BaseObject* root, const Matrix& base, InstanceNodeRecord record, RecordList& out);
  void CollectReferenceRecords(BaseObject* root, const InstanceNodeRecord& instanceRecord, RecordList& out);
  void FreeClones();
  static void RefreshLinkedTree(AbstractTranslator* translator);
  // Whether a prototype's content changed since its copy was made.
  bool AnyPrototypeChanged() const;

  void WriteInstanceMatrices(OtArray* array, const OstrelInstanceProperties& properties, Int32 key);
  void ReadNodeVisibility();
  void ReadLightIntensity();
  void AddVisibilityProperty(OstrelInstanceProperties& properties);
  void AddIntensityProperty(OstrelInstanceProperties& properties);
  void HideInstancedNodes();
  void DropRecordsWithoutNodes();
  void ExportProperty(const InstancePropertyArray& property);

  AbstractGeometryTranslator* _owner;
  RenderContext* _context;
  OtNode* _node = nullptr;
  Int32 _instanceCount = 0;
  std::vector<InstanceNodeRecord> _records;
  std::vector<InstanceEntry> _entries;
  bool _nodeValuesRead = false;
  std::map<BaseObject*, BaseObject*> _clones;  // prototype -> clone
  // Per prototype: a link that tells whether it still exists, and its content when copied.
  struct CopiedContent {
    std::unique_ptr<BaseLink> prototype;
    UInt64 stamp = 0;
  };
  std::map<BaseObject*, CopiedContent> _copiedContent;
  std::vector<AbstractTranslator*> _prototypeTranslators;
  std::vector<AbstractTranslator*> _geometryTranslators;
  std::vector<AbstractTranslator*> _lightTranslators;
  std::vector<BaseObject*> _cloneObjects;  // owned
  std::vector<BaseList2D*> _materials;
  std::map<BaseTag*, UInt32> _aovTagDirty;
  UInt32 _elementCacheDirty = 0;
  Int32 _motionKeyCount = 1;
  // Instance objects on the path being expanded: a loop through them is cut.
  std::vector<BaseObject*> _referencePath;
};
