// The instancer writer that instance and instancer translators own: one renderer "instancer"
// node listing the nodes of the instanced objects ("nodes"), which node each instance shows
// ("node_idxs" when there are several), one matrix per instance and motion key
// ("instance_matrix") and per-instance or constant properties ("instance_<name>").
// This writer gathers, per distinct instanced object, the node of that object's own
// translator; prototypes with hierarchies of their own (private clones carrying the owner's
// tags) come with the instancer translators.
#pragma once
#include <set>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"

class AbstractTranslator;
class OstrelInstanceProperties;

class OstrelInstancer {
public:
  explicit OstrelInstancer(AbstractTranslator* owner) : _owner(owner) {}
  ~OstrelInstancer();
  OstrelInstancer(const OstrelInstancer&) = delete;
  OstrelInstancer& operator=(const OstrelInstancer&) = delete;

  // Makes the "instancer" node, named as the owner's node would be, when there is none.
  void EnsureNode();
  OtNode* GetNode() const { return _node; }
  // Gathers the translators of the objects the n instances show.
  void CollectInstanceNodes(Int32 count, const std::vector<BaseObject*>& objects);
  Int32 GetInstanceCount() const { return _instanceCount; }
  // Links the owner to the gathered translators again (after a relink of the owner).
  void RelinkInstances();
  // 0x4000 when the instance list must be gathered again; the matrix bit when a gathered
  // translator only moved.
  void ComputeDirtyFlags(Int32& dirty, Int32 currentCount);
  void SetKeyCount(Int32 keys) { _keyCount = keys < 1 ? 1 : keys; }
  void Export(Int32 step, OstrelInstanceProperties& properties);
  void ReleaseInstances(bool destroyNode);
  void CollectNodeIds(std::set<Int32>& ids);
  void CollectNodes(std::set<OtNode*>* nodes);

  // Update bit: gather the instance list again.
  static constexpr Int32 kRebuildInstances = 0x4000;

private:
  AbstractTranslator* _owner;
  OtNode* _node = nullptr;  // the universe's
  std::vector<AbstractTranslator*> _records;  // one per distinct instanced object
  std::vector<uint32_t> _entries;             // record index per instance
  Int32 _instanceCount = 0;
  Int32 _keyCount = 1;
  bool _hidden = false;
};
