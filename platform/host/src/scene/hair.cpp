// The hair object and the hair library: strands scripted by tests per hair object.
#include <map>
#include <mutex>
#include "c4d_hair.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_videopost.h"
#include "host_testing_hair.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"

namespace {

// What the library answers for one hair object. The points lie guide after guide, segments + 1 of
// them for each, while rootUvs is indexed by guide.
struct HairScript {
  Int32 segments = 0;
  std::vector<Vector> points;
  std::vector<Vector> rootUvs;
  bool material = false;
  Float root = 0.0, tip = 0.0;
  // The number of IsBusy calls that will still answer true; Lock refuses as long as it is above
  // zero.
  Int32 busyQueries = 0;
  bool locked = false;
};

// Guards all the maps and counters below. It is not recursive, so a function holding it must not
// call another one here that takes it.
std::mutex g_mutex;
// Keyed by address, which is why HairObjectData::Free erases the entry: a later object at the same
// address would otherwise inherit the strands.
std::map<const BaseObject*, HairScript> g_scripts;
std::map<const BaseVideoPost*, std::vector<HairVideoPostEntry>> g_videoPostLists;
// Guides and material data count separately, so one GenerateRender call can add two, which
// FreeGuides and FreeMaterialData take off one by one.
Int32 g_liveAllocations = 0;
Int32 g_executions = 0;

// The hair object: renders nothing of its own; its execution is counted. Its strands go
// with it.
class HairObjectData : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<HairObjectData>(); }
  void Free(GeListNode* node) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_scripts.erase(static_cast<const BaseObject*>(node));
  }
  // A copy (such as the render's copy of the document) has the same strands.
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override {
    {
      // The inner block releases the mutex before the base class's CopyTo runs, so that call is
      // made without the lock held.
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = g_scripts.find(static_cast<const BaseObject*>(snode));
      if (it != g_scripts.end()) {
        HairScript copy = it->second;
        // The lock and the pending busy answers belong to the source's current user; the copy
        // starts unlocked and idle.
        copy.locked = false;
        copy.busyQueries = 0;
        g_scripts[static_cast<const BaseObject*>(dnode)] = std::move(copy);
      }
    }
    return ObjectData::CopyTo(dest, snode, dnode, flags, trans);
  }
  EXECUTIONRESULT Execute(BaseObject*, BaseDocument*, BaseThread*, Int32, EXECUTIONFLAGS) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_executions;
    return EXECUTIONRESULT_OK;
  }
};

// Adds no behaviour of its own; the entries reported for a video post come from g_videoPostLists.
class HairVideoPostData : public VideoPostData {
public:
  static NodeData* Alloc() { return NewObjClear<HairVideoPostData>(); }
};

}  // namespace

Bool HairLibrary::Lock(BaseObject* hair, BaseDocument*, BaseThread*, Bool, Int32) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // An unknown object gets an empty script here, so hair without strands can be locked too;
  // GenerateRender then returns guides with a count of 0, not null.
  HairScript& script = g_scripts[hair];
  // Fails at once instead of waiting, also for a second Lock before Unlock. It uses up no busy
  // answers: with busyQueries at 2, IsBusy must be asked twice before Lock succeeds.
  if (script.busyQueries > 0 || script.locked) return false;
  script.locked = true;
  return true;
}

void HairLibrary::Unlock(BaseObject* hair) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_scripts[hair].locked = false;
}

Bool HairLibrary::IsBusy(BaseObject* hair) {
  std::lock_guard<std::mutex> lock(g_mutex);
  HairScript& script = g_scripts[hair];
  if (script.busyQueries <= 0) return false;
  --script.busyQueries;
  return true;
}

// Needs a successful Lock first and returns null otherwise. The strands are copied, so the guides
// stay valid after Unlock or a change of script; the caller hands them back through FreeGuides,
// and the material data through FreeMaterialData.
HairGuides* HairLibrary::GenerateRender(BaseObject* hair, Int32, Int32, Int32, HairMaterialData** material) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Cleared before any check, so the caller sees null on failure and also when the script has no
  // material.
  if (material) *material = nullptr;
  auto it = g_scripts.find(hair);
  if (!hair || it == g_scripts.end() || !it->second.locked) return nullptr;
  const HairScript& script = it->second;
  auto* guides = new HairGuides();
  guides->_segments = script.segments;
  guides->_points = script.points;
  guides->_rootUvs = script.rootUvs;
  const Int32 perGuide = script.segments + 1;
  // The division drops an incomplete last guide: 3 segments need 4 points each, so 10 points make
  // 2 guides.
  guides->_count = perGuide > 0 ? static_cast<Int32>(script.points.size()) / perGuide : 0;
  ++g_liveAllocations;
  if (material && script.material) {
    *material = new HairMaterialData{script.root, script.tip};
    ++g_liveAllocations;
  }
  return guides;
}

void HairLibrary::FreeGuides(HairGuides*& guides) {
  // The caller's pointer is nulled below, so a repeated call with it ends here and does not lower
  // the count twice.
  if (!guides) return;
  delete guides;
  guides = nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  --g_liveAllocations;
}

void HairLibrary::FreeMaterialData(BaseObject*, HairMaterialData*& material) {
  if (!material) return;
  delete material;
  material = nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  --g_liveAllocations;
}

Vector HairLibrary::GetRootUV(const HairGuides* guides, Int32 guide) {
  if (!guides || guide < 0 || guide >= static_cast<Int32>(guides->_rootUvs.size())) return Vector();
  return guides->_rootUvs[static_cast<size_t>(guide)];
}

Float HairLibrary::GetThickness(const HairMaterialData* material, Int32, Float t, Int32) {
  // Linear from root to tip: root 1.0 and tip 0.2 give 0.6 at t = 0.5. The value of t is not
  // clamped, so one outside 0 to 1 extrapolates.
  return material ? material->root + (material->tip - material->root) * t : 0.0;
}

Int32 HairLibrary::GetVideoPostEntryCount(BaseVideoPost* videoPost) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Looked up with find so that a mere query does not create an empty list.
  auto it = g_videoPostLists.find(videoPost);
  return it == g_videoPostLists.end() ? 0 : static_cast<Int32>(it->second.size());
}

HairVideoPostEntry HairLibrary::GetVideoPostEntry(BaseVideoPost* videoPost, Int32 index) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_videoPostLists.find(videoPost);
  // An unknown video post or an index out of range yields a default entry; callers take the valid
  // range from GetVideoPostEntryCount.
  if (it == g_videoPostLists.end() || index < 0 || index >= static_cast<Int32>(it->second.size())) return {};
  return it->second[static_cast<size_t>(index)];
}

HairLibrary* GetHairLibrary() {
  // One shared instance that callers must not delete; its state lives in the globals above.
  static HairLibrary library;
  return &library;
}

EXECUTIONRESULT ExecuteObject(BaseObject* op, BaseDocument* doc, BaseThread* thread, Int32 priority, EXECUTIONFLAGS flags) {
  // A null object, or one whose node data is not ObjectData, has nothing to run and counts as a
  // success.
  auto* data = op ? dynamic_cast<ObjectData*>(op->GetNodeData()) : nullptr;
  return data ? data->Execute(op, doc, thread, priority, flags) : EXECUTIONRESULT_OK;
}

namespace hosttest {
void SetHairStrands(const BaseObject* hair, Int32 segments, const std::vector<Vector>& points,
                    const std::vector<Vector>& rootUvs, bool material, Float root, Float tip) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Replaces the strands and material but keeps the lock and busy state, so it can be called while
  // the hair is locked.
  HairScript& script = g_scripts[hair];
  script.segments = segments;
  script.points = points;
  script.rootUvs = rootUvs;
  script.material = material;
  script.root = root;
  script.tip = tip;
}
bool GetHairStrands(const BaseObject* hair, Int32& segments, std::vector<Vector>& points, bool& material, Float& root,
                    Float& tip) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_scripts.find(hair);
  // Hair without points counts as having no strands, and the output arguments then stay as they
  // were.
  if (it == g_scripts.end() || it->second.points.empty()) return false;
  segments = it->second.segments;
  points = it->second.points;
  material = it->second.material;
  root = it->second.root;
  tip = it->second.tip;
  return true;
}
void SetHairBusy(const BaseObject* hair, Int32 queries) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_scripts[hair].busyQueries = queries;
}
Int32 LiveHairAllocations() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_liveAllocations;
}
Int32 HairExecutionCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_executions;
}
void AddHairVideoPostEntry(BaseVideoPost* videoPost, const HairVideoPostEntry& entry) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_videoPostLists[videoPost].push_back(entry);
}
void ResetHair() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_scripts.clear();
  g_videoPostLists.clear();
  // The count is zeroed without freeing anything, so guides and material data should be freed
  // before a reset; freeing them later would take the count below zero.
  g_liveAllocations = 0;
  g_executions = 0;
}
}  // namespace hosttest

namespace host_registry {
void RegisterHairTypes() {
  PluginRegistration hair;
  hair.id = Ohair;
  hair.type = PLUGINTYPE_OBJECT;
  hair.name = String("Hair");
  hair.allocator = &HairObjectData::Alloc;
  // New hair objects start with rendering switched on and HAIRSTYLE_GENERATE at 0.
  hair.initDefaults = [](BaseList2D* e) {
    e->GetDataInstance()->SetBool(HAIRSTYLE_RENDER, true);
    e->GetDataInstance()->SetInt32(HAIRSTYLE_GENERATE, 0);
  };
  RegisterHostType(std::move(hair));
  PluginRegistration videoPost;
  videoPost.id = VPhair;
  videoPost.type = PLUGINTYPE_VIDEOPOST;
  videoPost.name = String("Hair Render");
  videoPost.allocator = &HairVideoPostData::Alloc;
  RegisterHostType(std::move(videoPost));
}
}  // namespace host_registry
